#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/sort.h"
#include "screen/sorting.h"
#include "data/tables.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using V = std::vector<std::string>;

// A 1-based table: entry 0 stays empty.
V Table(V entries) {
  entries.insert(entries.begin(), "");
  return entries;
}

// Keys are column 1 and the rest tells equal entries apart.  The orders are
// traced by hand through the procedure, step by step:
// both scans stop on keys equal to the pivot, equal entries are exchanged,
// the left part is sorted first and the right part waits on the stack.
TEST(Qsort, EqualKeysEndInTheProcedureOrder) {
  struct Case {
    const char* what;
    V before, after;
  };
  const Case cases[] = {
      {"all equal", {"1A", "1B", "1C", "1D", "1E"}, {"1D", "1E", "1C", "1A", "1B"}},
      {"two keys interleaved", {"B1", "A1", "B2", "A2", "B3"}, {"A2", "A1", "B3", "B1", "B2"}},
      {"already in order: only the equal pair moves", {"A", "B1", "B2", "C"}, {"A", "B2", "B1", "C"}},
      {"three equal", {"B5", "B6", "B3"}, {"B3", "B6", "B5"}},
  };
  for (const Case& c : cases) {
    V table = Table(c.before);
    QSORT(table, 1, 1, 1, int(c.before.size()));
    EXPECT_EQ(table, Table(c.after)) << c.what;
  }
}

TEST(Qsort, SortsOnlyTheGivenRangeByTheGivenColumns) {
  V table = Table({"x9", "x3", "x7", "x1", "x5"});
  QSORT(table, 2, 1, 2, 4);
  EXPECT_EQ(table, Table({"x9", "x1", "x3", "x7", "x5"}));
  QSORT(table, 2, 1, 3, 3);  // one entry: nothing to do
  EXPECT_EQ(table, Table({"x9", "x1", "x3", "x7", "x5"}));
}

TEST(Qsort, KeysAreUnsignedBytesAndThePartThatExists) {
  // Key columns 3-4.  Past the end of "ab" the key is empty, which sorts
  // first; "c" before "cd" (a beginning first); 130 (é) after "z".
  V table = Table({"abz", "ab\x82", "abcd", "ab", "abc", "abZ"});
  QSORT(table, 3, 2, 1, 6);
  EXPECT_EQ(table, Table({"ab", "abZ", "abc", "abcd", "abz", "ab\x82"}));
}

TEST(Qsort, RangeStackGrowsForADeepInput) {
  // Built so that every partition leaves a right part of three entries on
  // the stack and goes on with all the rest: 26 stack entries at once where
  // the first size, 40 \ 5 + 11, gives 19.
  const V keys = {"03", "02", "01", "04", "07", "05", "10", "13", "08", "16", "19", "11", "22", "25",
                  "14", "28", "31", "17", "34", "37", "20", "21", "12", "23", "24", "00", "26", "27",
                  "15", "29", "30", "09", "32", "33", "18", "35", "36", "06", "38", "39"};
  V table = Table(keys);
  const int peak = QsortStackPeak(table, 1, 2, 1, 40);
  EXPECT_GT(peak, InitialRangeStackSize(40));
  V sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(table, Table(sorted));
}

TEST(Qsort, RandomTablesEndSortedWithEveryEntryKept) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + int(random() % 60);
    V entries;
    for (int i = 0; i < n; ++i)
      entries.push_back(std::string(1, char('a' + random() % 4)) + std::to_string(i));  // many ties
    V table = Table(entries);
    QSORT(table, 1, 1, 1, n);
    for (int k = 2; k <= n; ++k) ASSERT_LE(table[k - 1][0], table[k][0]) << "round " << round;
    V kept(table.begin() + 1, table.end()), original = entries;
    std::sort(kept.begin(), kept.end());
    std::sort(original.begin(), original.end());
    ASSERT_EQ(kept, original);
  }
}

std::string Line(std::string_view name, std::string_view qth, std::string_view qrg) {
  std::string line(name);
  line.resize(25, ' ');
  std::string code(qth);
  code.resize(3, ' ');
  return line + code + "TT001" + std::string(qrg) + "ALL        5120";
}

std::unique_ptr<Program> ProgramWith(const V& lines) {
  auto p = std::make_unique<Program>(std::make_unique<ui::MemoryConsole>(), TableSizes{int16_t(lines.size()), 1});
  CreateTables(*p);
  for (std::size_t k = 0; k < lines.size(); ++k) p->StationTable[k + 1] = lines[k];
  return p;
}

TEST(SortGroups, SortsEveryRunIncludingOneThatReachesTheLastEntry) {
  // Run key: columns 1-1; sort key: columns 2-2.
  auto p = ProgramWith({"A2", "A1", "B9", "C3", "C1", "C2"});
  SortGroups(*p, 1, 1, 2, 1);
  EXPECT_EQ(p->StationTable, Table({"A1", "A2", "B9", "C1", "C2", "C3"}));

  auto single = ProgramWith({"A2", "B1", "C3"});
  SortGroups(*single, 1, 1, 2, 1);
  EXPECT_EQ(single->StationTable, Table({"A2", "B1", "C3"}));
}

// Station B has three frequencies in country D, station A one in G.
const V kCountryCase = {Line("B", "D", " 3000.0"), Line("A", "G", " 4000.0"), Line("B", "D", " 5000.0"),
                        Line("B", "D", " 6000.0"), Line("~END", "ZZZ", "99999.9")};

void SortByCountry(Program& p, StationOrder sortOrder, PrintedListing listingKind) {
  p.SortOrder = sortOrder;
  p.ListingKind = listingKind;
  p.OrderName = "COUNTRY (QTH) ";
  p.SortKeys = {26, 3, 1, 25};
  SortStationTable(p);
}

TEST(SortStationTable, CountryOrderWithTheThirdPassPutsEachStationsFrequenciesInOrder) {
  auto p = ProgramWith(kCountryCase);
  SortByCountry(*p, StationOrder::Country, PrintedListing::None);
  const V& in = kCountryCase;
  EXPECT_EQ(p->StationTable, Table({in[0], in[2], in[3], in[1], in[4]}));
}

TEST(SortStationTable, CountryOrderWithoutTheThirdPassLeavesThemAsPassTwoDoes) {
  // Pass 1 leaves B 5000, B 6000, B 3000, A, END; pass 2 sorts the three
  // equal names of D into B 3000, B 6000, B 5000.
  // The print menu sorts so whatever order the listing was last in, a
  // callsign order included.
  for (StationOrder lastOrder :
       {StationOrder::None, StationOrder::Frequency, StationOrder::Station, StationOrder::Callsign}) {
    auto p = ProgramWith(kCountryCase);
    SortByCountry(*p, lastOrder, PrintedListing::CountryList);
    const V& in = kCountryCase;
    EXPECT_EQ(p->StationTable, Table({in[0], in[3], in[2], in[1], in[4]})) << "after order " << int(lastOrder);
  }
}

// One station under one callsign on three frequencies: they come out ascending.
// A station with two callsigns keeps them apart.
TEST(SortStationTable, CallsignOrderPutsEachStationsFrequenciesInOrder) {
  const V in = {Line("B", "D", " 6000.0"), Line("A", "G", " 4000.0"), Line("B", "D", " 3000.0"),
                Line("B", "D", " 5000.0"), Line("~END", "ZZZ", "99999.9")};
  for (V& order : std::vector<V>{in, {in[3], in[1], in[0], in[2], in[4]}}) {
    auto p = ProgramWith(order);
    p->SortOrder = StationOrder::Callsign;
    p->OrderName = "CALLSIGN (QRA) ";
    p->SortKeys = {29, 5, 1, 25};
    SortStationTable(*p);
    // Every line has the callsign TT001: the name decides, then the frequency.
    EXPECT_EQ(p->StationTable, Table({in[1], in[2], in[3], in[0], in[4]}));
  }

  auto callsign = [](std::string line, const char* qra) { return line.replace(28, 5, qra); };
  // B's lowest frequency under a second callsign, which sorts after the first.
  const V twoCallsigns = {in[0], in[1], callsign(in[2], "TT002"), in[3], callsign(in[4], "~~~~~")};
  auto p = ProgramWith(twoCallsigns);
  p->SortOrder = StationOrder::Callsign;
  p->SortKeys = {29, 5, 1, 25};
  SortStationTable(*p);
  const V& t = twoCallsigns;
  EXPECT_EQ(p->StationTable, Table({t[1], t[3], t[0], t[2], t[4]}));
}

TEST(SortStationTable, RunsOfTheSecondaryPassIncludeTheLastEntry) {
  // Equal QRG in the last three entries, which pass 1 leaves as Nor, Kil,
  // Bram: they end in station-name order.
  auto p = ProgramWith({Line("Zed", "D", " 2000.0"), Line("Bram", "G", " 9000.0"), Line("Kil", "G", " 9000.0"),
                        Line("Nor", "G", " 9000.0")});
  p->SortOrder = StationOrder::Frequency;
  p->SortKeys = {34, 7, 1, 25};
  SortStationTable(*p);
  EXPECT_EQ(Field(p->StationTable[2], 1, 4), "Bram");
  EXPECT_EQ(Field(p->StationTable[3], 1, 4), "Kil ");
  EXPECT_EQ(Field(p->StationTable[4], 1, 4), "Nor ");
}

V Shuffled(V lines, unsigned seed) {
  std::mt19937 random(seed);
  std::shuffle(lines.begin(), lines.end(), random);
  return lines;
}

TEST(SortStationTable, FixtureSortsBackIntoItsStoredFrequencyOrder) {
  const V fixture = fixture::StationFixture(fixture::kFixtureStationLines, fixture::kFixtureStations);
  const V stored(fixture.begin(), fixture.begin() + fixture::kFixtureStationLines);
  auto p = ProgramWith(Shuffled(stored, 3));
  p->SortOrder = StationOrder::Frequency;
  p->SortKeys = {34, 7, 1, 25};
  SortStationTable(*p);
  EXPECT_EQ(V(p->StationTable.begin() + 1, p->StationTable.end()), stored);

  // Country order, three passes: by QTH, then name, then QRG, the end
  // marker still last.  No two fixture lines tie on all three.
  SortByCountry(*p, StationOrder::Country, PrintedListing::None);
  V expected = stored;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    auto key = [](const std::string& s) { return s.substr(25, 3) + s.substr(0, 25) + s.substr(33, 7); };
    return key(a) < key(b);
  });
  EXPECT_EQ(V(p->StationTable.begin() + 1, p->StationTable.end()), expected);
  EXPECT_EQ(p->StationTable.back(), stored.back());
}

struct Snapshot {
  std::string row12;  // code page 437
  int ticksShown = 0;
};

std::string Row(ui::MemoryConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += char(console.Character(row, column));
  return text;
}

// Watches row 12 at every timer tick while the sort runs.
Snapshot WatchSort(Program& p) {
  auto& console = p.ConsoleAs<ui::MemoryConsole>();
  Snapshot seen;
  const int hook = console.InstallTickHook([&] {
    const std::string row = Row(console, 12);
    if (row.find("SORTING") == std::string::npos) return;
    seen.row12 = row;
    ++seen.ticksShown;
  });
  SortStationTable(p);
  console.RemoveTickHook(hook);
  return seen;
}

TEST(SortStationTable, ProgressWindowPlacesItsTextsFromTheOrderNameAndTheCallersState) {
  struct Case {
    const char* orderName;
    StationOrder sortOrder;
    PrintedListing listingKind;
    int windowWidth, textColumn;
  };
  const Case cases[] = {
      {"FREQUENCY (QRG) ", StationOrder::Frequency, PrintedListing::None, 43, 30},
      {"COUNTRY (QTH) ", StationOrder::Country, PrintedListing::None, 41, 30},
      // the country list printout's sort
      {"COUNTRY (QTH) ", StationOrder::None, PrintedListing::CountryList, 41, 30},
      {"FREQUENCY (QRG) ", StationOrder::Callsign, PrintedListing::None, 43, 30},
      {"STATION (NAME) ", StationOrder::Station, PrintedListing::None, 42, 30},
      {"CALLSIGN (QRA) ", StationOrder::Callsign, PrintedListing::None, 42, 30},
      // in neither country state the text sits further right
      {"COUNTRY (QTH) ", StationOrder::Frequency, PrintedListing::None, 41, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orderName) + "SortOrder " + std::to_string(int(c.sortOrder)));
    auto p = ProgramWith(kCountryCase);
    p->OrderName = c.orderName;
    p->SortOrder = c.sortOrder;
    p->ListingKind = c.listingKind;
    p->SortKeys = {26, 3, 1, 25};
    auto& console = p->ConsoleAs<ui::MemoryConsole>();
    console.ClearScreen();
    const std::string before = console.Screen();
    uint8_t frameAttribute = 0, sortingAttribute = 0, textAttribute = 0;
    std::string row11;
    const int hook = console.InstallTickHook([&] {
      if (Row(console, 12).find("SORTING") == std::string::npos) return;
      row11 = Row(console, 11);
      frameAttribute = console.Attribute(11, 20);
      sortingAttribute = console.Attribute(12, 23);
      textAttribute = console.Attribute(12, c.textColumn + 1);
    });
    const Snapshot seen = WatchSort(*p);
    console.RemoveTickHook(hook);

    ASSERT_FALSE(seen.row12.empty()) << "the window never showed";
    const std::string text = " data in " + std::string(c.orderName) + "order ";
    EXPECT_EQ(seen.row12.substr(21, 8), " SORTING");
    EXPECT_EQ(seen.row12.substr(c.textColumn - 1, text.size()), text);
    // The frame: top left corner in column 20, top right in 20 + width - 1.
    EXPECT_NE(row11[19], ' ');
    EXPECT_NE(row11[18 + c.windowWidth], ' ');
    EXPECT_EQ(row11[19 + c.windowWidth], ' ');
    EXPECT_EQ(frameAttribute, 127);
    EXPECT_EQ(sortingAttribute, 240);
    EXPECT_EQ(textAttribute, 120);
    EXPECT_GE(seen.ticksShown, 18) << "the window stays up a second after sorting";
    EXPECT_EQ(ui::OpenWindowCount(*p), 0);
    EXPECT_EQ(console.Screen(), before) << "closing the window puts the screen back";
  }
}

}  // namespace
}  // namespace talvo
