// chartx: shows the sample surface forecast chart, or a chart from a PNG
// file, on the whole terminal until a key is pressed, or writes the sample
// as a PNG file.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "chart_view.h"
#include "georef/calibration_file.h"
#include "georef/sidecar.h"
#include "georef_overlay.h"
#include "image/png.h"
#include "picture_choice.h"
#include "sample_chart.h"
#include "ui/terminal/picture_screen.h"
#include "viewer.h"

namespace {

constexpr char kUsage[] =
    "usage: chartx [--picture=KIND]          show the sample weather chart until a key is pressed\n"
    "       chartx [--picture=KIND] FILE.png show the chart in a PNG file the same way\n"
    "       chartx [--picture=KIND] [--station S --area A] FILE.png\n"
    "                                        a georeferenced chart (its FILE.json, or the\n"
    "                                        calibration of S and A): the place under a\n"
    "                                        cursor on the arrow keys, g the grid, q or Esc ends\n"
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
  std::string station, area;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--station" || arg == "--area") && i + 1 < argc) {
      (arg == "--station" ? station : area) = argv[++i];
    } else if (arg.starts_with("--station=")) {
      station = arg.substr(10);
    } else if (arg.starts_with("--area=")) {
      area = arg.substr(7);
    } else if (arg.starts_with("--picture=")) {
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
  if (station.empty() != area.empty()) {
    std::fprintf(stderr, "chartx: --station and --area go together\n");
    return Usage();
  }
  if (!station.empty() && !file) {
    std::fprintf(stderr, "chartx: --station and --area are for a FILE.png\n");
    return Usage();
  }
  chartx::SampleChart chart;
  std::optional<chartx::ChartView> view;
  std::optional<chartx::GeorefOverlay> overlay;
  image::GreyImage picture;
  std::string error;
  if (file) {
    if (!image::ReadPng(file, picture, error)) return Fail(error);
    // Where the chart lies: the calibration asked for, else the sidecar decode wrote.
    std::optional<georef::Fit> fit;
    if (!station.empty()) {
      const std::string path = georef::CalibrationFilePath();
      const std::optional<georef::Calibration> c = georef::FindCalibration(path, station, area, error);
      if (!error.empty()) return Fail(error);
      if (!c) return Fail("no calibration for " + station + " area " + area + " in " + path);
      const geo::Parsed<georef::Fit> made = georef::FitChart(c->Request());
      if (!made) return Fail("the calibration of " + station + " area " + area + ": " + made.error);
      fit = *made.value;
    } else {
      fit = georef::ReadSidecarFit(file, error);
      if (!error.empty()) return Fail(error);
    }
    if (fit) {
      overlay = chartx::GeorefOverlay::Create(std::move(*fit), picture, error);
      if (!overlay) return Fail(error);
    }
    view.emplace(picture);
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
  if (overlay) {
    chartx::RunGeorefViewer(*screen, picture, *overlay, kind, typed);
  } else {
    chartx::RunViewer(*screen, *view, kind, typed);
  }
  return 0;
}
