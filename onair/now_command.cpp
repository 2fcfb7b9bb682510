/*
 * Answers one command: which broadcasts are on the air or start soon. Arguments are parsed and
 * checked first, then the schedule is loaded, station names are resolved against it, and either
 * the board takes over or a list is fetched and printed as text or JSON. The order matters, since
 * bad arguments are reported before any data is read and names cannot be resolved without a
 * schedule. The small formatting functions between serve both listings, and broadcasts refer to
 * their areas and frequencies by index into their station's tables.
 */
#include "onair/now_command.h"

#include <algorithm>
#include <cstdlib>

#include "cli/options.h"
#include "data/json_text.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

using schedule::Broadcast;
using schedule::Instant;
using schedule::Schedule;
using schedule::Hertz;

// Takes plain digits, with no sign or blanks. The limit of nine digits, leading zeros included,
// keeps n within even a 32-bit long, so the sum cannot overflow before the range is checked.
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

// MHz with up to six decimals, in Hz.
std::optional<Hertz> Mhz(std::string_view text) {
  // Works in integers so that no frequency is rounded: "4.4791" gives 4000000, then adds 400000,
  // 70000, 9000 and 100 to make 4479100 Hz.
  const auto point = text.find('.');
  const auto whole = WholeNumber(text.substr(0, point), 0, 999);
  if (!whole) return std::nullopt;
  Hertz hz = Hertz(*whole) * 1000000;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    // WholeNumber serves here to prove that the fraction is digits; its value is not used, because
    // leading zeros matter: "05" is 50000 Hz, not 500000.
    if (fraction.empty() || fraction.size() > 6 || !WholeNumber(fraction, 0, 999999)) return std::nullopt;
    Hertz scale = 100000;
    for (char c : fraction) {
      hz += Hertz(c - '0') * scale;
      scale /= 10;
    }
  }
  return hz;
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
  // Widths count characters, and the names are UTF-8 by now.
  std::size_t shown = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
  // counts as one character.
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  if (shown >= width) return text;
  const std::string pad(width - shown, ' ');
  return right ? pad + text : text + pad;
}


// Negative for a broadcast that began before the instant: a 10:20 start seen at 10:30 gives -10.
long MinutesTo(const Broadcast& b, Instant at) { return long((b.start - at).count()); }

// An edge the source does not print is null rather than 0, which would be a real latitude or
// longitude.
std::string JsonEdge(const std::optional<double>& degrees) {
  if (!degrees) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%g", *degrees);
  return text;
}

std::string AreaJson(const MapArea& a) {
  return "{\"code\": " + JsonString(a.code) + ", \"south\": " + JsonEdge(a.south) + ", \"north\": " + JsonEdge(a.north) +
         ", \"west\": " + JsonEdge(a.west) + ", \"east\": " + JsonEdge(a.east) +
         ", \"projection\": " + (a.projection == "-" ? std::string("null") : JsonString(a.projection)) +
         ", \"printed\": " + JsonString(a.printed) + "}";
}

}  // namespace

// Gives members without enclosing braces, to be placed inside the caller's object. The first area
// appears both alone and in the list; with no areas the two are null and [].
std::string AreasJson(const schedule::Station& station, const Broadcast& b) {
  std::string out = "\"area\": " +
                    (b.areas.empty() ? std::string("null") : AreaJson(station.areas.areas[std::size_t(b.areas.front())])) +
                    ", \"areas\": [";
  for (std::size_t k = 0; k < b.areas.size(); ++k)
    out += (k ? ", " : "") + AreaJson(station.areas.areas[std::size_t(b.areas[k])]);
  return out + "]";
}

std::string ShownDial(const schedule::Frequency& f) { return f.dial ? schedule::KhzText(f.dial->hertz) : "-"; }

std::string ShownSideband(const schedule::Frequency& f) {
  return f.dial ? std::string(SidebandText(f.dial->sideband)) : "-";
}

std::string DialJson(const schedule::Frequency& f) {
  return "\"dial_khz\": " + (f.dial ? schedule::KhzText(f.dial->hertz) : "null") +
         ", \"sideband\": " + (f.dial ? JsonString(SidebandText(f.dial->sideband)) : "null");
}

std::string AreaCodes(const schedule::Station& station, const Broadcast& b) {
  if (b.areas.empty()) return "-";
  std::string codes;
  for (int a : b.areas) {
    if (!codes.empty()) codes += "/";
    codes += station.areas.areas[std::size_t(a)].code;
  }
  return codes;
}

namespace {

}  // namespace

// Each part goes through Mhz, so an empty one, as in "4-9,", fails the whole value. A second dash
// fails too: in "4-9-12" the upper end would be "9-12", which is no number. Ranges may overlap and
// are neither sorted nor merged.
std::optional<std::vector<std::pair<Hertz, Hertz>>> ParseBands(std::string_view text) {
  std::vector<std::pair<Hertz, Hertz>> bands;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const auto dash = part.find('-');
    if (dash == std::string_view::npos) {
      const auto low = Mhz(part);
      if (!low) return std::nullopt;
      // Both ends of a range are included, so one hertz is taken off: "8" becomes 8000000 to
      // 8999999 and leaves 9 MHz out, while "8.5" runs to 9499999.
      bands.emplace_back(*low, *low + 1000000 - 1);
    } else {
      const auto low = Mhz(part.substr(0, dash)), high = Mhz(part.substr(dash + 1));
      // Equal ends are accepted and mean a single frequency; "9-4" is refused.
      if (!low || !high || *high < *low) return std::nullopt;
      bands.emplace_back(*low, *high);
    }
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return bands;
}

namespace {

constexpr std::array<cli::Option, 2> kNowWhen = {{
    {.name = "within", .takes = cli::Takes::kValue, .value = "MINUTES",
     .help = "broadcasts starting within so many minutes (default 60)"},
    {.name = "at", .takes = cli::Takes::kValue, .value = "WHEN",
     .help = "another instant: HHMM today (UTC), or YYYY-MM-DDTHH:MM with Z\nor an offset such as +02:00 (a date and time without one is refused)"},
}};
constexpr std::array<cli::Option, 4> kNowOutput = {{
    {.name = "json", .help = "a JSON array for scripts (not with --watch)"},
    {.name = "watch", .help = "the full-screen board, refreshed each minute"},
    {.name = "alarm-lead", .takes = cli::Takes::kValue, .value = "MINUTES",
     .help = "minutes before the start the board's alarm rings (default 1;\nwith --watch only)"},
    {.name = "help", .help = "show this text and exit"},
}};
constexpr auto kNowOptions = JoinOptions(kNowWhen, kFilterOptions, kNowOutput);

constexpr cli::Syntax kNowSyntax{kNowOptions, cli::Naming::kQuoted};

}  // namespace

// Pass error in empty: a filter option is judged by whether error has text after it was read, so
// leftover text would make a good filter fail. Repeated filters other than --covering add up,
// while a repeated --within, --at or --alarm-lead keeps the last value. Checks that involve two
// options wait until the loop is over, since options may come in any order.
std::optional<NowOptions> ParseNowOptions(const std::vector<std::string>& args, std::chrono::sys_days today,
                                          std::string& error) {
  const cli::Parsed parsed = cli::Parse(kNowSyntax, args);
  if (!parsed.Good()) {
    error = parsed.error;
    return std::nullopt;
  }
  // This command takes no operands, so a stray word is reported like an unknown option.
  if (!parsed.arguments.Operands().empty()) {
    error = "unknown option " + cli::Named(parsed.arguments.Operands()[0], cli::Naming::kQuoted);
    return std::nullopt;
  }
  NowOptions o;
  bool alarmLeadGiven = false;
  std::string atText;
  for (const cli::Given& given : parsed.arguments.Options()) {
    const std::string name = "--" + std::string(given.name);
    const std::string value = given.value.value_or("");
    auto bad = [&](const std::string& why) {
      error = "bad " + name + " '" + value + "': " + why;
      return std::nullopt;
    };
    if (name == "--json") {
      o.json = true;
    } else if (name == "--watch") {
      o.watch = true;
    } else if (name == "--within") {
      const auto n = WholeNumber(value, 0, 7 * 24 * 60);
      if (!n) return bad("minutes from 0 to 10080 expected");
      o.within = std::chrono::minutes(*n);
    } else if (name == "--alarm-lead") {
      // Noted separately because the default lead of one minute looks the same as --alarm-lead 1.
      alarmLeadGiven = true;
      const auto n = WholeNumber(value, 0, 24 * 60);
      if (!n) return bad("minutes from 0 to 1440 expected");
      o.alarmLead = std::chrono::minutes(*n);
    } else if (name == "--at") {
      o.at = schedule::ParseInstant(value, today);
      atText = value;
      if (!o.at) return bad("HHMM (UTC), or YYYY-MM-DDTHH:MM with Z or an offset such as +02:00, expected");
    } else if (ReadFilterOption(given, o, error)) {
      if (!error.empty()) return std::nullopt;
    }
  }
  if (o.at) {
    // Every start and end listed must be written back in four-digit years.
    const Instant at = std::chrono::floor<std::chrono::minutes>(*o.at);
    // A broadcast on the air may have begun up to the longest product earlier, and one starting at
    // the end of the window may run that long past it. With --within 60 the upper check therefore
    // covers the instant plus 60 minutes plus the longest product.
    if (at - schedule::kLongestProduct < schedule::kEarliestWritable ||
        at + o.within + schedule::kLongestProduct > schedule::kLatestWritable) {
      error = "bad --at '" + atText + "': the broadcasts around it would start or end outside the years 0000-9999";
      return std::nullopt;
    }
  }
  // Options that would be ignored are refused, so that a script learns it.
  if (o.json && o.watch) {
    error = "--json and --watch exclude each other: --json is for scripts, --watch a screen";
    return std::nullopt;
  }
  if (alarmLeadGiven && !o.watch) {
    error = "--alarm-lead sets the board's alarms: it needs --watch";
    return std::nullopt;
  }
  return o;
}

// Builds every cell as text first, then measures the columns, then writes the lines. A broadcast
// takes one row for each frequency, and its own details stand on the first of them; one without
// frequencies would get no row.
std::string FormatText(const Schedule& s, const std::vector<Broadcast>& list, Instant at,
                       std::chrono::minutes within) {
  const std::string span = std::to_string(within.count()) + (within.count() == 1 ? " minute" : " minutes");
  if (list.empty()) return "nothing on the air in the next " + span + "\n";
  using Row = std::vector<std::string>;
  std::vector<Row> rows = {{"STATE", "START", "MIN", "STATION", "ITU", "PRODUCT", "AREA", "CALL", "KHZ", "DIAL", "SB"}};
  for (const Broadcast& b : list) {
    const schedule::Station& station = s.Stations()[std::size_t(b.station)];
    bool first = true;
    for (int f : b.frequencies) {
      const schedule::Frequency& q = station.frequencies[std::size_t(f)];
      // Seven blank cells stand under STATE to AREA for the further frequencies. With the four
      // pushed below, a row has the eleven cells of the heading, which the widths rely on.
      Row row(4 + 3, "");
      if (first) {
        row = {b.inProgress ? "on" : "next",
               schedule::ClockText(b.start),
               std::to_string(MinutesTo(b, at)),
               cp437::ToUtf8(station.name),
               cp437::ToUtf8(station.itu),
               std::string(schedule::LabelOf(b.product)),
               AreaCodes(station, b)};
      }
      row.push_back(cp437::ToUtf8(q.callsign));
      row.push_back(schedule::KhzText(q.published));
      row.push_back(ShownDial(q));
      row.push_back(ShownSideband(q));
      rows.push_back(std::move(row));
      first = false;
    }
  }
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const Row& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Padded(row[c], 0).size());
  // Numbers stand right-aligned.
  const std::vector<bool> right = {false, false, true, false, false, false, false, false, true, true, false};
  std::string out = "UTC " + schedule::IsoText(at) + ", on the air and starting in the next " + span + "\n";
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) line += "  ";
      line += Padded(row[c], widths[c], right[c]);
    }
    // Padding and blank cells at the end of a line are cut, so lines carry no trailing blanks.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The separator comes before each object but the first, so no comma trails. The frequencies and
// minutes are written as bare numbers, not strings.
std::string FormatJson(const Schedule& s, const std::vector<Broadcast>& list, Instant at) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Broadcast& b = list[i];
    const schedule::Station& station = s.Stations()[std::size_t(b.station)];
    out += i ? ",\n " : "\n ";
    out += "{\"state\": " + JsonString(b.inProgress ? "on" : "next") +
           ", \"station\": " + JsonString(cp437::ToUtf8(station.name)) + ", \"itu\": " + JsonString(station.itu) +
           ", \"product\": " + JsonString(schedule::LabelOf(b.product)) +
           ", \"start\": " + JsonString(schedule::IsoText(b.start)) +
           ", \"end\": " + JsonString(schedule::IsoText(b.end)) +
           ", \"minutes\": " + std::to_string(MinutesTo(b, at)) +
           ", " + AreasJson(station, b) + ", \"frequencies\": [";
    for (std::size_t k = 0; k < b.frequencies.size(); ++k) {
      const schedule::Frequency& q = station.frequencies[std::size_t(b.frequencies[k])];
      if (k) out += ", ";
      out += "{\"callsign\": " + JsonString(cp437::ToUtf8(q.callsign)) +
             ", \"khz\": " + schedule::KhzText(q.published) + ", " + DialJson(q) + "}";
    }
    out += "]}";
  }
  // An empty list gives "[]" on one line; otherwise the closing bracket gets a line of its own.
  return out + (list.empty() ? "]\n" : "\n]\n");
}

// The frequency is an index into the station's table, as the entries of b.frequencies are, not a
// position within b.frequencies.
std::string CaptureName(const Schedule& s, const Broadcast& b, int frequency) {
  const schedule::Station& station = s.Stations()[std::size_t(b.station)];
  const schedule::Frequency& q = station.frequencies[std::size_t(frequency)];
  std::string iso = schedule::IsoText(b.start);  // 2026-12-21T10:30Z
  std::string name;
  for (char c : iso)
    if (c != '-' && c != ':') name += c;
  name += "_" + q.callsign + "_" + schedule::KhzText(q.published) + "_" + std::string(schedule::LabelOf(b.product));
  for (char& c : name)
    if (c == ' ' || c == '/') c = '-';
  return name;
}

int RunNowCommand(const std::vector<std::string>& args, const CommandContext& context) {
  // Help is looked for before option values are checked and before data is loaded, so "--band 9-4
  // --help" still prints the help and gives 0.
  if (const cli::Parsed parsed = cli::Parse(kNowSyntax, args); parsed.Good() && parsed.arguments.Has("help")) {
    std::fputs(kNowUsage, context.out);
    std::fputs(
        "\nThe broadcasts on the air now and those that start within the next MINUTES\n"
        "(default 60), from the schedules and TX-times of the station data, in UTC.\n",
        context.out);
    std::fputs(cli::Help(kNowOptions).c_str(), context.out);
    return 0;
  }
  // The clock is read once, so the date that completes an HHMM and the default instant cannot fall
  // on different sides of midnight.
  const auto now = context.clock();
  const auto today = std::chrono::floor<std::chrono::days>(now);
  std::string error;
  auto options = ParseNowOptions(args, today, error);
  if (!options) {
    return cli::UsageError("talvo: now", error, kNowUsage, context.err);
  }
  std::string notice;
  const auto loaded = LoadSchedule(context.data, error, &notice);
  // The notice is printed whether or not loading succeeded, ahead of the error that may follow.
  if (!notice.empty()) std::fprintf(context.err, "talvo: warning: %s\n", notice.c_str());
  if (!loaded) {
    std::fprintf(context.err, "talvo: %s\n", error.c_str());
    return 1;
  }
  // Must come before the board or the listing, as both get the filter with its station indices. A
  // name that matches nothing gives status 1 without the usage text, since the form of the options
  // was right.
  if (!NameStations(*loaded, *options, error)) {
    std::fprintf(context.err, "talvo: now: %s\n", error.c_str());
    return 1;
  }
  if (options->watch) return context.runBoard(*loaded, *options);
  // Broadcasts start on whole minutes: the instant is taken to its minute.
  const Instant at = std::chrono::floor<std::chrono::minutes>(options->at ? *options->at : now);
  const auto list = loaded->Around(at, options->within, options->filter);
  std::fputs((options->json ? FormatJson(*loaded, list, at) : FormatText(*loaded, list, at, options->within)).c_str(),
             context.out);
  return 0;
}

}  // namespace talvo::onair
