/*
 * Reads rules from the text of a plan file, chooses the broadcasts they match, settles overlaps
 * and writes the result as text or JSON. ParsePlanFile makes one PlanRule of each line that holds
 * words. MakePlan runs every rule over the schedule, merges broadcasts found more than once, then
 * marks each as taken or skipped. Stations and frequencies travel as indices, so rules, plan and
 * formatting must all use the same Schedule. Station names are held in CP437, converted on the way
 * in and out.
 */
#include "onair/receive_plan.h"

#include <algorithm>
#include <cctype>

#include "data/json_text.h"
#include "geo/coordinates.h"
#include "onair/now_command.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

using schedule::Broadcast;
using schedule::Schedule;

// Strips blanks, tabs and the carriage return of a CRLF file at both ends; text of nothing else
// gives an empty string.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Empty parts are kept so that callers can refuse them: "A,,B" gives "A", "" and "B", and empty
// text gives one empty part, never an empty list.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const auto comma = text.find(',');
    parts.push_back(Trimmed(text.substr(0, comma)));
    if (comma == std::string_view::npos) return parts;
    text = text.substr(comma + 1);
  }
}

// The products of a comma list, or nullopt when one part is none.
std::optional<std::vector<schedule::Product>> Products(std::string_view text) {
  // One unknown part spoils the whole list. ParsePlanFile relies on this to tell a product word
  // from a word of a station's name.
  std::vector<schedule::Product> out;
  for (const std::string& part : SplitList(text)) {
    const auto p = schedule::ProductNamed(part);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

// The entries within one list are alternatives, while the lists must all agree: two stations and
// one product match that product from either station. Bands and the covered position are not
// looked at here, since the filter given to Around in MakePlan has already dealt with them.
bool Matches(const Schedule& s, const PlanRule& rule, const Broadcast& b) {
  const schedule::Station& station = s.Stations()[std::size_t(b.station)];
  if (!rule.stations.empty() && std::find(rule.stations.begin(), rule.stations.end(), b.station) == rule.stations.end())
    return false;
  if (!rule.itus.empty() && std::none_of(rule.itus.begin(), rule.itus.end(), [&](const std::string& itu) {
        return schedule::SameCountry(station.itu, itu);
      }))
    return false;
  if (!rule.products.empty() && std::find(rule.products.begin(), rule.products.end(), b.product) == rule.products.end())
    return false;
  return true;
}

}  // namespace

std::optional<int> MatchStation(const Schedule& s, std::string_view utf8Name, std::string& error) {
  // The name is converted before the lookup because the schedule's names are in CP437; a letter
  // outside ASCII would otherwise not compare equal.
  const int k = s.StationNamed(cp437::FromUtf8(Trimmed(utf8Name)), error);
  if (k < 0) return std::nullopt;
  return k;
}

// The first bad line ends the parse and no rules are returned, so a faulty file never takes effect
// in part. A file with only comments or blank lines is valid and gives an empty list.
std::optional<std::vector<PlanRule>> ParsePlanFile(const Schedule& s, std::string_view text, const std::string& name,
                                                   std::string& error) {
  std::vector<PlanRule> rules;
  int number = 0;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string line(text.substr(0, newline));
    // The last line may lack its newline: text then becomes empty and the loop ends after this
    // line.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    // Counted before blank lines are skipped, so the number in a message agrees with the one an
    // editor shows.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words;
    // Splits at white space with no quoting, so a value cannot hold a blank. A station name of
    // several words has to stand at the start of the line.
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      std::size_t j = i;
      while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    PlanRule rule;
    rule.where = name + ":" + std::to_string(number);
    const auto fail = [&](const std::string& why) {
      error = rule.where + ": " + why;
      return std::nullopt;
    };
    std::vector<std::string> stationWords;
    // Set by the first product or setting. Up to then an unknown word belongs to the station's
    // name; afterwards it is an error, which catches misspelt products. In "Cape Naval SFC-ANAL
    // prio=5" the first two words make the name, SFC-ANAL ends it and prio is 5.
    bool pastName = false;
    for (const std::string& word : words) {
      const auto eq = word.find('=');
      if (eq != std::string::npos) {
        pastName = true;
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "band") {
          const auto bands = ParseBands(value);
          if (!bands) return fail("bad band '" + value + "': MHz ranges such as 4-9 or 8 expected");
          // Appended, so band= given twice widens the choice. country=, station= and product= add
          // up in the same way, while prio= and covering= keep the last value.
          rule.bands.insert(rule.bands.end(), bands->begin(), bands->end());
        } else if (key == "country") {
          for (const std::string& itu : SplitList(value)) {
            // Only the length is checked, so a code of up to three characters that belongs to no
            // country passes and simply matches no station.
            if (itu.empty() || itu.size() > 3) return fail("bad country '" + value + "': ITU country codes expected");
            rule.itus.push_back(itu);
          }
        } else if (key == "covering") {
          const geo::Parsed<geo::Position> position = geo::ParsePosition(value);
          if (!position) return fail(position.error);
          rule.covering = schedule::CoveredPosition{position->latitude, position->longitude};
        } else if (key == "prio") {
          // The length and digits are checked first because std::stoi throws on text without a
          // number; three digits also keep the value from 0 to 999.
          if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos)
            return fail("bad prio '" + value + "': a whole number from 0 to 999 expected");
          rule.prio = std::stoi(value);
        } else if (key == "station") {
          for (const std::string& one : SplitList(value)) {
            const auto k = MatchStation(s, one, error);
            // fail puts the file and line in front of the reason that MatchStation left in error.
            if (!k) return fail(error);
            rule.stations.push_back(*k);
          }
        } else if (key == "product") {
          const auto products = Products(value);
          if (!products) return fail("bad product '" + value + "'");
          rule.products.insert(rule.products.end(), products->begin(), products->end());
        } else {
          return fail("unknown setting '" + key + "': band=, country=, covering=, prio=, station= or product= expected");
        }
      } else if (const auto products = Products(word)) {
        pastName = true;
        rule.products.insert(rule.products.end(), products->begin(), products->end());
      } else if (pastName) {
        return fail("'" + word + "' is no product (SFC-ANAL, SFC-PROG, 500hPa-ANAL, 500hPa-PROG, SST-PROG, SAT-PICT, "
                    "TROP-WNG) and no setting");
      } else {
        stationWords.push_back(word);
      }
    }
    std::string station;
    // Joined with single blanks, however many stood between the words in the file.
    for (const std::string& w : stationWords) station += (station.empty() ? "" : " ") + w;
    // "*" leaves the list as it is, so a line such as "* prio=2" matches any station. A name here
    // is added to those of station= and does not replace them.
    if (!station.empty() && station != "*") {
      const auto k = MatchStation(s, station, error);
      if (!k) return fail(error);
      rule.stations.push_back(*k);
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::string LabelOf(const Schedule& s, const Broadcast& b) {
  return schedule::ClockText(b.start) + " " + cp437::ToUtf8(s.Stations()[std::size_t(b.station)].name) + " " +
         std::string(schedule::LabelOf(b.product));
}

// Works in four steps: collect the matches of each rule, order each one's frequencies, sort by
// start, and settle overlaps by priority. Skipped broadcasts stay in the result with take false,
// so that the formats can show them and why.
std::vector<PlannedBroadcast> MakePlan(const Schedule& s, schedule::Instant at, std::chrono::minutes within,
                                       const std::vector<PlanRule>& rules) {
  // Each rule through the model's own filter (bands, products, the area
  // covered), its lists of stations and countries applied here; a broadcast
  // several rules choose is tried on every frequency any of them keeps, at
  // the highest of their priorities.
  std::vector<PlannedBroadcast> chosen;
  for (const PlanRule& rule : rules) {
    schedule::Filter filter;
    filter.bands = rule.bands;
    filter.products = rule.products;
    filter.covering = rule.covering;
    filter.stations = rule.stations;
    filter.itus = rule.itus;
    for (const Broadcast& b : s.Around(at, within, filter)) {
      if (!Matches(s, rule, b)) continue;
      // Station, product and start together identify a broadcast. Its frequencies are left out of
      // the test, since two rules with different bands may each keep others of the same
      // transmission.
      auto same = std::find_if(chosen.begin(), chosen.end(), [&](const PlannedBroadcast& p) {
        return p.broadcast.station == b.station && p.broadcast.product == b.product && p.broadcast.start == b.start;
      });
      if (same == chosen.end()) {
        chosen.push_back({b, b.frequencies, rule.prio, true, {}});
        continue;
      }
      // If one rule finds frequencies 0 and 1 at priority 3 and another 1 and 2 at priority 7, the
      // entry ends with 0, 1 and 2 at priority 7.
      same->prio = std::max(same->prio, rule.prio);
      for (int f : b.frequencies)
        if (std::find(same->tries.begin(), same->tries.end(), f) == same->tries.end()) same->tries.push_back(f);
    }
  }
  // The frequencies in the order the schedule gives them at the start.
  for (PlannedBroadcast& p : chosen) {
    // The schedule is asked with the time elapsed since midnight UTC of the day the broadcast
    // starts.
    const auto day = std::chrono::floor<std::chrono::days>(p.broadcast.start);
    const std::vector<int> onAir = s.FrequenciesAt(p.broadcast.station, int((p.broadcast.start - day).count()));
    // A frequency not in onAir is found at its end and so sorts last, and the stable sort keeps
    // such ones in their earlier order. With onAir 2, 0 and tries 0, 1, 2 the result is 2, 0, 1.
    std::stable_sort(p.tries.begin(), p.tries.end(), [&](int x, int y) {
      return std::find(onAir.begin(), onAir.end(), x) < std::find(onAir.begin(), onAir.end(), y);
    });
    // The stored broadcast still has the frequencies of the first rule that found it; this brings
    // it in line with the merged and sorted list.
    p.broadcast.frequencies = p.tries;
  }
  std::stable_sort(chosen.begin(), chosen.end(), [&](const PlannedBroadcast& x, const PlannedBroadcast& y) {
    if (x.broadcast.start != y.broadcast.start) return x.broadcast.start < y.broadcast.start;
    const std::string &nx = s.Stations()[std::size_t(x.broadcast.station)].name,
                      &ny = s.Stations()[std::size_t(y.broadcast.station)].name;
    // Name and product break ties, so the order does not depend on which rule came first.
    if (nx != ny) return nx < ny;
    return x.broadcast.product < y.broadcast.product;
  });
  // Overlaps are settled through a list of indices, which leaves chosen itself in order of start
  // for the output.
  std::vector<std::size_t> order(chosen.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal priority and start keep the order of chosen, so the station whose name sorts first wins.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    if (chosen[x].prio != chosen[y].prio) return chosen[x].prio > chosen[y].prio;
    return chosen[x].broadcast.start < chosen[y].broadcast.start;
  });
  // Only broadcasts taken so far can push out another; a skipped one blocks nothing. Take
  // 10:10-10:30 at priority 5, 10:25-10:45 at 3 and 10:30-10:50 at 0: the first is taken, the
  // second overlaps it and is skipped, and the third is taken although it overlaps the second.
  std::vector<std::size_t> taken;
  for (std::size_t i : order) {
    const Broadcast& b = chosen[i].broadcast;
    for (std::size_t t : taken) {
      const Broadcast& other = chosen[t].broadcast;
      // The end does not belong to the broadcast: one ending at 10:30 and one starting at 10:30 do
      // not overlap, and both can be taken.
      if (b.start < other.end && other.start < b.end) {
        chosen[i].take = false;
        // Names the first hit in the order of taking, which is the one of highest priority among
        // those in the way.
        chosen[i].overlaps = LabelOf(s, other);
        break;
      }
    }
    if (chosen[i].take) taken.push_back(i);
  }
  return chosen;
}

// A summary line, then one line for each broadcast. Skipped ones name what they overlap and end
// there, without frequencies.
std::string FormatPlanText(const Schedule& s, const std::vector<PlannedBroadcast>& plan, schedule::Instant at,
                           std::chrono::minutes within) {
  const long taken = std::count_if(plan.begin(), plan.end(), [](const PlannedBroadcast& p) { return p.take; });
  std::string out = "UTC " + schedule::IsoText(at) + ", the next " + std::to_string(within.count()) + " minutes: " +
                    std::to_string(taken) + (taken == 1 ? " broadcast" : " broadcasts") + " to take, " +
                    std::to_string(plan.size() - std::size_t(taken)) + " skipped\n";
  for (const PlannedBroadcast& p : plan) {
    const Broadcast& b = p.broadcast;
    const schedule::Station& station = s.Stations()[std::size_t(b.station)];
    out += schedule::IsoText(b.start) + "-" + schedule::ClockText(b.end) + "  " + cp437::ToUtf8(station.name) + "  " +
           std::string(schedule::LabelOf(b.product));
    if (!b.areas.empty()) out += "  area " + AreaCodes(station, b);
    // Priority 0 is the default of a rule and is left out to keep the usual lines short.
    if (p.prio) out += "  prio " + std::to_string(p.prio);
    if (!p.take) {
      out += "  skipped: overlaps " + p.overlaps + "\n";
      continue;
    }
    for (std::size_t i = 0; i < p.tries.size(); ++i) {
      // The entries of tries index this station's own frequencies, so they mean nothing with
      // another station.
      const schedule::Frequency& q = station.frequencies[std::size_t(p.tries[i])];
      out += std::string(i ? ", then " : "  on ") + q.callsign + " " + schedule::KhzText(q.published) + " kHz (dial " +
             (q.dial ? ShownDial(q) + " " + ShownSideband(q) : std::string("not known")) + ")";
    }
    out += "\n";
  }
  return out;
}

// Unlike the text, this lists the frequencies of skipped broadcasts too and writes priority 0, so
// every object has the same keys in the same order.
std::string FormatPlanJson(const Schedule& s, const std::vector<PlannedBroadcast>& plan) {
  std::string out = "[";
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const PlannedBroadcast& p = plan[i];
    const Broadcast& b = p.broadcast;
    const schedule::Station& station = s.Stations()[std::size_t(b.station)];
    // The comma goes before each object but the first, so none is left trailing, which JSON does
    // not allow.
    out += i ? ",\n " : "\n ";
    out += "{\"take\": " + std::string(p.take ? "true" : "false") +
           ", \"station\": " + JsonString(cp437::ToUtf8(station.name)) + ", \"itu\": " + JsonString(station.itu) +
           ", \"product\": " + JsonString(schedule::LabelOf(b.product)) +
           ", \"start\": " + JsonString(schedule::IsoText(b.start)) + ", \"end\": " + JsonString(schedule::IsoText(b.end)) +
           ", " + AreasJson(station, b) + ", \"prio\": " + std::to_string(p.prio) +
           ", \"overlaps\": " + (p.take ? std::string("null") : JsonString(p.overlaps)) + ", \"frequencies\": [";
    for (std::size_t k = 0; k < p.tries.size(); ++k) {
      const schedule::Frequency& q = station.frequencies[std::size_t(p.tries[k])];
      if (k) out += ", ";
      out += "{\"callsign\": " + JsonString(cp437::ToUtf8(q.callsign)) + ", \"khz\": " + schedule::KhzText(q.published) +
             ", " + DialJson(q) + "}";
    }
    out += "]}";
  }
  // An empty plan gives "[]" and a newline, still a valid array for a script.
  return out + (plan.empty() ? "]\n" : "\n]\n");
}

}  // namespace talvo::onair
