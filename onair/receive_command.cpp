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

#include "data/user_data.h"
#include "geo/coordinates.h"
#include "onair/station_data.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

using std::chrono::sys_seconds;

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

std::vector<std::string> CommaList(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    const auto comma = text.find(',');
    out.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    text = text.substr(comma + 1);
  }
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The end signals come in through a descriptor, the instants through a timer
// on the real-time clock: a wait takes no wake-up but the one it waits for.
class RealWorld {
 public:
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
  sys_seconds Now() const {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) + offset_;
  }
  Woken Wait(sys_seconds until, int fd) {
    if (ended_) return Woken::Signal;
    const auto real = (until - offset_).time_since_epoch().count();
    itimerspec when{};
    when.it_value.tv_sec = real > 0 ? time_t(real) : 1;
    timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
    for (;;) {
      pollfd p[3] = {{signals_, POLLIN, 0}, {timer_, POLLIN, 0}, {fd, POLLIN, 0}};
      const int n = poll(p, fd >= 0 ? 3 : 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Woken::Time;
      if (p[0].revents) {
        signalfd_siginfo info;
        while (read(signals_, &info, sizeof info) > 0) {
        }
        ended_ = true;
        return Woken::Signal;
      }
      if (fd >= 0 && p[2].revents) return Woken::Ready;
      uint64_t expirations;
      if (read(timer_, &expirations, sizeof expirations) > 0 || Now() >= until) return Woken::Time;
    }
  }

 private:
  std::chrono::seconds offset_;
  int signals_ = -1, timer_ = -1;
  bool ended_ = false;
};

std::optional<std::string> ReadText(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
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

std::string DefaultPlanFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/talvo/receive.conf";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.config/talvo/receive.conf" : "";
}

std::string DefaultArchive() {
  const std::string data = UserDataDirectory();
  return data.empty() ? "" : data + "/charts";
}

std::string DeviceCommand(const std::string& source, double rate) {
  return "exec parec --raw --format=s16le --channels=1 --rate=" + std::to_string(long(rate)) +
         (source.empty() ? "" : " --device=" + Quoted(source));
}

std::optional<ReceiveOptions> ParseReceiveOptions(const std::vector<std::string>& args, std::chrono::sys_days today,
                                                  std::string& error) {
  ReceiveOptions o;
  static const std::vector<std::string> kFlags = {"--plan", "--json", "--keep-audio", "--once", "-v", "--verbose"};
  static const std::vector<std::string> kValued = {"--station", "--country", "--band",  "--product", "--plan-file",
                                                   "--within",  "--source-command", "--rate", "--lead", "--grace",
                                                   "--give-up", "--archive", "--at", "--covering"};
  bool sourceGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool hasValue = false;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "--device") {
      if (sourceGiven) {
        error = "give one of --device and --source-command";
        return std::nullopt;
      }
      sourceGiven = true;
      o.device = value;
      continue;
    }
    if (std::find(kFlags.begin(), kFlags.end(), name) != kFlags.end()) {
      if (hasValue) {
        error = "option '" + name + "' takes no value";
        return std::nullopt;
      }
      if (name == "--plan") o.plan = true;
      if (name == "--json") o.json = true;
      if (name == "--keep-audio") o.settings.keepAudio = true;
      if (name == "--once") o.settings.once = true;
      if (name == "-v" || name == "--verbose") ++o.settings.verbose;
      continue;
    }
    if (std::find(kValued.begin(), kValued.end(), name) == kValued.end()) {
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    auto bad = [&](const std::string& why) {
      error = "bad " + name + " '" + value + "': " + why;
      return std::nullopt;
    };
    const auto seconds = [&](long high) { return WholeNumber(value, 0, high); };
    if (name == "--station") {
      for (const std::string& s : CommaList(value)) {
        if (s.empty()) return bad("station names or their beginnings expected");
        o.stations.push_back(s);
      }
    } else if (name == "--country") {
      for (const std::string& c : CommaList(value)) {
        if (c.empty() || c.size() > 3) return bad("ITU country codes expected");
        o.countries.push_back(c);
      }
    } else if (name == "--band") {
      const auto bands = ParseBands(value);
      if (!bands) return bad("MHz ranges such as 4-9 or 8 expected");
      o.bands.insert(o.bands.end(), bands->begin(), bands->end());
    } else if (name == "--product") {
      for (const std::string& part : CommaList(value)) {
        const auto product = schedule::ProductNamed(part);
        if (!product)
          return bad("one of SFC ANAL, SFC PROG, 500hPa ANAL, 500hPa PROG, SST PROG, SAT PICT, TROP WNG expected");
        o.products.push_back(*product);
      }
    } else if (name == "--covering") {
      const geo::Parsed<geo::Position> position = geo::ParsePosition(value);
      if (!position) return bad(position.error);
      o.covering = schedule::CoveredPosition{position->latitude, position->longitude};
    } else if (name == "--plan-file") {
      if (value.empty()) return bad("a file expected");
      o.planFile = value;
    } else if (name == "--within") {
      const auto n = WholeNumber(value, 1, 7 * 24 * 60);
      if (!n) return bad("minutes from 1 to 10080 expected");
      o.within = std::chrono::minutes(*n);
    } else if (name == "--source-command") {
      if (sourceGiven) {
        error = "give one of --device and --source-command";
        return std::nullopt;
      }
      if (value.empty()) return bad("a command expected");
      sourceGiven = true;
      o.sourceCommand = value;
    } else if (name == "--rate") {
      const auto n = WholeNumber(value, 4000, 192000);
      if (!n) return bad("a sample rate in Hz from 4000 to 192000 expected");
      o.settings.rate = double(*n);
    } else if (name == "--lead") {
      const auto n = seconds(3600);
      if (!n) return bad("seconds from 0 to 3600 expected");
      o.settings.lead = std::chrono::seconds(*n);
    } else if (name == "--grace") {
      const auto n = seconds(3600);
      if (!n) return bad("seconds from 0 to 3600 expected");
      o.settings.grace = std::chrono::seconds(*n);
    } else if (name == "--give-up") {
      const auto n = WholeNumber(value, 10, 3600);
      if (!n) return bad("seconds from 10 to 3600 expected");
      o.settings.giveUp = std::chrono::seconds(*n);
    } else if (name == "--archive") {
      if (value.empty()) return bad("a folder expected");
      o.archive = value;
    } else if (name == "--at") {
      o.at = schedule::ParseInstant(value, today);
      if (!o.at) return bad("HHMM or YYYY-MM-DDTHH:MMZ expected");
    }
  }
  if (!o.plan && !sourceGiven) {
    error = "a source is needed: --device[=SOURCE] or --source-command CMD";
    return std::nullopt;
  }
  if (o.device) o.sourceCommand = DeviceCommand(*o.device, o.settings.rate);
  return o;
}

int RunReceiveCommand(const std::vector<std::string>& args, const CommandContext& context) {
  for (const std::string& a : args)
    if (a == "--help") {
      std::fputs(kReceiveUsage, context.out);
      std::fputs(
          "\nReceives the chosen broadcasts unattended, on schedule, into an archive of charts.\n"
          "The filters (each repeatable, each a comma list) choose as in talvo now; without\n"
          "them the rules of the plan file (" ,
          context.out);
      std::fputs(DefaultPlanFile().c_str(), context.out);
      std::fputs(
          ") do.\n"
          "  --covering POS    only charts whose map covers POS, e.g. 45N,150W\n"
          "  --plan            print what would be taken in the next --within minutes (1440)\n"
          "  --plan-file FILE  rules from FILE, beside the filters given\n"
          "  --device[=SRC]    record from the sound server (parec), the default source or SRC\n"
          "  --source-command CMD  run CMD for each broadcast: raw S16LE mono at --rate on its output\n"
          "  --rate HZ         the source's sample rate (11025)\n"
          "  --archive DIR     where the charts go ($XDG_DATA_HOME/talvo/charts)\n"
          "  --keep-audio      keep each reception's audio as FLAC beside its chart\n"
          "  --lead S          tune this many seconds before the start (60; with TALVO_RIG)\n"
          "  --grace S         receive until this long after the scheduled end (120)\n"
          "  --give-up S       no fax signal within S: the next frequency (120)\n"
          "  --at INSTANT      start the clock there: HHMM or YYYY-MM-DDTHH:MMZ\n"
          "  --once            end after the first broadcast taken or missed\n"
          "  -v                log more\n",
          context.out);
      return 0;
    }
  const auto today = std::chrono::floor<std::chrono::days>(context.clock());
  std::string error;
  auto options = ParseReceiveOptions(args, today, error);
  if (!options) {
    std::fprintf(context.err, "talvo: receive: %s\n%s", error.c_str(), kReceiveUsage);
    return 2;
  }
  const auto loaded = LoadSchedule(context.data, error);
  if (!loaded) {
    std::fprintf(context.err, "talvo: %s\n", error.c_str());
    return 1;
  }
  // The rules: the command line's filters as one, and the plan file's.
  std::vector<PlanRule> rules;
  const bool filtered = !options->stations.empty() || !options->countries.empty() || !options->bands.empty() ||
                        !options->products.empty() || options->covering;
  if (filtered) {
    PlanRule rule{{}, options->countries, options->bands, options->products, 0, "the command line", options->covering};
    for (const std::string& name : options->stations) {
      const auto k = MatchStation(*loaded, name, error);
      if (!k) {
        std::fprintf(context.err, "talvo: receive: --station: %s\n", error.c_str());
        return 2;
      }
      rule.stations.push_back(*k);
    }
    rules.push_back(std::move(rule));
  }
  std::string planFile = options->planFile.value_or(filtered ? "" : DefaultPlanFile());
  if (!planFile.empty()) {
    struct stat st {};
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
  RealWorld real(offset);
  world.now = [&] { return real.Now(); };
  world.wait = [&](sys_seconds until, int fd) { return real.Wait(until, fd); };
  world.log = context.err;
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
  if (!archive.Lock(error)) {
    std::fprintf(context.err, "talvo: receive: %s\n", error.c_str());
    return 1;
  }
  options->settings.sourceCommand = options->sourceCommand;
  Receiver receiver(*loaded, std::move(rules), options->settings, world, archive);
  return receiver.Run();
}

}  // namespace talvo::onair
