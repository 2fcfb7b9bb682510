// The keyed sort of the station listing.
#pragma once

#include <string>
#include <vector>

#include "context/program.h"

namespace talvo {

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
void SortGroups(Program& p, int runStart, int runLength, int sortStart, int sortLength);

// Orders the whole StationTable by SortKeys under the SORTING window: the
// primary key, then runs of equal primary key by the secondary key, and for
// SortOrder 4 runs of equal secondary key, and for a callsign-keyed sort runs
// of equal name, QTH and callsign, by frequency.  The order flags are
// the caller's business.
void SortStationTable(Program& p);

}  // namespace talvo
