// Cost as the data grows: loading and each listing order's sort, beyond the
// SORTING window's one-second pause, on the shipped data and on generated
// data of 10 and 100 times its sizes.  The program runs on the memory
// backend, whose pauses take no time, so the clock measures only the work.
//   growth-bench BUILD_DIR SOURCE_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/grown_data.h"
#include "bench/pty_session.h"
#include "context/program.h"
#include "data/address_file.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "screen/sort_order_menu.h"
#include "ui/memory_console.h"

namespace talvo::bench {
namespace {

namespace fs = std::filesystem;

// A program with the data file's tables loaded as start-up loads them; the
// load's time in ms.
double Load(Program& p) {
  const auto start = Clock::now();
  LoadDataFile(p);
  LoadAddressFile(p);
  return Seconds(Clock::now() - start) * 1000;
}

std::unique_ptr<Program> ProgramOn(const std::string& data, const std::string& addresses) {
  auto memory = std::make_unique<ui::MemoryConsole>();
  memory->AddFile("TALVO.DAT", data);
  memory->AddFile("TALVO.ADR", addresses);
  return std::make_unique<Program>(std::move(memory));
}

void Measure(const std::string& heading, const std::string& data, const std::string& addresses, bool withGoal) {
  PrintHeading(heading);
  const std::string goal = withGoal ? " (goal <= 50)" : "";
  std::unique_ptr<Program> p = ProgramOn(data, addresses);
  PrintFigure("load (both passes and the address file)", Load(*p), "ms" + goal, 2);
  PrintFigure("station lines", p->StationCount, "", 0);
  // The table is in the data file's frequency order; each order is reached
  // from the one before, as a user choosing them one after another would.
  const struct {
    StationOrder order;
    const char* name;
  } orders[] = {{StationOrder::Station, "STATION"},
                {StationOrder::Callsign, "CALLSIGN"},
                {StationOrder::Country, "COUNTRY"},
                {StationOrder::Frequency, "FREQUENCY"},
                {StationOrder::Country, "COUNTRY"}};
  const char* from = "FREQUENCY";
  p->SortedByFrequency = true;
  for (const auto& order : orders) {
    const auto start = Clock::now();
    PutTableInOrder(*p, order.order);
    const double ms = Seconds(Clock::now() - start) * 1000;
    PrintFigure(std::string("sort ") + from + " -> " + order.name + " beyond the pause", ms, "ms" + goal, 2);
    from = order.name;
  }
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  if (argc != 3) {
    std::fprintf(stderr, "Usage: growth-bench BUILD_DIR SOURCE_DIR\n");
    return 2;
  }
  const fs::path build = fs::absolute(argv[1]);
  const std::string data = ReadFile(build / "TALVO.DAT");
  const std::string addresses = ReadFile(build / "TALVO.ADR");
  talvo::TableSizes shipped;
  {
    std::unique_ptr<talvo::Program> p = ProgramOn(data, addresses);
    Load(*p);
    shipped = p->sizes;
  }
  Measure("growth: the shipped data (" + std::to_string(shipped.stations) + " station lines, " +
              std::to_string(shipped.details) + " stations)",
          data, addresses, false);
  for (int factor : {10, 100}) {
    const talvo::TableSizes sizes = Grown(shipped, factor);
    Measure("growth: generated data, " + std::to_string(factor) + "x (" + std::to_string(sizes.stations) +
                " station lines, " + std::to_string(sizes.details) + " stations)",
            GrownDataFile(sizes), GrownAddressFile(sizes), factor == 100);
  }
  return 0;
}
