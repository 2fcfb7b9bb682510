#include "print/transmission_details.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/address_file.h"
#include "data/tables.h"
#include "data/text_fields.h"
#include "print/page_layout.h"
#include "print/printer_dialog.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"

namespace talvo {

namespace {

// The labels take 24 columns, so a full line of the schedule ends at column 78.
constexpr int kScheduleWidth = 54;
constexpr int16_t kAddressWidth = 76;  // the width of the page's rules

constexpr std::array<std::string_view, 7> kScheduleLabels = {
    "   Surface Analysis:    ", "   Surface Prognosis:   ", "   500hPa Analysis:     ", "   500hPa Prognosis:    ",
    "   Sea State Prognosis: ", "   Satellite Picture:   ", "   Tropical Warnings:   ",
};

struct Marker {
  char character;
  std::string_view line;
};

// A schedule whose first line begins with one of these characters is replaced as a whole by the
// marker's sentence.
constexpr std::array<Marker, 5> kMarkers = {{
    {'#', "   NO Data Available; exact schedule NOT known."},
    {'*', "   NO Data Available; broadcast dictated by the needs of the German Air Force"},
    {'&', "   NO Data Available; broadcast dictated by the needs of the U.S. Air Force."},
    {'!', "   Station is NOT transmitting any of data as mentioned in the programme."},
    {'%', "   Station is broadcasting aviation data only; NO surface data is transmitted"},
}};

// What the frequency table remembers: the legends follow the station's last
// line; the Rpm/IOC values come from all of them.
struct LastStationLine {
  std::vector<std::string> rpmIocs;  // each known one once, in table order
  bool rpmIocUnknown = false;        // a line says "-"
  std::string pw;
  // Stays 0 when no line matched or the field is empty, so it cannot be taken for a '-'.
  char txTimeFirst = 0;
};

// Changes a to z alone and keeps the length, which the rule under the title relies on; other
// bytes, such as accented letters of code page 437, pass unchanged.
std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

LastStationLine PrintFrequencyTable(Program& p, const std::string& name) {
  PrintLine(p, "");
  PrintLine(p, "   QRA   │QRG      │TX-time    │Pw"_cp);
  PrintLine(p, "   --------------------------------");
  LastStationLine last;
  for (int i = 1; i <= p.StationCount - 1; ++i) {
    const std::string& line = p.StationTable[i];
    if (!OwnsStationLine(name, line)) continue;
    const std::string_view pwField = Field(line, StationColumns::kPwStart, StationColumns::kPwLength);
    const std::string pw = PowerReadsZero(pwField) ? " -" : std::string(pwField);
    const std::string_view bar = "│"_cp;
    PrintLine(p, "   " + std::string(Field(line, 29, 5)) + " " + std::string(bar) + " " + std::string(Field(line, 34, 7)) +
                     " " + std::string(bar) + " " + std::string(Field(line, 41, 10)) + std::string(bar) + " " + pw);
    const std::string rpmIoc(WithoutBlanks(Field(line, StationColumns::kRpmStart, 7)));
    if (rpmIoc.empty() || rpmIoc == "-")
      last.rpmIocUnknown = true;
    else if (std::find(last.rpmIocs.begin(), last.rpmIocs.end(), rpmIoc) == last.rpmIocs.end())
      last.rpmIocs.push_back(rpmIoc);
    last.pw = pw;
    const std::string_view txTime = Field(line, StationColumns::kTxTimeStart, 1);
    last.txTimeFirst = txTime.empty() ? 0 : txTime[0];
  }
  PrintLine(p, "");
  PrintLine(p, "   QRA     = CallSign");
  PrintLine(p, "   QRG     = Frequency in kiloHerz");
  PrintLine(p, "             (Frequencies can be assigned frequencies; if so, then");
  PrintLine(p, "              subtract or add 1.9 kHz, to tune in to the carrier frequency)");
  PrintLine(p, "   TX-time = Frequency is in use at the mentioned time (GMT/UTC)");
  PrintLine(p, "   Pw      = Transmitter Power in kiloWatt");
  if (last.txTimeFirst == '-' || last.pw == " -") PrintLine(p, "   -       = Data is NOT known");
  PrintLine(p, "");
  PrintLine(p, "");
  PrintLine(p, "   Transmissions details (times in GMT/UTC)");
  PrintLine(p, "   ----------------------------------------");
  return last;
}

void PrintSchedule(Program& p, const std::array<std::string, kDetailLines + 1>& d) {
  const char first = d[2].empty() ? 0 : d[2][0];
  for (const Marker& marker : kMarkers)
    if (first == marker.character) {
      PrintLine(p, marker.line);
      ++p.printout.PageLine;
      return;
    }
  for (int j = 2; j <= 8; ++j) {
    const std::string label(kScheduleLabels[j - 2]);
    const std::string& line = d[j];
    if (line.size() < std::size_t(kScheduleWidth)) {
      PrintLine(p, label + line);
      ++p.printout.PageLine;
    } else {
      // After the first piece the text goes on in pieces of the same width,
      // so no line runs past the page; up to two pieces the second one takes
      // the whole rest, even an empty one.
      PrintLine(p, label + line.substr(0, kScheduleWidth));
      ++p.printout.PageLine;
      std::size_t from = kScheduleWidth;
      do {
        // A piece begins at the next time, not at the blank before it, so
        // that it stands in column 25 as the first piece does.
        while (from < line.size() && line[from] == ' ') ++from;
        PrintLine(p, std::string(24, ' ') + line.substr(from, kScheduleWidth));
        ++p.printout.PageLine;
        from += kScheduleWidth;
      } while (from < line.size());
    }
  }
  PrintLine(p, "");
  PrintLine(p, "   A < - > indicates that NO such data is transmitted");
  p.printout.PageLine += 2;
}

// The address and, when the data name it, the source of the station's data;
// on paper beyond the page's counted lines.
void PrintAddressArea(Program& p) {
  WrapText(p, "ADDRESS: " + AddressText(p, p.CurrentStation), kAddressWidth);
  const std::string& source = p.DetailTable[p.CurrentStation][DetailLine::kSource];
  if (!source.empty()) WrapText(p, "SOURCE:  " + source, kAddressWidth);
}

void PrintStationTail(Program& p, const LastStationLine& last) {
  // Every value the station's lines give, not only its last line's: one
  // frequency not known ("-") does not hide what the others say.
  std::string used;
  bool variable = false;
  for (const std::string& rpmIoc : last.rpmIocs) {
    used += (used.empty() ? "" : ", ") + rpmIoc;
    variable = variable || rpmIoc.starts_with("var") || rpmIoc.ends_with("var");
  }
  if (used.empty() && last.rpmIocUnknown) used = "-";
  PrintLine(p, "");
  PrintLine(p, "   Used Rpm/IOC: " + used);
  PrintLine(p, "");
  PrintLine(p, "   Rpm = Drum speed (line scan per minute)");
  PrintLine(p, "   IOC = Transmission module (Index Of Coöperation)"_cp);
  if (variable) PrintLine(p, "   var = variable");
  PrintLine(p, "");
  PrintLine(p, "");
  PrintAddressArea(p);
  PrintLine(p, "");
  PrintPageEndRule(p, '-');
}

}  // namespace

// Every entry is looked at, so the last one with the code gives the name.
std::string CountryName(Program& p, int station) {
  // Entries of the country list count from 1 and carry the name from position 6 on, so an entry
  // must have at least 6 characters.
  const std::string code = PaddedCountryCode(p, station);
  std::string name;
  for (int e = 1; e <= p.CountryCount; ++e)
    if (CountryCodeOf(e) == code) name = std::string(CountryList[e].substr(6));
  return name;
}

void PrintTransmissionDetails(Program& p) {
  if (!p.printout.PrintOneStation) p.CurrentStation = p.CurrentRecord;
  const auto& d = p.DetailTable[p.CurrentStation];
  const std::string country = CountryName(p, p.CurrentStation);

  PrintLine(p, "   " + Capitals(d[1]) + ", " + country);
  PrintLine(p, "   " + std::string(d[1].size() + country.size() + 2, '='));
  p.printout.PageLine += 2;

  LastStationLine last;
  if (p.printout.PrintOneStation) last = PrintFrequencyTable(p, d[1]);
  PrintSchedule(p, d);
  if (p.printout.PrintOneStation) PrintStationTail(p, last);
}

void PrintStationData(Program& p) {
  OpenPrintingWindow(p, PrintingForm::StationData);
  p.printout.PrintOneStation = true;
  PrintPageHeader(p);
  PrintTransmissionDetails(p);
  ui::PauseSeconds(p, 1);  // the PRINTING window stays in view a moment
}

}  // namespace talvo
