// chartx: shows the sample surface forecast chart, or a chart from a PNG
// file, on the whole terminal until a key is pressed, or writes the sample
// as a PNG file.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "chart_view.h"
#include "image/png.h"
#include "picture_choice.h"
#include "sample_chart.h"
#include "ui/terminal/picture_screen.h"
#include "viewer.h"

namespace {

constexpr char kUsage[] =
    "usage: chartx [--picture=KIND]          show the sample weather chart until a key is pressed\n"
    "       chartx [--picture=KIND] FILE.png show the chart in a PNG file the same way\n"
    "       chartx --png FILE                write the sample chart as a PNG image\n"
    "       chartx --help | --version\n"
    "KIND: sixel, kitty, iterm, symbols or braille (default: what the terminal shows best)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "chartx: %s\n", message.c_str());
  return 1;
}

int WritePng(const char* file) {
  chartx::SampleChart chart;
  std::string error;
  if (!chartx::BuildSampleChart(chart, error)) return Fail(error);
  // Ink only: one bit a pixel keeps the file small.
  if (!image::WritePng(file, chartx::ToGreyImage(chartx::DrawSampleChart(chart, 1600, 1120)), error,
                       image::PngDepth::Bilevel))
    return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("chartx %s\n", CHARTX_VERSION);
    return 0;
  }
  if (argc == 3 && first == "--png") return WritePng(argv[2]);

  std::optional<chartx::PictureKind> asked;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--picture=")) {
      asked = chartx::ParsePictureKind(arg.substr(10));
      if (!asked) {
        std::fprintf(stderr, "chartx: unknown picture kind '%s'\n", argv[i] + 10);
        return Usage();
      }
    } else if (arg.starts_with("-") || file) {
      return Usage();
    } else {
      file = argv[i];
    }
  }

  // The picture first: a file that cannot be shown is said before the
  // terminal is taken.
  chartx::SampleChart chart;
  std::optional<chartx::ChartView> view;
  std::string error;
  if (file) {
    image::GreyImage picture;
    if (!image::ReadPng(file, picture, error)) return Fail(error);
    view.emplace(std::move(picture));
  } else {
    if (!chartx::BuildSampleChart(chart, error)) return Fail(error);
    view.emplace(chart);
  }

  auto screen = talvo::ui::PictureScreen::Open(error);
  if (!screen) return Fail(error + (file ? "" : " (or use --png FILE)"));
  std::string typed;
  // Character art: the sample in braille with its lettering; a picture in
  // libchafa's symbols.
  const chartx::PictureKind kind =
      chartx::AskTerminal(*screen, asked, [](const char* name) { return std::getenv(name); },
                          file ? chartx::PictureKind::Symbols : chartx::PictureKind::Braille, typed);
  chartx::RunViewer(*screen, *view, kind, typed);
  return 0;
}
