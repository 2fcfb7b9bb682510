/*
 * Walks the stations by the layout's line numbers, runs their product lines through the schedule
 * model's own ParseScheduleField and turns the words it skipped into one finding per line. Line
 * numbers count from 1, so the vector index is one less.
 */
#include "schedule/schedule_check.h"

#include "data/data_file.h"
#include "data/station_rules.h"
#include "schedule/schedule.h"
#include "ui/cp437.h"

namespace talvo::schedule {

std::vector<Finding> CheckScheduleFields(const std::vector<std::string>& plainLines, TableSizes sizes) {
  std::vector<Finding> out;
  const DataFileLayout layout = LayoutOf(sizes);
  for (int k = 1; k <= layout.detailStations; ++k) {
    const int first = layout.DetailLine(k, DetailLine::kFirstSchedule);
    // A file that ends early ends the check without a finding; reading line2 would otherwise run
    // past the vector.
    if (first > int(plainLines.size())) break;
    const std::string& line2 = plainLines[std::size_t(first - 1)];
    if (IsScheduleMarker(line2)) continue;
    for (int i = 0; i < kProductCount; ++i) {
      const int n = first + i;
      if (n > int(plainLines.size())) break;
      const ScheduleTimes times = ParseScheduleField(plainLines[std::size_t(n - 1)]);
      if (times.skipped.empty()) continue;
      std::string words;
      // Two skipped words read "12x", "abc": a comma goes before every word but the first.
      for (const std::string& w : times.skipped) words += (words.empty() ? "\"" : ", \"") + cp437::ToUtf8(w) + "\"";
      out.push_back({n,
                     std::string(LabelOf(Product(i))) + " schedule: " + words +
                         (times.skipped.size() == 1 ? " is no HHMM time" : " are no HHMM times") +
                         "; talvo now skips " + (times.skipped.size() == 1 ? "it" : "them"),
                     true});
    }
  }
  return out;
}

}  // namespace talvo::schedule
