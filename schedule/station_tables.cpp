/*
 * Builds the stations in two passes: the detail entries become stations first, then the station
 * lines become frequencies appended to their owners. The second pass relies on detail entry k
 * standing at index k - 1.
 */
#include "schedule/station_tables.h"

#include <string_view>

#include "data/station_rules.h"
#include "data/tables.h"
#include "data/text_fields.h"

namespace talvo::schedule {

using C = StationColumns;

std::vector<Station> StationsFromTables(const StationData& p, const std::vector<FrequencyFacts>& facts) {
  std::vector<Station> stations;
  for (int k = 1; k <= p.DetailCount; ++k) {
    const auto& detail = p.DetailTable[std::size_t(k)];
    Station s;
    s.name = detail[DetailLine::kName];
    s.itu = WithoutBlanks(detail[DetailLine::kCountry]);
    s.source = detail[DetailLine::kSource];
    if (IsScheduleMarker(detail[DetailLine::kFirstSchedule]))
      s.marker = detail[DetailLine::kFirstSchedule];
    else
      for (int i = 0; i < kProductCount; ++i)
        s.schedules[std::size_t(i)] = detail[std::size_t(DetailLine::kFirstSchedule + i)];
    stations.push_back(std::move(s));
  }
  for (int n = 1; n < p.StationCount; ++n) {
    const std::string& line = p.StationTable[std::size_t(n)];
    const int owner = StationOfLine(p, line);
    // The table counts from 1, the facts from 0: with two facts, entries 1 and 2 are known and
    // entry 3 takes DefaultFacts.
    const bool known = std::size_t(n - 1) < facts.size();
    const FrequencyFacts fact = known ? facts[std::size_t(n - 1)] : DefaultFacts(line);
    const int64_t published = PublishedHertz(fact);
    // Owner 0 must be dropped here, as it would index stations at -1 below.
    if (owner == 0 || published < 0) continue;
    Frequency f;
    f.callsign = WithoutBlanks(Field(line, C::kQraStart, C::kQraLength));
    f.published = published;
    // Default facts serve the published frequency and the status only; dial and facts stay empty.
    if (known) f.dial = Dial{DialHertz(fact), fact.sideband};
    f.txTime = WithoutBlanks(Field(line, C::kTxTimeStart, C::kTxTimeLength));
    f.ended = fact.status == FrequencyStatus::kEnded;
    if (f.ended && fact.statusDate != kUnknownDate) f.endedOn = fact.statusDate;
    f.power = WithoutBlanks(Field(line, C::kPwStart, C::kPwLength));
    f.rpmIoc = WithoutBlanks(Field(line, C::kRpmStart, int(line.size())));
    if (known) f.facts = fact;
    // Counts dropped lines too, so it can differ from the place in frequencies.
    f.line = n - 1;
    stations[std::size_t(owner - 1)].frequencies.push_back(std::move(f));
  }
  return stations;
}

}  // namespace talvo::schedule
