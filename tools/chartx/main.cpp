// chartx: shows the sample surface forecast chart, or a chart from a PNG
// file, on the whole terminal until a key is pressed, or writes the sample
// as a PNG file.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart_view.h"
#include "cli/options.h"
#include "georef/calibration_file.h"
#include "georef/sidecar.h"
#include "georef_overlay.h"
#include "image/png.h"
#include "picture_choice.h"
#include "sample_chart.h"
#include "ui/regular_file.h"
#include "ui/shown_text.h"
#include "ui/terminal/picture_screen.h"
#include "viewer.h"

namespace {

// Turns the command line into one of three outcomes: text on standard output, the sample chart
// written as an image, or a chart shown in the terminal. Control runs straight down main, and each
// problem returns at once through Usage or Fail. For display, the source is loaded first, a
// georeferencing fit is looked up if there is a file, and only then is the screen opened and the
// picture kind settled. The presence of an overlay at the end decides which of the two viewers
// runs.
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

// The names here must match the strings main passes to Has and Value. The table feeds both the
// parser and the --help text, but kUsage is written by hand, so a new option needs a change in
// both.
constexpr cli::Option kOptions[] = {
    {.name = "picture", .takes = cli::Takes::kValue, .value = "KIND", .help = "how the terminal shows the chart"},
    {.name = "station", .takes = cli::Takes::kValue, .value = "S", .help = "with --area: the calibration the chart is laid on"},
    {.name = "area", .takes = cli::Takes::kValue, .value = "A", .help = "with --station: the calibration's map area"},
    {.name = "png", .takes = cli::Takes::kValue, .value = "FILE", .help = "write the sample chart as a PNG image"},
    {.name = "help", .help = "show this text and exit"},
    {.name = "version", .help = "show the version and exit"},
};

int Usage(const std::string& message) { return cli::UsageError("chartx", message, kUsage); }

// Returns the exit status, so callers in main write "return Fail(...)" and stop there.
int Fail(const std::string& message) {
  std::fprintf(stderr, "chartx: %s\n", message.c_str());
  return 1;
}

// 1600 x 1120 is the chart's own size in units, so the drawing scale is exactly 1 and no margin is
// added. Without character cells, the lettering is drawn in dots.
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
  const cli::Parsed parsed = cli::Parse({kOptions}, std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Good()) return Usage(parsed.error);
  const cli::Arguments& args = parsed.arguments;
  const std::vector<std::string>& files = args.Operands();
  // --help, --version and --png each stand alone.
  for (const char* alone : {"help", "version", "png"})
    if (args.Has(alone) && (args.Options().size() > 1 || !files.empty()))
      return Usage(args.Spelled(alone) + " takes no other argument");
  // The check above has already run, so "--help --version" ends as a usage error and prints no
  // help.
  if (args.Has("help")) {
    std::fputs(kUsage, stdout);
    std::fputs(cli::Help(kOptions).c_str(), stdout);
    return 0;
  }
  if (args.Has("version")) {
    std::printf("chartx %s\n", CHARTX_VERSION);
    return 0;
  }
  if (const auto png = args.Value("png")) return WritePng(png->c_str());
  if (files.size() > 1) return Usage("one FILE.png only, not also " + files[1]);

  // Left empty when --picture is not given, which leaves the choice to AskTerminal; an unknown
  // name is refused here, before any file is read.
  std::optional<chartx::PictureKind> asked;
  if (const auto kind = args.Value("picture")) {
    asked = chartx::ParsePictureKind(*kind);
    if (!asked) return Usage("unknown picture kind '" + *kind + "'");
  }
  // Points into the parsed arguments, which live until main returns; null means the sample chart.
  const char* file = files.empty() ? nullptr : files[0].c_str();
  // An option given an empty value counts as absent: "--station= --area=X" fails the pairing test
  // below, while two empty values fall through to the sidecar.
  const std::string station = args.Value("station").value_or(""), area = args.Value("area").value_or("");

  // The picture first: a file that cannot be shown is said before the
  // terminal is taken.
  if (station.empty() != area.empty()) return Usage("--station and --area go together");
  if (!station.empty() && !file) return Usage("--station and --area are for a FILE.png");
  // Declared outside the branches because the viewers use them after the branches end.
  chartx::SampleChart chart;
  std::optional<chartx::ChartView> view;
  std::optional<chartx::GeorefOverlay> overlay;
  image::GreyImage picture;
  std::string error;
  if (file) {
    // A FIFO or a device would be waited on or read without end.
    if (const std::string why = talvo::NotARegularFile(file); !why.empty())
      return Fail(talvo::ShownText(std::string(file) + ": cannot open: " + why));
    if (!image::ReadPng(file, picture, error)) return Fail(talvo::ShownText(error));
    // Where the chart lies: the calibration asked for, else the sidecar decode wrote.
    std::optional<georef::Fit> fit;
    if (!station.empty()) {
      const std::string path = georef::CalibrationFilePath();
      // An empty result can mean a failure or simply no match; only the error text tells them
      // apart, so it is tested first.
      const std::optional<georef::Calibration> c = georef::FindCalibration(path, station, area, error);
      if (!error.empty()) return Fail(error);
      if (!c) return Fail("no calibration for " + station + " area " + area + " in " + path);
      const geo::Parsed<georef::Fit> made = georef::FitChart(c->Request());
      if (!made) return Fail("the calibration of " + station + " area " + area + ": " + made.error);
      fit = *made.value;
    } else {
      // No fit and no error is an ordinary outcome: the overlay stays empty and the chart is shown
      // by the plain viewer.
      fit = georef::ReadSidecarFit(file, error);
      if (!error.empty()) return Fail(error);
    }
    if (fit) {
      // The overlay keeps the picture's width and height but not its pixels, so RunGeorefViewer is
      // handed the picture again.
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
  // Shared by AskTerminal and the viewer, so keys typed while the terminal is being queried can
  // still reach the viewer.
  std::string typed;
  // Character art: the sample in braille with its lettering; a picture in
  // libchafa's symbols.
  const chartx::PictureKind kind =
      chartx::AskTerminal(*screen, asked, [](const char* name) { return std::getenv(name); },
                          file ? chartx::PictureKind::Symbols : chartx::PictureKind::Braille, typed);
  if (overlay) {
    chartx::RunGeorefViewer(*screen, picture, *overlay, kind, typed);
  } else {
    // Both branches above fill the view, so it is set here with or without a file.
    chartx::RunViewer(*screen, *view, kind, typed);
  }
  return 0;
}
