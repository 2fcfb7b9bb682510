// The choices the menus hand to the screens and printouts through the
// context.  Each is the entry's number in its menu, 0 for none (Esc).
#pragma once

#include <cstdint>

namespace talvo {

// The main menu's entries.
enum class MainMenuEntry : int16_t {
  None = 0,
  GeneralDisplay = 1,
  PrintListings = 2,
  StationInformation = 3,
  SampleWeatherMaps = 4,
  EndProgram = 5,
};

// The orders of the General Display menu, which the print menu's complete
// listing asks for too.
enum class StationOrder : int16_t {
  None = 0,
  Frequency = 1,
  Station = 2,
  Callsign = 3,
  Country = 4,
};

// The print menu's listings.
enum class PrintedListing : int16_t {
  None = 0,
  CompleteListing = 1,
  CountryList = 2,
  AddressList = 3,
  TransmissionInfo = 4,
};

}  // namespace talvo
