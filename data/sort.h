// The keyed sort of the station listing.
#pragma once

#include <string>
#include <vector>

#include "data/station_data.h"

namespace talvo {

// Key columns of a sort: primary start and length, secondary start and length.
struct SortKeyColumns {
  int16_t primaryStart = 0;
  int16_t primaryLength = 0;
  int16_t secondaryStart = 0;
  int16_t secondaryLength = 0;
};

// Sorts entries low .. high of table in place by the key of each entry, the
// text in columns start .. start + length - 1 (the part that exists).  A
// quicksort whose pending right parts wait on a range stack; its order for
// equal keys is part of the behaviour.
void QSORT(std::vector<std::string>& table, int start, int length, int low, int high);

// QSORT, giving the most range-stack entries it had in use at once.
int QsortStackPeak(std::vector<std::string>& table, int start, int length, int low, int high);

// The range stack's first size for a range of n entries.
inline int InitialRangeStackSize(int n) { return n / 5 + 11; }

// Sorts by the sort key every run of two or more consecutive StationTable
// entries with equal run keys, a run that reaches the last entry included.
void SortGroups(StationData& p, int runStart, int runLength, int sortStart, int sortLength);

// The same over entries 1 .. high only.
void SortGroups(StationData& p, int runStart, int runLength, int sortStart, int sortLength, int high);

// Orders the whole StationTable by keys: the primary key, then runs of equal
// primary key by the secondary key, with frequenciesInSecondary runs of equal
// secondary key by frequency, and for a callsign-keyed sort runs of equal
// name, QTH and callsign, by frequency.  A sort keyed by station name or
// callsign leaves the last entry, the end marker, where it stands: only the
// frequency and country keys are sure to sort it last.
void OrderStationTable(StationData& p, const SortKeyColumns& keys, bool frequenciesInSecondary);

}  // namespace talvo
