/*
 * Runs DetectVideo against simulated machines and compares the mode, size, memory, and adapter
 * flags it reports. Machine wraps a Toolkit for one profile; a test first changes the hardware
 * state through video(), then calls Detect, which passes the fields of a Detected by reference and
 * returns what was filled in. Other tests look at what detection leaves behind: the Hercules
 * configuration port, the probed video memory, and the number of status port reads.
 */
#include "ui/video_detect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/memory_console.h"

namespace talvo::ui {
namespace {

struct Detected {
  // These starting values are ones no profile is expected to report, so a result left unwritten
  // shows up. For memoryKB the -7 is itself the expected answer on the machines where DetectVideo
  // does not touch it.
  int16_t mode = -1, columns = -1, rows = -1, memoryKB = -7, flags = -1;
};

struct Machine {
  explicit Machine(MachineProfile profile) : t(std::make_unique<MemoryConsole>(profile)) {}
  PcVideo& video() { return t.console.Video(); }
  Detected Detect() {
    Detected d;
    DetectVideo(t, d.mode, d.columns, d.rows, d.memoryKB, d.flags);
    return d;
  }
  Toolkit t;
};

TEST(DetectVideo, EveryMachineProfile) {
  struct Case {
    const char* name;
    MachineProfile profile;
    // May be null for a profile tested as it starts; the loop checks before calling, since calling
    // an empty std::function throws.
    std::function<void(PcVideo&)> setUp;
    Detected expected;
  } cases[] = {
      {"VGA colour", MachineProfile::VgaColour, nullptr, {3, 80, 25, 256, 144}},
      {"VGA colour, 50 lines", MachineProfile::VgaColour, [](PcVideo& v) { v.SetTextRows(50); }, {3, 80, 50, 256, 144}},
      {"VGA mono", MachineProfile::VgaMono, nullptr, {7, 80, 25, 256, 32}},
      {"EGA colour", MachineProfile::EgaColour, nullptr, {3, 80, 25, 128, 132}},
      {"EGA colour, 43 lines", MachineProfile::EgaColour, [](PcVideo& v) { v.SetTextRows(43); }, {3, 80, 43, 128, 132}},
      {"EGA mono", MachineProfile::EgaMono, nullptr, {7, 80, 25, 128, 8}},
      {"CGA mode 3", MachineProfile::Cga, nullptr, {3, 80, 25, -7, 129}},
      {"CGA mode 1", MachineProfile::Cga, [](PcVideo& v) { v.SetMode(1); }, {1, 40, 25, -7, 129}},
      {"CGA mode 4", MachineProfile::Cga, [](PcVideo& v) { v.SetMode(4); }, {4, 40, 0, -7, 129}},
      {"CGA mode 6", MachineProfile::Cga, [](PcVideo& v) { v.SetMode(6); }, {6, 80, 0, -7, 129}},
      {"MDA", MachineProfile::Mda, nullptr, {7, 80, 25, -7, 2}},
      {"Hercules", MachineProfile::Hercules, nullptr, {7, 80, 25, -7, 66}},
      {"Hercules needing its configuration port", MachineProfile::Hercules,
       [](PcVideo& v) { v.SetHerculesNeedsConfig(true); }, {7, 80, 25, -7, 66}},
      {"CGA and MDA", MachineProfile::CgaMda, nullptr, {3, 80, 25, -7, 131}},
  };
  for (const Case& c : cases) {
    Machine m(c.profile);
    if (c.setUp) c.setUp(m.video());
    Detected d = m.Detect();
    EXPECT_EQ(d.flags, c.expected.flags) << c.name;
    EXPECT_EQ(d.mode, c.expected.mode) << c.name;
    EXPECT_EQ(d.columns, c.expected.columns) << c.name;
    EXPECT_EQ(d.rows, c.expected.rows) << c.name;
    EXPECT_EQ(d.memoryKB, c.expected.memoryKB) << c.name << (c.expected.memoryKB == -7 ? ": left unchanged" : "");
    // 48 covers bits 16 and 32. VGA colour gives 144, which is 128 + 16, and VGA mono gives 32, so
    // both pass; EGA's 132 and 8 and the Hercules 66 have neither bit.
    EXPECT_EQ((d.flags & 48) != 0, c.profile == MachineProfile::VgaColour || c.profile == MachineProfile::VgaMono)
        << c.name << ": the VGA test the maps menu makes";
  }
}

// Both machines must end with the same flags. Only the port tells them apart: it stays 0 where
// detection succeeds without it and becomes 1 where the configuration is needed first.
TEST(DetectVideo, HerculesConfigurationPortWrittenOnlyWhenNeeded) {
  Machine plain(MachineProfile::Hercules);
  EXPECT_EQ(plain.Detect().flags, 66);
  EXPECT_EQ(plain.video().HerculesConfig(), 0);

  Machine clone(MachineProfile::Hercules);
  clone.video().SetHerculesNeedsConfig(true);
  EXPECT_EQ(clone.Detect().flags, 66);
  EXPECT_EQ(clone.video().HerculesConfig(), 1);
}

TEST(DetectVideo, ProbesPutTheVideoMemoryBack) {
  Machine m(MachineProfile::Hercules);
  // Offset 4000 is just past the 80 x 25 text screen, and 0x7FFE is the last word of the first 32
  // KB at B000. Distinct values make a probe that fails to restore either word, or swaps them,
  // visible.
  m.video().PokeWord(0xB000, 4000, 0x1234);
  m.video().PokeWord(0xB000, 0x7FFE, 0xBEEF);
  m.Detect();
  EXPECT_EQ(m.video().PeekWord(0xB000, 4000), 0x1234);
  EXPECT_EQ(m.video().PeekWord(0xB000, 0x7FFE), 0xBEEF);
}

TEST(DetectVideo, MonochromeVgaSkipsTheHerculesTest) {
  Machine m(MachineProfile::VgaMono);
  m.Detect();
  EXPECT_EQ(m.video().StatusReads(), 0u);

  Machine mda(MachineProfile::Mda);
  mda.Detect();
  EXPECT_GT(mda.video().StatusReads(), 16384u) << "an MDA's port is read through all passes";
}

}  // namespace
}  // namespace talvo::ui
