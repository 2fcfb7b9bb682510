// The station tables, the constant texts, and the rules the screens and
// printouts apply to the table entries.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/station_data.h"

namespace talvo {

inline constexpr int kCountryCount = 39;

// ITU country codes: code in characters 1-3, " = " in 4-6, the name from 7.
// Index 0 is empty so that the screens use 1 .. CountryCount.
inline constexpr std::array<std::string_view, kCountryCount + 1> CountryList = {
    "",
    "AFS = South Africa", "ALS = Alaska",       "ATA = Antarctic",          "ARG = Argentina",
    "AUS = Australia",    "BLR = Belarus",      "CAN = Canada",             "CHN = China",
    "CZR = Czech Republic", "D   = Germany",    "DGA = Diego Garcia",       "DNK = Denmark",
    "E   = Spain",        "FE  = Russia (East)", "G   = United Kingdom",    "GEO = Georgia",
    "GRC = Greece",       "GUM = Guam",         "HKG = Hong Kong",          "HWA = Hawaii",
    "I   = Italy",        "IND = India",        "ISL = Iceland",            "J   = Japan",
    "KAZ = Kazakhstan",   "KEN = Kenya",        "KOR = Korea",              "NZL = New Zealand",
    "REU = Reunion",      "RUS = Russia (West)", "SE  = Russia (E.Central)", "SEN = Senegal",
    "SW  = Russia (W.Central)", "TAI = Taiwan", "THA = Thailand",           "TUR = Turkey",
    "UKR = Ukraine",      "USA = U.S. of America", "UZB = Uzbekistan",
};

// Characters 1-3 of CountryList entry i: the code, blank-padded.
inline std::string_view CountryCodeOf(int i) { return CountryList[i].substr(0, 3); }

// The entry whose code matches a code padded to three characters; 0 for none.
int FindCountry(std::string_view paddedCode);

// StationCount and DetailCount from the program's sizes, CountryCount; every
// entry an empty text.
void CreateTables(StationData& p);

void FillAbbreviationTable(StationData& p);

// Columns start .. start + length - 1 (1-based) of a line: the part that
// exists, possibly empty.
std::string_view Field(std::string_view line, int start, int length);

// Record columns of a StationLine.
struct StationColumns {
  static constexpr int kNameStart = 1, kNameLength = 25;
  static constexpr int kQthStart = 26, kQthLength = 3;
  static constexpr int kQraStart = 29, kQraLength = 5;
  static constexpr int kQrgStart = 34, kQrgLength = 7;
  static constexpr int kTxTimeStart = 41, kTxTimeLength = 10;
  static constexpr int kPwStart = 51, kPwLength = 2;
  static constexpr int kRpmStart = 53;
  static constexpr int kMinimumLength = 55;
};

// The power field read as a decimal number is 0: no digits, or only zeros.
bool PowerReadsZero(std::string_view pwField);

// A StationTable entry whose power reads 0 gets " -" in columns 51-52 for
// the rest of the run.  A line too short to take it ends the run.
void ApplyPwRule(StationData& p, int index);

// A station line belongs to a DetailTable station when it begins with the
// station's name (line 1); a name that begins another also owns its lines.
bool OwnsStationLine(std::string_view detailName, std::string_view stationLine);

// DetailTable lines filled up with blanks to their field widths, as the
// screens and printouts show them: the name (line 1) to 25 and the country
// code (line 10) to 3.  A longer text ends the run, naming its file line.
std::string PaddedStationName(StationData& p, int station);
std::string PaddedCountryCode(StationData& p, int station);

}  // namespace talvo
