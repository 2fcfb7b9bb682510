/*
 * Turns a station name and an optional frequency into a tuned radio. RunTuneCommand checks the
 * arguments and the rig address, loads the schedule, lets ChooseTuning pick a station and
 * frequency by index, and sends the dial and sideband to the radio. Mistakes in the arguments or
 * the address end with status 2 before any data is read; what fails later ends with 1.
 */
#include "onair/tune_command.h"

#include <cstdlib>

#include "ui/cp437.h"

namespace talvo::onair {

namespace {

// The frequencies a user can tune, for a message that offers them.
std::string OnTheAirList(const schedule::Station& station) {
  // The text starts with a space because the callers end theirs in "it has" without one.
  std::string list;
  for (const schedule::Frequency& f : station.frequencies)
    if (!f.ended) list += (list.empty() ? "" : ", ") + schedule::KhzText(f.published);
  return list.empty() ? " none on the air" : " " + list;
}

}  // namespace

std::optional<TuneChoice> ChooseTuning(const schedule::Schedule& s, std::string_view name,
                                       std::optional<schedule::Hertz> khz, schedule::Instant at,
                                       std::string& error) {
  const int k = s.StationNamed(name, error);
  if (k < 0) return std::nullopt;
  const schedule::Station& station = s.Stations()[std::size_t(k)];
  if (khz) {
    // Remembers a match that has ended while the search goes on, since the same frequency may be
    // listed again and still be in use. It serves the message if nothing better turns up.
    const schedule::Frequency* ended = nullptr;
    for (std::size_t f = 0; f < station.frequencies.size(); ++f) {
      const schedule::Frequency& q = station.frequencies[f];
      // Both numbers are accepted: a frequency published as 7880 with its dial at 7878.1 answers
      // to either. The match is exact, and an entry without a dial can match by its published
      // number alone.
      if (q.published != *khz && !(q.dial && q.dial->hertz == *khz)) continue;
      if (!q.ended) return TuneChoice{k, int(f)};
      ended = &q;
    }
    if (ended) {
      error = cp437::ToUtf8(station.name) + " " + schedule::KhzText(ended->published) + " kHz ended" +
              (ended->endedOn.empty() ? "" : " " + ended->endedOn) + "; it has" + OnTheAirList(station);
      return std::nullopt;
    }
    error = cp437::ToUtf8(station.name) + " has no frequency " + schedule::KhzText(*khz) + " kHz; it has" +
            OnTheAirList(station);
    return std::nullopt;
  }
  schedule::Filter only;
  only.stations = {k};
  const std::vector<schedule::Broadcast> coming = s.Around(at, std::chrono::hours(24), only);
  // The indexes in a broadcast count within the station's own list, as TuneChoice needs them.
  if (!coming.empty()) return TuneChoice{k, coming.front().frequencies.front()};
  // Nothing is due within the day, so the order of the list decides.
  for (std::size_t f = 0; f < station.frequencies.size(); ++f)
    if (!station.frequencies[f].ended) return TuneChoice{k, int(f)};
  error = cp437::ToUtf8(station.name) + " has no frequency on the air";
  return std::nullopt;
}

int RunTuneCommand(const std::vector<std::string>& args, const CommandContext& context) {
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kTuneUsage, context.out);
    std::fputs(
        "\nTunes the radio through Hamlib's rigctld (TALVO_RIG=host:port, default\n"
        "localhost:4532) to the dial frequency of the station's frequency kHz, or\n"
        "without it of its broadcast on the air or next, in its sideband, and reads\n"
        "both back.\n",
        context.out);
    return 0;
  }
  // Help is given when --help stands alone; followed by another argument it ends here as an
  // unknown option. A second argument beginning with a dash is left to the kHz check below.
  if (args.empty() || args.size() > 2 || args[0].starts_with("-")) {
    std::fprintf(context.err, "talvo: tune: %s\n%s",
                 args.empty() ? "a station name expected" : args.size() > 2 ? "too many arguments"
                                                                            : ("unknown option '" + args[0] + "'").c_str(),
                 kTuneUsage);
    return 2;
  }
  std::optional<schedule::Hertz> khz;
  if (args.size() == 2) {
    khz = schedule::ParseKhz(args[1]);
    if (!khz) {
      std::fprintf(context.err, "talvo: tune: bad kHz '%s': a frequency such as 7795 or 3622.5 expected\n%s",
                   args[1].c_str(), kTuneUsage);
      return 2;
    }
  }
  std::string error;
  const auto address = rig::ParseAddress(std::getenv("TALVO_RIG"), error);
  if (!address) {
    std::fprintf(context.err, "talvo: %s\n", error.c_str());
    return 2;
  }
  std::string notice;
  const auto loaded = LoadSchedule(context.data, error, &notice);
  if (!loaded) {
    std::fprintf(context.err, "talvo: %s\n", error.c_str());
    return 1;
  }
  const auto at = std::chrono::floor<std::chrono::minutes>(context.clock());
  // Names in the tables are in code page 437, so the argument is converted before it is compared,
  // and names are converted back for output.
  const auto choice = ChooseTuning(*loaded, cp437::FromUtf8(args[0]), khz, at, error);
  if (!choice) {
    std::fprintf(context.err, "talvo: tune: %s\n", error.c_str());
    return 1;
  }
  const schedule::Station& station = loaded->Stations()[std::size_t(choice->station)];
  const schedule::Frequency& f = station.frequencies[std::size_t(choice->frequency)];
  // Without the facts the dial is a guess, 3.8 kHz off on a lower sideband.
  if (!f.dial) {
    // The notice from loading explains the missing dial, which is why it was kept until here.
    std::fprintf(context.err, "talvo: tune: %s %s kHz not tuned: %s\n", cp437::ToUtf8(station.name).c_str(),
                 schedule::KhzText(f.published).c_str(), notice.c_str());
    return 1;
  }
  const rig::TuneResult result = rig::Tune(*address, f.dial->hertz, SidebandText(f.dial->sideband).data());
  // The result's message serves both ways: as the error when tuning failed, and as the end of the
  // success line below.
  if (!result.ok) {
    std::fprintf(context.err, "talvo: %s\n", result.message.c_str());
    return 1;
  }
  std::fprintf(context.out, "%s %s %s kHz: %s\n", cp437::ToUtf8(station.name).c_str(), f.callsign.c_str(),
               schedule::KhzText(f.published).c_str(), result.message.c_str());
  return 0;
}

}  // namespace talvo::onair
