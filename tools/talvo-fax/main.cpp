// talvo-fax: decodes radiofax audio (a recording, standard input or the sound
// card) into chart images, and makes radiofax signals from pictures.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "cli/options.h"
#include "fax/audio_file.h"
#include "fax/decoder.h"
#include "fax/encoder.h"
#include "fax/fax_signal.h"
#include "georef/outputs.h"
#include "image/png.h"
#include "tools/talvo-fax/chart_files.h"
#include "tools/talvo-fax/georef_command.h"
#include "tools/talvo-fax/live_input.h"
#include "tools/talvo-fax/live_view.h"
#include "tools/talvo-fax/modules.h"

namespace {

using namespace talvo::fax;
using talvo_fax::ChartFiles;

// The two exit statuses the runners here return themselves. Wrong usage takes its status from
// cli::UsageError through Usage(), so it has no enumerator here.
enum Status { kFine = 0, kFailed = 1 };

// The signal path's one record: set by SIGINT, SIGTERM or SIGHUP, read
// between blocks, so that the chart received so far is written.
volatile sig_atomic_t g_stop_signal = 0;

// Does no more than store the number: a handler may interrupt any code, so printing, allocating or
// touching the decoder must wait for the main flow. Signal numbers are positive, so a non-zero
// value always means a stop was asked for.
extern "C" void OnStopSignal(int signal) { g_stop_signal = signal; }

// main() appends the command list, taken from kCommands, and the tool's options to this text. The
// synopsis lines above are plain text, so a new command needs its line added here by hand.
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
    "Run 'talvo-fax COMMAND --help' for one command.\n"
    "Exit status: 0 fine (also when no fax signal was found), 1 failure, 2 usage.\n"
    "\n";

constexpr const char* kDecodeAbout =
    "Usage: talvo-fax decode INPUT|-|--device[=SOURCE] [-o OUT.png] [OPTIONS]\n"
    "\n"
    "Decodes the radiofax signal in INPUT (a WAV, FLAC, OGG or other sound file;\n"
    "'-' reads raw signed 16-bit little-endian mono PCM from standard input;\n"
    "--device records from the sound system's default source or SOURCE) into one\n"
    "8-bit greyscale PNG per chart, from its start signal to its stop signal.\n"
    "Each chart is named OUT.png (then OUT-2.png, ...), else after TALVO_OUT when\n"
    "set (the broadcast's name a capture command is given), else after INPUT,\n"
    "else talvo-fax-YYYYMMDDTHHMMSSZ.png; a name already taken is never written\n"
    "over (the next number is used) unless --force is given.  Ctrl-C (or SIGTERM)\n"
    "ends the reception and keeps the chart received so far.\n"
    "\n";

// Each name here is matched as a string in ParseDecode, except help, which Decode handles first.
// An option added here without a branch there would be accepted and then have no effect. A bare
// --device arrives without a value and is read as the empty source.
constexpr cli::Option kDecodeOptions[] = {
    {.name = "output", .letter = 'o', .takes = cli::Takes::kValue, .value = "OUT.png", .help = "the chart's file name"},
    {.name = "force", .help = "write over a file of the chart's name"},
    {.name = "rate", .takes = cli::Takes::kValue, .value = "HZ", .help = "sample rate of '-' and --device (default 11025)"},
    {.name = "device", .takes = cli::Takes::kOptionalValue, .value = "SOURCE",
     .help = "record from the sound server (its default source, or SOURCE)"},
    {.name = "device-timeout", .takes = cli::Takes::kValue, .value = "S",
     .help = "with --device: the seconds the sound server may take to\n"
             "answer or to send more samples (default 10); then the\n"
             "reception ends with an error, the chart so far kept"},
    {.name = "lpm", .takes = cli::Takes::kValue, .value = "N",
     .help = "lines per minute: 60, 90, 100, 120, 180 or 240\n(default: from the phasing lines or the picture)"},
    {.name = "ioc", .takes = cli::Takes::kValue, .value = "N",
     .help = "index of cooperation: 288 or 576 (default: from the start signal)"},
    {.name = "no-start",
     .help = "take the input as picture from its first sample\n(without it, phasing lines or the picture's own line\nrate start a chart that has no start signal)"},
    {.name = "ppm", .takes = cli::Takes::kValue, .value = "X",
     .help = "the sound card's clock error in parts per million, for\n"
             "the slant (default: measured on the phasing lines)"},
    {.name = "view", .help = "show the chart on the terminal as it is received, as\n"
                             "chartx shows one; any key ends the reception (the chart\n"
                             "so far is kept) or, after the end, the view"},
    {.name = "picture", .takes = cli::Takes::kValue, .value = "KIND",
     .help = "with --view: sixel, kitty, iterm, symbols or braille\n"
             "(default: what the terminal shows best)"},
    {.name = "station", .takes = cli::Takes::kValue, .value = "S",
     .help = "with --area: the chart's station and map area (or product): with a\n"
             "calibration kept for them (talvo-fax georef --save),\n"
             "CHART.tif and CHART.kap are written beside CHART.png,\n"
             "and CHART.json says what the chart is and where it lies"},
    {.name = "area", .takes = cli::Takes::kValue, .value = "A", .help = "with --station: the chart's map area (or product)"},
    {.name = "georef", .takes = cli::Takes::kValue, .value = "WHICH", .help = "none, tif, kap or both (default both)"},
    {.name = "help", .letter = 'h', .help = "show this text and exit"},
};

constexpr const char* kEncodeAbout =
    "Usage: talvo-fax encode IMAGE.png -o OUT.wav [OPTIONS]\n"
    "\n"
    "Makes the radiofax signal of IMAGE.png (any PNG; scaled to the line, one\n"
    "line per row): start signal, 30 s of phasing, the picture, stop signal and\n"
    "3 s of black, as a 16-bit mono WAV file.\n"
    "\n";

// The defaults named in these help texts are only words: the values in force are those
// EncoderOptions starts with, since ParseEncode overwrites just the options given. Keep the two in
// step.
constexpr cli::Option kEncodeOptions[] = {
    {.name = "output", .letter = 'o', .takes = cli::Takes::kValue, .value = "OUT.wav", .help = "the sound file (required)"},
    {.name = "lpm", .takes = cli::Takes::kValue, .value = "N", .help = "lines per minute: 60, 90, 100, 120, 180 or 240\n(default 120)"},
    {.name = "ioc", .takes = cli::Takes::kValue, .value = "N", .help = "index of cooperation: 288 or 576 (default 576)"},
    {.name = "rate", .takes = cli::Takes::kValue, .value = "HZ", .help = "sample rate (default 11025)"},
    {.name = "noise-db", .takes = cli::Takes::kValue, .value = "DB",
     .help = "add white noise at this signal-to-noise ratio in 3 kHz"},
    {.name = "offset-hz", .takes = cli::Takes::kValue, .value = "HZ", .help = "move the signal (a mistuned receiver)"},
    {.name = "ppm", .takes = cli::Takes::kValue, .value = "X", .help = "a recording clock this far off (the chart slants)"},
    {.name = "help", .letter = 'h', .help = "show this text and exit"},
};

constexpr cli::Option kToolOptions[] = {
    {.name = "help", .letter = 'h', .help = "show this text and exit"},
    {.name = "version", .help = "show the version and exit"},
};

// A usage error of the tool (`command` empty) or of one of its commands.
int Usage(const std::string& command, const std::string& message) {
  // With the command "decode" the error is headed "talvo-fax: decode" and points to 'talvo-fax
  // decode --help'; with none, both name the bare tool.
  const std::string who = command.empty() ? "talvo-fax" : "talvo-fax: " + command;
  const std::string help = command.empty() ? "talvo-fax --help" : "talvo-fax " + command + " --help";
  return cli::UsageError(who, message, "Run '" + help + "' for usage.\n");
}

// A message on standard error, "talvo-fax: " before it.  Standard I/O, not
// iostreams: their set-up alone would be a tenth of a decode's memory.
void Say(const std::string& message) { std::fprintf(stderr, "talvo-fax: %s\n", message.c_str()); }

// Written by length and not as a format, so a percent sign in a help text comes out as it stands.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A number of an option's value, or nullopt with the usage error's message.
std::optional<double> NumberOf(const std::string& option, const std::string& text, std::string& error) {
  // An empty text never reaches strtod, and the test below stops before it would follow the null
  // end pointer.
  char* end = nullptr;
  errno = 0;
  const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  // Each part turns away another kind of text: "12x" leaves end on the x, "1e999" sets errno to
  // ERANGE, and "inf" and "nan" parse well but are not finite. errno is cleared beforehand because
  // strtod does not reset it on success.
  if (!text.empty() && *end == '\0' && errno == 0 && std::isfinite(v)) return v;
  error = option + " " + text + ": not a number";
  return std::nullopt;
}

// Goes through NumberOf, so the test is on the value and not the spelling: "120", "120.0" and
// "1.2e2" all give 120, while "120.5" is refused.
std::optional<int> WholeOf(const std::string& option, const std::string& text, std::string& error) {
  const auto v = NumberOf(option, text, error);
  if (!v) return std::nullopt;
  // The bound has to be tested before the cast below: converting a double that does not fit an int
  // is undefined, and 1e9 lies well inside a 32-bit int.
  if (*v != std::floor(*v) || std::abs(*v) > 1e9) {
    error = option + " " + text + ": not a whole number";
    return std::nullopt;
  }
  return int(*v);
}

// The progress line pads this name to 17 characters, the length of "waiting for start"; a longer
// name would push the columns after it to the right. The empty text after the switch serves a
// value outside the enumerators.
const char* StageName(Stage s) {
  switch (s) {
    case Stage::WaitingForStart: return "waiting for start";
    case Stage::Start: return "start signal";
    case Stage::Phasing: return "phasing";
    case Stage::Picture: return "receiving";
  }
  return "";
}

// What talvo-fax decode is asked to do.
struct DecodeRequest {
  std::string input;  // a file, "-", or empty for --device
  // Both may be empty with a meaning: no output leaves the naming to TALVO_OUT or the input, and
  // no device means the sound server's default source.
  std::string output, device;
  // live is kept apart from device because a bare --device leaves the source empty, just as when
  // the option is absent.
  bool live = false, view = false, force = false;
  // The rate counts only for '-' and --device. RunDecode takes the decoder's rate from the opened
  // input, so a sound file's own rate is used.
  double rate = 11025, device_limit = talvo_fax::kDefaultDeviceLimitSeconds;
  std::string picture;  // --picture, "" for the terminal's best
  std::string station, area;  // --station, --area: the chart georeferenced by their calibration
  // Unset means --georef was not given, which ParseDecode needs to know to refuse it without a
  // station; Decode then turns unset into both formats.
  std::optional<georef::GeorefFormats> georef_formats;
  // sample_rate in here is not settled by parsing; RunDecode sets it on a copy once the input is
  // open.
  DecoderOptions options;
};

// The request, or nullopt with the usage error's message.
std::optional<DecodeRequest> ParseDecode(const cli::Arguments& args, std::string& error) {
  DecodeRequest r;
  // Stores the message and yields nullopt, so a check can refuse in one return statement.
  const auto fail = [&](const std::string& why) {
    error = why;
    return std::nullopt;
  };
  // The fields hold defaults from the start, so their values cannot show whether the user gave the
  // option. These flags let the checks below refuse --rate or --device-timeout where it would do
  // nothing.
  bool rate_given = false, limit_given = false;
  for (const cli::Given& g : args.Options()) {
    const std::string option = "--" + std::string(g.name), value = g.value.value_or("");
    if (g.name == "output") {
      r.output = value;
    } else if (g.name == "force") {
      r.force = true;
    } else if (g.name == "rate") {
      const auto v = NumberOf(option, value, error);
      if (!v) return std::nullopt;
      r.rate = *v;
      rate_given = true;
    } else if (g.name == "device-timeout") {
      const auto v = NumberOf(option, value, error);
      if (!v) return std::nullopt;
      if (!(*v >= 0.1 && *v <= 3600)) return fail("--device-timeout: use 0.1 to 3600 seconds");
      r.device_limit = *v;
      limit_given = true;
    } else if (g.name == "lpm") {
      const auto v = WholeOf(option, value, error);
      if (!v) return std::nullopt;
      if (!IsLineRate(*v)) return fail("--lpm " + std::to_string(*v) + ": use " + LineRateList());
      r.options.lpm = *v;
    } else if (g.name == "ioc") {
      const auto v = WholeOf(option, value, error);
      if (!v) return std::nullopt;
      if (!IsIoc(*v)) return fail("--ioc " + std::to_string(*v) + ": use 288 or 576");
      r.options.ioc = *v;
    } else if (g.name == "no-start") {
      r.options.wait_for_start = false;
    } else if (g.name == "ppm") {
      const auto v = NumberOf(option, value, error);
      if (!v) return std::nullopt;
      // 10000 parts per million is 1 percent, or 110.25 Hz at a rate of 11025 Hz.
      if (std::abs(*v) > 10000) return fail("--ppm: use -10000 to 10000");
      r.options.ppm = *v;
    } else if (g.name == "view") {
      r.view = true;
    } else if (g.name == "picture") {
      r.picture = value;
    } else if (g.name == "device") {
      r.live = true;
      r.device = value;
    } else if (g.name == "station") {
      r.station = value;
    } else if (g.name == "area") {
      r.area = value;
    } else if (g.name == "georef") {
      r.georef_formats = georef::GeorefFormatsFromName(value);
      if (!r.georef_formats) return fail("--georef " + value + ": use none, tif, kap or both");
    }
  }
  // Checks that involve more than one option wait until all are read, so the order in which the
  // user typed them makes no difference.
  const auto& operands = args.Operands();
  if (operands.size() > 1) return fail("one INPUT only, not also " + operands[1]);
  if (!operands.empty()) r.input = operands[0];
  if (r.input.empty() && !r.live) return fail("no INPUT given");
  if (!r.picture.empty() && !r.view) return fail("--picture is for --view");
  // The two emptiness tests differ exactly when one of the pair is missing. Past this line station
  // and area are both set or both empty, so testing the station alone is enough from here on.
  if (r.station.empty() != r.area.empty()) return fail("--station and --area go together");
  if (r.georef_formats && r.station.empty()) return fail("--georef is for --station and --area");
  if (!r.input.empty() && r.live) return fail("an INPUT or --device, not both");
  if (limit_given && !r.live) return fail("--device-timeout is for --device");
  if (rate_given && !(r.live || r.input == "-")) return fail("--rate is for '-' and --device; a sound file has its own");
  // Checked only for a rate the user gave, and after the line above has made sure that the rate is
  // used at all. The message rounds it to whole hertz.
  if (rate_given && !(r.rate >= kMinSampleRate && r.rate <= kMaxSampleRate))
    return fail("--rate " + std::to_string(std::llround(r.rate)) + ": from " + std::to_string(int(kMinSampleRate)) +
                " to " + std::to_string(int(kMaxSampleRate)) + " Hz");
  return r;
}

// The input opened, or nullptr with the reason said.
std::unique_ptr<AudioInput> OpenInput(const DecodeRequest& r, talvo_fax::LiveInput*& live) {
  // Each way of opening ends in the same Opened<AudioInput>, so the error is said in one place.
  // `live` is written only for --device; otherwise it keeps the caller's null, which RunDecode
  // reads as "not live".
  Opened<AudioInput> opened;
  if (r.live) {
    Opened<talvo_fax::LiveInput> device = talvo_fax::OpenLiveInput(r.device, r.rate, r.device_limit);
    // The plain pointer has to be taken before the move on the next line, which empties
    // device.value. It owns nothing and holds only as long as the returned input lives.
    live = device.value.get();
    opened = {std::move(device.value), std::move(device.error)};
  } else if (r.input == "-") {
    opened = OpenRawPcm(STDIN_FILENO, r.rate, "standard input");
  } else {
    opened = OpenAudioFile(r.input);
  }
  if (!opened) Say(opened.error);
  return std::move(opened.value);
}

// Decodes the whole input into `charts`, until its end, a signal or (with
// --view) a key; the exit status.
int RunDecode(const DecodeRequest& r, AudioInput& audio, talvo_fax::LiveInput* live_input, ChartFiles& charts,
              const talvo_fax::LiveViewModule* view_module) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns, and the chart is kept
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);

  // A copy, because the request is const and the rate is known only now that the input is open.
  DecoderOptions options = r.options;
  options.sample_rate = audio.Rate();
  std::unique_ptr<talvo_fax::LiveView> view;
  // Decode has refused to go on when --view was asked for and its module did not load, so
  // view_module is not null here. The view is declared outside the decoder's block and so outlives
  // the decoder that feeds it.
  if (r.view) view = view_module->make(charts, r.picture);
  // The view has the terminal: no progress line under it.
  const bool progress = isatty(STDERR_FILENO) && !r.view;
  charts.ShowProgress(progress);
  // A read that fails (the sound server gone silent) ends the reception
  // like a signal: the chart so far is written, then the exit status says so.
  std::string input_error;
  // Set only at the input's true end. If it is still false after the loop, with no error and no
  // signal, a key closed the view, and the chart's end is labelled so.
  bool input_ended = false;
  SearchReport search;
  {
    // With --view the rows go to the view, which was given `charts` when made; without it they go
    // straight to `charts`. The block ends the decoder's life before the exit status is worked
    // out, so the search report is copied out of it.
    Decoder decoder(options, view ? view->Rows() : charts);
    // Room for 4096 frames, whatever the channel count: 8192 floats for stereo. At 11025 Hz that
    // is about 0.37 s of sound, which is also how long a stop signal may wait for a block of live
    // sound to fill.
    std::vector<float> block(std::size_t(4096) * std::size_t(audio.Channels()));
    auto last_report = std::chrono::steady_clock::now();
    // One block of the input decoded; false at its end.
    auto step = [&] {
      const ReadResult read = audio.Read(block);
      if (!read.error.empty()) {
        input_error = read.error;
        return false;
      }
      const std::size_t got = read.samples;
      // No samples alone does not mean the end: a read may come back empty because a signal broke
      // it off. Then an empty block is pushed, and the loop gets to test g_stop_signal again.
      if (got == 0 && audio.AtEnd()) {
        input_ended = true;
        return false;
      }
      // `got` counts single samples over all channels, not frames, so it is the length of the span
      // as it stands.
      decoder.PushFrames(std::span<const float>(block.data(), got), audio.Channels());
      // Chart files are written from within the decoder's calls, so a failure there shows up only
      // in Error(), which has to be asked after each block.
      if (!charts.Error().empty()) return false;
      // Limits the line to about four updates a second, which matters for a file, decoded much
      // faster than it would play.
      if (progress && std::chrono::steady_clock::now() - last_report > std::chrono::milliseconds(250)) {
        last_report = std::chrono::steady_clock::now();
        const DecoderStatus s = decoder.Status();
        // The time shown is the length of signal decoded, not the time passed: 41,068,125 samples
        // at 11025 Hz are 3725 s, shown as 01:02:05.
        const long seconds = long(double(s.samples) / audio.Rate());
        std::fprintf(stderr, "\rtalvo-fax: %02ld:%02ld:%02ld  %-17s  %5d lines  %6.1f dBFS \x1b[K", seconds / 3600,
                     seconds / 60 % 60, seconds % 60, StageName(s.stage), s.rows, s.level_dbfs);
      }
      return true;
    };
    if (r.view) {
      std::string error;
      // The input's end is left out on purpose of this test: the view then stays open with the
      // finished chart until a key is pressed.
      const auto stopped = [&] { return g_stop_signal != 0 || !input_error.empty() || !charts.Error().empty(); };
      // The view is told when standard input carries the sound, since that descriptor then cannot
      // serve for keys; -1 stands for every other input. The view calls `step` itself in place of
      // the loop below.
      if (!view->Show(r.input == "-" ? STDIN_FILENO : -1, live_input, step, stopped, error)) {
        Say(std::string("--view: ") + error);
        return kFailed;
      }
    } else {
      // The end signals come in only inside the live input's wait, so that
      // one between two of its reads is not missed until the time limit.
      sigset_t ends, before;
      sigemptyset(&ends);
      for (int end : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ends, end);
      // Only a live input gets the mask. A file or standard input needs the signals open, so that
      // one can break off a blocked read. `before` is filled here and so may be used only under
      // the same condition.
      if (live_input) sigprocmask(SIG_BLOCK, &ends, &before);
      // The signal is tested before each step, so once it is seen no further block is read.
      while (!g_stop_signal && step()) {
      }
      // A signal still held back is delivered before this call returns, in time for the
      // g_stop_signal test below.
      if (live_input) sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    // Wipes the progress line, so that the messages below start on a clean one.
    if (progress) std::fprintf(stderr, "\r\x1b[K");
    // A chart that cannot be written ends the reception: the next would fail alike.
    if (!charts.Error().empty()) {
      Say(charts.Error());
      return kFailed;
    }
    // Only a remark: input that was cut short does not change the exit status by itself.
    if (const std::string cut = audio.CutShort(); !cut.empty()) Say(cut);
    // The order decides which reason is recorded: a failed input goes before a signal, and a
    // signal before a key. At the input's natural end none is set. The reason has to be known
    // before Finish(), which ends a chart still open.
    if (!input_error.empty()) {
      Say(input_error);
      charts.EndOfInputIs("the input's failure");
    } else if (g_stop_signal) {
      charts.EndOfInputIs("reception stopped");
    } else if (!input_ended) {
      charts.EndOfInputIs("a key");  // the view ended before the input did
    }
    // Finish() can complete one more chart, so the search report is read after it and
    // charts.Error() is looked at once more below.
    decoder.Finish();
    search = decoder.Status().search;
  }
  if (!charts.Error().empty()) {
    Say(charts.Error());
    return kFailed;
  }
  // Charts already written stay, but the status tells a calling script that the input broke off or
  // a georeferenced file failed.
  if (!input_error.empty() || charts.GeorefFailed()) return kFailed;
  // Finding no chart is not a failure: the reason is said and the status stays 0, as the usage
  // text promises.
  if (charts.Written() == 0) Say(NoChartMessage(search));
  return kFine;
}

// Runs from the cheapest check to the costliest: the words, the request, the viewer, the output
// files, and the input last. A wrong option or an unwritable output thus ends the command before
// any sound is taken in.
int Decode(const std::vector<std::string>& words) {
  const cli::Parsed parsed = cli::Parse({kDecodeOptions}, words);
  if (!parsed.Good()) return Usage("decode", parsed.error);
  // Comes before ParseDecode, so "decode --help --lpm 7" shows the help and does not complain
  // about the 7.
  if (parsed.arguments.Has("help")) {
    Print(kDecodeAbout + cli::Help(kDecodeOptions));
    return kFine;
  }
  std::string error;
  const std::optional<DecodeRequest> request = ParseDecode(parsed.arguments, error);
  if (!request) return Usage("decode", error);
  // The viewer is a module of its own, loaded only for --view; it knows the
  // kinds of picture.
  const talvo_fax::LiveViewModule* view_module = nullptr;
  if (request->view) {
    view_module = talvo_fax::LoadLiveViewModule(error);
    if (!view_module) {
      Say(std::string("--view: ") + error);
      return kFailed;
    }
    // This check cannot be in ParseDecode, because only the loaded module knows the names. It
    // still counts as a usage error.
    if (!request->picture.empty() && !view_module->is_picture_kind(request->picture))
      return Usage("decode", "--picture=" + request->picture + ": use sixel, kitty, iterm, symbols or braille");
  }
  // Where the charts go is settled, and tried, before the first sample.
  ChartFiles charts(talvo_fax::NameCharts(request->output, std::getenv("TALVO_OUT"), request->input, request->force));
  // The station stands for the area too, as ParseDecode lets neither through alone.
  if (!request->station.empty())
    charts.Georeference(request->station, request->area,
                        request->georef_formats.value_or(georef::GeorefFormats::kBoth));
  if (!charts.Prepare(request->output, error)) {
    Say(error);
    return kFailed;
  }
  // Points into `audio` below, which owns the input and lives until RunDecode has returned.
  talvo_fax::LiveInput* live_input = nullptr;
  const std::unique_ptr<AudioInput> audio = OpenInput(*request, live_input);
  if (!audio) return kFailed;
  return RunDecode(*request, *audio, live_input, charts, view_module);
}

// The encoder's options, or nullopt with the usage error's message.
std::optional<EncoderOptions> ParseEncode(const cli::Arguments& args, std::string& error) {
  EncoderOptions options;
  for (const cli::Given& g : args.Options()) {
    const std::string option = "--" + std::string(g.name), value = g.value.value_or("");
    // Both are whole numbers and share one parse; the conditional then picks the field to assign.
    // Which values are allowed is left to CheckEncoderOptions.
    if (g.name == "lpm" || g.name == "ioc") {
      const auto v = WholeOf(option, value, error);
      if (!v) return std::nullopt;
      (g.name == "lpm" ? options.lpm : options.ioc) = *v;
    } else if (g.name == "rate" || g.name == "noise-db" || g.name == "offset-hz" || g.name == "ppm") {
      const auto v = NumberOf(option, value, error);
      if (!v) return std::nullopt;
      if (g.name == "rate") options.sample_rate = *v;
      if (g.name == "noise-db") options.noise_db = *v;
      if (g.name == "offset-hz") options.offset_hz = *v;
      if (g.name == "ppm") options.ppm = *v;
    }
  }
  // Runs once all options are read, so it judges the defaults and the given values together. An
  // empty message means they are accepted, and it leaves `error` empty as well.
  if (error = CheckEncoderOptions(options); !error.empty()) return std::nullopt;
  return options;
}

int Encode(const std::vector<std::string>& words) {
  const cli::Parsed parsed = cli::Parse({kEncodeOptions}, words);
  if (!parsed.Good()) return Usage("encode", parsed.error);
  const cli::Arguments& args = parsed.arguments;
  if (args.Has("help")) {
    Print(kEncodeAbout + cli::Help(kEncodeOptions));
    return kFine;
  }
  if (args.Operands().empty()) return Usage("encode", "no IMAGE given");
  if (args.Operands().size() > 1) return Usage("encode", "one IMAGE only, not also " + args.Operands()[1]);
  const std::string image = args.Operands()[0], output = args.Value("output").value_or("");
  // Catches a missing -o and an empty name alike.
  if (output.empty()) return Usage("encode", "no -o OUT.wav given");
  std::string error;
  const std::optional<EncoderOptions> options = ParseEncode(args, error);
  if (!options) return Usage("encode", error);
  image::GreyImage picture;
  if (!image::ReadPng(image, picture, error)) {
    Say(error);
    return kFailed;
  }
  // Created only after the options and the picture have proved good, so a bad picture does not
  // touch the output.
  const Opened<WavWriter> wav = WavWriter::Create(output, options->sample_rate);
  if (!wav) {
    Say(wav.error);
    return kFailed;
  }
  std::int64_t samples = 0;
  // Not a recursion: the three arguments select the signal encoder, not this function, which takes
  // the command's words. It hands over the signal block by block, so the whole of it is not held
  // here. The returned text is empty on success.
  if (const std::string refused = Encode(picture, *options,
                                         [&](std::span<const float> block) {
                                           wav->Write(block);
                                           samples += std::int64_t(block.size());
                                         });
      !refused.empty()) {
    Say(image + ": " + refused);
    return kFailed;  // the signal written aside goes with the writer
  }
  // Write() gives no result that is looked at above, so a failure to write has to be caught here,
  // before the success line is printed.
  if (const std::string failed = wav->Close(); !failed.empty()) {
    Say(failed);
    return kFailed;
  }
  // The length comes from the samples counted in the callback: 1,378,125 at 11025 Hz are 125 s,
  // printed as 2:05.
  const long seconds = std::lround(double(samples) / options->sample_rate);
  std::fprintf(stderr, "talvo-fax: %s: %s (%d x %d) as IOC %d, %d lpm, %.0f Hz, %ld:%02ld long\n", output.c_str(),
               image.c_str(), picture.width, picture.height, options->ioc, options->lpm, options->sample_rate,
               seconds / 60, seconds % 60);
  return kFine;
}

// The commands: a new one is a row here, its runner and its help.
struct Command {
  cli::Subcommand about;
  // Gets the words after the command's name and returns the process's exit status.
  int (*run)(const std::vector<std::string>&);
};
// main() uses this table both for the help's command list and to find the runner. GeorefCommand is
// the forwarder from modules.cpp, so naming it here loads no module until the command is run.
constexpr Command kCommands[] = {
    {{"decode", "radiofax audio into chart images"}, Decode},
    {{"encode", "a picture into a radiofax signal"}, Encode},
    {{"georef", "a chart laid on the earth: GeoTIFF, KAP, a kept calibration"}, talvo_fax::GeorefCommand},
};

}  // namespace

int main(int argc, char** argv) {
  const cli::Parsed top =
      cli::Parse({kToolOptions, cli::Naming::kBare, true}, std::vector<std::string>(argv + 1, argv + argc));
  if (!top.Good()) return Usage("", top.error);
  const cli::Arguments& args = top.arguments;
  // A chart's rows are reserved whole and become memory a page at a time;
  // where the system gives huge pages unasked, each 2 MB of the reservation
  // would become memory at its first row.
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  try {
    // Accepts the bare word "help" as well as the option, and is tested ahead of --version, so
    // help wins when both are given.
    if (args.Has("help") || (!args.Operands().empty() && args.Operands()[0] == "help")) {
      std::vector<cli::Subcommand> commands;
      for (const Command& c : kCommands) commands.push_back(c.about);
      Print(kUsageText + cli::Help(commands, kToolOptions));
      return kFine;
    }
    if (args.Has("version")) {
      Print(std::string("talvo-fax ") + TALVO_VERSION + "\n");
      return kFine;
    }
    if (args.Operands().empty()) return Usage("", "no command given");
    const std::string& command = args.Operands()[0];
    // The name has to match exactly. The runner gets the operands behind it, so "decode a.wav"
    // calls Decode with just "a.wav".
    for (const Command& c : kCommands)
      if (command == c.about.name) return c.run({args.Operands().begin() + 1, args.Operands().end()});
    return Usage("", "unknown command " + command);
  } catch (const std::bad_alloc&) {
    // By now the command's own objects have been destroyed and their memory given back, which
    // leaves room to build this message.
    Say("out of memory");
    return kFailed;
  }
}
