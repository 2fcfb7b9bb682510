// The terminal benchmark: the real talvo on a pseudo-terminal, its output
// replayed by libvterm, against the floor program (bench/floor.cpp) and the
// peer, dialog --menu with 252 entries, in the same run.
//   terminal-bench BUILD_DIR SOURCE_DIR
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench/grown_data.h"
#include "bench/pty_session.h"
#include "context/program.h"
#include "ui/memory_console.h"

namespace talvo::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One wake-up in five seconds already reads as 0.2 a second, above the 0.1 goal, so only a span
// with no wake-up meets it.
constexpr auto kIdleSpan = 5s;
// The labels in Print spell out "of 20"; change them along with this.
constexpr int kPageSamples = 20;

// What one program measured.
struct Measured {
  // -1 stands until a Measure function has seen the awaited screen.
  double startupSeconds = -1;  // to the first screen that waits for a key
  IdleFigures idleMenu, idleListing;
  // Print shows idleListing only when this is set, so zeros that were never measured don't appear
  // as results.
  bool hasListing = false;
  // Medians over the counted pages. bytesPerCell is the median of each page's own ratio, not
  // bytesPerPage divided by cellsPerPage.
  double bytesPerPage = 0, bytesPerCell = 0, cellsPerPage = 0;
  double latencyMaxMs = 0;
  bool hasPaging = false;
  uint64_t peakRssKb = 0, anonymousKb = 0;
};

// The screens waited for contain characters such as ◄ and ▒, hence the UTF-8 locale.
std::vector<std::string> Environment(const std::string& term) {
  return {"TERM=" + term, "LC_ALL=C.UTF-8", "TALVO_PRINTER=TALVO.PRN"};
}


// Pages forward kPageSamples times, each a full page: a page that shows the
// edge notice (or, for a peer, changes nothing) is not counted and Home
// starts the next round.
void MeasurePaging(PtySession& s, const TerminalKeys& keys, const std::string& edgeNotice, Measured& m) {
  // One entry per counted page in each vector; rounds that are skipped add to none.
  std::vector<double> bytes, perCell, cells;
  double latencyMax = 0;
  for (int tries = 0; int(bytes.size()) < kPageSamples; ++tries) {
    // tries also counts the skipped rounds. With 20 samples, rounds 0 to 80 may run; if they have
    // not yielded 20 pages, the benchmark ends here instead of looping forever.
    if (tries > kPageSamples * 4) Fail("paging changes nothing; the screen:\n" + s.Screen().Text());
    const std::vector<ShownCell> before = s.Screen().Cells();
    // Read before Send, so that the latency includes writing the key.
    const auto sent = Clock::now();
    s.Send(keys.pageDown);
    const auto first = s.AwaitFirstByte(2s);
    // A page counts as complete once nothing has come for 150 ms; the 3 s limit bounds a program
    // that never falls quiet.
    const std::string out = s.ReadUntilQuiet(150ms, 3s);
    const int changed = ChangedCells(before, s.Screen().Cells());
    // Every text contains the empty string, so without the first test a peer with no notice would
    // seem to be at the edge on every page.
    const bool edge = !edgeNotice.empty() && s.Screen().Shows(edgeNotice);
    // Skipping pages without a change also keeps the division by changed below from dividing by
    // zero.
    if (!first || changed == 0 || edge) {
      if (edge) s.ReadFor(1500ms);  // the notice goes by itself
      s.Send(keys.home);
      // The output of Home is read and dropped here, so that it counts neither as bytes nor as the
      // first byte of the next page.
      s.ReadFor(1500ms);
      s.ReadUntilQuiet(200ms, 2s);
      continue;
    }
    latencyMax = std::max(latencyMax, Seconds(*first - sent) * 1000);
    bytes.push_back(double(out.size()));
    cells.push_back(changed);
    // A page of 3000 bytes that changes 1500 cells gives 2.0.
    perCell.push_back(double(out.size()) / changed);
  }
  m.hasPaging = true;
  m.bytesPerPage = Median(bytes);
  m.cellsPerPage = Median(cells);
  m.bytesPerCell = Median(perCell);
  m.latencyMaxMs = latencyMax;
}

// Call this while the program still runs, as its /proc entry is read, and after the last step to
// be covered: the peak is the highest so far, while the anonymous memory is that of the moment.
void TakeMemory(PtySession& s, Measured& m) {
  const ProcessFigures figures = s.Figures();
  m.peakRssKb = figures.peakRssKb;
  m.anonymousKb = figures.anonymousKb;
}

// The time the program's own clock says the start-up must take: the memory
// backend runs the same start-up in virtual time up to the first wait for a
// key, which is the main menu's.
double MandatedStartupSeconds(const fs::path& dataDir) {
  auto memory = std::make_unique<ui::MemoryConsole>();
  // Taken before the move below. The console itself stays where it is and belongs to program,
  // which lives to the end of the function, so the reference is still good in the handler.
  ui::MemoryConsole& console = *memory;
  console.AddFile("TALVO.DAT", ReadFile(dataDir / "TALVO.DAT"));
  if (fs::exists(dataDir / "TALVO.ADR")) console.AddFile("TALVO.ADR", ReadFile(dataDir / "TALVO.ADR"));
  Program program(std::move(memory));
  try {
    RunTalvo(program);
  } catch (const ui::ScriptEnded&) {
    // A wait at an earlier screen would give too short a time, and the excess would be blamed on
    // the program.
    if (console.Screen().find("MAIN MENU") == std::string::npos)
      Fail("the memory run waited for a key before the main menu:\n" + console.Screen());
    return console.Seconds();
  }
  Fail("the memory run ended without waiting at the main menu");
}

// Walks one session through the main menu, the General Display menu and the listing. Each step
// waits for its screen's text before the next key is sent, and memory is taken last so that the
// peak includes the paging.
Measured MeasureTalvo(const fs::path& program, const fs::path& dataDir, const std::string& term) {
  Measured m;
  PtySession s({program.string()}, dataDir.string(), Environment(term));
  s.WaitFor("◄ MAIN MENU ►", 60s);
  m.startupSeconds = Seconds(Clock::now() - s.Started());
  // Lets the rest of the drawing finish, which would otherwise count as wake-ups of the idle menu.
  s.ReadUntilQuiet(300ms, 2s);
  m.idleMenu = MeasureIdle(s, kIdleSpan);
  s.Send("\r");
  s.WaitFor("◄ GENERAL DISPLAY MENU ►", 5s);
  s.ReadUntilQuiet(300ms, 2s);
  s.Send("\r");
  s.WaitFor("Press <Space> to go back to the Main Menu", 10s);
  s.ReadFor(1500ms);
  s.ReadUntilQuiet(300ms, 2s);
  m.hasListing = true;
  m.idleListing = MeasureIdle(s, kIdleSpan);
  MeasurePaging(s, KeysOf(term), "END Listing", m);
  TakeMemory(s, m);
  return m;
}

// Supplies start-up, idle and memory figures only; hasListing and hasPaging stay false, so Print
// leaves those lines out.
Measured MeasureFloor(const fs::path& program) {
  Measured m;
  PtySession s({program.string()}, ".", Environment("xterm-256color"));
  s.WaitFor("▒▒▒▒▒▒▒▒", 10s);
  m.startupSeconds = Seconds(Clock::now() - s.Started());
  s.ReadUntilQuiet(200ms, 2s);
  m.idleMenu = MeasureIdle(s, kIdleSpan);
  TakeMemory(s, m);
  return m;
}

// The peer shows the fixture's 252 station lines as its menu entries, so that
// a page of it changes as much text as one of TALVO's listing.
Measured MeasureDialog(const fs::path& stationLines, const std::string& term) {
  Measured m;
  std::vector<std::string> argv = {"dialog", "--menu", "Stations", "25", "80", "18"};
  std::ifstream lines(stationLines);
  std::string line;
  // Each entry takes two arguments, its number as the tag and the station line as its text.
  for (int i = 1; i <= 252 && std::getline(lines, line); ++i) {
    argv.push_back(std::to_string(i));
    argv.push_back(line.substr(0, 66));
  }
  // Six fixed arguments and 252 pairs make 510. A file that cannot be opened yields no lines and
  // also ends here, before argv[7] is used.
  if (argv.size() != 6 + 2 * 252) Fail("fewer than 252 station lines in " + stationLines.string());
  PtySession s(argv, ".", Environment(term));
  // argv[7] is the text of the first entry: 0 to 5 are the fixed arguments and 6 is its tag.
  s.WaitFor(argv[7].substr(0, 20), 10s);
  m.startupSeconds = Seconds(Clock::now() - s.Started());
  s.ReadUntilQuiet(200ms, 2s);
  m.idleMenu = MeasureIdle(s, kIdleSpan);
  // With no edge notice to look for, a PgDn that changes no cell marks the end of the menu.
  MeasurePaging(s, KeysOf(term), "", m);
  TakeMemory(s, m);
  return m;
}

// TALVO's figures have goals; mandated > 0 marks them.  The memory goal is
// the shipped data's: larger data files hold more in memory.
enum class MemoryGoal { Applies, GrowsWithTheData };
void Print(const std::string& heading, const Measured& m, double mandated = 0,
           MemoryGoal memoryGoal = MemoryGoal::Applies) {
  PrintHeading(heading);
  const bool talvo = mandated > 0;
  // Adds the goal to the unit for TALVO alone; the floor and the peer get the bare unit.
  auto goal = [&](const char* unit, const char* goal) { return std::string(unit) + (talvo ? goal : ""); };
  if (talvo) {
    PrintFigure("start-up to the main menu", m.startupSeconds * 1000, "ms", 0);
    PrintFigure("  of it mandated pauses and animations", mandated * 1000, "ms", 0);
    // A start-up of 5.2 s with 5.0 s mandated prints 200 ms.
    PrintFigure("  beyond them", (m.startupSeconds - mandated) * 1000, "ms", 0);
  } else {
    PrintFigure("start-up to the first screen", m.startupSeconds * 1000, "ms", 0);
  }
  PrintFigure("wake-ups at the idle menu", m.idleMenu.wakeUpsPerSecond, goal("/s", " (goal <= 0.1)"), 2);
  PrintFigure("CPU at the idle menu", m.idleMenu.cpuPercent, goal("%", " (goal 0.0)"), 2);
  if (m.hasListing) {
    PrintFigure("wake-ups in the idle listing", m.idleListing.wakeUpsPerSecond, goal("/s", " (goal <= 0.1)"), 2);
    PrintFigure("CPU in the idle listing", m.idleListing.cpuPercent, goal("%", " (goal 0.0)"), 2);
  }
  if (m.hasPaging) {
    PrintFigure("bytes per PgDn (median of 20)", m.bytesPerPage, "B", 0);
    PrintFigure("changed cells per PgDn (median of 20)", m.cellsPerPage, "", 0);
    PrintFigure("bytes per changed cell (median of 20)", m.bytesPerCell, goal("B", " (goal <= 2.1)"), 2);
    PrintFigure("key to first byte (max of 20)", m.latencyMaxMs, "ms", 1);
  }
  PrintFigure("peak RSS", double(m.peakRssKb), "kB", 0);
  PrintFigure("anonymous memory", double(m.anonymousKb),
              memoryGoal == MemoryGoal::Applies ? goal("kB", " (goal <= 450)") : goal("kB", " (more data)"), 0);
}

// All three must be measured under the same TERM, and talvo and peer must have been paged, since
// bytesPerCell is divided.
void PrintRatios(const Measured& talvo, const Measured& floor, const Measured& peer) {
  PrintHeading("TALVO against the floor and the peer");
  // Converted to double before subtracting: the unsigned difference would wrap to a huge number if
  // TALVO used less than the floor.
  PrintFigure("peak RSS beyond the floor", double(talvo.peakRssKb) - double(floor.peakRssKb),
              "kB (goal <= 150)", 0);
  PrintFigure("peak RSS / dialog's", double(talvo.peakRssKb) / double(peer.peakRssKb), "", 2);
  PrintFigure("anonymous memory / dialog's", double(talvo.anonymousKb) / double(peer.anonymousKb), "", 2);
  PrintFigure("bytes per changed cell / dialog's", talvo.bytesPerCell / peer.bytesPerCell, "", 2);
  // A difference, not a ratio, because an idle peer may have no wake-ups to divide by.
  PrintFigure("idle wake-ups a second beyond dialog's",
              talvo.idleMenu.wakeUpsPerSecond - peer.idleMenu.wakeUpsPerSecond, "/s", 2);
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo;
  using namespace talvo::bench;
  if (argc != 3) {
    std::fprintf(stderr, "Usage: terminal-bench BUILD_DIR SOURCE_DIR\n");
    return 2;
  }
  // Made absolute because the sessions run in other directories, from which a relative program
  // path would no longer lead to the program.
  const fs::path build = fs::absolute(argv[1]);
  const fs::path talvo = build / "talvo";

  // One value serves both terminal types, as the memory run involves no TERM.
  const double mandated = MandatedStartupSeconds(build);
  for (const char* term : {"xterm-256color", "screen-256color"}) {
    const Measured m = MeasureTalvo(talvo, build, term);
    Print(std::string("talvo, shipped data, TERM=") + term, m, mandated);
    // The floor is measured under this type alone, so the comparison is made only here.
    if (std::string(term) == "xterm-256color") {
      const Measured floor = MeasureFloor(build / "bench" / "talvo-floor");
      Print("floor (bench/floor.cpp), TERM=xterm-256color", floor);
      const Measured peer = MeasureDialog(build / "fixture" / "stations.txt", term);
      Print(std::string("peer: dialog --menu, 252 entries, TERM=") + term, peer);
      PrintRatios(m, floor, peer);
    }
  }
  const fs::path fixture = build / "fixture";
  Print("talvo, 253/86 fixture, TERM=xterm-256color", MeasureTalvo(talvo, fixture, "xterm-256color"),
        MandatedStartupSeconds(fixture), MemoryGoal::GrowsWithTheData);

  // Paging should cost the same however long the listing is.
  const fs::path grown = build / "bench" / "data-100x";
  fs::create_directories(grown);
  TableSizes shipped;
  {
    auto memory = std::make_unique<ui::MemoryConsole>();
    memory->AddFile("TALVO.DAT", ReadFile(build / "TALVO.DAT"));
    // This program only reads the table sizes and never goes through RunTalvo, so the scramble key
    // is set by hand before the file is read. The block frees it all before the measuring starts.
    Program p(std::move(memory));
    p.ScrambleKey = FormScrambleKey();
    ReadTableSizes(p);
    shipped = p.sizes;
  }
  const TableSizes sizes = Grown(shipped, 100);
  // The temporary stream is closed at the end of the statement, so the file is completely written
  // before the program that reads it is started.
  std::ofstream(grown / "TALVO.DAT", std::ios::binary) << GrownDataFile(sizes);
  // Made from the same sizes as the data file: LoadAddressFile ends the run when a station's name
  // differs or a line is missing.
  std::ofstream(grown / "TALVO.ADR", std::ios::binary) << GrownAddressFile(sizes);
  Print("talvo, generated data 100x (" + std::to_string(sizes.stations) + " station lines), TERM=xterm-256color",
        MeasureTalvo(talvo, grown, "xterm-256color"), MandatedStartupSeconds(grown), MemoryGoal::GrowsWithTheData);
  return 0;
}
