#include "schedule/station_tables.h"

#include <string_view>

#include "data/tables.h"

namespace talvo::schedule {

namespace {

using C = StationColumns;

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool IsMarker(std::string_view line) { return line.size() == 1 && std::string_view("#*&!%").find(line[0]) != std::string_view::npos; }

}  // namespace

std::vector<Station> StationsFromTables(const StationData& p, const std::vector<FrequencyFacts>& facts) {
  std::vector<Station> stations;
  for (int k = 1; k <= p.DetailCount; ++k) {
    const auto& detail = p.DetailTable[std::size_t(k)];
    Station s;
    s.name = detail[1];
    s.itu = Trimmed(detail[kDetailLines]);
    if (!IsMarker(detail[2]))
      for (int i = 0; i < kProductCount; ++i) s.schedules[std::size_t(i)] = detail[std::size_t(2 + i)];
    stations.push_back(std::move(s));
  }
  for (int n = 1; n < p.StationCount; ++n) {
    const std::string& line = p.StationTable[std::size_t(n)];
    int owner = -1;
    for (std::size_t k = 0; k < stations.size(); ++k)
      if (!stations[k].name.empty() && OwnsStationLine(stations[k].name, line) &&
          (owner < 0 || stations[k].name.size() > stations[std::size_t(owner)].name.size()))
        owner = int(k);
    const FrequencyFacts fact = std::size_t(n - 1) < facts.size() ? facts[std::size_t(n - 1)] : DefaultFacts(line);
    const int64_t published = PublishedHertz(fact);
    if (owner < 0 || published < 0) continue;
    Frequency f;
    f.callsign = Trimmed(Field(line, C::kQraStart, C::kQraLength));
    f.published = published;
    f.dial = DialHertz(fact);
    f.sideband = fact.sideband;
    f.txTime = Trimmed(Field(line, C::kTxTimeStart, C::kTxTimeLength));
    f.ended = fact.status == FrequencyStatus::kEnded;
    if (f.ended && fact.statusDate != kUnknownDate) f.endedOn = fact.statusDate;
    stations[std::size_t(owner)].frequencies.push_back(std::move(f));
  }
  return stations;
}

}  // namespace talvo::schedule
