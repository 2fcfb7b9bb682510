// Damaged data files, the whole program from start-up on the memory backend:
// each ends the run through FatalError with one message that names the file
// and the line, and no screen shows the damaged data before that.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "tests/app_test_support.h"
#include "tests/fixtures/address_fixture.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

constexpr TableSizes kSizes = testing::kFixtureSizes;
const DataFileLayout kLayout = LayoutOf(kSizes);

std::vector<std::string> Plain() { return fixture::StationFixture(kSizes.stations, kSizes.details); }
std::string Packed() { return PackedFile(Plain()); }

// Where stored line n (1-based) starts in a packed file, and how long it is.
std::size_t LineStart(const std::string& bytes, int n) {
  std::size_t at = 0;
  // Steps over one CR LF per line, so n = 1 needs no search and gives 0. The bytes must have at
  // least n - 1 complete line ends, because the result of find is used without a test for npos.
  for (int i = 1; i < n; ++i) at = bytes.find("\r\n", at) + 2;
  return at;
}
std::size_t LineLength(const std::string& bytes, int n) {
  const std::size_t start = LineStart(bytes, n);
  return bytes.find("\r\n", start) - start;
}

// The first n lines of the packed fixture, each with its line end.
std::string FirstLines(int n) { return Packed().substr(0, LineStart(Packed(), n + 1)); }

// The packed fixture with one stored byte put into line n at character `at`
// (1-based; 0 for the end of the line).
std::string WithStoredByte(int n, std::size_t at, char byte) {
  std::string bytes = Packed();
  // Character `at` becomes the new byte and the old one moves right. With 0 the byte goes just
  // before the CR LF: on the caption, which has 26 characters, it becomes character 27. The byte
  // is put in after packing, so it is not scrambled.
  const std::size_t offset = at == 0 ? LineLength(bytes, n) : at - 1;
  bytes.insert(LineStart(bytes, n) + offset, 1, byte);
  return bytes;
}

// The packed fixture with plain line n replaced.
std::string WithPlainLine(int n, const std::string& text) {
  // Changed before packing, so the stored form is in order and only the content of the line is
  // wrong.
  auto plain = Plain();
  plain[n - 1] = text;
  return PackedFile(plain);
}

struct Outcome {
  std::optional<std::string> fatal;  // the FatalError message, if the run ended by one
  bool menuShown = false;            // the main menu appeared before the end
  std::string screen;                // the screen when the run ended
};

// Runs the program on `file` (none when nullopt), typing `keys` one by one
// well after start-up.
Outcome RunProgram(const std::optional<std::string>& file, const std::vector<std::string>& keys = {},
                   const std::optional<std::string>& addressFile = std::nullopt) {
  Program p(std::make_unique<ui::MemoryConsole>(), kSizes);
  auto& mem = p.ConsoleAs<ui::MemoryConsole>();
  if (file) mem.AddFile(kDataFileName, *file);
  if (addressFile) mem.AddFile("TALVO.ADR", *addressFile);
  // The first key is typed at 20.5 and each later one half a unit after the one before.
  double at = 20.0;
  for (const std::string& key : keys) mem.TypeAt(at += 0.5, key);
  Outcome outcome;
  // The menu may be covered by another screen before the run ends, so it is looked for on each
  // tick and remembered; the final screen alone would not tell. The hook writes to the local
  // outcome by reference.
  const int hook = mem.InstallTickHook([&] {
    if (mem.RowText(9).find("◄ MAIN MENU ►") != std::string::npos) outcome.menuShown = true;
  });
  try {
    // The run is expected to end by an exception: a fatal error leaves its message in the outcome,
    // while the end of the key script is the ordinary end and leaves `fatal` empty.
    RunTalvo(p);
  } catch (const ui::FatalErrorRaised& e) {
    outcome.fatal = e.what();
  } catch (const ui::ScriptEnded&) {
  }
  // Taken out before the return, as the hook must not be called once the local outcome it refers
  // to is gone.
  mem.RemoveTickHook(hook);
  outcome.screen = mem.Screen();
  return outcome;
}

const std::string kDown = ui::MemoryConsole::Extended(80);
const std::string kF10 = ui::MemoryConsole::Extended(68);
const std::vector<std::string> kToListing = {"\r", "\r"};                      // General Display, frequency order
const std::vector<std::string> kToStation = {kDown, kDown, "\r"};              // Station Information
const std::vector<std::string> kPrintStation = {kDown, kDown, "\r", kF10, " "};  // and its printout

std::string BlankScreen() {
  std::string screen;
  // Has to match the text of MemoryConsole::Screen() exactly, 25 rows of 80 blanks with a line end
  // after each, because the two are compared as whole strings.
  for (int row = 1; row <= 25; ++row) screen += std::string(80, ' ') + "\n";
  return screen;
}

// How far the run got when it ended, which selects the check of the screen in the loop below.
// FirstPass means that nothing has been drawn yet, SecondPass that the waiting text is up but the
// menu has not appeared.
enum class Stage { FirstPass, SecondPass, InUse };

// `file` is a function, so each damaged file is built only when its case runs, and nullopt from it
// means that no file exists. `keys` would lead to the screen that uses the damaged value, had the
// run not ended earlier. `message` is compared as a whole.
struct BadFile {
  const char* what;
  std::function<std::optional<std::string>()> file;
  std::vector<std::string> keys;
  Stage stage;
  std::string message;
};

// `line` is the first line that is missing, not the last one present: a file of 254 lines gives
// 255. The total in the text holds for the fixture sizes only.
std::string Ends(int line, const char* pass) {
  return "TALVO.DAT: the file ends before line " + std::to_string(line) + " (" + pass +
         " pass; a data file has 1115 lines)";
}
std::string Damaged(int line, const std::string& fault) {
  return "TALVO.DAT line " + std::to_string(line) + ": " + fault + " (the file is damaged)";
}

TEST(BadDataFile, EndsTheRunWithOneMessageNamingFileAndLine) {
  const std::string comma = "is a comma, which would end the line's text early";
  const std::string nul = "is a NUL, which would be dropped";
  const std::string lineFeed = "is a line feed, which would be dropped";
  const std::string endMark = "is character 26, which would end the file";
  const std::string loneCr = "it ends with a carriage return that no line feed follows, which splits a line in two";
  const int banner = kLayout.bannerLine, caption = kLayout.captionLine;
  const int firstDetail = kLayout.DetailLine(1, 1), lastLine = kLayout.totalLines;
  const std::string name26(26, 'N'), plainMarker = Plain()[kSizes.stations - 1];

  const BadFile cases[] = {
      {"missing", [] { return std::nullopt; }, {}, Stage::FirstPass,
       "TALVO.DAT: cannot open: No such file or directory"},
      {"empty", [] { return std::string(); }, {}, Stage::FirstPass, Ends(1, "first")},
      {"station lines only", [] { return FirstLines(253); }, {}, Stage::FirstPass, Ends(254, "first")},
      {"254 lines", [] { return FirstLines(254); }, {}, Stage::FirstPass, Ends(255, "first")},
      {"255 lines", [] { return FirstLines(255); }, {}, Stage::SecondPass, Ends(256, "second")},
      {"1114 lines", [] { return FirstLines(1114); }, {}, Stage::SecondPass, Ends(1115, "second")},
      {"cut in the middle of line 700",
       [] { const std::string b = Packed(); return b.substr(0, LineStart(b, 700) + 5); }, {}, Stage::SecondPass,
       Ends(701, "second")},
      {"character 26 at the start of line 600",
       [] { std::string b = Packed(); b.insert(LineStart(b, 600), "\x1a"); return b; }, {}, Stage::SecondPass,
       Ends(600, "second")},
      {"comma in a station line", [] { return WithStoredByte(10, 12, ','); }, {}, Stage::FirstPass,
       Damaged(10, "character 12 " + comma)},
      {"comma in a detail line", [] { return WithStoredByte(900, 1, ','); }, {}, Stage::SecondPass,
       Damaged(900, "character 1 " + comma)},
      {"comma at the end of the caption", [=] { return WithStoredByte(caption, 0, ','); }, {}, Stage::FirstPass,
       Damaged(caption, "character 27 " + comma)},
      {"leading blank", [] { return WithStoredByte(20, 1, ' '); }, {}, Stage::FirstPass,
       Damaged(20, "character 1 is a blank, which would be skipped")},
      {"leading quote in the banner", [=] { return WithStoredByte(banner, 1, '"'); }, {}, Stage::FirstPass,
       Damaged(banner, "character 1 is a double quote, which would make it a quoted text")},
      {"leading quote in the first detail line", [=] { return WithStoredByte(firstDetail, 1, '"'); }, {},
       Stage::SecondPass, Damaged(firstDetail, "character 1 is a double quote, which would make it a quoted text")},
      {"NUL", [] { return WithStoredByte(300, 2, '\0'); }, {}, Stage::SecondPass, Damaged(300, "character 2 " + nul)},
      {"NUL in line 1", [] { return WithStoredByte(1, 30, '\0'); }, {}, Stage::FirstPass,
       Damaged(1, "character 30 " + nul)},
      {"character 26 inside a line", [] { return WithStoredByte(500, 4, '\x1a'); }, {}, Stage::SecondPass,
       Damaged(500, "character 4 " + endMark)},
      {"character 26 at the end of the last line", [=] { return WithStoredByte(lastLine, 0, '\x1a'); }, {},
       Stage::SecondPass, Damaged(lastLine, "character 2 " + endMark)},
      {"line feed inside a line", [] { return WithStoredByte(5, 9, '\n'); }, {}, Stage::FirstPass,
       Damaged(5, "character 9 " + lineFeed)},
      {"line feeds only: a plain file",
       [] {
         std::string b;
         for (const std::string& line : Plain()) b += line + "\n";
         return b;
       },
       {}, Stage::FirstPass, Damaged(1, "character " + std::to_string(Plain()[0].size() + 1) + " " + lineFeed)},
      {"CR without LF inside a line", [] { return WithStoredByte(30, 11, '\r'); }, {}, Stage::FirstPass,
       Damaged(30, loneCr)},
      {"CR without LF ending a detail line",
       [] { std::string b = Packed(); b.erase(LineStart(b, 801) - 1, 1); return b; }, {}, Stage::SecondPass,
       Damaged(800, loneCr)},
      // What the tables cannot hold is refused before any screen, not when a screen comes to it.
      {"overlong station name", [=] { return WithPlainLine(firstDetail, name26); }, kToStation, Stage::FirstPass,
       "TALVO.DAT line 256: station name \"" + name26 + "\" is longer than 25 characters"},
      {"overlong country code", [] { return WithPlainLine(kLayout.DetailLine(1, 10), "DDDD"); }, kPrintStation,
       Stage::FirstPass, "TALVO.DAT line 265: country code \"DDDD\" is longer than 3 characters"},
      {"unknown country code", [] { return WithPlainLine(kLayout.DetailLine(2, 10), "XX"); }, kPrintStation,
       Stage::FirstPass, "TALVO.DAT line 275: country code \"XX\" is not in the country list"},
      {"short station line whose Pw is 0", [] { return WithPlainLine(1, Plain()[0].substr(0, 45)); }, kToListing,
       Stage::FirstPass,
       "TALVO.DAT line 1: station line \"" + Plain()[0].substr(0, 45) +
           "\" has 45 characters; a station line has at least 55"},
      {"a size line for other sizes after the 1,115 lines",
       [] {
         auto plain = Plain();
         plain.push_back("TALVO-SIZES 8 3");
         return PackedFile(plain);
       },
       {}, Stage::FirstPass,
       "TALVO.DAT line 1116: the size line gives 8 station lines and 3 stations, which make 40 lines, so it belongs on "
       "line 41"},
      {"a size line of no station",
       [] {
         auto plain = Plain();
         plain.resize(std::size_t(kSizes.stations) + 2);
         plain.push_back("TALVO-SIZES 253 0");
         return PackedFile(plain);
       },
       {}, Stage::FirstPass,
       "TALVO.DAT line 256: the size line \"TALVO-SIZES 253 0\": a data file has at least one station line and one "
       "station"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunProgram(c.file(), c.keys);
    // An assertion and not an expectation, because the next line reads the message, which exists
    // only if the run ended by a fatal error. It ends the whole test, so later cases do not run.
    ASSERT_TRUE(outcome.fatal) << "the run did not end by a fatal error; screen:\n" << outcome.screen;
    EXPECT_EQ(*outcome.fatal, c.message);
    switch (c.stage) {
      case Stage::FirstPass:
        EXPECT_EQ(outcome.screen, BlankScreen())
            << "nothing is drawn before the first pass";
        break;
      case Stage::SecondPass:
        // The waiting text must still be on the screen, which shows that the run got past the
        // first pass.
        EXPECT_NE(outcome.screen.find("ONE MOMENT"), std::string::npos) << outcome.screen;
        EXPECT_FALSE(outcome.menuShown);
        break;
      case Stage::InUse:
        EXPECT_TRUE(outcome.menuShown);
        break;
    }
  }
}

// The fixture itself, with the same keys, runs to the end of its key script:
// the damage, not the keys, ends the runs above.
TEST(BadDataFile, TheUndamagedFileGetsThroughTheSameKeys) {
  for (const auto& keys : {kToListing, kToStation, kPrintStation}) {
    const Outcome outcome = RunProgram(Packed(), keys);
    // The message is read only when the expectation fails, and then it exists; on success the
    // streamed part is not evaluated.
    EXPECT_FALSE(outcome.fatal) << *outcome.fatal;
    EXPECT_TRUE(outcome.menuShown);
  }
}

// A file whose last line lacks only its LF is not damaged: nothing follows
// the CR to be split off.
TEST(BadDataFile, AFinalCrWithoutItsLineFeedLoads) {
  std::string bytes = Packed();
  // Drops the LF of the last line, so the file ends in a CR.
  bytes.pop_back();
  const Outcome outcome = RunProgram(bytes, {kDown});
  EXPECT_FALSE(outcome.fatal) << *outcome.fatal;
  EXPECT_TRUE(outcome.menuShown);
}

// The address file is read after the tables: a damaged one ends the run
// before the main menu, naming TALVO.ADR and its line.
TEST(BadAddressFile, EndsTheRunBeforeTheMainMenuNamingFileAndLine) {
  const std::vector<std::string> plain = fixture::AddressFixture(kSizes.stations, kSizes.details);
  const std::string packed = PackedFile(plain);
  const std::string layout = " (an address file has 172 lines, a name line and an address line for each of the 86 stations)";
  // Works like WithPlainLine, but on the address lines: n counts from 1, and the line is replaced
  // before packing.
  auto withPlainLine = [&](int n, const std::string& text) {
    auto lines = plain;
    lines[std::size_t(n - 1)] = text;
    return PackedFile(lines);
  };
  struct Case {
    const char* what;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "TALVO.ADR line 1: the file ends before this line" + layout},
      {"171 lines", packed.substr(0, LineStart(packed, 172)), "TALVO.ADR line 172: the file ends before this line" + layout},
      {"a name that is not the data file's", withPlainLine(3, "Nowhere Test"),
       "TALVO.ADR line 3: station name \"Nowhere Test\" is not \"" + plain[2] +
           "\", the name of station 2 in TALVO.DAT"},
      {"a stored comma shifting the addresses after it",
       [&] { std::string b = packed; b.insert(LineStart(b, 3) + 3, ","); return b; }(),
       "TALVO.ADR line 3: character 4 is a comma, which would end the line's text early (the file is damaged)"},
      {"CR without LF", [&] { std::string b = packed; b.erase(LineStart(b, 7) - 1, 1); return b; }(),
       "TALVO.ADR line 6: it ends with a carriage return that no line feed follows, which splits a line in two (the "
       "file is damaged)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The data file is undamaged here, so a fatal error can only come from the address file.
    const Outcome outcome = RunProgram(Packed(), {}, c.file);
    ASSERT_TRUE(outcome.fatal) << "the run did not end by a fatal error; screen:\n" << outcome.screen;
    EXPECT_EQ(*outcome.fatal, c.message);
    EXPECT_FALSE(outcome.menuShown);
  }
  // The counterpart to the cases above: with both files undamaged the same start-up has to reach
  // the menu.
  const Outcome fine = RunProgram(Packed(), {kDown}, packed);
  EXPECT_FALSE(fine.fatal) << *fine.fatal;
  EXPECT_TRUE(fine.menuShown) << "the undamaged address file gets through";
}

}  // namespace
}  // namespace talvo
