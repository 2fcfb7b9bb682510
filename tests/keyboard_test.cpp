/*
 * Runs the keyboard waits, the timed pause and the tick hooks against a console in memory, with
 * keys scripted for set times on that console's own clock. A test types its keys first, calls the
 * function, and then looks at the clock, the beeps, the keys left and the toolkit's LastKey. When
 * the script has no more keys, a wait throws ScriptEnded instead of hanging, and some tests use
 * this to show that nothing was left to read. The hook test at the end needs only the console,
 * without a toolkit.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ui/memory_console.h"

namespace talvo::ui {
namespace {

// A toolkit on a new console, so clock, beeps and pending keys start afresh for each case. The
// order of the members matters: mem refers to the console handed to t, so t must be built first.
struct Keys {
  Keys() : t(std::make_unique<MemoryConsole>()), mem(t.ConsoleAs<MemoryConsole>()) {}
  Toolkit t;
  MemoryConsole& mem;
};

TEST(ReadKey, WaitsForTheNextKeyOnTheClock) {
  Keys k;
  k.mem.TypeAt(2.0, MemoryConsole::Extended(kKeyPgDn));
  EXPECT_EQ(ReadKey(k.t), MemoryConsole::Extended(kKeyPgDn));
  // The clock has moved on to the time of the key, so the read did wait for it.
  EXPECT_NEAR(k.mem.Seconds(), 2.0, 0.001);
  EXPECT_THROW(ReadKey(k.t), ScriptEnded);
}

TEST(WaitKey, AcceptedCodesFromExtendedKeysAndCharacters) {
  // A code is taken both from an extended key and from the character with that number: ';' is 59
  // and 'D' is 68.
  struct Case {
    std::string key;
    int16_t code;
  } cases[] = {
      {"\x1b", 27}, {" ", 32},
      {MemoryConsole::Extended(59), 59}, {";", 59}, {MemoryConsole::Extended(60), 60}, {"<", 60},
      {MemoryConsole::Extended(61), 61}, {"=", 61}, {MemoryConsole::Extended(62), 62}, {">", 62},
      {MemoryConsole::Extended(68), 68}, {"D", 68}, {MemoryConsole::Extended(71), 71}, {"G", 71},
      {MemoryConsole::Extended(72), 72}, {"H", 72}, {MemoryConsole::Extended(73), 73}, {"I", 73},
      {MemoryConsole::Extended(79), 79}, {"O", 79}, {MemoryConsole::Extended(80), 80}, {"P", 80},
      {MemoryConsole::Extended(81), 81}, {"Q", 81},
  };
  for (const Case& c : cases) {
    Keys k;
    k.mem.TypeAt(0, c.key);
    WaitKey(k.t);
    EXPECT_EQ(k.t.LastKey, c.code) << "code " << c.code;
    EXPECT_EQ(k.mem.beeps, 0) << "code " << c.code;
  }
}

// Lower case is refused because only the number counts: 'p' is 112, not the 80 of 'P'.
TEST(WaitKey, RefusedKeysBeepAndAreNotTaken) {
  for (std::string refused : {std::string("\r"), std::string("x"), std::string("p"), std::string("h"),
                              MemoryConsole::Extended(kKeyLeft), MemoryConsole::Extended(63),
                              MemoryConsole::Extended(133)}) {
    Keys k;
    k.mem.TypeAt(0, refused);
    // Typed a second later because a refusal flushes the keys already pending; a blank typed
    // together with the refused key would be lost.
    k.mem.TypeAt(1, " ");
    WaitKey(k.t);
    EXPECT_EQ(k.mem.beeps, 1) << int(uint8_t(refused.back()));
    EXPECT_EQ(k.t.LastKey, kKeySpace);
  }
}

TEST(WaitKey, TwoRefusalsThenUpAndTheCursorStaysHidden) {
  Keys k;
  k.mem.TypeAt(0.0, "x");
  k.mem.TypeAt(0.5, "\r");
  k.mem.TypeAt(1.0, MemoryConsole::Extended(kKeyUp));
  WaitKey(k.t);
  EXPECT_EQ(k.mem.beeps, 2);
  EXPECT_EQ(k.t.LastKey, 72);
  EXPECT_FALSE(k.mem.CursorVisible());
}

TEST(WaitKey, KeysPendingBehindARefusedOneAreThrownAway) {
  Keys k;
  // P and the blank would both be accepted on their own, so only the flush can make Esc the key
  // taken.
  k.mem.Type("xP ");
  k.mem.TypeAt(3.0, "\x1b");
  WaitKey(k.t);
  EXPECT_EQ(k.mem.beeps, 1);
  EXPECT_EQ(k.t.LastKey, kKeyEsc) << "the P and the blank were flushed with the x";
}

TEST(WaitKey, ClearsLastKeyWhenItStarts) {
  Keys k;
  k.mem.Type("P");
  WaitKey(k.t);
  ASSERT_EQ(k.t.LastKey, 80);
  // No key is left, so this call throws before it can store one; the 0 shows that the old 80 was
  // cleared before the wait.
  EXPECT_THROW(WaitKey(k.t), ScriptEnded);
  EXPECT_EQ(k.t.LastKey, 0);
}

TEST(FlushKeys, ThrowsAwayOnlyWhatIsAlreadyTyped) {
  Keys k;
  k.mem.Type("abc");
  k.mem.TypeExtended(kKeyDown);
  k.mem.TypeAt(5.0, "z");
  FlushKeys(k.t);
  EXPECT_EQ(k.mem.KeysLeft(), 1u);
  // Flushing takes no time, so the z due at 5 s is not waited for.
  EXPECT_EQ(k.mem.Seconds(), 0.0);
  EXPECT_EQ(ReadKey(k.t), "z");
}

TEST(PauseSeconds, TickCounts) {
  struct Case {
    uint16_t seconds;
    // The counts are 18.2 ticks a second, rounded down: 4 s is 72.8 and gives 72, 5 s gives 91.
    uint32_t ticks;
  } cases[] = {{0, 0}, {1, 18}, {2, 36}, {4, 72}, {5, 91}, {10, 182}};
  for (const Case& c : cases) {
    Keys k;
    k.mem.Sleep(kTickLength / 3);  // start partway through a tick
    uint32_t before = k.mem.Ticks();
    double start = k.mem.Seconds();
    PauseSeconds(k.t, c.seconds);
    EXPECT_EQ(k.mem.Ticks() - before, c.ticks) << c.seconds << " s";
    EXPECT_EQ(k.t.pauseCount.load(), 0u);
    // A pause of 0 must not even wait for the next tick.
    if (c.seconds == 0) {
      EXPECT_EQ(k.mem.Seconds(), start);
    }
  }
}

TEST(PauseSeconds, RemovesItsTickRoutineAndLeavesKeysPending) {
  Keys k;
  k.mem.TypeAt(0.5, "a");
  PauseSeconds(k.t, 1);
  EXPECT_EQ(k.mem.KeysLeft(), 1u) << "a key typed during the pause stays pending";

  int ticksSeen = 0;
  // This hook proves that ticks still happen, so a pauseCount staying at 5 means the pause's own
  // routine is gone.
  int hook = k.mem.InstallTickHook([&] { ++ticksSeen; });
  k.t.pauseCount.store(5);
  k.mem.Sleep(10 * kTickLength);
  EXPECT_EQ(ticksSeen, 10);
  EXPECT_EQ(k.t.pauseCount.load(), 5u) << "nothing counts down after the pause";
  k.mem.RemoveTickHook(hook);
  EXPECT_EQ(ReadKey(k.t), "a");
}

// Hooks run in the order installed, once a tick, also for ticks slept through
// at once; one may remove itself or another, or install one, as it runs: a
// hook removed runs no more, one installed runs from the next tick.
TEST(TickHooks, RunInOrderEachTickWhileTheyInstallAndRemoveHooks) {
  MemoryConsole mem;
  std::string ran;
  // Declared ahead because the hooks capture these by reference, and b and c get their values only
  // after A is installed.
  int a = 0, b = 0, c = 0, runsOfA = 0;
  a = mem.InstallTickHook([&] {
    ran += 'A';
    if (++runsOfA == 2) {
      mem.RemoveTickHook(b);  // before b's turn in this tick
      c = mem.InstallTickHook([&] { ran += 'C'; });
    }
    if (runsOfA == 3) mem.RemoveTickHook(a);
  });
  b = mem.InstallTickHook([&] { ran += 'B'; });
  mem.Sleep(std::chrono::milliseconds(220));  // four ticks at once
  ASSERT_EQ(mem.Ticks(), 4u);
  // Tick 1 runs A and B; in tick 2 A removes B and installs C, which waits; in tick 3 A removes
  // itself and C still runs; tick 4 runs C alone.
  EXPECT_EQ(ran, "ABAACC");
  mem.AwaitTicks(1);
  EXPECT_EQ(ran, "ABAACCC");
  mem.RemoveTickHook(c);
  mem.RemoveTickHook(c);  // a second time: nothing left to remove
  mem.AwaitTicks(2);
  EXPECT_EQ(ran, "ABAACCC");
}

}  // namespace
}  // namespace talvo::ui
