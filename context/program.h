// The program's context: the toolkit state (console, screen geometry, save
// area, LastKey), the station data and the program-wide state through which
// the screens and printouts pass their choices.  There are no globals: a test
// creates as many programs as it likes.
#pragma once

#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/choices.h"
#include "context/printout.h"
#include "data/sort.h"
#include "data/station_data.h"
#include "ui/toolkit.h"

namespace talvo {

// The data layer's files, through the console.
class ConsoleFiles : public DataFiles {
 public:
  explicit ConsoleFiles(ui::Console& console) : console_(console) {}
  std::optional<std::string> Load(const std::string& name, std::string* error) override {
    return console_.LoadFile(name, error);
  }
  [[noreturn]] void Fail(const std::string& message) override {
    console_.FatalError(message);
    std::abort();  // not reached: the compiler cannot see that a virtual call does not return
  }

 private:
  ui::Console& console_;
};

struct Program : ui::Toolkit, private ConsoleFiles, StationData {
  explicit Program(std::unique_ptr<ui::Console> console, TableSizes sizes = {})
      : ui::Toolkit(std::move(console)), ConsoleFiles(this->console), StationData(*this, sizes) {}

  // Program-wide state.
  MainMenuEntry MainChoice = MainMenuEntry::None;
  StationOrder SortOrder = StationOrder::None;
  PrintedListing ListingKind = PrintedListing::None;
  std::string OrderName = "FREQUENCY (QRG) ";
  SortKeyColumns SortKeys;
  bool SortedByFrequency = false;
  bool SortedByCountry = false;
  bool SortedByStation = false;   // station name order
  bool SortedByCallsign = false;  // callsign order
  int16_t CurrentRecord = 0;
  int16_t CurrentRow = 0;
  int16_t CurrentStation = 0;

  Printout printout;

  // Called on every pass of the main menu loop, just before the menu is
  // shown; tests check the state between two entries there.
  std::function<void()> onMainMenuPass;
};

}  // namespace talvo
