// The viewer's choices and its loop: which picture the terminal gets, how a
// picture is fitted and scaled, and the viewer driven through a scripted
// terminal (keys, late answers, resizes, resumes, rows fed in).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "tools/chartx/chart_view.h"
#include "tools/chartx/grey_picture.h"
#include "tools/chartx/picture_choice.h"
#include "tools/chartx/viewer.h"

namespace chartx {
namespace {

// Exercises the map viewer without a real terminal, from its choice of picture kind up to its
// event loop. Environment variables come from a map, and moves and paper are written as readable
// marks such as <0,6> and <paper>, so drawn output can be searched as text. Small decoders turn
// kitty and sixel bytes back into grey pictures, which are compared with the scaled source. The
// loop tests queue events in a script, hand the scripted screen to AskTerminal or RunViewer, and
// then judge by what was written, how often it waited and which steps are left over.
Environment EnvironmentOf(std::map<std::string, std::string> values) {
  // The map moves into the closure, so the pointer from c_str() lasts as long as the callable that
  // gave it. An absent name gives null, as getenv does, which is not the same as a variable set to
  // nothing.
  return [values = std::move(values)](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

TEST(PictureChoice, NamesOfTheKinds) {
  // A round trip through both functions. A kind missing from this list goes unchecked, so a new
  // one has to be added here as well.
  for (PictureKind kind : {PictureKind::Sixel, PictureKind::Kitty, PictureKind::Iterm, PictureKind::Symbols,
                           PictureKind::Braille})
    EXPECT_EQ(ParsePictureKind(NameOf(kind)), kind) << NameOf(kind);
  // Names match exactly: no other case, no plural, no trailing blank, and the empty string names
  // no kind.
  for (const char* wrong : {"", "Sixel", "sixels", "braille ", "ascii"}) EXPECT_FALSE(ParsePictureKind(wrong)) << wrong;
}

TEST(PictureChoice, AnswersAreTakenOutOfWhatWasTyped) {
  struct Case {
    std::string bytes, left;
    bool answered, sixel, kitty;
  };
  // A kitty reply other than OK is still taken out of the bytes but leaves kitty false. Sixel
  // follows from a 4 among the attributes, as in 62;4;22. A reply whose end has not arrived must
  // stay in the bytes untouched, so that the next read can complete it.
  for (const Case& c : {
           Case{"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", "", true, true, true},
           Case{"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62;22c", "", true, false, false},
           Case{"q\x1b[?1;2cz", "qz", true, false, false},
           Case{"\x1b[?63;4", "\x1b[?63;4", false, false, false},  // not yet whole: left as it is
           Case{"\x1b[A", "\x1b[A", false, false, false},          // an arrow key is no answer
           Case{"\x1b_Gi=31;OK", "\x1b_Gi=31;OK", false, false, false},
       }) {
    std::string bytes = c.bytes;
    TerminalAnswers answers;
    TakeAnswers(bytes, answers);
    EXPECT_EQ(bytes, c.left) << c.bytes.substr(1);
    EXPECT_EQ(answers.answered, c.answered) << c.bytes.substr(1);
    EXPECT_EQ(answers.sixel, c.sixel) << c.bytes.substr(1);
    EXPECT_EQ(answers.kitty, c.kitty) << c.bytes.substr(1);
  }
}

TEST(PictureChoice, UserThenKittyThenEnvironmentThenSixelThenCharacters) {
  // The three flags are answered, sixel and kitty, in that order. Here none means a terminal that
  // answered and can do neither; the last case below uses {} instead, for one that never answered.
  const TerminalAnswers none{true, false, false}, sixel{true, true, false}, kitty{true, true, true};
  struct Case {
    const char* what;
    std::optional<PictureKind> asked;
    TerminalAnswers answers;
    std::map<std::string, std::string> environment;
    PictureKind chosen;
  };
  // Several cases set two signs against each other to fix the order: a kitty answer beats iTerm's
  // variable, and a kitty window beats a sixel answer. Under tmux or screen the variables may be
  // inherited from the outer terminal, so only the answers count there: KITTY_WINDOW_ID inside
  // tmux still ends in Symbols.
  for (const Case& c : {
           Case{"asked wins", PictureKind::Braille, kitty, {{"KITTY_WINDOW_ID", "1"}}, PictureKind::Braille},
           Case{"asked sixel without them", PictureKind::Sixel, none, {}, PictureKind::Sixel},
           Case{"kitty answer", std::nullopt, kitty, {{"TERM_PROGRAM", "iTerm.app"}}, PictureKind::Kitty},
           Case{"kitty window", std::nullopt, sixel, {{"KITTY_WINDOW_ID", "3"}}, PictureKind::Kitty},
           Case{"ghostty", std::nullopt, none, {{"TERM", "xterm-ghostty"}}, PictureKind::Kitty},
           Case{"konsole", std::nullopt, none, {{"KONSOLE_VERSION", "230804"}}, PictureKind::Kitty},
           Case{"iTerm2", std::nullopt, sixel, {{"TERM_PROGRAM", "iTerm.app"}}, PictureKind::Iterm},
           Case{"in tmux the outer terminal does not count", std::nullopt, none,
                {{"TMUX", "/tmp/tmux-0/default,1,0"}, {"KITTY_WINDOW_ID", "1"}, {"TERM", "tmux-256color"}},
                PictureKind::Symbols},
           Case{"screen", std::nullopt, sixel, {{"TERM", "screen"}, {"TERM_PROGRAM", "iTerm.app"}}, PictureKind::Sixel},
           Case{"sixels", std::nullopt, sixel, {{"TERM", "xterm"}}, PictureKind::Sixel},
           Case{"nothing", std::nullopt, none, {{"TERM", "xterm"}}, PictureKind::Symbols},
           Case{"no answer at all", std::nullopt, {}, {}, PictureKind::Symbols},
       }) {
    // The last argument is the fallback, given when neither the user, the answers nor the
    // environment settle on a kind.
    EXPECT_EQ(ChoosePicture(c.asked, c.answers, EnvironmentOf(c.environment), PictureKind::Symbols), c.chosen) << c.what;
  }
}

TEST(GreyPicture, FitKeepsTheProportions) {
  struct Case {
    Extent source, area;
    double aspect;
    Extent fitted;
  };
  // The smaller of the two scales wins and the result is rounded. For 1810 x 1200 in 160 x 100
  // that is 100/1200, so the width is 150.8, hence 151. With an aspect of 2, 24 rows count as 48
  // units: 48/1200 gives 72.4, hence 72 columns. An empty source still gives 1 x 1, so later code
  // never gets a zero size from it.
  for (const Case& c : {
           Case{{1810, 1200}, {160, 100}, 1.0, {151, 100}},  // height-bound
           Case{{1810, 600}, {160, 100}, 1.0, {160, 53}},    // width-bound
           Case{{1810, 1200}, {80, 24}, 2.0, {72, 24}},      // cells twice as tall as wide
           Case{{10, 10}, {200, 60}, 1.0, {60, 60}},         // enlarged
           Case{{3000, 1}, {80, 24}, 2.0, {80, 1}},          // never less than one
           Case{{0, 5}, {80, 24}, 1.0, {1, 1}},
       }) {
    const Extent fitted = FitInside(c.source, c.area, c.aspect);
    EXPECT_EQ(fitted.width, c.fitted.width) << c.source.width << "x" << c.source.height;
    EXPECT_EQ(fitted.height, c.fitted.height) << c.source.width << "x" << c.source.height;
  }
}

TEST(GreyPicture, ScaledAveragesAndDitheredKeepsTheGrey) {
  image::GreyImage source(4, 2);
  // Row by row, so the right half holds 255, 255 over 255, 100. Halved, those four average 216.25,
  // stored as 216.
  source.pixels = {0, 0, 255, 255, 0, 0, 255, 100};
  const image::GreyImage half = Scaled(source, {2, 1});
  EXPECT_EQ(std::vector<int>(half.pixels.begin(), half.pixels.end()), (std::vector<int>{0, 216}));
  // Enlarging must keep the corner values exact, with no blending towards a neighbour or the
  // paper.
  const image::GreyImage twice = Scaled(source, {8, 4});
  EXPECT_EQ(twice.At(7, 3), 100);
  EXPECT_EQ(twice.At(0, 0), 0);

  // A quarter grey gives about a quarter of the dots black, spread out.
  const Bitmap dots = Dithered(image::GreyImage(40, 40, 191));
  // Rows with any black are counted besides the dots themselves, because the right total could
  // also come from one solid block.
  int black = 0, blackRows = 0;
  for (int y = 0; y < 40; ++y) {
    int inRow = 0;
    for (int x = 0; x < 40; ++x) inRow += dots.Black(x, y);
    black += inRow;
    blackRows += inRow > 0;
  }
  // Grey 191 lacks 64 of 255, about a quarter, so some 400 of the 1600 dots should be black.
  EXPECT_NEAR(black, 400, 20);
  EXPECT_GE(blackRows, 30);
  // The two ends of the scale allow no tolerance: error carried between pixels must not leave a
  // stray dot on pure white or a hole in pure black.
  const Bitmap white = Dithered(image::GreyImage(8, 8, 255)), ink = Dithered(image::GreyImage(8, 8, 0));
  int whiteBlack = 0, inkBlack = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) whiteBlack += white.Black(x, y), inkBlack += ink.Black(x, y);
  EXPECT_EQ(whiteBlack, 0);
  EXPECT_EQ(inkBlack, 64);
}

// Uses the same marks as ScriptedScreen's Paper and MoveTo, so a picture rendered on this screen
// can be looked up byte for byte in what the viewer wrote. A change to one must be made to the
// other.
Screen TestScreen(int columns, int rows) {
  Screen screen;
  screen.columns = columns;
  screen.rows = rows;
  screen.paper = "<paper>";
  screen.moveTo = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
  return screen;
}

// A picture: a black frame one pixel wide round white paper.
image::GreyImage Frame(int width, int height) {
  image::GreyImage picture(width, height);
  for (int x = 0; x < width; ++x) picture.At(x, 0) = picture.At(x, height - 1) = 0;
  for (int y = 0; y < height; ++y) picture.At(0, y) = picture.At(width - 1, y) = 0;
  return picture;
}

TEST(ChartViewRender, EachKindOfPicture) {
  const ChartView view(Frame(400, 300));
  const Screen screen = TestScreen(80, 25);
  const std::string sixel = view.Render(PictureKind::Sixel, screen);
  // rfind with position 0 tests only the very start of the string: the paper is set before the
  // first move, and the sixel picture starts in the top row.
  EXPECT_EQ(sixel.rfind("<paper><0,", 0), 0u) << sixel.substr(0, 40);
  EXPECT_NE(sixel.find("\x1bP"), std::string::npos) << "a sixel picture";
  const std::string kitty = view.Render(PictureKind::Kitty, screen);
  EXPECT_EQ(kitty.rfind("\x1b_Ga=d\x1b\\<paper>", 0), 0u) << "the old pictures deleted first";
  EXPECT_NE(kitty.find("\x1b_Ga=T"), std::string::npos);
  EXPECT_NE(view.Render(PictureKind::Iterm, screen).find("\x1b]1337;File="), std::string::npos);

  // In characters: 400 x 300 in cells of 10 x 20 pixels fits 80 x 25 as
  // 67 x 25 cells, centred.
  for (PictureKind kind : {PictureKind::Symbols, PictureKind::Braille}) {
    const std::string drawn = view.Render(kind, screen);
    // The left margin is (80 - 67) / 2 = 6 in whole cells. Rows count from 0, so <24, is the last
    // row and a <25, would lie below the screen.
    EXPECT_NE(drawn.find("<0,6>"), std::string::npos) << NameOf(kind) << ": " << drawn.substr(0, 60);
    EXPECT_NE(drawn.find("<24,6>"), std::string::npos) << NameOf(kind);
    EXPECT_EQ(drawn.find("<25,"), std::string::npos) << NameOf(kind);
    EXPECT_EQ(drawn.find("\x1b"), std::string::npos) << NameOf(kind) << ": ink and paper are the screen's";
  }
}

// The picture the kitty protocol's chunks carry: f=32 (RGBA), s x v pixels.
image::GreyImage KittyPicture(const std::string& bytes) {
  // The size is read from the s and v keys of the header. Without them the result is an empty
  // picture, which fails the size checks in the caller instead of being compared.
  const std::size_t s = bytes.find(",s="), v = bytes.find(",v=");
  if (s == std::string::npos || v == std::string::npos) return {};
  image::GreyImage picture(std::stoi(bytes.substr(s + 3)), std::stoi(bytes.substr(v + 3)));
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string rgba;
  // Each chunk is base64 of its own, padding and all.
  for (std::size_t at = bytes.find("\x1b_Gm="); at != std::string::npos; at = bytes.find("\x1b_Gm=", at + 1)) {
    // A chunk with no payload has no ';' of its own, and the search would run on into a later
    // chunk; taking the smaller position makes its range empty instead.
    const std::size_t to = bytes.find("\x1b\\", at), from = std::min(bytes.find(';', at), to);
    // Bits start afresh for each chunk. Carried over, the bits left before one chunk's padding
    // would shift every byte of the next.
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = from; i < to; ++i) {
      // The ';' at the start of the range and the '=' padding are no base64 digits and are passed
      // over here.
      const std::size_t digit = kDigits.find(bytes[i]);
      if (digit == std::string::npos) continue;
      bits = bits << 6 | unsigned(digit);
      // Each digit adds six bits, and a byte is taken from the top once eight are there. Four
      // digits give three bytes: the count goes 6, 12 to 4, 10 to 2, 8 to 0. Older bits stay above
      // in the word and are masked off.
      if ((count += 6) >= 8) rgba += char((bits >> (count -= 8)) & 0xFF);
    }
  }
  // Too few bytes give an empty picture rather than a read past the end of the data.
  if (rgba.size() < picture.pixels.size() * 4) return {};
  // Only the first of the four channels is kept, which is enough for a grey picture; the others
  // are not checked.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(rgba[4 * i]);
  return picture;
}

// A sixel image decoded: colour registers, repeats, carriage returns and bands.
image::GreyImage SixelPicture(const std::string& bytes) {
  const std::size_t raster = bytes.find("q\"1;1;");
  if (raster == std::string::npos) return {};
  // Six is the length of the raster introducer searched for above, so this is the first digit of
  // the width. After the height has been read the position stays on its digits, and the loop
  // passes over them as bytes it does not know.
  std::size_t at = raster + 6;
  const int width = std::stoi(bytes.substr(at));
  at = bytes.find(';', at) + 1;
  image::GreyImage picture(width, std::stoi(bytes.substr(at)));
  std::map<int, int> grey;
  int colour = 0, x = 0, top = 0;
  for (const std::size_t end = bytes.find("\x1b\\", at); at < end;) {
    const char c = bytes[at];
    // Reads the number at the current position and moves past it. There must be one: std::stoi
    // throws when it finds no digits.
    auto number = [&] {
      std::size_t used = 0;
      const int n = std::stoi(bytes.substr(at), &used);
      at += used;
      return n;
    };
    if (c == '#') {
      ++at;
      colour = number();
      // A register number alone selects a colour; one followed by ';' also defines it. The three
      // bytes skipped are \";2;\", and each single step afterwards passes the ';' between two
      // components.
      if (bytes[at] == ';') {  // #n;2;r;g;b in percent: the grey is green's
        at += 3;
        number();
        ++at;
        // Percent to grey in whole numbers, so 50 becomes 127 and not 128. Such rounding is part
        // of what the sixel comparison has to tolerate.
        grey[colour] = number() * 255 / 100;
        ++at;
        number();
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so that the next colour is laid over the one just
      // drawn.
      x = 0, ++at;
    } else if (c == '-') {
      x = 0, top += 6, ++at;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      if (c == '!') ++at, repeat = number();
      // The character less '?' is six bits, the lowest for the top pixel: '@' is 1 and sets only
      // the top one, '~' is 63 and sets all six. A repeat such as !12~ does so for twelve columns.
      const int bits = bytes[at++] - '?';
      // The column advances even where no bit is set, since blank sixels are how a colour skips
      // ahead. Pixels outside the picture are dropped, as the last band may reach below its
      // height.
      for (int r = 0; r < repeat; ++r, ++x)
        for (int dy = 0; dy < 6; ++dy)
          if (bits >> dy & 1 && x < picture.width && top + dy < picture.height) picture.At(x, top + dy) = std::uint8_t(grey[colour]);
    } else {
      ++at;
    }
  }
  return picture;
}

// How far apart two pictures of one size are: the mean difference of their pixels.
double MeanDifference(const image::GreyImage& a, const image::GreyImage& b) {
  // 255 is above any limit used below, so a decoder that gave up with an empty picture fails the
  // comparison.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 255;
  long long sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return double(sum) / double(a.pixels.size());
}

// The picture in the sixels and the kitty chunks is the source's, scaled to
// the cells it is shown in: 400 x 300 in 80 x 24 cells of 10 x 20 pixels is
// 64 x 24 cells (the last row stays free), 640 x 480 pixels.
TEST(ChartViewRender, PicturesDecodeToTheSource) {
  image::GreyImage source(400, 300);
  // Black over mid grey on the left, a ramp from 255 down to 106 on the right: a picture flipped,
  // shifted or with its halves swapped would differ by far more than the limits.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) source.At(x, y) = std::uint8_t(x < 200 ? (y < 150 ? 0 : 128) : 255 - y / 2);
  const ChartView view(source);
  const Screen screen = TestScreen(80, 25);
  const image::GreyImage kitty = KittyPicture(view.Render(PictureKind::Kitty, screen));
  ASSERT_EQ(kitty.width, 640);
  ASSERT_EQ(kitty.height, 480);
  EXPECT_LT(MeanDifference(kitty, Scaled(source, {640, 480})), 4.0);
  const std::string sixels = view.Render(PictureKind::Sixel, screen);
  EXPECT_NE(sixels.find("<0,8>\x1bP"), std::string::npos) << "centred: (80 - 64) / 2";
  const image::GreyImage sixel = SixelPicture(sixels);
  ASSERT_EQ(sixel.width, 640);
  // 474 is 79 bands, one fewer than 480 pixels fill. The comparison scales the source to whatever
  // height was decoded.
  ASSERT_GE(sixel.height, 474);  // whole bands of six
  // The limit is wider than kitty's, because the greys pass through a palette given in percent
  // instead of full bytes.
  EXPECT_LT(MeanDifference(sixel, Scaled(source, {640, sixel.height})), 12.0);
}

TEST(ChartViewRender, RowsAddedGrowThePicture) {
  ChartView view{image::GreyImage()};
  // With no picture yet only the paper is drawn, with no move and no cells.
  EXPECT_EQ(view.Render(PictureKind::Braille, TestScreen(80, 25)), "<paper>");
  const std::vector<std::uint8_t> black(100, 0), white(120, 255);
  // The first row fed in fixes the width at 100; the calls after it are cut or padded to that.
  view.AddRows(black.data(), 100, 1);
  view.AddRows(white.data(), 120, 1);  // a longer row is cut to the width
  view.AddRows(black.data(), 50, 2);   // a shorter one padded with white
  ASSERT_EQ(view.Picture().width, 100);
  ASSERT_EQ(view.Picture().height, 4);
  EXPECT_EQ(view.Picture().At(99, 1), 255);
  EXPECT_EQ(view.Picture().At(49, 3), 0);
  EXPECT_EQ(view.Picture().At(50, 3), 255);
  const std::string four = view.Render(PictureKind::Braille, TestScreen(80, 25));
  for (int i = 0; i < 40; ++i) view.AddRows(black.data(), 100, 1);
  EXPECT_NE(view.Render(PictureKind::Braille, TestScreen(80, 25)), four);
}

// A terminal whose events come from a script; every wait takes the next.
class ScriptedScreen final : public talvo::ui::PictureScreen {
 public:
  // What one call of Wait delivers: the events, the bytes that become readable with them, and
  // perhaps a new width.
  struct Step {
    explicit Step(talvo::ui::ScreenEvents e, std::string t = "", int c = 0) : events(e), typed(std::move(t)), columns(c) {}
    talvo::ui::ScreenEvents events;
    std::string typed;
    int columns;  // a new width from this step on, 0: unchanged
  };
  // Taken from the front, one step a wait. Tests check what is left to learn where the loop ended.
  std::deque<Step> script;
  std::string written;
  // otherWaits counts only the waits that were given a feed's descriptor, which shows when the
  // viewer stops watching it.
  int writes = 0, waits = 0, otherWaits = 0;
  int columns = 80;

  talvo::ui::ScreenSize Size() const override { return {columns, 25, 0, 0}; }
  int Colours() const override { return 16; }
  std::string Paper() const override { return "<paper>"; }
  std::string MoveTo(int row, int column) const override {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  }
  // Counts calls, not bytes. The tests read this as the number of times the picture was drawn, so
  // a drawing has to go out in a single Write.
  void Write(std::string_view bytes) override {
    written += bytes;
    ++writes;
  }
  // Never blocks and ignores the time limit. An empty script reports a timeout at once, and a
  // timeout does not end the viewer, so a script for RunViewer needs a key or a stop or the test
  // spins for ever.
  talvo::ui::ScreenEvents Wait(std::optional<std::chrono::milliseconds>, int otherFd) override {
    ++waits;
    otherWaits += otherFd >= 0;
    if (script.empty()) return {.timedOut = true};
    Step step = std::move(script.front());
    script.pop_front();
    // Set before the events are returned, so that Size() already gives the new width when the
    // viewer learns of the resize.
    if (step.columns) columns = step.columns;
    pending_ += step.typed;
    return step.events;
  }
  // Hands the bytes over and empties the store, so each is read once; what several steps typed
  // before a read arrives together.
  std::string ReadTyped() override { return std::exchange(pending_, {}); }
  int KeyFd() const override { return -1; }

 private:
  std::string pending_;
};

using Step = ScriptedScreen::Step;

TEST(Viewer, AsksTheTerminalAndKeepsTheKeysTypedMeanwhile) {
  ScriptedScreen screen;
  // The two answers arrive in separate reads, with a real key in front of the first. Both must
  // vanish from the typed text while the x survives for the viewer. The second reports sixels too,
  // but kitty goes first.
  screen.script.push_back(Step({.typed = true}, "x\x1b_Gi=31;OK\x1b\\"));
  screen.script.push_back(Step({.typed = true}, "\x1b[?62;4c"));
  std::string typed;
  EXPECT_EQ(AskTerminal(screen, std::nullopt, EnvironmentOf({}), PictureKind::Braille, typed), PictureKind::Kitty);
  EXPECT_EQ(typed, "x");
  EXPECT_EQ(screen.written, TerminalQueries());

  // Asked for a kind, the terminal is not asked.
  ScriptedScreen quiet;
  typed.clear();
  EXPECT_EQ(AskTerminal(quiet, PictureKind::Iterm, EnvironmentOf({}), PictureKind::Braille, typed), PictureKind::Iterm);
  EXPECT_EQ(quiet.written, "");
  EXPECT_EQ(quiet.waits, 0);
}

TEST(Viewer, AnyKeyEndsItALateAnswerDoesNot) {
  const ChartView view(Frame(200, 100));
  ScriptedScreen screen;
  screen.script.push_back(Step({.typed = true}, "\x1b[?62;4c"));
  screen.script.push_back(Step({.resized = true}, "", 100));
  screen.script.push_back(Step({.repaint = true}));
  // Half an arrow key is not a key yet: it must neither end the viewer nor be thrown away before
  // its last byte comes.
  screen.script.push_back(Step({.typed = true}, "\x1b["));
  screen.script.push_back(Step({.typed = true}, "A"));  // the rest of the arrow key
  ChartView shown = view;
  RunViewer(screen, shown, PictureKind::Braille, "");
  EXPECT_TRUE(screen.script.empty()) << "ended before the key";
  EXPECT_EQ(screen.writes, 3) << "drawn, drawn again for the new size and after the resume";
  // The width remains 100 after the resize, so the picture is looked up as rendered for that size,
  // not for the first 80 columns.
  EXPECT_NE(screen.written.find(view.Render(PictureKind::Braille, TestScreen(100, 25))), std::string::npos);

  // A key typed before it starts: drawn once, then it ends.
  ScriptedScreen early;
  RunViewer(early, shown, PictureKind::Braille, "q");
  EXPECT_EQ(early.writes, 1);
}

TEST(Viewer, RowsFedInAreShownUntilTheFeedEnds) {
  ChartView view{image::GreyImage()};
  ScriptedScreen screen;
  // One event for each block. The read callback returns false on the third, which ends the feed
  // after 3 x 20 = 60 rows; the two steps that follow must be waited for without the descriptor.
  for (int i = 0; i < 3; ++i) screen.script.push_back(Step({.other = true}));
  screen.script.push_back(Step({.timedOut = true}));
  screen.script.push_back(Step({.typed = true}, " "));
  int reads = 0;
  const std::vector<std::uint8_t> rows(300 * 20, 0);
  // The callback returns whether more is to come. It holds its counter by reference and is used
  // again by the runs below, which is why reads is set back to 0 before each. Descriptor 0 is
  // never read here; it only has to be non-negative.
  ViewerFeed feed{.fd = 0, .read = [&](ChartView& v) {
                    v.AddRows(rows.data(), 300, 20);
                    return ++reads < 3;
                  },
                  .stopped = nullptr};
  RunViewer(screen, view, PictureKind::Braille, "", feed);
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(view.Picture().height, 60);
  EXPECT_EQ(screen.otherWaits, 3) << "the feed is not waited on once it has ended";
  EXPECT_TRUE(screen.script.empty());
  EXPECT_TRUE(screen.written.ends_with(view.Render(PictureKind::Braille, TestScreen(80, 25))))
      << "the whole picture is shown at the end";

  // A file has no descriptor to wait on: it is read block after block, the
  // keys looked at in between, and the viewer waits for a key once it ends.
  ChartView fromFile{image::GreyImage()};
  ScriptedScreen file;
  file.script.push_back(Step({.typed = true}, "\x1b[?62;c"));  // a late answer in between
  // More timeouts than the three reads need, so the surplus shows the viewer still waiting for its
  // key after the file has ended.
  for (int i = 0; i < 6; ++i) file.script.push_back(Step({.timedOut = true}));
  file.script.push_back(Step({.typed = true}, "x"));
  reads = 0;
  RunViewer(file, fromFile, PictureKind::Braille, "", {.fd = -1, .read = feed.read, .stopped = nullptr});
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(file.otherWaits, 0);
  EXPECT_TRUE(file.script.empty());

  // A signal the caller caught ends it at once, no key needed.
  ScriptedScreen signalled;
  for (int i = 0; i < 5; ++i) signalled.script.push_back(Step({.other = true}));
  reads = 0;
  // No step in this script is a key, so only stopped can end the loop. Two waits each lead to a
  // read, the third finds stopped true and reads nothing more: three of the five steps are used.
  RunViewer(signalled, fromFile, PictureKind::Braille, "",
            {.fd = 0, .read = feed.read, .stopped = [&] { return reads == 2; }});
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(signalled.script.size(), 2u) << "ended after the wait that followed the second read";
}

}  // namespace
}  // namespace chartx
