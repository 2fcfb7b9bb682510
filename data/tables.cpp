/*
 * Sizes and fills the station tables, cuts fixed columns out of their lines, and pads or rewrites
 * single fields for display. CreateTables has to run first, since ApplyPwRule and the padding
 * functions index the tables it sizes without checking the index. A text that does not fit its
 * field is reported through files.Fail with the data file's path.
 */
#include "data/tables.h"

#include <algorithm>

#include "data/data_file.h"
#include "ui/cp437.h"

namespace talvo {

namespace {

constexpr std::array<std::string_view, 11> kAbbreviations = {
    "AFB    =  Air Force Base                         ",
    "AWS    =  Air Weather Service                    ",
    "CCG    =  Canadian Coast Guard                   ",
    "CF     =  Canadian Forces                        ",
    "NWS    =  National Weather Service               ",
    "OTC    =  Overseas Telecommunications Commission ",
    "R.     =  Radio                                  ",
    "RN     =  Royal Navy                             ",
    "USAF   =  United States Air Force                ",
    "USCG   =  United States Coast Guard              ",
    "USN    =  United States Navy                     ",
};

std::string Quoted(std::string_view text) { return "\"" + cp437::ToUtf8(text) + "\""; }

// The length test comes first because width - text.size() is unsigned and would wrap for a longer
// text. With width 3, "D" becomes "D" and two blanks; a text of exactly 3 characters gains none.
std::string PaddedDetailLine(StationData& p, int station, int line, std::size_t width, const char* what) {
  const std::string& text = p.DetailTable[station][line];
  if (text.size() > width) {
    p.files.Fail(p.dataFile.path + " line " +
                 std::to_string(LayoutOf(p.sizes).DetailLine(station, line)) + ": " + what + " " +
                 Quoted(text) + " is longer than " + std::to_string(width) + " characters");
    return text;
  }
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

// The comparison is exact, so padding counts: "D" with two blanks finds entry 10, a bare "D" gives
// 0.
int FindCountry(std::string_view paddedCode) {
  for (int i = 1; i <= kCountryCount; ++i)
    if (CountryCodeOf(i) == paddedCode) return i;
  return 0;
}

void CreateTables(StationData& p) {
  p.StationCount = p.sizes.stations;
  p.DetailCount = p.sizes.details;
  p.CountryCount = kCountryCount;
  // One more than the count, because entries are numbered from 1 and index 0 stays empty.
  p.StationTable.assign(p.StationCount + 1, std::string());
  p.DetailTable.assign(p.DetailCount + 1, {});
}

void FillAbbreviationTable(StationData& p) {
  for (std::size_t i = 0; i < kAbbreviations.size(); ++i) p.AbbreviationTable[i] = std::string(kAbbreviations[i]);
}

std::string_view Field(std::string_view line, int start, int length) {
  // A start below 1 counts as column 1. The result is a view into `line`, not to be used once that
  // text changes.
  const std::size_t from = std::size_t(std::max(start, 1) - 1);
  if (from >= line.size() || length <= 0) return {};
  return line.substr(from, std::size_t(length));
}

// Read as a number the way the program's number reading does: blanks anywhere
// ignored, an optional sign, digits and one decimal point; the first other
// character ends the number.  Only whether it comes out 0 matters here.
bool PowerReadsZero(std::string_view pwField) {
  bool signSeen = false, pointSeen = false, digitSeen = false;
  for (char c : pwField) {
    if (c == ' ') continue;
    if ((c == '-' || c == '+') && !signSeen && !digitSeen && !pointSeen) {
      signSeen = true;
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else if (c >= '0' && c <= '9') {
      // One nonzero digit settles it: "05" and ".5" are not zero, while "-", "0." and an all-blank
      // field run through to true.
      if (c != '0') return false;
      digitSeen = true;
    } else {
      break;
    }
  }
  return true;
}

// A second call on the same entry changes nothing, since " -" itself reads 0 and is replaced by
// the same text.
void ApplyPwRule(StationData& p, int index) {
  std::string& line = p.StationTable[index];
  if (!PowerReadsZero(Field(line, StationColumns::kPwStart, StationColumns::kPwLength))) return;
  // The overwrite replaces what exists of the two columns and never lengthens
  // the line; a line that ends before column 51 has nothing to overwrite.
  if (line.size() < std::size_t(StationColumns::kPwStart)) {
    p.files.Fail(p.dataFile.path + ": station line " + Quoted(line) + " has " +
                 std::to_string(line.size()) +
                 " characters, too few for its power field in columns 51-52");
    return;
  }
  // A line of 51 characters has only the first of the two columns and gets one blank; from 52 on
  // both are replaced.
  const std::size_t existing = std::min<std::size_t>(StationColumns::kPwLength, line.size() - 50);
  line.replace(StationColumns::kPwStart - 1, existing, std::string_view(" -", existing));
}

bool OwnsStationLine(std::string_view detailName, std::string_view stationLine) {
  return stationLine.starts_with(detailName);
}

std::string PaddedStationName(StationData& p, int station) {
  return PaddedDetailLine(p, station, 1, 25, "station name");
}

std::string PaddedCountryCode(StationData& p, int station) {
  return PaddedDetailLine(p, station, kDetailLines, 3, "country code");
}

}  // namespace talvo
