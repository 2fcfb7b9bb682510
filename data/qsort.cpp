#include <string_view>
#include <utility>

#include "data/sort.h"
#include "data/tables.h"

namespace talvo {

namespace {

// std::string_view compares bytes as unsigned char, a beginning of a text
// before the text.
std::string_view Key(const std::vector<std::string>& table, int k, int start, int length) {
  return Field(table[k], start, length);
}

}  // namespace

int QsortStackPeak(std::vector<std::string>& table, int start, int length, int low, int high) {
  const int n = high - low + 1;
  std::vector<int> stack(std::size_t(InitialRangeStackSize(n > 0 ? n : 0)));
  std::size_t sp = 0, peak = 0;
  if (low >= high) return 0;  // nothing to order; also keeps the scans inside the table

  for (;;) {
    do {
      const std::string pivot(Key(table, (low + high) / 2, start, length));
      int i = low, j = high;
      for (;;) {
        while (Key(table, i, start, length) < pivot) ++i;
        while (Key(table, j, start, length) > pivot) --j;
        if (j < i) break;
        if (j > i) std::swap(table[i], table[j]);
        ++i;
        --j;
        if (j < i) break;
      }
      if (high > i) {
        // A deep input outgrows the first size; more room keeps the same order.
        if (sp + 2 > stack.size()) stack.resize(stack.size() * 2);
        stack[sp] = i;
        stack[sp + 1] = high;
        sp += 2;
        peak = std::max(peak, sp);
      }
      high = j;
    } while (low < high);
    if (sp == 0) break;
    sp -= 2;
    low = stack[sp];
    high = stack[sp + 1];
  }
  return int(peak);
}

void QSORT(std::vector<std::string>& table, int start, int length, int low, int high) {
  QsortStackPeak(table, start, length, low, high);
}

void SortGroups(StationData& p, int runStart, int runLength, int sortStart, int sortLength) {
  SortGroups(p, runStart, runLength, sortStart, sortLength, p.StationCount);
}

void SortGroups(StationData& p, int runStart, int runLength, int sortStart, int sortLength, int high) {
  auto& table = p.StationTable;
  int count = 0, first = 1, last = 1;
  for (int k = 1; k <= high - 1; ++k) {
    if (Field(table[k + 1], runStart, runLength) == Field(table[k], runStart, runLength)) {
      if (count == 0) first = k;
      ++count;
      last = first + count;
    } else if (count > 0) {
      QSORT(table, sortStart, sortLength, first, last);
      count = 0;
    }
  }
  if (count > 0) QSORT(table, sortStart, sortLength, first, last);
}

void OrderStationTable(StationData& p, const SortKeyColumns& keys, bool frequenciesInSecondary) {
  using C = StationColumns;
  // The data rule puts the end marker last by frequency and by country only;
  // its name and callsign fields may hold anything, so those sorts leave it out.
  const bool markerStays = keys.primaryStart == C::kNameStart || keys.primaryStart == C::kQraStart;
  const int high = markerStays ? p.StationCount - 1 : p.StationCount;
  QSORT(p.StationTable, keys.primaryStart, keys.primaryLength, 1, high);
  SortGroups(p, keys.primaryStart, keys.primaryLength, keys.secondaryStart, keys.secondaryLength, high);
  // Under each of a station's callsigns its frequencies ascend: the runs are
  // lines alike in name, QTH and callsign, since one station may use several
  // callsigns.
  if (frequenciesInSecondary)
    SortGroups(p, keys.secondaryStart, keys.secondaryLength, C::kQrgStart, C::kQrgLength, high);
  if (keys.primaryStart == C::kQraStart)
    SortGroups(p, C::kNameStart, C::kQraStart + C::kQraLength - C::kNameStart, C::kQrgStart, C::kQrgLength, high);
}

}  // namespace talvo
