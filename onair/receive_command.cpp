/*
 * Turns the arguments of a receive run into options, rules and a clock, then prints the plan or
 * hands everything to a Receiver. RunReceiveCommand parses, loads the schedule, gathers rules from
 * the command line and the plan file, and stops there for --plan. A real run then ties the clock,
 * the waits and the radio to callbacks in a ReceiveWorld, locks the archive and runs. A wrong
 * argument ends with status 2, a schedule, plan file or lock that fails with 1. One offset, taken
 * from --at, shifts the clock for the plan and the real run alike.
 */
#include "onair/receive_command.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "cli/options.h"
#include "data/user_data.h"
#include "onair/schedule_file.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

using std::chrono::sys_seconds;

// Digits only, so "-5", "+5" and "5 " are refused while "0060" gives 60. The limit of 9 characters
// keeps n at 999999999 or less, which fits even a 32-bit long, so the sum cannot overflow before
// the range is checked.
std::optional<long> WholeNumber(std::string_view text, long low, long high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

// Single quotes keep the shell from reading anything inside them. A quote in the text has to close
// the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The end signals come in through a descriptor, the instants through a timer
// on the real-time clock: a wait takes no wake-up but the one it waits for.
class RealWorld {
 public:
  // The signals must be blocked before signalfd can deliver them: unblocked, they would act in the
  // default way and end the process in the middle of a reception. Both descriptors are
  // non-blocking, so the reads in Wait return at once when nothing is pending.
  explicit RealWorld(std::chrono::seconds offset) : offset_(offset) {
    sigset_t ends;
    sigemptyset(&ends);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, s);
    sigprocmask(SIG_BLOCK, &ends, nullptr);
    signals_ = signalfd(-1, &ends, SFD_CLOEXEC | SFD_NONBLOCK);
    timer_ = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  }
  ~RealWorld() {
    close(signals_);
    close(timer_);
  }
  // The shifted time, in whole seconds. With an offset of 5400 s, a real 10:30:00.7 reads as
  // 12:00:00.
  sys_seconds Now() const {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) + offset_;
  }
  // Waits for an end signal, data on fd or the shifted instant until, whichever comes first. A
  // negative fd means there is nothing to read, and poll is then given two entries instead of
  // three.
  Woken Wait(sys_seconds until, int fd) {
    // Once a signal has come every later wait returns at once, so a caller that goes on to another
    // wait still learns of the end.
    if (ended_) return Woken::Signal;
    // The timer runs on real time, so the offset is taken off again: with 5400 s, a wait until
    // 12:05:00 is armed for 10:35:00.
    const auto real = (until - offset_).time_since_epoch().count();
    itimerspec when{};
    // A value of zero would disarm the timer and the wait might never end. Second 1 lies long in
    // the past and fires immediately.
    when.it_value.tv_sec = real > 0 ? time_t(real) : 1;
    // An absolute time makes the wait follow the system clock when that is set. Arming anew also
    // drops an expiry left unread by an earlier wait that ended on fd.
    timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
    for (;;) {
      pollfd p[3] = {{signals_, POLLIN, 0}, {timer_, POLLIN, 0}, {fd, POLLIN, 0}};
      const int n = poll(p, fd >= 0 ? 3 : 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Woken::Time;
      // The signal is looked at first, so a source that always has data ready cannot hold back the
      // end.
      if (p[0].revents) {
        signalfd_siginfo info;
        // Empties the descriptor, so several signals that came together count as one end.
        while (read(signals_, &info, sizeof info) > 0) {
        }
        ended_ = true;
        return Woken::Signal;
      }
      // Any event counts, a hang-up or error too, so the caller also wakes when the source closes
      // its end.
      if (fd >= 0 && p[2].revents) return Woken::Ready;
      uint64_t expirations;
      // The read fails when the timer has not expired; the clock is then asked as well, and if
      // until still lies ahead the loop polls again.
      if (read(timer_, &expirations, sizeof expirations) > 0 || Now() >= until) return Woken::Time;
    }
  }

 private:
  std::chrono::seconds offset_;
  int signals_ = -1, timer_ = -1;
  bool ended_ = false;
};

// The whole file as bytes, or nullopt with error naming the path. An empty file is no error: it
// sets the fail flag of text, not of in, and gives an empty string.
std::optional<std::string> ReadText(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Checked before opening, because opening a named pipe could block and a directory has no text.
  // A file of exactly 1048576 bytes still passes.
  if (!S_ISREG(st.st_mode) || st.st_size > (1 << 20)) {
    error = path + ": " + (S_ISREG(st.st_mode) ? "larger than a plan file can be (1 MB)" : "not a regular file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

// XDG_CONFIG_HOME counts only as an absolute path; a relative one falls through to HOME. With
// neither the result is empty, which RunReceiveCommand takes as no plan file.
std::string DefaultPlanFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/talvo/receive.conf";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config/talvo/receive.conf" : "";
}

// An empty data directory stays empty here, where "/charts" alone would point at the root of the
// file system. RunReceiveCommand refuses an empty archive folder.
std::string DefaultArchive() {
  const std::string data = UserDataDirectory();
  return data.empty() ? "" : data + "/charts";
}

// The result is a shell command line, so the source name is quoted. With "mic" and 8000 it ends in
// --rate=8000 --device='mic'. exec puts parec in the shell's place, so no shell stays between it
// and whoever started the command.
std::string DeviceCommand(const std::string& source, double rate) {
  return "exec parec --raw --format=s16le --channels=1 --rate=" + std::to_string(long(rate)) +
         (source.empty() ? "" : " --device=" + Quoted(source));
}

namespace {

// The size is part of the type: an option added here needs the 16 raised, and a branch in
// ParseReceiveOptions, or it is accepted without effect.
constexpr std::array<cli::Option, 16> kReceiveOwn = {{
    {.name = "plan-file", .takes = cli::Takes::kValue, .value = "FILE", .help = "rules from FILE, beside the filters given"},
    {.name = "plan", .help = "print what would be taken, without receiving"},
    {.name = "within", .takes = cli::Takes::kValue, .value = "MINUTES", .help = "the span --plan looks at (default 1440)"},
    {.name = "json", .help = "--plan as a JSON array for scripts"},
    {.name = "device", .takes = cli::Takes::kOptionalValue, .value = "SOURCE",
     .help = "record from the sound server (parec): its default source, or SOURCE"},
    {.name = "source-command", .takes = cli::Takes::kValue, .value = "CMD",
     .help = "run CMD for each broadcast: raw S16LE mono at --rate on its output"},
    {.name = "rate", .takes = cli::Takes::kValue, .value = "HZ", .help = "the source's sample rate (default 11025)"},
    {.name = "archive", .takes = cli::Takes::kValue, .value = "DIR",
     .help = "where the charts go (default $XDG_DATA_HOME/talvo/charts)"},
    {.name = "keep-audio", .help = "keep each reception's audio as FLAC beside its chart"},
    {.name = "lead", .takes = cli::Takes::kValue, .value = "SECONDS",
     .help = "tune this long before the start (default 60; with TALVO_RIG)"},
    {.name = "grace", .takes = cli::Takes::kValue, .value = "SECONDS",
     .help = "receive until this long after the scheduled end (default 120)"},
    {.name = "give-up", .takes = cli::Takes::kValue, .value = "SECONDS",
     .help = "no fax signal within so long: the next frequency (default 120)"},
    {.name = "at", .takes = cli::Takes::kValue, .value = "WHEN",
     .help = "start the clock there: HHMM today (UTC), or YYYY-MM-DDTHH:MMZ"},
    {.name = "once", .help = "end after the first broadcast taken or missed"},
    {.name = "verbose", .letter = 'v', .help = "log more (the waits, the source's errors as they come)"},
    {.name = "help", .help = "show this text and exit"},
}};
constexpr auto kReceiveOptions = JoinOptions(kFilterOptions, kReceiveOwn);

constexpr cli::Syntax kReceiveSyntax{kReceiveOptions, cli::Naming::kQuoted};

}  // namespace

// Checks the syntax first, then each value in the order given, so a repeated option keeps its last
// value and --verbose adds up. The caller should pass error empty, since text already in it could
// be taken for a failure of ReadFilterOption. today supplies the date when --at gives only a time.
std::optional<ReceiveOptions> ParseReceiveOptions(const std::vector<std::string>& args, std::chrono::sys_days today,
                                                  std::string& error) {
  const cli::Parsed parsed = cli::Parse(kReceiveSyntax, args);
  if (!parsed.Good()) {
    error = parsed.error;
    return std::nullopt;
  }
  if (!parsed.arguments.Operands().empty()) {
    error = "unexpected argument " + cli::Named(parsed.arguments.Operands()[0], cli::Naming::kQuoted);
    return std::nullopt;
  }
  const cli::Arguments& a = parsed.arguments;
  ReceiveOptions o;
  if (a.Has("device") && a.Has("source-command")) {
    error = "give one of --device and --source-command";
    return std::nullopt;
  }
  for (const cli::Given& given : a.Options()) {
    const std::string name = "--" + std::string(given.name);
    const std::string value = given.value.value_or("");
    // Returning nullopt from the lambda lets each branch leave with one statement. "--rate 50"
    // gives: bad --rate '50': a sample rate in Hz from 4000 to 192000 expected.
    auto bad = [&](const std::string& why) {
      error = "bad " + name + " '" + value + "': " + why;
      return std::nullopt;
    };
    const auto number = [&](long low, long high) { return WholeNumber(value, low, high); };
    if (name == "--plan") o.plan = true;
    else if (name == "--json") o.json = true;
    else if (name == "--keep-audio") o.settings.keepAudio = true;
    else if (name == "--once") o.settings.once = true;
    else if (name == "--verbose") ++o.settings.verbose;
    else if (name == "--device") o.device = value;
    else if (ReadFilterOption(given, o, error)) {
      // A true result only says that the option was one of the filters; whether its value was good
      // shows in error.
      if (!error.empty()) return std::nullopt;    } else if (name == "--plan-file") {
      if (value.empty()) return bad("a file expected");
      o.planFile = value;
    } else if (name == "--within") {
      const auto n = number(1, 7 * 24 * 60);
      if (!n) return bad("minutes from 1 to 10080 expected");
      o.within = std::chrono::minutes(*n);
    } else if (name == "--source-command") {
      if (value.empty()) return bad("a command expected");
      o.sourceCommand = value;
    } else if (name == "--rate") {
      const auto n = number(4000, 192000);
      if (!n) return bad("a sample rate in Hz from 4000 to 192000 expected");
      o.settings.rate = double(*n);
    } else if (name == "--lead" || name == "--grace") {
      const auto n = number(0, 3600);
      if (!n) return bad("seconds from 0 to 3600 expected");
      (name == "--lead" ? o.settings.lead : o.settings.grace) = std::chrono::seconds(*n);
    } else if (name == "--give-up") {
      const auto n = number(10, 3600);
      if (!n) return bad("seconds from 10 to 3600 expected");
      o.settings.giveUp = std::chrono::seconds(*n);
    } else if (name == "--archive") {
      if (value.empty()) return bad("a folder expected");
      o.archive = value;
    } else if (name == "--at") {
      o.at = schedule::ParseInstant(value, today);
      if (!o.at) return bad("HHMM (UTC), or YYYY-MM-DDTHH:MM with Z or an offset such as +02:00, expected");
    }
  }
  // --plan receives nothing and --help only prints, so both do without a source.
  if (!o.plan && !a.Has("device") && !a.Has("source-command") && !a.Has("help")) {
    error = "a source is needed: --device[=SOURCE] or --source-command CMD";
    return std::nullopt;
  }
  // Built after the loop because the command holds the rate: in "--device --rate 8000" the rate is
  // not yet known when --device is read.
  if (o.device) o.sourceCommand = DeviceCommand(*o.device, o.settings.rate);
  return o;
}

int RunReceiveCommand(const std::vector<std::string>& args, const CommandContext& context) {
  // Help is looked for before the values are checked, so it is shown even beside a bad value such
  // as --rate 1. It needs neither a schedule nor a source.
  if (const cli::Parsed parsed = cli::Parse(kReceiveSyntax, args); parsed.Good() && parsed.arguments.Has("help")) {
    std::fputs(kReceiveUsage, context.out);
    std::fputs(("\nReceives the chosen broadcasts unattended, on schedule, into an archive of charts.\n"
                "The filters choose as in talvo now; without them the rules of the plan file\n(" +
                DefaultPlanFile() + ") do.\n")
                   .c_str(),
               context.out);
    std::fputs(cli::Help(kReceiveOptions).c_str(), context.out);
    return 0;
  }
  const auto today = std::chrono::floor<std::chrono::days>(context.clock());
  std::string error;
  auto options = ParseReceiveOptions(args, today, error);
  if (!options) {
    std::fprintf(context.err, "talvo: receive: %s\n%s", error.c_str(), kReceiveUsage);
    return 2;
  }
  std::string notice;
  const auto loaded = LoadSchedule(context.data, error, &notice);
  if (!loaded) {
    std::fprintf(context.err, "talvo: %s\n", error.c_str());
    return 1;
  }
  // Receiving tunes the radio and tells the source its dial and sideband:
  // without the facts it would guess them, so only the plan is shown.
  if (!notice.empty()) {
    std::fprintf(context.err, options->plan ? "talvo: warning: %s\n" : "talvo: receive: nothing received: %s\n",
                 notice.c_str());
    if (!options->plan) return 1;
  }
  // The rules: the command line's filters as one, and the plan file's.
  std::vector<PlanRule> rules;
  const schedule::Filter& f = options->filter;
  // True when at least one filter was given. It decides whether the command line makes a rule and
  // whether the default plan file is read.
  const bool filtered = !options->stations.empty() || !f.itus.empty() || !f.bands.empty() || !f.products.empty() ||
                        f.covering;
  if (filtered) {
    // f refers into *options, so a change made there by NameStations is seen when the rule is
    // built below. The order of the two steps matters for that.
    if (!NameStations(*loaded, *options, error)) {
      std::fprintf(context.err, "talvo: receive: %s\n", error.c_str());
      return 2;
    }
    rules.push_back({f.stations, f.itus, f.bands, f.products, 0, "the command line", f.covering});
  }
  // A file given with --plan-file adds to the filters. Without one, filters alone replace the
  // default file, and the default is read only when there are no filters.
  std::string planFile = options->planFile.value_or(filtered ? "" : DefaultPlanFile());
  if (!planFile.empty()) {
    struct stat st {};
    // A file the user named must exist, so ReadText reports its absence. A missing default file is
    // passed over and leads to the "nothing chosen" message below.
    if (options->planFile || stat(planFile.c_str(), &st) == 0) {
      const auto text = ReadText(planFile, error);
      const auto fileRules = text ? ParsePlanFile(*loaded, *text, planFile, error) : std::nullopt;
      if (!fileRules) {
        std::fprintf(context.err, "talvo: receive: %s\n", error.c_str());
        return 1;
      }
      rules.insert(rules.end(), fileRules->begin(), fileRules->end());
    }
  }
  if (rules.empty()) {
    std::fprintf(context.err,
                 "talvo: receive: nothing chosen: give --station, --country, --band or --product, or rules in %s\n",
                 DefaultPlanFile().c_str());
    return 2;
  }
  // How far the run's clock is ahead of the real one: --at 12:00 at a real 10:30 gives 5400 s, and
  // an instant in the past gives a negative offset.
  const auto offset = options->at ? *options->at - context.clock() : std::chrono::seconds(0);
  if (options->plan) {
    const schedule::Instant at = std::chrono::floor<std::chrono::minutes>(context.clock() + offset);
    const auto plan = MakePlan(*loaded, at, options->within, rules);
    std::fputs((options->json ? FormatPlanJson(*loaded, plan) : FormatPlanText(*loaded, plan, at, options->within)).c_str(),
               context.out);
    return 0;
  }
  std::string address;
  ReceiveWorld world;
  // The callbacks below hold references to real and where, so both must outlive the receiver. They
  // do, being declared before it in the same function.
  RealWorld real(offset);
  world.now = [&] { return real.Now(); };
  world.wait = [&](sys_seconds until, int fd) { return real.Wait(until, fd); };
  world.log = context.err;
  // Unset or empty leaves world.tune without a target, so the Receiver must test it before
  // calling.
  const char* rig = std::getenv("TALVO_RIG");
  std::optional<rig::Address> where;
  if (rig && *rig) {
    where = rig::ParseAddress(rig, error);
    if (!where) {
      std::fprintf(context.err, "talvo: %s\n", error.c_str());
      return 2;
    }
    world.tune = [&](int64_t hz, const std::string& mode) { return rig::Tune(*where, hz, mode); };
  }
  Archive archive(options->archive.empty() ? DefaultArchive() : options->archive);
  if (archive.Root().empty()) {
    std::fprintf(context.err, "talvo: receive: no archive folder: set HOME or give --archive DIR\n");
    return 2;
  }
  // Taken before the Receiver exists, so a run that fails to get the lock starts no reception.
  if (!archive.Lock(error)) {
    std::fprintf(context.err, "talvo: receive: %s\n", error.c_str());
    return 1;
  }
  // The options keep the command apart from the settings, and the Receiver is handed only the
  // settings; without this copy it would have no source.
  options->settings.sourceCommand = options->sourceCommand;
  Receiver receiver(*loaded, std::move(rules), options->settings, world, archive);
  return receiver.Run();
}

}  // namespace talvo::onair
