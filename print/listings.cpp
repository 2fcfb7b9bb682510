/*
 * Prints the complete, country and transmission listings to the printer, and the closing page that
 * the address list uses too. The three listings start with a page header, walk the station or
 * detail table from index 1 and finish through PrintClosingPage. PrintLine counts nothing, so the
 * code here keeps printout.PageLine itself, calls PageBreak when a limit is passed and then resets
 * the count. ListingKind must be set beforehand, since headers, wrapping and the closing page
 * depend on it. In a real printout the PRINTING window has to lie over the TitleBox, because the
 * closing page closes them in that order.
 */
#include "print/listings.h"

#include <string>
#include <string_view>

#include "data/tables.h"
#include "data/text_fields.h"
#include "print/page_layout.h"
#include "print/transmission_details.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace talvo {

namespace {

constexpr int kStationLinesPerPage = 51;
// A transmission block may start at PageLine 44 at the latest; it is then printed whole, even past
// that line.
constexpr int kLastBlockStart = 44;

std::string Columns(std::string_view line, int start, int length) { return std::string(Field(line, start, length)); }

std::string NameOf(std::string_view line) { return Columns(line, 1, 25); }
std::string QthOf(std::string_view line) { return Columns(line, 26, 3); }

// The last three characters of the line: the Rpm/IOC column of the listings.
std::string RpmIocColumn(std::string_view line) {
  // A line under three characters comes back whole; without the test the unsigned size() - 3 would
  // wrap around and substr would throw.
  return std::string(line.substr(line.size() < 3 ? 0 : line.size() - 3));
}

std::string CompleteListingLine(const Program& p, int i) {
  const std::string& line = p.StationTable[i];
  std::string text = "   ";
  // A further line of the same station shows ":" for name and QTH, but the first line of a page
  // repeats them. PageLine must therefore already count this line. For i = 1 the comparison reads
  // StationTable[0], so that element has to exist.
  if (NameOf(line) == NameOf(p.StationTable[i - 1]) && p.printout.PageLine > 1)
    text += ":" + std::string(25, ' ') + "| :   | ";
  else
    text += NameOf(line) + " | " + QthOf(line) + " | ";
  text += Columns(line, 29, 5) + " | " + Columns(line, 34, 7) + " | " + Columns(line, 41, 10) + "| " +
          Columns(line, 51, 2) + " | " + RpmIocColumn(line);
  return text;
}

// The entry must have 6 to 25 characters. Name and padding together fill 19 columns: a
// 12-character entry has a 6-character name and gets 25 - 12 = 13 blanks. CountryContinuationLine
// relies on the same widths.
std::string CountryEntryLine(std::string_view entry, std::string_view line) {
  const std::string_view country = entry.substr(6);
  return "   " + std::string(entry.substr(0, 4)) + "     | " + std::string(country) +
         std::string(25 - entry.size(), ' ') + "| " + NameOf(line);
}

std::string CountryContinuationLine(std::string_view line) {
  return "   :        | :                  | " + NameOf(line);
}

std::string LeadingBlanksRemoved(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // A text of blanks alone gives an empty string; passing npos to substr would throw.
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// The station's frequencies, last table line first, each followed by ", ".
struct StationFrequencies {
  std::string frequencyList;
  // Taken from the station's last table line; empty when it owns none.
  std::string rpmIoc;
};

StationFrequencies FrequenciesOf(const Program& p, int station) {
  StationFrequencies f;
  const std::string& name = p.DetailTable[station][DetailLine::kName];
  for (int i = 1; i <= p.StationCount - 1; ++i) {
    const std::string& line = p.StationTable[i];
    if (!OwnsStationLine(name, line)) continue;
    // Putting the new frequency in front reverses the table order: 3855 followed by 7880 gives
    // "7880, 3855, ".
    f.frequencyList = std::string(WithoutBlanks(Field(line, StationColumns::kQrgStart, StationColumns::kQrgLength))) + ", " + f.frequencyList;
    f.rpmIoc = Columns(line, StationColumns::kRpmStart, 7);
  }
  return f;
}

void PrintFrequencies(Program& p, const std::string& frequencyList) {
  if (frequencyList.empty()) {
    // A station on no station line: its frequencies are not known.
    PrintLine(p, "   Frequencies:         -");
    ++p.printout.PageLine;
  } else if (frequencyList.size() < 50) {
    // Cuts the final ", " before the unit, so "7880, 3855, " is printed as "7880, 3855 kHz".
    PrintLine(p, "   Frequencies:         " + frequencyList.substr(0, frequencyList.size() - 2) + " kHz");
    ++p.printout.PageLine;
  } else {
    // WrapText adds the label and the unit itself here, because ListingKind is TransmissionInfo
    // and PrintOneStation is off.
    WrapText(p, frequencyList, 50);
    p.printout.PageLine += 2;
  }
}

}  // namespace

// PageLine must be 0 on entry, as it is not set here. It is raised before the line is printed, so
// it numbers the line about to be written, 1 to 51. With 120 records the pages hold 51, 51 and 18,
// and the break after the loop adds one for the totals and legend.
void PrintCompleteListing(Program& p) {
  PrintPageHeader(p);
  for (int i = 1; i <= p.StationCount - 1; ++i) {
    if (++p.printout.PageLine == kStationLinesPerPage + 1) {
      PageBreak(p);
      p.printout.PageLine = 1;
    }
    ApplyPwRule(p, i);
    PrintLine(p, CompleteListingLine(p, i));
  }
  PageBreak(p);
  PrintLine(p, "   END LIST - Total number of printed records:     " + NumberText(p.StationCount - 1));
  PrintLine(p, "            - Total number of stations in the list:" + NumberText(p.DetailCount));
  PrintLine(p, "");
  PrintLine(p, "");
  PrintLine(p, Rule('='));
  PrintLine(p, "");
  PrintLine(p, "   QTH     = ITU country indicator (see ITU Country/Station list)");
  PrintLine(p, "   QRA     = CallSign");
  PrintLine(p, "   QRG     = Frequency in kiloHerz");
  PrintLine(p, "   TX-time = Frequency is in use at the mentioned time (GMT/UTC)");
  PrintLine(p, "   Pw      = Transmitter Power in kiloWatt");
  PrintLine(p, "   Rpm     = Drum speed (line scan per minute)");
  PrintLine(p, "   IOC     = Transmission module (Index Of Coöperation)"_cp);
  PrintLine(p, "   -       = Data is NOT known");
  PrintLine(p, "");
  PrintLine(p, "   Some of the mentioned frequencies are assigned frequencies.");
  PrintLine(p, "   To tune in to the carrier frequency; substract or add 1.9 kHz.");
  PrintLine(p, "");
  PrintClosingPage(p);
}

// Scans the whole station table once per country entry and prints the lines whose QTH matches; a
// country without stations prints nothing. Repeats are found by comparing neighbouring lines, so
// the table must already be in country order.
void PrintCountryList(Program& p) {
  PrintPageHeader(p);
  p.printout.PageLine = 1;
  bool firstBreakDone = false;
  for (int e = 1; e <= p.CountryCount; ++e) {
    const std::string_view entry = CountryList[e];
    if (p.printout.PageLine > kStationLinesPerPage) {
      PageBreak(p);
      p.printout.PageLine = 1;
    }
    for (int i = 1; i <= p.StationCount - 1; ++i) {
      const std::string& line = p.StationTable[i];
      const std::string& previous = p.StationTable[i - 1];
      if (QthOf(line) == CountryCodeOf(e)) {
        // True only for the listing's first printed line, which is written without comparing
        // names. Later resets of PageLine to 1 happen with firstBreakDone set.
        if (p.printout.PageLine == 1 && !firstBreakDone) {
          PrintLine(p, CountryEntryLine(entry, line));
          ++p.printout.PageLine;
        } else if (NameOf(line) != NameOf(previous)) {
          // At the top of a page the country is written out again instead of being continued with
          // ":".
          const bool sameCountry = QthOf(line) == QthOf(previous) && p.printout.PageLine != 1;
          PrintLine(p, sameCountry ? CountryContinuationLine(line) : CountryEntryLine(entry, line));
          ++p.printout.PageLine;
        }
      }
      // Inside an entry the page breaks only once in the listing; after that
      // a page runs on until the entry it is in ends.
      if (p.printout.PageLine > kStationLinesPerPage && !firstBreakDone) {
        PageBreak(p);
        p.printout.PageLine = 1;
        firstBreakDone = true;
      }
    }
  }
  PageBreak(p);
  PrintLine(p, "   END LIST - Total number of stations:" + NumberText(p.DetailCount));
  PrintClosingPage(p);
}

void PrintTransmissionListing(Program& p) {
  PrintPageHeader(p);
  p.printout.PageLine = 5;
  for (int d = 1; d <= p.DetailCount; ++d) {
    if (p.printout.PageLine > kLastBlockStart) {
      PageBreak(p);
      p.printout.PageLine = 5;
    }
    // PrintTransmissionDetails takes the station from CurrentRecord when PrintOneStation is off,
    // and adds its own lines to PageLine.
    p.CurrentRecord = int16_t(d);
    PrintTransmissionDetails(p);
    const StationFrequencies f = FrequenciesOf(p, d);
    PrintFrequencies(p, f.frequencyList);
    PrintLine(p, "   Rpm/IOC:             " + LeadingBlanksRemoved(f.rpmIoc));
    PrintLine(p, "");
    // Counts the Rpm/IOC line and the empty line. A station with a full schedule and no long lines
    // takes 14 in all, so blocks start at 5, 19 and 33, and 47 opens a new page.
    p.printout.PageLine += 2;
  }
  // No page break comes first: the totals follow the last station on the same page.
  PrintLine(p, Rule('-'));
  PrintLine(p, "   END LIST - Total number of stations:" + NumberText(p.DetailCount));
  PrintLine(p, "");
  PrintLine(p, "");
  PrintLine(p, Rule('='));
  PrintLine(p, "");
  PrintLine(p, "   Mentioned times are in GMT/UTC");
  PrintLine(p, "");
  PrintLine(p, "   Rpm = Drum speed (line scan per minute)");
  PrintLine(p, "   IOC = Transmission module (Index Of Coöperation)"_cp);
  PrintLine(p, "");
  PrintClosingPage(p);
}

void PrintClosingPage(Program& p) {
  // The two kinds left out here have already printed their double rule above their own legend.
  if (p.ListingKind != PrintedListing::CompleteListing && p.ListingKind != PrintedListing::TransmissionInfo) {
    PrintLine(p, "");
    PrintLine(p, "");
    PrintLine(p, Rule('='));
    PrintLine(p, "");
  }
  PrintLine(p, "   Used abbreviations:");
  for (const std::string& abbreviation : p.AbbreviationTable) PrintLine(p, "   " + abbreviation);
  PrintLine(p, "");
  PrintPageEndRule(p, '=');
  ui::PauseSeconds(p, 1);
  ui::CloseWindow(p, 0);  // the PRINTING window
  ui::CloseWindow(p, 0);  // the TitleBox
}

}  // namespace talvo
