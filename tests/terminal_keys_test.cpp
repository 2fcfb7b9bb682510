/*
 * Checks how a KeyDecoder turns the raw bytes of a terminal into PC keys. Bytes go in through Feed
 * with a time, and Next hands out finished keys or nothing while a sequence may still go on. Time
 * is only a number passed in, so the tests choose the pauses and never sleep. Most tests go
 * through Decode, which feeds chunks at a fixed gap and collects the keys; the timeout test drives
 * the decoder by hand.
 */
#include "ui/terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::ui {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Keys = std::vector<std::string>;
using Instant = KeyDecoder::Instant;

// An extended key is a NUL followed by a scan code. The NUL is built by count because the literal
// "\0" alone would make an empty string.
std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77), kHome = Ext(71),
                  kEnd = Ext(79), kPgUp = Ext(73), kPgDn = Ext(81), kInsert = Ext(82), kDelete = Ext(83),
                  kF1 = Ext(59), kF2 = Ext(60), kF3 = Ext(61), kF4 = Ext(62), kF5 = Ext(63), kF6 = Ext(64),
                  kF7 = Ext(65), kF8 = Ext(66), kF9 = Ext(67), kF10 = Ext(68), kF11 = Ext(133), kF12 = Ext(134);
const std::string kEsc = "\x1b", kEnter = "\r", kBackspace = "\b", kUnknown = kUnacceptedKey;

// Feeds the chunks `gap` apart and reads every key, until a second after the
// last chunk so that whatever is held has timed out.
Keys Decode(const std::vector<std::string>& chunks, std::chrono::nanoseconds gap = 1ms) {
  KeyDecoder decoder;
  Keys keys;
  Instant now{0};
  for (const std::string& chunk : chunks) {
    // The decoder is not asked for keys between the pause and this call, so it learns that a held
    // sequence has expired only from the time given here and to Next.
    decoder.Feed(chunk, now);
    while (auto key = decoder.Next(now)) keys.push_back(*key);
    now += gap;
  }
  // Longer than the default timeout of 50 ms, so an unfinished Esc or sequence comes out as a key
  // instead of staying held.
  now += 1s;
  while (auto key = decoder.Next(now)) keys.push_back(*key);
  return keys;
}

// One input and the single key it must give; some tests add a trailing key to the bytes and expect
// that too.
struct Case {
  const char* family;
  std::string bytes;
  std::string key;
};

TEST(TerminalKeys, EveryTerminalFamilysSequencesGiveThePcKeys) {
  // Modifiers are dropped: Ctrl-Up as "1;5A" gives the same key as plain Up. The same key may also
  // come in several spellings, such as F1 as OP, [[A, [11~ or O2P.
  const Case cases[] = {
      {"xterm", "\x1b[A", kUp}, {"xterm", "\x1b[B", kDown}, {"xterm", "\x1b[C", kRight},
      {"xterm", "\x1b[D", kLeft}, {"xterm", "\x1b[H", kHome}, {"xterm", "\x1b[F", kEnd},
      {"xterm app cursor", "\x1bOA", kUp}, {"xterm app cursor", "\x1bOD", kLeft},
      {"xterm app cursor", "\x1bOH", kHome}, {"xterm app cursor", "\x1bOF", kEnd},
      {"xterm", "\x1b[5~", kPgUp}, {"xterm", "\x1b[6~", kPgDn}, {"xterm", "\x1b[2~", kInsert},
      {"xterm", "\x1b[3~", kDelete}, {"xterm", "\x1bOP", kF1}, {"xterm", "\x1bOQ", kF2},
      {"xterm", "\x1bOR", kF3}, {"xterm", "\x1bOS", kF4}, {"xterm", "\x1b[15~", kF5},
      {"xterm", "\x1b[17~", kF6}, {"xterm", "\x1b[18~", kF7}, {"xterm", "\x1b[19~", kF8},
      {"xterm", "\x1b[20~", kF9}, {"xterm", "\x1b[21~", kF10}, {"xterm", "\x1b[23~", kF11},
      {"xterm", "\x1b[24~", kF12},
      {"xterm Ctrl", "\x1b[1;5A", kUp}, {"xterm Shift", "\x1b[1;2P", kF1}, {"xterm Alt", "\x1b[1;3H", kHome},
      {"xterm Ctrl", "\x1b[3;5~", kDelete}, {"xterm Shift", "\x1b[15;2~", kF5}, {"kitty", "\x1b[6;1:1~", kPgDn},
      {"Linux console", "\x1b[[A", kF1}, {"Linux console", "\x1b[[B", kF2}, {"Linux console", "\x1b[[C", kF3},
      {"Linux console", "\x1b[[D", kF4}, {"Linux console", "\x1b[[E", kF5}, {"Linux console", "\x1b[1~", kHome},
      {"Linux console", "\x1b[4~", kEnd}, {"Linux console", "\x1b[17~", kF6},
      {"rxvt", "\x1b[11~", kF1}, {"rxvt", "\x1b[12~", kF2}, {"rxvt", "\x1b[13~", kF3}, {"rxvt", "\x1b[14~", kF4},
      {"rxvt", "\x1b[7~", kHome}, {"rxvt", "\x1b[8~", kEnd}, {"rxvt Shift", "\x1b[a", kUp},
      {"rxvt Ctrl", "\x1bOb", kDown}, {"rxvt Ctrl", "\x1b[5^", kPgUp}, {"rxvt Shift", "\x1b[3$", kDelete},
      {"rxvt Ctrl-Shift", "\x1b[2@", kInsert},
      {"old xterm", "\x1bO2P", kF1}, {"any", "\x1b[Z", Ext(15)},
      {"keypad", "\x1bOM", kEnter}, {"keypad", "\x1bOp", "0"}, {"keypad", "\x1bOy", "9"}, {"keypad", "\x1bOk", "+"},
  };
  // The Esc is cut from the message so that a failure does not send a live sequence to the
  // terminal showing it.
  for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), Keys{c.key}) << c.family << " " << c.bytes.substr(1);
}

TEST(TerminalKeys, SingleBytesAndUtf8Characters) {
  // A character typed as UTF-8 becomes its one code page 437 byte, so ☺ gives the same 0x01 as
  // Ctrl-A. Ctrl-Space arrives as a NUL and becomes an extended key, as a lone NUL byte is not
  // used for it.
  const Case cases[] = {
      {"CR", "\r", kEnter}, {"LF", "\n", kEnter}, {"DEL", "\x7f", kBackspace}, {"BS", "\b", kBackspace},
      {"Tab", "\t", "\t"}, {"letter", "a", "a"}, {"blank", " ", " "}, {"Ctrl-A", "\x01", "\x01"},
      {"Ctrl-\\", "\x1c", "\x1c"}, {"Ctrl-Space", "\0"s, Ext(3)},
      {"ö", "ö", "\x94"}, {"█", "█", "\xdb"}, {"☺", "☺", "\x01"}, {"½", "½", "\xab"},
      {"no-break space", "\u00a0", "\xff"},
      {"€, not in code page 437", "€", kUnknown}, {"emoji", "\xf0\x9f\x98\x80", kUnknown},
      {"◙, the picture of LF", "◙", kUnknown}, {"⌂, the picture of DEL", "⌂", kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), Keys{c.key}) << c.family;
}

TEST(TerminalKeys, EscFollowedAtOnceByALetterOrDigitIsThatKeyWithAlt) {
  // Esc O also begins the keypad and F1 to F4 sequences, so it can become Alt-O only after the
  // timeout. The digit literals are split because a hex escape would swallow the digit after it.
  const Case cases[] = {
      {"Alt-x", "\x1bx", Ext(45)}, {"Alt-X", "\x1bX", Ext(45)}, {"Alt-q", "\x1bq", Ext(16)},
      {"Alt-m", "\x1bm", Ext(50)}, {"Alt-1", "\x1b" "1", Ext(120)}, {"Alt-0", "\x1b" "0", Ext(129)},
      {"Alt-O, nothing after it", "\x1bO", Ext(24)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), Keys{c.key}) << c.family;
  // Other bytes after Esc are keys of their own.
  EXPECT_EQ(Decode({"\x1b!"}), (Keys{kEsc, "!"}));
  EXPECT_EQ(Decode({"\x1b\r"}), (Keys{kEsc, kEnter}));
  EXPECT_EQ(Decode({"\x1b\x1b"}), (Keys{kEsc, kEsc}));
  // The second Esc is not used up by the first: it opens the arrow sequence.
  EXPECT_EQ(Decode({"\x1b\x1b[A"}), (Keys{kEsc, kUp}));
}

TEST(TerminalKeys, SeveralKeysInOneRead) {
  // The parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(Decode({"\x1b[A\x1b[Bq\x1bOP\r"}), (Keys{kUp, kDown, "q", kF1, kEnter}));
  EXPECT_EQ(Decode({"ab\x1b[[Aö\x7f"}), (Keys{"a", "b", kF1, "\x94", kBackspace}));
}

TEST(TerminalKeys, SequencesSplitAcrossReadsWithinTheTimeout) {
  EXPECT_EQ(Decode({"\x1b", "[", "1", "1~"}), Keys{kF1});
  EXPECT_EQ(Decode({"\x1b", "OP"}), Keys{kF1});
  EXPECT_EQ(Decode({"\x1b[", "[", "A"}), Keys{kF1});
  EXPECT_EQ(Decode({"\x1b[1;", "5A"}), Keys{kUp});
  EXPECT_EQ(Decode({"\xc3", "\xb6"}), Keys{"\x94"});
  // A gap of 10 ms is still within the 50 ms, so the pair is Alt-x and not two keys.
  EXPECT_EQ(Decode({"\x1b", "x"}, 10ms), Keys{Ext(45)});
}

TEST(TerminalKeys, AByteAfterTheTimeoutStartsAKeyOfItsOwn) {
  EXPECT_EQ(Decode({"\x1b", "x"}, 60ms), (Keys{kEsc, "x"}));
  // Once the Esc has expired, the bracket no longer opens a sequence and both bytes are plain
  // keys.
  EXPECT_EQ(Decode({"\x1b", "[A"}, 60ms), (Keys{kEsc, "[", "A"}));
  // An expired sequence with more than the Esc in it is not split into its bytes; it gives one
  // unaccepted key.
  EXPECT_EQ(Decode({"\x1b[1", "~"}, 60ms), (Keys{kUnknown, "~"}));
}

TEST(TerminalKeys, ALoneEscIsEscOnceTheTimeoutHasPassed) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", Instant(0));
  EXPECT_EQ(decoder.Next(Instant(0)), std::nullopt);
  // The deadline counts from the time the Esc was fed and is inclusive: nothing at 49 ms, the key
  // at exactly 50 ms. With nothing held there is no deadline.
  EXPECT_EQ(decoder.Deadline(), Instant(50ms));
  EXPECT_EQ(decoder.Next(Instant(49ms)), std::nullopt);
  EXPECT_EQ(decoder.Next(Instant(50ms)), kEsc);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(decoder.Next(Instant(60ms)), std::nullopt);

  KeyDecoder patient(200ms);
  patient.Feed("\x1b", Instant(0));
  EXPECT_EQ(patient.Next(Instant(100ms)), std::nullopt);
  EXPECT_EQ(patient.Next(Instant(200ms)), kEsc);
}

TEST(TerminalKeys, EscdelayWinsWhenItIsANumber) {
  // Null stands for an unset variable. The whole text must be a number of milliseconds that is not
  // negative, so "10x" and "-5" give the default, while 0 is a valid choice.
  EXPECT_EQ(EscapeTimeout(nullptr), 50ms);
  EXPECT_EQ(EscapeTimeout("200"), 200ms);
  EXPECT_EQ(EscapeTimeout("0"), 0ms);
  EXPECT_EQ(EscapeTimeout(""), 50ms);
  EXPECT_EQ(EscapeTimeout("abc"), 50ms);
  EXPECT_EQ(EscapeTimeout("10x"), 50ms);
  EXPECT_EQ(EscapeTimeout("-5"), 50ms);
}

TEST(TerminalKeys, GarbageIsConsumedWholeAsOneUnacceptedKey) {
  EXPECT_EQ(kUnacceptedKey, "\0\0"s);
  const std::string digits(100, '1');
  // The q after each sequence shows where it ended: a sequence cut too early would leave extra
  // keys before the q, one cut too late would swallow it.
  const Case cases[] = {
      {"unknown final", "\x1b[99zq", kUnknown},     {"unknown number", "\x1b[99~q", kUnknown},
      {"SGR mouse report", "\x1b[<0;1;1Mq", kUnknown}, {"intermediate byte", "\x1b[1 qq", kUnknown},
      {"keypad 5", "\x1b[Eq", kUnknown},            {"Linux console, unknown", "\x1b[[Zq", kUnknown},
      {"unknown SS3", "\x1bOzq", kUnknown},         {"overlong", "\x1b[" + digits + "Aq", kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode({c.bytes}), (Keys{c.key, "q"})) << c.family;
}

TEST(TerminalKeys, ASequenceBrokenOffEndsThereAndTheIntruderIsReadAfresh) {
  // A control character cannot belong to the sequence, so the CR ends it and still counts as
  // Enter.
  EXPECT_EQ(Decode({"\x1b[1\r"}), (Keys{kUnknown, kEnter}));
  EXPECT_EQ(Decode({"\x1b[1\x1b[A"}), (Keys{kUnknown, kUp}));
  // The Esc breaks off the sequence at once and is then held itself until the timeout makes it a
  // key.
  EXPECT_EQ(Decode({"\x1b[[\x1b"}), (Keys{kUnknown, kEsc}));
  // Cut short by the timeout.
  EXPECT_EQ(Decode({"\x1b["}), Keys{kUnknown});
  EXPECT_EQ(Decode({"\x1b[1;5"}), Keys{kUnknown});
}

TEST(TerminalKeys, AnOverlongSequenceArrivingInPiecesIsStillOneKey) {
  const std::string digits(40, '1');
  // The decoder goes on skipping across three reads until the final "~", so none of the later
  // digits shows up as a key.
  EXPECT_EQ(Decode({"\x1b[" + digits, digits, digits + "~", "q"}), (Keys{kUnknown, "q"}));
  // A pause ends the skipping: what comes later is read as keys.
  EXPECT_EQ(Decode({"\x1b[" + digits, "7"}, 60ms), (Keys{kUnknown, "7"}));
}

TEST(TerminalKeys, InvalidUtf8GivesOneUnacceptedKeyPerBrokenPiece) {
  // Each byte that cannot continue what came before starts a new piece. 0x80 is not allowed after
  // 0xE0, so "\xe0\x80\xaf" gives three keys, while "\xe2\x96" is a good beginning cut short and
  // gives one. An ASCII byte after a broken piece is kept.
  const struct {
    const char* what;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"stray continuation", "\x80q", {kUnknown, "q"}},
      {"overlong two-byte form", "\xc0\xafq", {kUnknown, kUnknown, "q"}},
      {"overlong three-byte form", "\xe0\x80\xafq", {kUnknown, kUnknown, kUnknown, "q"}},
      {"surrogate", "\xed\xa0\x80q", {kUnknown, kUnknown, kUnknown, "q"}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {kUnknown, kUnknown, kUnknown, kUnknown}},
      {"lead byte, then ASCII", "\xc3q", {kUnknown, "q"}},
      {"cut short", "\xe2\x96", {kUnknown}},
      {"F5-FF", "\xffq", {kUnknown, "q"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode({c.bytes}), c.keys) << c.what;
}

}  // namespace
}  // namespace talvo::ui
