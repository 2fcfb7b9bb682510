// The schedule model: TX-time windows, schedule fields, instants, and the
// broadcasts on the air and next at UTC instants, on a small made-up
// schedule and on the shipped data.
#include <gtest/gtest.h>

#include <set>

#include "data/frequency_facts.h"
#include "onair/schedule_file.h"
#include "schedule/schedule.h"
#include "tests/onair_test_support.h"

namespace talvo::schedule {
namespace {

using namespace std::chrono_literals;
using testing::Minute;
using testing::Utc;
using Kind = TxWindow::Kind;

// Each field goes through ParseTxTime, and the kind is compared first. Bounds are minutes from
// midnight: 1600 is 16 * 60 = 960, 0600 is 360, and 2400 is accepted as an end, 1440. A comma
// list, an hour of 25 and a two-digit year after "ended" all come back as Unknown and not as Off
// or a Span.
TEST(TxTime, FieldsReadAsWindows) {
  struct Case {
    const char* field;
    Kind kind;
    int from, to;
  } cases[] = {
      {"ALL", Kind::Always, 0, 0},         {"1600-0600", Kind::Span, 960, 360},
      {"1200-2400", Kind::Span, 720, 1440}, {"-", Kind::Unknown, 0, 0},
      {"ended 2007", Kind::Off, 0, 0},     {"off 2013", Kind::Off, 0, 0},
      {"0600,2100", Kind::Unknown, 0, 0},  {"2500-0100", Kind::Unknown, 0, 0},
      {"ended 07", Kind::Unknown, 0, 0},
  };
  for (const Case& c : cases) {
    const TxWindow w = ParseTxTime(c.field);
    EXPECT_EQ(w.kind, c.kind) << c.field;
    // The bounds are compared for a Span alone; the zeros in the other rows just fill the fields
    // and are not expectations.
    if (c.kind == Kind::Span) {
      EXPECT_EQ(std::pair(w.from, w.to), std::pair(c.from, c.to)) << c.field;
    }
  }
}

// 1600-0600 starts later than it ends, so it wraps over midnight. The start minute belongs to a
// window and the end minute does not: at 360 night has stopped and day has begun, at 960 the
// reverse. The two windows share their edges, so exactly one of them sends at each minute tried.
TEST(TxTime, WindowsAcrossMidnightAndTheirEdges) {
  const TxWindow night = ParseTxTime("1600-0600"), day = ParseTxTime("0600-1600");
  struct Case {
    int minute;
    bool night, day;
  } cases[] = {{0, true, false}, {359, true, false}, {360, false, true}, {959, false, true}, {960, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sends(night, c.minute), c.night) << c.minute;
    EXPECT_EQ(Sends(day, c.minute), c.day) << c.minute;
  }
  // An Unknown window counts as sending, so a frequency whose TX-time is "-" stays listed; Cape
  // Naval's 3538 kHz below depends on it. An Off window does not send at any minute of the day.
  EXPECT_TRUE(Sends(ParseTxTime("-"), 123));
  EXPECT_FALSE(Sends(ParseTxTime("ended 2007"), 123));
}

// Minutes keep the order of the field and are not sorted: 0500 gives 300, 1030 gives 630, and the
// 0000 near the end gives 0. 2400 is handed back here, although a TX-time window may end with it.
// The double blank makes no empty entry, and "-" is neither a time nor a skipped word.
TEST(ScheduleField, OnlyHhmmTimesCountTheRestIsHandedBack) {
  const ScheduleTimes t = ParseScheduleField("0500 1030 x 12-14 2400  0000 -");
  EXPECT_EQ(t.minutes, (std::vector<int>{300, 630, 0}));
  EXPECT_EQ(t.skipped, (std::vector<std::string>{"x", "12-14", "2400"}));
  EXPECT_TRUE(ParseScheduleField("-").minutes.empty());
  EXPECT_TRUE(ParseScheduleField("-").skipped.empty());
}

// A bare HHMM is a time on the day passed as today; a text with a date must carry Z or an offset.
// The offset is subtracted to get UTC: 12:30+02:00 is 10:30, 00:30-01:00 is 01:30. The year limit
// applies to the result: 23:59 less 23:59 on the first day of year 0 is still 00:00 of that day,
// but 00:00 less one minute is refused.
TEST(Instants, CommandLineFormsAndRefusals) {
  // Floored to a whole day, because ParseInstant adds a bare HHMM to it.
  const auto today = std::chrono::floor<std::chrono::days>(Utc(2026, 12, 21, 0, 0));
  struct Case {
    const char* text;
    std::optional<std::chrono::sys_seconds> at;
  } cases[] = {
      {"1030", Utc(2026, 12, 21, 10, 30)},
      {"0000", Utc(2026, 12, 21, 0, 0)},
      {"2026-12-21T10:30Z", Utc(2026, 12, 21, 10, 30)},
      {"2026-12-21 10:30z", Utc(2026, 12, 21, 10, 30)},
      {"2027-01-02T23:59:58Z", Utc(2027, 1, 2, 23, 59, 58)},
      {"2026-12-21T12:30+02:00", Utc(2026, 12, 21, 10, 30)},
      {"2026-12-21T00:30-01:00", Utc(2026, 12, 21, 1, 30)},
      {"10:30", std::nullopt},
      {"2026-12-21T10:30", std::nullopt},  // no zone: UTC would be a guess
      {"2026-12-21 10:30:15", std::nullopt},
      {"2460", std::nullopt},
      {"2026-02-30T10:00Z", std::nullopt},
      {"2026-12-21T24:00Z", std::nullopt},
      {"2026-12-21T10:30+2", std::nullopt},
      {"2026-12-21T10:30Zx", std::nullopt},
      // An offset may not move the instant out of the years written in four digits.
      {"0000-01-01T23:59+23:59", Utc(0, 1, 1, 0, 0)},
      {"0000-01-01T00:00+00:01", std::nullopt},
      {"9999-12-31T23:59-23:59", std::nullopt},
  };
  // A refusal is an empty optional, so one comparison serves the accepted and the refused texts.
  for (const Case& c : cases) EXPECT_EQ(ParseInstant(c.text, today), c.at) << c.text;
  // The printed form has minutes and a Z, which is one of the forms ParseInstant accepts above.
  EXPECT_EQ(IsoText(Minute(2026, 1, 2, 3, 4)), "2026-01-02T03:04Z");
}

// Frequencies are whole numbers of Hz, so 3622.5 kHz is exactly 3622500. The text has at least one
// decimal, 7508000 gives "7508.0", and a second one where the value needs it, 4199750 gives
// "4199.75". Parsing skips leading blanks and gives no value for "-".
TEST(Khz, TextsAndValues) {
  EXPECT_EQ(KhzText(3622500), "3622.5");
  EXPECT_EQ(KhzText(7508000), "7508.0");
  EXPECT_EQ(KhzText(4199750), "4199.75");
  EXPECT_EQ(ParseKhz("  7508"), 7508000);
  EXPECT_EQ(ParseKhz("13988.5"), 13988500);
  EXPECT_EQ(ParseKhz("-"), std::nullopt);
}

// "on|next HH:MM-HH:MM station product kHz..." for each broadcast.
std::vector<std::string> Described(const Schedule& s, const std::vector<Broadcast>& list) {
  // The lines keep the order of the list, so comparing them also checks the order in which Around
  // returns its broadcasts.
  std::vector<std::string> out;
  for (const Broadcast& b : list) {
    // b.station is an index into Stations(), and b.frequencies are indexes into that station's own
    // table. The schedule passed in must therefore be the one that made the list.
    const Station& station = s.Stations()[std::size_t(b.station)];
    std::string d = std::string(b.inProgress ? "on " : "next ") + ClockText(b.start) + "-" + ClockText(b.end) + " " +
                    station.name + " " + std::string(LabelOf(b.product));
    for (int f : b.frequencies) d += " " + KhzText(station.frequencies[std::size_t(f)].published);
    out.push_back(d);
  }
  return out;
}

// A broadcast runs from its start up to but not including its end, and lasts 20 minutes unless
// another starts sooner: SAT PICT at 23:50 is cut at 00:00 by the next day's first. The span works
// the same way: 23:55 plus 20 minutes reaches 00:15 and takes in the starts at 00:00 and 00:10,
// while 23:40 plus 10 minutes stops at 23:50 and leaves that start out.
TEST(Around, BroadcastsInProgressAndNextOnTheSmallSchedule) {
  const Schedule s = testing::SmallSchedule();
  struct Case {
    const char* what;
    Instant at;
    std::chrono::minutes within;
    std::vector<std::string> expected;
  } cases[] = {
      {"across midnight: the product before it ends at the next day's first",
       Minute(2026, 12, 21, 23, 55),
       20min,
       {"on 23:50Z-00:00Z Alpha SAT PICT 4000.0 8000.0 10000.0",
        "next 00:00Z-00:10Z Alpha SFC ANAL 4000.0 8000.0 10000.0",
        "next 00:10Z-00:30Z Alpha SFC PROG 4000.0 8000.0 10000.0"}},
      {"a window that has closed by noon; a station with no frequency on the air left out",
       Minute(2026, 12, 21, 12, 5),
       10min,
       {"on 12:00Z-12:20Z Alpha SFC ANAL 4000.0 10000.0"}},
      {"at its end a broadcast is no longer on", Minute(2026, 12, 21, 12, 20), 10min, {}},
      {"at its start a broadcast is next, with 0 minutes to go",
       Minute(2026, 12, 22, 0, 10),
       1min,
       {"next 00:10Z-00:30Z Alpha SFC PROG 4000.0 8000.0 10000.0"}},
      {"the start is in the span, its end is not", Minute(2026, 12, 21, 23, 40), 10min, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Described(s, s.Around(c.at, c.within)), c.expected) << c.what;
}

TEST(Around, ListsOnlyWhatTheFourDigitYearsHold) {
  // 23:30 until 23:50, 23:55 until 00:15 the next day.
  const Schedule s({Station{"Delta", "D", {"2330 2355", "", "", "", "", "", ""}, {testing::Freq("DDD", "5000", "ALL")}, {}}});
  // The 23:55 broadcast starts inside the span but would end at 00:15 in the year 10000, so it is
  // left out.
  EXPECT_EQ(Described(s, s.Around(Minute(9999, 12, 31, 23, 40), 60min)),
            (std::vector<std::string>{"on 23:30Z-23:50Z Delta SFC ANAL 5000.0"}));
  // The broadcast on the air at 00:05 would have started at 23:55 on the day before year 0 begins,
  // so nothing is listed.
  EXPECT_EQ(Described(s, s.Around(Minute(0, 1, 1, 0, 5), 60min)), (std::vector<std::string>{}));
  // Late on the same first day neither broadcast leaves the four-digit years, and both are listed,
  // the second one across midnight.
  EXPECT_EQ(Described(s, s.Around(Minute(0, 1, 1, 23, 40), 60min)),
            (std::vector<std::string>{"on 23:30Z-23:50Z Delta SFC ANAL 5000.0", "next 23:55Z-00:15Z Delta SFC ANAL 5000.0"}));
}

TEST(Around, MarkerStationAndEndedFrequencyNeverListed) {
  const Schedule s = testing::SmallSchedule();
  // The span is a whole day from midnight, so each daily start falls into it once: a start at the
  // instant itself counts, one at the following midnight does not.
  for (const Broadcast& b : s.Around(Minute(2026, 12, 21, 0, 0), 24h)) {
    EXPECT_NE(s.Stations()[std::size_t(b.station)].name, "Bravo");
    EXPECT_NE(s.Stations()[std::size_t(b.station)].name, "Charlie");
    for (int f : b.frequencies) {
      const std::string& call = s.Stations()[std::size_t(b.station)].frequencies[std::size_t(f)].callsign;
      EXPECT_TRUE(call != "AAC" && call != "AAE") << call;
    }
  }
}

TEST(Around, FiltersKeepWhatTheyName) {
  const Schedule s = testing::SmallSchedule();
  const Instant at = Minute(2026, 12, 21, 23, 55);
  Filter bands;
  // Band edges are in Hz. The filter thins out the frequencies inside each broadcast: of 4000,
  // 8000 and 10000 kHz just 8000 lies between 7500 and 8500, and all three broadcasts stay with
  // that one.
  bands.bands = {{7500000, 8500000}};
  EXPECT_EQ(Described(s, s.Around(at, 20min, bands)),
            (std::vector<std::string>{"on 23:50Z-00:00Z Alpha SAT PICT 8000.0", "next 00:00Z-00:10Z Alpha SFC ANAL 8000.0",
                                      "next 00:10Z-00:30Z Alpha SFC PROG 8000.0"}));
  Filter product;
  // A product filter drops whole broadcasts and leaves the frequencies of the remaining one as
  // they were.
  product.products = {Product::SfcProg};
  EXPECT_EQ(Described(s, s.Around(at, 20min, product)),
            (std::vector<std::string>{"next 00:10Z-00:30Z Alpha SFC PROG 4000.0 8000.0 10000.0"}));
  Filter station;
  // Stations are given by their index in the schedule. Several entries are alternatives, so adding
  // station 2, which has nothing to list, to station 0 takes nothing away.
  station.stations = {0};
  EXPECT_EQ(s.Around(at, 20min, station).size(), 3u);
  station.stations = {2};
  EXPECT_TRUE(s.Around(at, 20min, station).empty());
  station.stations = {2, 0};  // either
  EXPECT_EQ(s.Around(at, 20min, station).size(), 3u);
  Filter country;
  // The country code matches in either case, and several codes are alternatives as with stations.
  country.itus = {"d"};
  EXPECT_EQ(s.Around(at, 20min, country).size(), 3u);
  country.itus = {"G"};
  EXPECT_TRUE(s.Around(at, 20min, country).empty());
  country.itus = {"G", "D"};
  EXPECT_EQ(s.Around(at, 20min, country).size(), 3u);
}

// A product is found by its screen label or by its key in the station source, and the case does
// not matter. The key sea-state belongs to SstProg, so the two spellings of a product need not
// resemble each other. An unknown name gives no value.
TEST(Products, NamedByLabelOrSourceName) {
  EXPECT_EQ(ProductNamed("SFC ANAL"), Product::SfcAnal);
  EXPECT_EQ(ProductNamed("sat-pict"), Product::SatPict);
  EXPECT_EQ(ProductNamed("500hPa prog"), Product::Prog500);
  EXPECT_EQ(ProductNamed("500-anal"), Product::Anal500);
  EXPECT_EQ(ProductNamed("sea-state"), Product::SstProg);
  EXPECT_EQ(ProductNamed("ice"), std::nullopt);
}

// Real stations of the shipped data, the answers read off the station source.
class ShippedData : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite, so the data file is read a
  // single time and shared. TALVO.DAT has to be in the build directory by then. If loading fails,
  // the ASSERT returns early and schedule_ stays null.
  static void SetUpTestSuite() {
    std::string error;
    auto loaded = onair::LoadSchedule({std::string(TALVO_BINARY_DIR) + "/TALVO.DAT", {}}, error);
    ASSERT_TRUE(loaded) << error;
    schedule_ = new Schedule(std::move(*loaded));
  }
  // Deleting a null pointer does nothing, so this also holds when loading failed.
  static void TearDownTestSuite() { delete schedule_; }
  static std::vector<std::string> Of(const char* station, Instant at, std::chrono::minutes within) {
    Filter f;
    std::string error;
    f.stations = {schedule_->StationNamed(station, error)};
    // An unknown name gives a negative index. Checking it here makes a misspelt station fail with
    // its message, even in tests that expect an empty list.
    EXPECT_GE(f.stations.front(), 0) << error;
    return Described(*schedule_, schedule_->Around(at, within, f));
  }
  static Schedule* schedule_;
};
Schedule* ShippedData::schedule_ = nullptr;

// 05:00 and 22:29 lie in 1600-0600, so 4014 is listed and 18238 is not; at 10:35 the two change
// places. The "-" of 3538 keeps it in all three lists. From 22:29 the 5 minutes reach the start at
// 22:30.
TEST_F(ShippedData, CapeNavalNightAndDayWindowsAndAnAllFrequency) {
  // 4014 sends 1600-0600, 18238 0600-1600, 7508 and 13538 ALL, 3538 "-".
  struct Case {
    Instant at;
    std::vector<std::string> expected;
  } cases[] = {
      {Minute(2026, 12, 21, 5, 0), {"next 05:00Z-05:20Z Cape Naval SFC ANAL 3538.0 4014.0 7508.0 13538.0"}},
      {Minute(2026, 12, 21, 10, 35), {"on 10:30Z-10:50Z Cape Naval SFC ANAL 3538.0 7508.0 13538.0 18238.0"}},
      {Minute(2026, 12, 21, 22, 29),
       {"next 22:30Z-22:50Z Cape Naval SFC ANAL 3538.0 4014.0 7508.0 13538.0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of("Cape Naval", c.at, 5min), c.expected) << IsoText(c.at);
}

TEST_F(ShippedData, EachBroadcastHasTheMapAreasOfTheChartsPrintedForItsTime) {
  const auto areasOf = [](const char* station, Instant start) {
    Filter f;
    std::string error;
    f.stations = {schedule_->StationNamed(station, error)};
    EXPECT_GE(f.stations.front(), 0) << error;
    std::vector<std::string> codes;
    for (const Broadcast& b : schedule_->Around(start, 1min, f)) {
      // Around also returns a broadcast still in progress at this instant. Its areas would mix
      // with those of the broadcast that begins here, so it is passed over.
      if (b.start != start) continue;
      const Station& s = schedule_->Stations()[std::size_t(b.station)];
      // Areas are indexes into the station's own area table, as the frequencies are into its
      // frequency table.
      for (int a : b.areas) codes.push_back(s.areas.areas[std::size_t(a)].code);
    }
    return codes;
  };
  // The Kodiak rows at 04:27 and 04:37 show that the area belongs to the single start time, not to
  // the product. The Boston rows differ in the date alone: 10 January falls in a season that runs
  // over the new year, 1 July does not.
  struct Case {
    const char* station;
    Instant start;
    std::vector<std::string> codes;
  } cases[] = {
      // One product on different maps in one hour.
      {"Kodiak", Minute(2027, 7, 1, 4, 27), {"3"}},
      {"Kodiak", Minute(2027, 7, 1, 4, 37), {"1"}},
      {"Kodiak", Minute(2027, 7, 1, 16, 47), {"1"}},
      // The seasonal map stands in for area 7 from 1 December to 14 May.
      {"Boston", Minute(2027, 7, 1, 4, 52), {"7"}},
      {"Boston", Minute(2027, 1, 10, 4, 52), {"*"}},
      // One map for every chart.
      {"Northwood (UK)", Minute(2027, 7, 1, 1, 0), {"ALL"}},
      // No areas printed.
      {"Hamburg", Minute(2027, 7, 1, 4, 30), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(areasOf(c.station, c.start), c.codes) << c.station << " " << IsoText(c.start);
}

TEST_F(ShippedData, CoveringAPositionKeepsTheChartsOfItsOcean) {
  // Latitude and longitude are in degrees, south and west negative. The 1440 minutes take in each
  // start of the day, and the set names a station once however many of its charts cover the
  // position.
  const auto stationsCovering = [](double latitude, double longitude) {
    Filter f;
    f.covering = CoveredPosition{latitude, longitude};
    std::set<std::string> names;
    for (const Broadcast& b : schedule_->Around(Minute(2027, 7, 1, 0, 0), 1440min, f))
      names.insert(schedule_->Stations()[std::size_t(b.station)].name);
    return names;
  };
  EXPECT_EQ(stationsCovering(45, -150), (std::set<std::string>{"Honolulu", "Kodiak", "Pt. Reyes"}));
  EXPECT_EQ(stationsCovering(40, -30), (std::set<std::string>{"Boston/Marshfield", "New Orleans", "Northwood (UK)"}));
  // Near the pole only the Australian polar maps reach.
  EXPECT_EQ(stationsCovering(-89, 0), (std::set<std::string>{"Charleville", "Wiluna"}));
  // No chart reaches 85 north, so the list is empty and does not fall back to all stations.
  // Hamburg, which has no areas printed, is in none of the expected sets.
  EXPECT_EQ(stationsCovering(85, 0), (std::set<std::string>{}));
}

// A whole day is searched, so an empty list means no broadcast at any time. Of also checks that
// each name exists in the data.
TEST_F(ShippedData, StationsWithAMarkerAndNoScheduleOrCeasedNeverListed) {
  // Markers; Halifax "off 2010" on every frequency; Taipei "off 2013".
  for (const char* station : {"Pevek", "Sydney NS", "Kyodo News", "St. Petersburg", "Halifax", "Taipei"})
    EXPECT_TRUE(Of(station, Minute(2026, 12, 21, 0, 0), 24h).empty()) << station;
}

TEST_F(ShippedData, EndedFrequenciesNeverListed) {
  // Tokyo's 7305 and 13597 kHz are "ended 2007"; the three others ALL.
  EXPECT_EQ(Of("Tokyo", Minute(2026, 12, 21, 0, 40), 1min),
            (std::vector<std::string>{"next 00:40Z-01:00Z Tokyo SFC PROG 3622.5 7795.0 13988.5"}));
}

// From 00:00 the 45 minutes take in the starts at 00:00, 00:20 and 00:40.
TEST_F(ShippedData, TokyoProductsEndAtTheNextStartOrAfterTwentyMinutes) {
  // 0000 0020 0040 SFC PROG, then 0110 SAT PICT.
  EXPECT_EQ(Of("Tokyo", Minute(2026, 12, 21, 0, 0), 45min).size(), 3u);
  // 00:41 plus 30 minutes reaches 01:11, just past the start at 01:10. The chart of 00:40 ends at
  // 01:00 by the twenty-minute limit, which leaves a gap until 01:10.
  const auto list = Of("Tokyo", Minute(2026, 12, 21, 0, 41), 30min);
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].starts_with("on 00:40Z-01:00Z Tokyo SFC PROG")) << list[0];
  EXPECT_TRUE(list[1].starts_with("next 01:10Z-01:30Z Tokyo SAT PICT")) << list[1];
}

}  // namespace
}  // namespace talvo::schedule
