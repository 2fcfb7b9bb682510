// talvo now's listing, JSON and options, and talvo tune's choice of
// frequency, on the small made-up schedule.
#include <gtest/gtest.h>

#include "onair/now_command.h"
#include "onair/tune_command.h"
#include "tests/onair_test_support.h"

namespace talvo::onair {
namespace {

using namespace std::chrono_literals;
using testing::Minute;

// Calls the functions behind talvo now and talvo tune directly, without a process, a radio or data
// files. Most tests take the small schedule, let Around() pick the broadcasts near a fixed instant
// and hand that list to FormatText, FormatJson or CaptureName, whose whole result is compared. The
// instant and the date of today are passed in, so no result depends on the clock. ParseNowOptions
// and ChooseTuning return an empty optional on failure and put the reason into the error string
// they are given.
TEST(NowListing, AlignedColumnsOneLineAFrequency) {
  const schedule::Schedule s = testing::SmallSchedule();
  const schedule::Instant at = Minute(2026, 12, 21, 23, 55);
  // Ten minutes from 23:55 reach 00:05, so the broadcast at 00:00 is listed and the one at 00:10
  // is not. The station columns are filled on the first line of a broadcast; its further
  // frequencies leave them blank.
  EXPECT_EQ(FormatText(s, s.Around(at, 10min), at, 10min),
            "UTC 2026-12-21T23:55Z, on the air and starting in the next 10 minutes\n"
            "STATE  START   MIN  STATION  ITU  PRODUCT   AREA  CALL      KHZ     DIAL  SB\n"
            "on     23:50Z   -5  Alpha    D    SAT PICT  -     AAA    4000.0   3998.1  USB\n"
            "                                                  AAB    8000.0   7998.1  USB\n"
            "                                                  AAD   10000.0  10001.9  LSB\n"
            "next   00:00Z    5  Alpha    D    SFC ANAL  N     AAA    4000.0   3998.1  USB\n"
            "                                                  AAB    8000.0   7998.1  USB\n"
            "                                                  AAD   10000.0  10001.9  LSB\n");
  // An empty list gives one sentence in place of a heading with nothing under it.
  EXPECT_EQ(FormatText(s, {}, at, 10min), "nothing on the air in the next 10 minutes\n");
}

// A control character in the data file's fields is shown as the screens
// show it, as its code page 437 glyph: never sent to the terminal raw.
TEST(NowListing, ControlCharactersOfTheDataNeverReachTheTerminal) {
  // The escape character stands in the name, the country code and, on the next line, the callsign,
  // so three columns are tested at once. The single time, 1200, is in the first of the seven
  // product slots, SFC ANAL.
  schedule::Station echo{"E\x1b[2J", "D\x1b", {"1200", "", "", "", "", "", ""}, {}};
  echo.frequencies = {testing::Freq("E\x1b]0;", "4000", "ALL")};
  const schedule::Schedule s({echo});
  // Five minutes before the 12:00 broadcast, so that the ten-minute window contains it and there
  // is a row to check.
  const schedule::Instant at = Minute(2026, 12, 21, 11, 55);
  const std::string text = FormatText(s, s.Around(at, 10min), at, 10min);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  // Byte 1B is the left arrow in code page 437. The rest of the sequence, such as [2J, remains as
  // plain text and does nothing without the escape.
  EXPECT_NE(text.find("E←[2J    D←    SFC ANAL  -     E←]0;"), std::string::npos) << text;
}

TEST(NowListing, JsonAsScriptsReadIt) {
  const schedule::Schedule s = testing::SmallSchedule();
  const schedule::Instant at = Minute(2026, 12, 22, 0, 5);
  schedule::Filter f;
  // Band limits are in Hz: 3.5 to 4.5 MHz leaves AAA on 4000.0 as the one frequency of each
  // broadcast.
  f.bands = {{3500000, 4500000}};
  // Longitudes are signed, with west negative: area N runs from 135 to -115, and an east value
  // below the west one means that it crosses the 180th meridian. "area" repeats the first entry of
  // "areas", which has two entries for SFC PROG. "minutes" counts from the given instant, so 00:00
  // seen from 00:05 is -5 and 00:10 is 5.
  EXPECT_EQ(FormatJson(s, s.Around(at, 10min, f), at),
            "[\n"
            " {\"state\": \"on\", \"station\": \"Alpha\", \"itu\": \"D\", \"product\": \"SFC ANAL\", "
            "\"start\": \"2026-12-22T00:00Z\", \"end\": \"2026-12-22T00:10Z\", \"minutes\": -5, "
            "\"area\": {\"code\": \"N\", \"south\": 20, \"north\": 70, \"west\": 135, \"east\": -115, "
            "\"projection\": \"mercator\", \"printed\": \"20N - 70N, 115W - 135E\"}, "
            "\"areas\": [{\"code\": \"N\", \"south\": 20, \"north\": 70, \"west\": 135, \"east\": -115, "
            "\"projection\": \"mercator\", \"printed\": \"20N - 70N, 115W - 135E\"}], "
            "\"frequencies\": [{\"callsign\": \"AAA\", "
            "\"khz\": 4000.0, \"dial_khz\": 3998.1, \"sideband\": \"USB\"}]},\n"
            " {\"state\": \"next\", \"station\": \"Alpha\", \"itu\": \"D\", \"product\": \"SFC PROG\", "
            "\"start\": \"2026-12-22T00:10Z\", \"end\": \"2026-12-22T00:30Z\", \"minutes\": 5, "
            "\"area\": {\"code\": \"N\", \"south\": 20, \"north\": 70, \"west\": 135, \"east\": -115, "
            "\"projection\": \"mercator\", \"printed\": \"20N - 70N, 115W - 135E\"}, "
            "\"areas\": [{\"code\": \"N\", \"south\": 20, \"north\": 70, \"west\": 135, \"east\": -115, "
            "\"projection\": \"mercator\", \"printed\": \"20N - 70N, 115W - 135E\"}, "
            "{\"code\": \"S\", \"south\": -10, \"north\": 20, \"west\": 150, \"east\": -150, "
            "\"projection\": null, \"printed\": \"EQ\"}], "
            "\"frequencies\": [{\"callsign\": \"AAA\", "
            "\"khz\": 4000.0, \"dial_khz\": 3998.1, \"sideband\": \"USB\"}]}\n"
            "]\n");
  // No broadcasts still give valid JSON, an empty array, so a script needs no special case.
  EXPECT_EQ(FormatJson(s, {}, at), "[]\n");
}

TEST(NowOptions, ValuesAndTheirErrors) {
  // A time given as HHMM takes its date from this day: 2330 becomes 2026-12-21 23:30 UTC.
  const auto today = std::chrono::floor<std::chrono::days>(testing::Utc(2026, 12, 21, 0, 0));
  std::string error;
  // Mixes the two ways to give a value, --within=15 and --at 2330, in one command line.
  const auto o = ParseNowOptions({"--within=15", "--at", "2330", "--station", "cape", "--country=AFS", "--band",
                                  "4-9,13", "--product", "SFC ANAL,sat-pict", "--json"},
                                 today, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->within, 15min);
  EXPECT_EQ(o->at, testing::Utc(2026, 12, 21, 23, 30));
  EXPECT_EQ(o->stations, std::vector<std::string>{"cape"});
  EXPECT_EQ(o->filter.itus, std::vector<std::string>{"AFS"});
  // --station and --country repeatable, each a comma list.
  const auto lists = ParseNowOptions({"--station", "cape,north", "--station=Kodiak", "--country", "afs,g", "--country", "usa"},
                                     today, error);
  ASSERT_TRUE(lists) << error;
  // Repeated options add to the list in the order given, and the spelling stays as typed.
  EXPECT_EQ(lists->stations, (std::vector<std::string>{"cape", "north", "Kodiak"}));
  EXPECT_EQ(lists->filter.itus, (std::vector<std::string>{"afs", "g", "usa"}));
  // A range ends exactly on its upper MHz, so 4-9 is 4000000 to 9000000 Hz. A single number means
  // that whole megahertz: 13 is 13000000 to 13999999.
  EXPECT_EQ(o->filter.bands, (std::vector<std::pair<schedule::Hertz, schedule::Hertz>>{{4000000, 9000000}, {13000000, 13999999}}));
  // sat-pict in small letters with a hyphen names the same product as SAT PICT.
  EXPECT_EQ(o->filter.products, (std::vector<schedule::Product>{schedule::Product::SfcAnal, schedule::Product::SatPict}));
  EXPECT_TRUE(o->json);

  // The message is compared in full, so a change of wording in the parser has to be made here too.
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--within", "-3"}, "bad --within '-3': minutes from 0 to 10080 expected"},
      {{"--at", "25:00"}, "bad --at '25:00': HHMM (UTC), or YYYY-MM-DDTHH:MM with Z or an offset such as +02:00, expected"},
      {{"--at", "2026-12-21T10:00"}, "bad --at '2026-12-21T10:00': HHMM (UTC), or YYYY-MM-DDTHH:MM with Z or an offset such as +02:00, expected"},
      // Every start and end listed stays in the years 0000-9999.
      {{"--at", "9999-12-31T23:59Z"}, "bad --at '9999-12-31T23:59Z': the broadcasts around it would start or end "
                                      "outside the years 0000-9999"},
      {{"--at=0000-01-01T00:00Z"}, "bad --at '0000-01-01T00:00Z': the broadcasts around it would start or end "
                                   "outside the years 0000-9999"},
      {{"--within", "1440", "--at", "9999-12-31T00:00Z"}, "bad --at '9999-12-31T00:00Z': the broadcasts around it "
                                                          "would start or end outside the years 0000-9999"},
      // Options that would be ignored.
      {{"--watch", "--json"}, "--json and --watch exclude each other: --json is for scripts, --watch a screen"},
      {{"--alarm-lead", "5"}, "--alarm-lead sets the board's alarms: it needs --watch"},
      {{"--band", "9-4"}, "bad --band '9-4': MHz ranges such as 4-9 or 8 expected"},
      {{"--product", "ICE"}, "bad --product 'ICE': one of SFC ANAL, SFC PROG, 500hPa ANAL, 500hPa PROG, SST PROG, "
                             "SAT PICT, TROP WNG expected"},
      {{"--station"}, "option '--station' needs a value"},
      {{"--json=yes"}, "option '--json' takes no value"},
      {{"--soon"}, "unknown option '--soon'"},
      {{"--covering", "95N,30W"}, "bad --covering '95N,30W': bad position \"95N,30W\": \"95N\" is beyond 90\u00b0"},
      {{"now"}, "unknown option 'now'"},
  };
  // The near side of the year limits. 22:39 leaves 81 minutes before the year 9999 ends and is
  // accepted, while 23:59 above leaves one and is refused; 00:20 is 20 minutes into the year 0000,
  // where 00:00 is refused.
  for (const auto& edge : {"9999-12-31T22:39Z", "0000-01-01T00:20Z"})
    EXPECT_TRUE(ParseNowOptions({"--at", edge}, today, error)) << edge << ": " << error;
  for (const Bad& b : bad) {
    // Without this, a message left from the case before could hide that the parser set none.
    error.clear();
    EXPECT_FALSE(ParseNowOptions(b.args, today, error)) << b.message;
    EXPECT_EQ(error, b.message);
  }
}

TEST(Capture, OutputNameFollowsTheBroadcast) {
  const schedule::Schedule s = testing::SmallSchedule();
  // Two minutes from 23:49 take in just the 23:50 start. The size is asserted before list[0] is
  // used, since an empty list has no first element.
  const auto list = s.Around(Minute(2026, 12, 21, 23, 49), 2min);
  ASSERT_EQ(list.size(), 1u);
  // The name has the start of the broadcast, not the 23:49 asked for, and the published 4000.0,
  // not the dial 3998.1. The space in SAT PICT becomes a hyphen.
  EXPECT_EQ(CaptureName(s, list[0], list[0].frequencies[0]), "20261221T2350Z_AAA_4000.0_SAT-PICT");
}

TEST(Tune, StationAndFrequencyChosen) {
  const schedule::Schedule s = testing::SmallSchedule();
  const schedule::Instant at = Minute(2026, 12, 21, 23, 55);
  std::string error;
  struct Case {
    const char* name;
    // In Hz despite the name: 10000000 is 10000.0 kHz. Without a value the choice is left to
    // ChooseTuning.
    std::optional<schedule::Hertz> khz;
    // Positions in the schedule's lists. 10000.0 is at 3 although the messages below offer just
    // two frequencies before it, so an ended frequency keeps its place in the count.
    int station, frequency;
  } cases[] = {
      {"alpha", std::nullopt, 0, 0},  // the broadcast on the air: its first frequency
      {"Alpha", 10000000, 0, 3},      // as published
      {"al", 10001900, 0, 3},         // as dialled (LSB)
      {"Bravo", std::nullopt, 1, 0},  // no schedule: its first frequency on the air
  };
  for (const Case& c : cases) {
    const auto choice = ChooseTuning(s, c.name, c.khz, at, error);
    ASSERT_TRUE(choice) << c.name << ": " << error;
    EXPECT_EQ(std::pair(choice->station, choice->frequency), std::pair(c.station, c.frequency)) << c.name;
  }
  // Ended frequencies are refused with their end, and never offered.
  struct Refused {
    std::optional<schedule::Hertz> khz;
    const char* error;
  } refused[] = {
      {1234500, "Alpha has no frequency 1234.5 kHz; it has 4000.0, 8000.0, 10000.0"},
      {9000000, "Alpha 9000.0 kHz ended 2007; it has 4000.0, 8000.0, 10000.0"},  // its TX-time says so
      {11000000, "Alpha 11000.0 kHz ended; it has 4000.0, 8000.0, 10000.0"},     // the facts say so, undated
  };
  // The same station is asked for a frequency it never had, one ended in a known year and one
  // ended without a date. The three messages differ at the start but offer the same remaining
  // frequencies.
  for (const Refused& r : refused) {
    EXPECT_FALSE(ChooseTuning(s, "Alpha", r.khz, at, error)) << *r.khz;
    EXPECT_EQ(error, r.error);
  }
  // An unknown station is reported before any frequency comes into question.
  EXPECT_FALSE(ChooseTuning(s, "Zulu", std::nullopt, at, error));
  EXPECT_EQ(error, "no station's name begins with 'Zulu'");
}

}  // namespace
}  // namespace talvo::onair
