// talvo-fax: decodes radiofax audio (a recording, standard input or the sound
// card) into chart images, and makes radiofax signals from pictures.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_config.h"
#include "fax/audio_file.h"
#include "fax/decoder.h"
#include "fax/encoder.h"
#include "fax/fax_signal.h"
#include "georef/outputs.h"
#include "image/png.h"
#include "tools/talvo-fax/georef_command.h"
#include "tools/talvo-fax/live_input.h"
#include "tools/talvo-fax/live_view.h"

namespace {

using namespace talvo::fax;

enum Status { kFine = 0, kFailed = 1, kUsage = 2 };

// A chart that cannot be read or written; the text names the file.
struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The signal path's one record: set by SIGINT, SIGTERM or SIGHUP, read
// between blocks, so that the chart received so far is written.
volatile sig_atomic_t g_stop_signal = 0;

extern "C" void OnStopSignal(int signal) { g_stop_signal = signal; }

constexpr const char* kUsageText =
    "Usage: talvo-fax decode INPUT [-o OUT.png] [OPTIONS]\n"
    "       talvo-fax decode - [--rate HZ] [-o OUT.png] [OPTIONS]\n"
    "       talvo-fax decode --device[=SOURCE] [--rate HZ] [-o OUT.png] [OPTIONS]\n"
    "       talvo-fax encode IMAGE.png -o OUT.wav [OPTIONS]\n"
    "       talvo-fax georef CHART.png --projection P --point X,Y=LAT,LON ... [OPTIONS]\n"
    "       talvo-fax --help | --version\n"
    "\n"
    "Decodes HF radiofax (weather fax) audio into chart images, and makes\n"
    "radiofax signals from pictures to test a receiving set-up.\n"
    "Georeferences charts for chart plotters and GIS (GeoTIFF and KAP).\n"
    "Run 'talvo-fax decode --help', 'talvo-fax encode --help' or\n"
    "'talvo-fax georef --help' for one command.\n"
    "Exit status: 0 fine (also when no fax signal was found), 1 failure, 2 usage.\n";

constexpr const char* kDecodeHelp =
    "Usage: talvo-fax decode INPUT|-|--device[=SOURCE] [-o OUT.png] [OPTIONS]\n"
    "\n"
    "Decodes the radiofax signal in INPUT (a WAV, FLAC, OGG or other sound file;\n"
    "'-' reads raw signed 16-bit little-endian mono PCM from standard input;\n"
    "--device records from the sound system's default source or SOURCE) into one\n"
    "8-bit greyscale PNG per chart, from its start signal to its stop signal.\n"
    "Each chart is named OUT.png (then OUT-2.png, ...), else after TALVO_OUT when\n"
    "set (the broadcast's name a capture command is given), else after INPUT,\n"
    "else talvo-fax-YYYYMMDDTHHMMSSZ.png.  Ctrl-C (or SIGTERM) ends the reception\n"
    "and keeps the chart received so far.\n"
    "\n"
    "  -o, --output OUT.png  the chart's file name\n"
    "  --rate HZ             sample rate of '-' and --device (default 11025)\n"
    "  --device-timeout S    with --device: the seconds the sound server may take to\n"
    "                        answer or to send more samples (default 10); then the\n"
    "                        reception ends with an error, the chart so far kept\n"
    "  --lpm N               lines per minute: 60, 90, 120 or 240 (default: from the phasing)\n"
    "  --ioc N               index of cooperation: 288 or 576 (default: from the start signal)\n"
    "  --no-start            do not wait for a start signal (a recording joined late)\n"
    "  --ppm X               the sound card's clock error in parts per million, for\n"
    "                        the slant (default: measured on the phasing lines)\n"
    "  --view                show the chart on the terminal as it is received, as\n"
    "                        chartx shows one; any key ends the reception (the chart\n"
    "                        so far is kept) or, after the end, the view\n"
    "  --picture=KIND        with --view: sixel, kitty, iterm, symbols or braille\n"
    "                        (default: what the terminal shows best)\n"
    "  --station S --area A  the chart's station and map area (or product): with a\n"
    "                        calibration kept for them (talvo-fax georef --save),\n"
    "                        CHART.tif and CHART.kap are written beside CHART.png,\n"
    "                        and CHART.json says what the chart is and where it lies\n"
    "  --georef WHICH        none, tif, kap or both (default both)\n";

constexpr const char* kEncodeHelp =
    "Usage: talvo-fax encode IMAGE.png -o OUT.wav [OPTIONS]\n"
    "\n"
    "Makes the radiofax signal of IMAGE.png (any PNG; scaled to the line, one\n"
    "line per row): start signal, 30 s of phasing, the picture, stop signal and\n"
    "3 s of black, as a 16-bit mono WAV file.\n"
    "\n"
    "  -o, --output OUT.wav  the sound file (required)\n"
    "  --lpm N               lines per minute: 60, 90, 120 or 240 (default 120)\n"
    "  --ioc N               index of cooperation: 288 or 576 (default 576)\n"
    "  --rate HZ             sample rate (default 11025)\n"
    "  --noise-db DB         add white noise at this signal-to-noise ratio in 3 kHz\n"
    "  --offset-hz HZ        move the signal (a mistuned receiver)\n"
    "  --ppm X               a recording clock this far off (the chart slants)\n";

int Usage(const std::string& message) {
  std::cerr << "talvo-fax: " << message << "\n" << "Run 'talvo-fax --help' for usage.\n";
  return kUsage;
}

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double NumberOf(const std::string& option, const std::string& text) {
  try {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    if (used == text.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  throw UsageError(option + " " + text + ": not a number");
}

int WholeOf(const std::string& option, const std::string& text) {
  const double v = NumberOf(option, text);
  if (v != std::floor(v) || std::abs(v) > 1e9) throw UsageError(option + " " + text + ": not a whole number");
  return int(v);
}

// Options as `--name VALUE` or `--name=VALUE`; everything else is a name.
class Arguments {
 public:
  Arguments(int argc, char** argv, int from) {
    for (int i = from; i < argc; ++i) items_.emplace_back(argv[i]);
  }
  bool Next(std::string& item) {
    if (at_ >= items_.size()) return false;
    item = items_[at_++];
    return true;
  }
  std::string Value(const std::string& option, std::string& item) {
    const auto eq = item.find('=');
    if (item.rfind("--", 0) == 0 && eq != std::string::npos) return item.substr(eq + 1);
    if (at_ >= items_.size()) throw UsageError(option + " needs a value");
    return items_[at_++];
  }
  static bool Is(const std::string& item, const std::string& option) {
    return item == option || item.rfind(option + "=", 0) == 0;
  }

 private:
  std::vector<std::string> items_;
  std::size_t at_ = 0;
};

std::string UtcStamp(std::time_t t, const char* format) {
  char text[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string WithoutPngSuffix(std::string name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  return name;
}

// Writes each chart as it ends, and reports on standard error.
class ChartFiles : public DecoderListener {
 public:
  // A name of the user's (-o, TALVO_OUT) is written over; one made up from
  // the input never takes an existing file's place.
  ChartFiles(std::string base, bool timestamped, bool overwrite)
      : base_(std::move(base)), timestamped_(timestamped), overwrite_(overwrite) {}
  // Each chart georeferenced beside its PNG from the station's calibration.
  void Georeference(std::string station, std::string area, georef::GeorefFormats formats) {
    station_ = std::move(station), area_ = std::move(area), formats_ = formats;
  }

  void ImageStarted(const ImageInfo& info) override {
    picture_ = image::GreyImage(info.width, 0);
    info_ = info;
    started_ = std::time(nullptr);
    open_ = true;
  }
  void RowDecoded(std::span<const std::uint8_t> row) override {
    picture_.AppendRow(row);
  }
  void ImageEnded(ImageEnd why) override {
    open_ = false;
    if (picture_.height == 0) return;
    ++count_;
    const std::string stem = timestamped_ ? base_ + UtcStamp(started_, "%Y%m%dT%H%M%SZ") : base_;
    std::string name;
    for (int n = timestamped_ ? 1 : count_;; ++n) {
      name = stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
      if (overwrite_ || access(name.c_str(), F_OK) != 0) break;
    }
    if (std::string error; !image::WritePng(name, picture_, error)) throw PngError(error);
    const char* end = why == ImageEnd::StopSignal    ? "stop signal"
                      : why == ImageEnd::StartSignal ? "next start signal"
                      : why == ImageEnd::LengthLimit ? "length limit"
                           : input_failed_                ? "the input's failure"
                      : g_stop_signal                ? "reception stopped"
                                                     : "end of input";
    // The progress line goes, and comes back with the next report.
    if (progress_) std::fprintf(stderr, "\r\x1b[K");
    std::fprintf(stderr, "talvo-fax: %s: %d x %d, IOC %d%s, %d lpm%s, %s, clock %+.0f ppm, ended by %s\n", name.c_str(),
                 picture_.width, picture_.height, info_.ioc, info_.ioc_from_signal ? " (start signal)" : "", info_.lpm,
                 info_.lpm_from_signal ? " (phasing)" : "", info_.phased ? "phased" : "not phased", info_.ppm, end);
    written_.push_back(name);
    if (!station_.empty()) {
      const georef::GeorefResult result =
          georef::WriteGeoreferencedOutputs(name, picture_, {station_, area_, info_.lpm, info_.ioc}, formats_);
      for (const std::string& file : result.written) std::fprintf(stderr, "talvo-fax: wrote %s\n", file.c_str());
      if (!result.note.empty()) std::fprintf(stderr, "talvo-fax: %s\n", result.note.c_str());
      if (!result.error.empty()) {
        std::fprintf(stderr, "talvo-fax: %s\n", result.error.c_str());
        georef_failed_ = true;
      }
    }
  }
  bool Open() const { return open_; }
  void ShowProgress(bool on) { progress_ = on; }
  void InputFailed() { input_failed_ = true; }
  int Written() const { return int(written_.size()); }
  bool GeorefFailed() const { return georef_failed_; }

 private:
  std::string station_, area_;
  georef::GeorefFormats formats_ = georef::GeorefFormats::kBoth;
  bool georef_failed_ = false;
  std::string base_;
  bool timestamped_, overwrite_;
  bool progress_ = false, input_failed_ = false;
  image::GreyImage picture_;
  ImageInfo info_;
  std::time_t started_ = 0;
  bool open_ = false;
  int count_ = 0;
  std::vector<std::string> written_;
};

const char* StageName(Stage s) {
  switch (s) {
    case Stage::WaitingForStart: return "waiting for start";
    case Stage::Start: return "start signal";
    case Stage::Phasing: return "phasing";
    case Stage::Picture: return "receiving";
  }
  return "";
}

int Decode(Arguments& args) {
  std::string input, output, device;
  bool live = false;
  double rate = 11025, device_limit = talvo_fax::kDefaultDeviceLimitSeconds;
  bool rate_given = false, limit_given = false, view = false;
  std::optional<chartx::PictureKind> picture;
  std::string station, area;
  std::optional<georef::GeorefFormats> georef_formats;
  DecoderOptions options;
  for (std::string item; args.Next(item);) {
    if (item == "--help" || item == "-h") {
      std::cout << kDecodeHelp;
      return kFine;
    } else if (Arguments::Is(item, "--station")) {
      station = args.Value("--station", item);
    } else if (Arguments::Is(item, "--area")) {
      area = args.Value("--area", item);
    } else if (Arguments::Is(item, "--georef")) {
      const std::string which = args.Value("--georef", item);
      georef_formats = georef::GeorefFormatsFromName(which);
      if (!georef_formats) throw UsageError("--georef " + which + ": use none, tif, kap or both");
      return kFine;
    } else if (item == "-o" || Arguments::Is(item, "--output")) {
      output = args.Value("-o", item);
    } else if (Arguments::Is(item, "--rate")) {
      rate = NumberOf("--rate", args.Value("--rate", item));
      rate_given = true;
    } else if (Arguments::Is(item, "--device-timeout")) {
      device_limit = NumberOf("--device-timeout", args.Value("--device-timeout", item));
      if (!(device_limit >= 0.1 && device_limit <= 3600)) throw UsageError("--device-timeout: use 0.1 to 3600 seconds");
      limit_given = true;
    } else if (Arguments::Is(item, "--lpm")) {
      const int v = WholeOf("--lpm", args.Value("--lpm", item));
      if (!IsLineRate(v)) throw UsageError("--lpm " + std::to_string(v) + ": use 60, 90, 120 or 240");
      options.lpm = v;
    } else if (Arguments::Is(item, "--ioc")) {
      const int v = WholeOf("--ioc", args.Value("--ioc", item));
      if (!IsIoc(v)) throw UsageError("--ioc " + std::to_string(v) + ": use 288 or 576");
      options.ioc = v;
    } else if (item == "--no-start") {
      options.wait_for_start = false;
    } else if (Arguments::Is(item, "--ppm")) {
      const double v = NumberOf("--ppm", args.Value("--ppm", item));
      if (std::abs(v) > 10000) throw UsageError("--ppm: use -10000 to 10000");
      options.ppm = v;
    } else if (item == "--view") {
      view = true;
    } else if (item.rfind("--picture=", 0) == 0) {
      picture = chartx::ParsePictureKind(item.substr(10));
      if (!picture) throw UsageError(item + ": use sixel, kitty, iterm, symbols or braille");
    } else if (item == "--device" || item.rfind("--device=", 0) == 0) {
      live = true;
      if (item.size() > 9) device = item.substr(9);
    } else if (item.size() > 1 && item[0] == '-') {
      throw UsageError("decode: unknown option " + item);
    } else if (input.empty()) {
      input = item;
    } else {
      throw UsageError("decode: one INPUT only, not also " + item);
    }
  }
  if (input.empty() && !live) throw UsageError("decode: no INPUT given");
  if (picture && !view) throw UsageError("--picture is for --view");
  if (station.empty() != area.empty()) throw UsageError("--station and --area go together");
  if (georef_formats && station.empty()) throw UsageError("--georef is for --station and --area");
  if (!input.empty() && live) throw UsageError("decode: an INPUT or --device, not both");
  if (limit_given && !live) throw UsageError("--device-timeout is for --device");
  if (rate_given && !(live || input == "-")) throw UsageError("--rate is for '-' and --device; a sound file has its own");
  if (rate_given && !(rate >= kMinSampleRate && rate <= kMaxSampleRate))
    throw UsageError("--rate " + std::to_string(std::llround(rate)) + ": from 8000 to 1000000 Hz");

  std::unique_ptr<AudioInput> audio;
  talvo_fax::LiveInput* live_input = nullptr;
  try {
    if (live) {
      std::unique_ptr<talvo_fax::LiveInput> opened = talvo_fax::OpenLiveInput(device, rate, device_limit);
      live_input = opened.get();
      audio = std::move(opened);
    } else if (input == "-") audio = OpenRawPcm(STDIN_FILENO, rate, "standard input");
    else audio = OpenAudioFile(input);
  } catch (const AudioError& e) {
    std::cerr << "talvo-fax: " << e.what() << "\n";
    return kFailed;
  }

  std::string base;
  bool timestamped = false, overwrite = true;
  if (!output.empty()) {
    base = WithoutPngSuffix(output);
  } else if (const char* out = std::getenv("TALVO_OUT"); out && *out) {
    base = WithoutPngSuffix(out);
  } else {
    overwrite = false;
  }
  if (!overwrite && !live && input != "-") {
    const auto slash = input.find_last_of('/');
    const auto dot = input.find_last_of('.');
    base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input;
  } else if (!overwrite) {
    base = "talvo-fax-";
    timestamped = true;
  }

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns, and the chart is kept
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);

  options.sample_rate = audio->Rate();
  ChartFiles charts(base, timestamped, overwrite);
  if (!station.empty()) charts.Georeference(station, area, georef_formats.value_or(georef::GeorefFormats::kBoth));
  chartx::ChartView chart_view{image::GreyImage()};
  talvo_fax::ViewedRows viewed(charts, chart_view);
  // The view has the terminal: no progress line under it.
  const bool progress = isatty(STDERR_FILENO) && !view;
  charts.ShowProgress(progress);
  // A read that fails (the sound server gone silent) ends the reception
  // like a signal: the chart so far is written, then the exit status says so.
  std::string input_error;
  try {
    Decoder decoder(options, view ? static_cast<DecoderListener&>(viewed) : charts);
    std::vector<float> block(std::size_t(4096) * std::size_t(audio->Channels()));
    auto last_report = std::chrono::steady_clock::now();
    // One block of the input decoded; false at its end.
    auto step = [&] {
      std::size_t got = 0;
      try {
        got = audio->Read(block);
      } catch (const AudioError& e) {
        input_error = e.what();
        return false;
      }
      if (got == 0 && audio->AtEnd()) return false;
      decoder.PushFrames(std::span<const float>(block.data(), got), audio->Channels());
      if (progress && std::chrono::steady_clock::now() - last_report > std::chrono::milliseconds(250)) {
        last_report = std::chrono::steady_clock::now();
        const DecoderStatus s = decoder.Status();
        const long seconds = long(double(s.samples) / audio->Rate());
        std::fprintf(stderr, "\rtalvo-fax: %02ld:%02ld:%02ld  %-17s  %5d lines  %6.1f dBFS \x1b[K", seconds / 3600,
                     seconds / 60 % 60, seconds % 60, StageName(s.stage), s.rows, s.level_dbfs);
      }
      return true;
    };
    if (view) {
      std::string error;
      const auto stopped = [&] { return g_stop_signal != 0 || !input_error.empty(); };
      if (!talvo_fax::ViewWhileDecoding(picture, chart_view, input == "-" ? STDIN_FILENO : -1, live_input, step, stopped,
                                        error)) {
        std::cerr << "talvo-fax: --view: " << error << "\n";
        return kFailed;
      }
    } else {
      // The end signals come in only inside the live input's wait, so that
      // one between two of its reads is not missed until the time limit.
      sigset_t ends, before;
      sigemptyset(&ends);
      for (int end : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ends, end);
      if (live_input) sigprocmask(SIG_BLOCK, &ends, &before);
      while (!g_stop_signal && step()) {
      }
      if (live_input) sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    if (progress) std::fprintf(stderr, "\r\x1b[K");
    if (const std::string cut = audio->CutShort(); !cut.empty()) std::cerr << "talvo-fax: " << cut << "\n";
    if (!input_error.empty()) {
      std::cerr << "talvo-fax: " << input_error << "\n";
      charts.InputFailed();
    }
    decoder.Finish();
  } catch (const AudioError& e) {
    std::cerr << "talvo-fax: " << e.what() << "\n";
    return kFailed;
  } catch (const PngError& e) {
    std::cerr << "talvo-fax: " << e.what() << "\n";
    return kFailed;
  }
  if (!input_error.empty() || charts.GeorefFailed()) return kFailed;
  if (charts.Written() == 0) std::cerr << "talvo-fax: no fax signal found\n";
  return kFine;
}

int Encode(Arguments& args) {
  std::string image, output;
  EncoderOptions options;
  for (std::string item; args.Next(item);) {
    if (item == "--help" || item == "-h") {
      std::cout << kEncodeHelp;
      return kFine;
    } else if (item == "-o" || Arguments::Is(item, "--output")) {
      output = args.Value("-o", item);
    } else if (Arguments::Is(item, "--rate")) {
      options.sample_rate = NumberOf("--rate", args.Value("--rate", item));
    } else if (Arguments::Is(item, "--lpm")) {
      options.lpm = WholeOf("--lpm", args.Value("--lpm", item));
    } else if (Arguments::Is(item, "--ioc")) {
      options.ioc = WholeOf("--ioc", args.Value("--ioc", item));
    } else if (Arguments::Is(item, "--noise-db")) {
      options.noise_db = NumberOf("--noise-db", args.Value("--noise-db", item));
    } else if (Arguments::Is(item, "--offset-hz")) {
      options.offset_hz = NumberOf("--offset-hz", args.Value("--offset-hz", item));
    } else if (Arguments::Is(item, "--ppm")) {
      options.ppm = NumberOf("--ppm", args.Value("--ppm", item));
    } else if (item.size() > 1 && item[0] == '-') {
      throw UsageError("encode: unknown option " + item);
    } else if (image.empty()) {
      image = item;
    } else {
      throw UsageError("encode: one IMAGE only, not also " + item);
    }
  }
  if (image.empty()) throw UsageError("encode: no IMAGE given");
  if (output.empty()) throw UsageError("encode: no -o OUT.wav given");
  try {
    CheckEncoderOptions(options);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("encode: ") + e.what());
  }
  try {
    image::GreyImage picture;
    if (std::string error; !image::ReadPng(image, picture, error)) throw PngError(error);
    WavWriter wav(output, options.sample_rate);
    Encode(picture, options, [&](std::span<const float> block) { wav.Write(block); });
    wav.Close();
  } catch (const PngError& e) {
    std::cerr << "talvo-fax: " << e.what() << "\n";
    return kFailed;
  } catch (const AudioError& e) {
    std::cerr << "talvo-fax: " << e.what() << "\n";
    std::remove(output.c_str());
    return kFailed;
  }
  return kFine;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string command = argv[1];
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsageText;
      return kFine;
    }
    if (command == "--version") {
      std::cout << "talvo-fax " << TALVO_VERSION << "\n";
      return kFine;
    }
    Arguments args(argc, argv, 2);
    if (command == "decode") return Decode(args);
    if (command == "encode") return Encode(args);
    if (command == "georef") return talvo_fax::GeorefCommand(std::vector<std::string>(argv + 2, argv + argc));
    return Usage("unknown command " + command);
  } catch (const UsageError& e) {
    return Usage(e.what());
  } catch (const std::bad_alloc&) {
    std::cerr << "talvo-fax: out of memory\n";
    return kFailed;
  }
}
