// The frequency facts file: the dial rule, the file read back against the
// data file's station lines, and the faults that name the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "data/frequency_facts.h"

namespace talvo {
namespace {

// Station lines by column, without the end marker. The third has "-" for a callsign and a QRG
// padded to "  148.0"; the facts file holds both without their blanks.
const std::vector<std::string> kLines = {
    "Cape Naval               AFSZSJ   4014.01600-0600 10120/576",
    "Murmansk                 RUSRKS72 6328.5-          -  -",
    "Pevek                    FE -      148.0ALL        -90/576",
};

// A header, then one row for each station line in the same order, with tabs between the fields:
// QRG, callsign, reference, sideband, status, its date, the as-of date and the source. A ninth
// field is there only when the exact kHz differs from the rounded QRG, as 148.03 does from 148.0.
const std::string kFile =
    "# TALVO frequency facts 1\n"
    "4014.0\tZSJ\tcarrier\tUSB\ton\t2015-07-16\t2015-07-16\tNWS rfax 2015-07-16\n"
    "6328.5\tRKS72\tcarrier\tLSB\ton\t2025\t2025-03-07\tKiwiSDR FAX menus 2022\n"
    "148.0\t-\tdial\tUSB\tended\t2019-02\t-\tNWS rfax 2015-07-16\t148.03\n";

// For a carrier the dial lies 1900 Hz below on USB and above on LSB: 4014000 - 1900 = 4012100 and
// 6328500 + 1900 = 6330400. A frequency given as the dial is left alone on either sideband.
TEST(FrequencyFacts, DialIsThePublishedFrequencyLessOrPlus1900HzUnlessAlreadyTheDial) {
  struct Case {
    std::string kHz;
    Reference reference;
    Sideband sideband;
    int64_t dialHertz;
  };
  for (const Case& c : std::vector<Case>{
           {"4014.0", Reference::kCarrier, Sideband::kUsb, 4012100},
           {"6328.5", Reference::kCarrier, Sideband::kLsb, 6330400},
           {"4481.0", Reference::kDial, Sideband::kUsb, 4481000},
           {"4481.0", Reference::kDial, Sideband::kLsb, 4481000},
           {"4199.75", Reference::kCarrier, Sideband::kUsb, 4197850},
       }) {
    FrequencyFacts f;
    f.qrg = c.kHz;
    f.reference = c.reference;
    f.sideband = c.sideband;
    EXPECT_EQ(DialHertz(f), c.dialHertz) << c.kHz;
    EXPECT_DOUBLE_EQ(DialKiloHertz(f), double(c.dialHertz) / 1000) << c.kHz;
  }
  // The exact published frequency, not the station line's rounded one.
  FrequencyFacts rounded;
  // kiloHertz, when set, goes before qrg: 12629250 - 1900 = 12627350 Hz. From the rounded 12629.3
  // the dial would come out as 12627.4, 50 Hz off. Reference and sideband are left at their
  // defaults, carrier and USB.
  rounded.qrg = "12629.3";
  rounded.kiloHertz = "12629.25";
  EXPECT_EQ(PublishedHertz(rounded), 12629250);
  EXPECT_EQ(HertzToKiloHertz(DialHertz(rounded)), "12627.35");
}

TEST(FrequencyFacts, KiloHertzTextsAndDates) {
  // -1 marks a text that is no frequency. Digits are needed on both sides of a point, and at most
  // three after it, since the result is in whole hertz: "0.001" is 1, but "4014.0005" is refused.
  for (const auto& [text, hertz] : std::vector<std::pair<std::string, int64_t>>{
           {"4014", 4014000}, {"148.0", 148000}, {"12629.25", 12629250}, {"0.001", 1},
           {"", -1}, {"4014.", -1}, {".5", -1}, {"4014.0005", -1}, {"40 14", -1}, {"-5", -1}})
    EXPECT_EQ(KiloHertzToHertz(text), hertz) << text;
  // At least one decimal is written, so a whole number of kHz ends in ".0", as a QRG does.
  EXPECT_EQ(HertzToKiloHertz(4012100), "4012.1");
  EXPECT_EQ(HertzToKiloHertz(4012000), "4012.0");
  // A date may stop at the year or the month, and "-" stands for not known. The day is checked
  // against its month: 29 February passes in 2024, a leap year, and 30 February never does.
  for (const char* good : {"-", "2019", "2013-10", "2023-07-01", "2024-02-29"}) EXPECT_TRUE(IsFactsDate(good)) << good;
  for (const char* bad : {"", "19", "2013-13", "2013-1", "2023-07-32", "2023-02-30", "2023-07-01-01", "Oct 2013"})
    EXPECT_FALSE(IsFactsDate(bad)) << bad;
  EXPECT_EQ(YearOf("2013-10"), 2013);
  EXPECT_EQ(YearOf("-"), 0);
}

TEST(FrequencyFacts, TheWrittenFileReadsBackAsTheFactsOfTheStationLines) {
  const FrequencyFactsLoad load = ParseFrequencyFacts(kFile, kLines, "TALVO.FRQ");
  ASSERT_EQ(load.error, "");
  // An ASSERT, since the lines below index the rows.
  ASSERT_EQ(load.rows.size(), 3u);
  EXPECT_EQ(load.rows[1].sideband, Sideband::kLsb);
  EXPECT_EQ(load.rows[1].asOf, "2025-03-07");
  EXPECT_EQ(load.rows[2].reference, Reference::kDial);
  EXPECT_EQ(load.rows[2].status, FrequencyStatus::kEnded);
  EXPECT_EQ(load.rows[2].kiloHertz, "148.03");
  // Writing the rows gives back the same bytes, which also shows that the ninth field is left out
  // of the two rows that did not have it.
  EXPECT_EQ(FrequencyFactsText(load.rows), kFile);

  std::string accented = kFile;
  // Outside ASCII the file is UTF-8: the accented letter takes two bytes and is accepted in the
  // source field.
  accented.replace(accented.find("menus"), 5, "menús");
  EXPECT_EQ(ParseFrequencyFacts(accented, kLines, "TALVO.FRQ").error, "");

  // Without a file: carrier, USB, on, dates not known.
  const FrequencyFacts none = DefaultFacts(kLines[0]);
  EXPECT_EQ(none.qrg, "4014.0");
  EXPECT_EQ(none.callsign, "ZSJ");
  EXPECT_EQ(none.reference, Reference::kCarrier);
  EXPECT_EQ(none.sideband, Sideband::kUsb);
  EXPECT_EQ(none.status, FrequencyStatus::kOn);
  EXPECT_EQ(none.statusDate, "-");
  EXPECT_EQ(DialHertz(none), 4012100);
}

TEST(FrequencyFacts, AFaultyFileIsRefusedNamingTheFileAndLine) {
  auto with = [](const std::string& from, const std::string& to) {
    std::string text = kFile;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string what, text, error;
  };
  const std::vector<Case> cases = {
      {"another header", with("facts 1", "facts 2"), "TALVO.FRQ line 1: the first line is not"},
      {"an empty file", "", "TALVO.FRQ line 1: the first line is not"},
      {"CR LF line ends", with("ZSJ\tcarrier\tUSB\ton\t2015-07-16\t2015-07-16\tNWS rfax 2015-07-16\n",
                               "ZSJ\tcarrier\tUSB\ton\t2015-07-16\t2015-07-16\tNWS rfax 2015-07-16\r\n"),
       "TALVO.FRQ line 2: ends in a carriage return"},
      {"a field missing", with("\tNWS rfax 2015-07-16\n", "\n"), "TALVO.FRQ line 2: has 7 tab-separated fields"},
      {"another frequency", with("6328.5\tRKS72", "6328.0\tRKS72"),
       "TALVO.FRQ line 3: QRG \"6328.0\" and callsign \"RKS72\" are not \"6328.5\" and \"RKS72\", those of station "
       "line 2"},
      {"another callsign", with("6328.5\tRKS72", "6328.5\tRKS7"), "TALVO.FRQ line 3: QRG"},
      {"a reference that is none", with("carrier\tLSB", "assigned\tLSB"), "TALVO.FRQ line 3: reference \"assigned\""},
      {"a sideband that is none", with("carrier\tLSB", "carrier\tlsb"), "TALVO.FRQ line 3: sideband \"lsb\""},
      {"a status that is none", with("\tended\t", "\toff\t"), "TALVO.FRQ line 4: status \"off\""},
      {"a status date that is none", with("\t2019-02\t", "\t2019-2\t"), "TALVO.FRQ line 4: status date \"2019-2\""},
      {"an as-of date that is none", with("\t2025-03-07\t", "\t7 Mar 2025\t"), "TALVO.FRQ line 3: as-of date"},
      {"a kHz that is not the QRG's", with("\t148.03\n", "\t149\n"), "TALVO.FRQ line 4: kHz \"149\""},
      {"a line too few", kFile.substr(0, kFile.rfind("148.0\t")), "TALVO.FRQ line 4: the file ends before this line"},
      {"a line too many", kFile + "1.0\t-\tdial\tUSB\ton\t-\t-\tx\n", "TALVO.FRQ line 5: this line is one too many"},
      {"a Latin-1 source", with("NWS rfax", "NWS r\xe9" "fax"), "TALVO.FRQ line 2: is not valid UTF-8 at byte 54 "},
      {"a sequence the line ends in", with("menus 2022", "menus 2022\xe2\x82"),
       "TALVO.FRQ line 3: is not valid UTF-8 at byte 67 "},
      {"an overlong form", with("KiwiSDR", "\xc0\xafKiwiSDR"), "TALVO.FRQ line 3: is not valid UTF-8 at byte 45 "},
  };
  for (const Case& c : cases) {
    const FrequencyFactsLoad load = ParseFrequencyFacts(c.text, kLines, "TALVO.FRQ");
    EXPECT_EQ(load.error.substr(0, c.error.size()), c.error) << c.what << ": " << load.error;
    // A caller that reads on regardless gets the defaults, never half a file.
    ASSERT_EQ(load.rows.size(), kLines.size()) << c.what;
    EXPECT_EQ(load.rows[1], DefaultFacts(kLines[1])) << c.what;
  }
}

TEST(FrequencyFacts, TheFileIsReadFromBesideTheDataFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvo-frq-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string dat = (dir / "TALVO.DAT").string();
  // Only the file name is exchanged; a data file named without a folder gives a facts file without
  // one.
  EXPECT_EQ(FrequencyFactsPath(dat), (dir / "TALVO.FRQ").string());
  EXPECT_EQ(FrequencyFactsPath("TALVO.DAT"), "TALVO.FRQ");

  FrequencyFactsLoad load = LoadFrequencyFacts(dat, kLines);
  // A missing file is no error: `found` stays false, and there are still three rows, one for each
  // station line.
  EXPECT_FALSE(load.found);
  EXPECT_EQ(load.error, "");
  EXPECT_EQ(load.rows.size(), 3u);

  // The stream is a temporary, destroyed at the end of the statement, so the text is written and
  // the file closed before the load reads it.
  std::ofstream(dir / "TALVO.FRQ") << kFile.substr(0, kFile.rfind("148.0\t"));
  load = LoadFrequencyFacts(dat, kLines);
  EXPECT_TRUE(load.found);
  EXPECT_EQ(load.error, (dir / "TALVO.FRQ").string() +
                            " line 4: the file ends before this line (a frequency facts file has the header and one "
                            "line for each of the data file's 3 station lines, end marker left out)");

  // Opening for output empties the file first, so the whole text replaces the short one.
  std::ofstream(dir / "TALVO.FRQ") << kFile;
  load = LoadFrequencyFacts(dat, kLines);
  EXPECT_EQ(load.error, "");
  EXPECT_EQ(load.rows[1].sideband, Sideband::kLsb);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvo
