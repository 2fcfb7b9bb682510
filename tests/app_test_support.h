// Helpers for the shell's screen tests: a program on the memory backend with a
// small data file of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/tables.h"
#include "context/program.h"
#include "ui/cp437.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/memory_console.h"

namespace talvo::testing {

inline constexpr TableSizes kSmallTables{4, 2};
// The sizes the fixture is made for, which the screen tests' figures assume.
inline constexpr TableSizes kFixtureSizes{fixture::kFixtureStationLines, fixture::kFixtureStations};

// Plain lines in data-file order for `sizes`: station lines, banner, caption,
// ten detail lines per station.
inline std::vector<std::string> PlainDataLines(TableSizes sizes, const std::string& banner,
                                               const std::string& caption) {
  std::vector<std::string> lines;
  for (int i = 1; i <= sizes.stations; ++i) {
    std::string name = "Teststation " + std::to_string(i);
    name.resize(25, ' ');
    std::string qrg = std::to_string(3000 + i);
    qrg.insert(0, 7 - qrg.size(), ' ');
    lines.push_back(name + "D  TST1 " + qrg + "0000-2400 10120/576");
  }
  lines.push_back(banner);
  lines.push_back(caption);
  for (int k = 1; k <= sizes.details; ++k)
    for (int j = 1; j <= 10; ++j) lines.push_back(j == 1 ? "Teststation " + std::to_string(k) : j == 10 ? "D" : "-");
  return lines;
}

inline std::string ScrambledFile(const std::vector<std::string>& plain) {
  std::string key = FormScrambleKey();
  std::string file;
  for (std::string line : plain) {
    Descramble(line, key);
    file += line + "\r\n";
  }
  return file;
}

// The fixture's tables, banner and caption, as start-up would load them from
// its data file.
inline void LoadFixture(Program& p) {
  CreateTables(p);
  const std::vector<std::string> lines = fixture::StationFixture(p.sizes.stations, p.sizes.details);
  const DataFileLayout layout = LayoutOf(p.sizes);
  for (int i = 1; i <= p.StationCount; ++i) p.StationTable[i] = lines[i - 1];
  p.BannerLine = lines[layout.bannerLine - 1];
  p.CaptionLine = lines[layout.captionLine - 1];
  for (int k = 1; k <= p.DetailCount; ++k)
    for (int j = 1; j <= kDetailLines; ++j) p.DetailTable[k][j] = lines[layout.DetailLine(k, j) - 1];
}

struct TestProgram {
  explicit TestProgram(TableSizes sizes = kSmallTables)
      : program(std::make_unique<ui::MemoryConsole>(), sizes), mem(program.ConsoleAs<ui::MemoryConsole>()) {}
  void AddDataFile(const std::string& banner = "Test banner line", const std::string& caption = "Test caption line") {
    mem.AddFile(kDataFileName, ScrambledFile(PlainDataLines(program.sizes, banner, caption)));
  }
  Program program;
  ui::MemoryConsole& mem;
};

}  // namespace talvo::testing

namespace talvo::testing {

// The key an extended scan code gives, as the memory console types it.
inline std::string Key(int code) { return ui::MemoryConsole::Extended(code); }

// The text blank-padded (or cut) to width.
inline std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// n copies of a (UTF-8) text.
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Calls `each` on every timer tick while it lives.
struct EveryTick {
  EveryTick(ui::MemoryConsole& mem, std::function<void()> each)
      : mem(mem), id(mem.InstallTickHook(std::move(each))) {}
  ~EveryTick() { mem.RemoveTickHook(id); }
  ui::MemoryConsole& mem;
  int id;
};

// Takes one picture of the screen the first time the virtual clock passes `at`
// seconds (pauses run the tick hooks, so this sees what a pause shows).
struct Snapshot {
  Snapshot(ui::MemoryConsole& mem, double at) : mem(mem) {
    hook = mem.InstallTickHook([this, at] {
      if (rows.empty() && this->mem.Seconds() >= at)
        for (int r = 1; r <= 25; ++r) rows.push_back(this->mem.RawRow(r));
    });
  }
  ~Snapshot() { mem.RemoveTickHook(hook); }
  bool Taken() const { return !rows.empty(); }
  // UTF-8 of count cells from (row, column), like MemoryConsole::Text.
  std::string Text(int row, int column, int count = 80) const {
    return cp437::ToUtf8(rows.at(row - 1).substr(column - 1, count));
  }
  ui::MemoryConsole& mem;
  int hook;
  std::vector<std::string> rows;  // code page 437
};

}  // namespace talvo::testing
