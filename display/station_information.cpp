#include "display/station_information.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pieces.h"
#include "screen/wrap_text.h"
#include "data/address_file.h"
#include "data/frequency_facts.h"
#include "data/tables.h"
#include "display/listing_browser.h"
#include "print/printer_dialog.h"
#include "print/printer_fault.h"
#include "print/transmission_details.h"
#include "ui/line_breaks.h"
#include "ui/cp437.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

using ui::Attr;
using ui::Frame;
using ui::OpenWindow;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;


struct ScheduleRow {
  std::string_view label;
  int16_t row;   // where the label stands and the schedule text starts
  int16_t rows;  // the rows the field owns
};

// DetailTable lines 2-8.  SST PROG has a single row.
constexpr std::array<ScheduleRow, 7> kScheduleRows = {{{"SFC ANAL    :", 3, 2},
                                                       {"SFC PROG    :", 5, 2},
                                                       {"500hPa ANAL :", 7, 2},
                                                       {"500hPa PROG :", 9, 2},
                                                       {"SST PROG    :", 11, 1},
                                                       {"SAT PICT    :", 12, 2},
                                                       {"TROP WNG    :", 14, 2}}};

constexpr int16_t kLabelColumn = 34;
constexpr int16_t kScheduleColumn = 48;
constexpr int16_t kScheduleWidth = 32;

// The address area inside the ADDRESS window.
constexpr int16_t kAddressFirstRow = 18;
constexpr int16_t kAddressLastRow = 20;
constexpr int16_t kAddressColumn = 13;
constexpr int16_t kAddressWidth = 65;
constexpr WindowSpec kStationWindow{.row = 1, .col = 2, .height = 16, .width = 29,
                                    .attr = Attr::Panel, .frame = Frame::Double};
constexpr WindowSpec kTransmissionsWindow{.row = 1, .col = 32, .height = 16, .width = 48,
                                          .attr = Attr::Panel, .frame = Frame::Double};
constexpr int16_t kFrameColumn = kTransmissionsWindow.col + kTransmissionsWindow.width - 1;
constexpr WindowSpec kAddressWindow{.row = 17, .col = 2, .height = 5, .width = 78,
                                    .attr = Attr::Panel, .frame = Frame::Double};

// Lines wrapped at blanks into at most `rows` rows; a text that needs more
// ends its last row with "..." at a blank, so a cut never looks whole.  The
// text's `kept` ending (an as-of date) stands whole after the "...".
std::vector<std::string> WrappedInto(std::string_view text, int rows, std::string_view kept = {}) {
  std::vector<std::string> lines = ui::WrapAtBlanks(text, kAddressWidth);
  if (int(lines.size()) <= rows) return lines;
  if (rows <= 0) return {};
  text.remove_suffix(kept.size());
  if (!kept.empty()) lines = ui::WrapAtBlanks(text, kAddressWidth);
  lines.resize(std::min(lines.size(), std::size_t(rows)));
  std::string& last = lines.back();
  const std::size_t room = std::size_t(kAddressWidth) - 3 - kept.size();
  if (last.size() > room) {
    const std::size_t blank = last.rfind(' ', room);
    last.resize(blank == std::string::npos || blank == 0 ? room : blank);
  }
  // Before the kept ending's own "; " a cut part's last separator would stand twice.
  if (!kept.empty())
    while (!last.empty() && (last.back() == ';' || last.back() == ',')) last.pop_back();
  last += "...";
  last += kept;
  return lines;
}

// The address of CurrentStation from the first row of the address area; when
// the station names the source of its data (DetailTable line 9), that ends
// the area, on as many rows as it needs of those the address leaves (one at
// least).  Either one cut short ends in "..."; a source cut short keeps its
// as-of date, which says how old the data are.  The printout holds both whole.
void ShowAddress(Program& p) {
  constexpr int kRows = kAddressLastRow - kAddressFirstRow + 1;
  const std::string& source = p.DetailTable[p.CurrentStation][DetailLine::kSource];
  const std::vector<std::string> address = ui::WrapAtBlanks(AddressText(p, p.CurrentStation), kAddressWidth);
  std::vector<std::string> sourceLines;
  if (!source.empty())
    sourceLines = WrappedInto("Source: " + source, std::max(1, kRows - int(address.size())), AsOfEnding(source));
  const int addressRows = kRows - int(sourceLines.size());

  int16_t row = kAddressFirstRow;
  for (const std::string& line : WrappedInto(AddressText(p, p.CurrentStation), addressRows))
    PutText(p, row++, kAddressColumn, line, Attr::Text);
  row = int16_t(kAddressLastRow - int(sourceLines.size()) + 1);
  for (const std::string& line : sourceLines) PutText(p, row++, kAddressColumn, line, Attr::Text);
}

// A schedule in its own rows: a text that fits is wrapped as the printer
// wraps it; a longer one keeps the leading words of its last row that fit
// before " ...", so no time ever stands beside another field's label.
void ShowSchedule(Program& p, const std::string& text, const ScheduleRow& field) {
  std::vector<std::string> lines = ui::WrapAtBlanks(text, kScheduleWidth);
  if (int(lines.size()) <= field.rows) {
    WrapTextOnScreen(p, text, kScheduleWidth, field.row, kScheduleColumn);
    return;
  }
  lines.resize(std::size_t(field.rows));
  std::string& last = lines.back();
  constexpr std::string_view kMore = " ...";
  std::size_t keep = 0;  // the words of the row that fit before the mark
  for (std::size_t end = last.find(' '); keep < last.size(); end = last.find(' ', end + 1)) {
    if (end == std::string::npos) end = last.size();
    if (end > kScheduleWidth - kMore.size()) break;
    keep = end;
    if (end == last.size()) break;
  }
  while (keep > 0 && last[keep - 1] == ' ') --keep;
  last = keep == 0 ? std::string(kMore.substr(1)) : last.substr(0, keep) + std::string(kMore);
  int16_t row = field.row;
  for (const std::string& line : lines) PutText(p, row++, kScheduleColumn, line, Attr::Text);
}

// The window that stands for the schedule of a station that has none.
struct NotesWindow {
  std::string_view marker;  // the whole of DetailTable line 2
  WindowSpec window;
  int16_t textRow, textColumn;
  std::vector<std::string_view> lines;
};

constexpr WindowSpec NotesAt(int16_t row, int16_t col, int16_t height, int16_t width) {
  return {.row = row,
          .col = col,
          .height = height,
          .width = width,
          .attr = Attr::Panel,
          .frame = Frame::Double,
          .shadow = Shadow::Right};
}

// In the order they are tested.
const std::array<NotesWindow, 5>& Notes() {
  static const std::array<NotesWindow, 5> notes = {{
      {"#", NotesAt(7, 51, 2, 21), 8, 53, {"NO DATA AVAILABLE"}},
      {"&",
       NotesAt(3, 34, 12, 42),
       4,
       36,
       {"Contents of this broadcast is dictated", "by the needs of the U.S. Air Force and",
        "due to military requirements at time  ", "encrypted.                            ",
        "This broadcast is designed as a       ", "contingency and exercise communication",
        "system.                               ", "Broadcast provides, when operational a",
        "continuous broadcast of weather fax   ", "(USB) and alphanumeric data (LSB).    "}},
      {"*",
       NotesAt(6, 48, 7, 29),
       7,
       50,
       {"Contents of this broadcast", "is dictated by the needs  ", "of the German Air Force,  ",
        "so a fixed schedule is    ", "currently NOT available.  "}},
      {"%",
       NotesAt(6, 48, 7, 29),
       7,
       50,
       {"Contents of this broadcast", "is solely for aviation    ", "interest and is not listed",
        "here because NO surface   ", "data is transmitted.      "}},
      {"!", NotesAt(6, 53, 6, 18), 7, 55, {"Station is NOT", "transmitting  ", "any of the    ", "listed data.  "}},
  }};
  return notes;
}

void OpenNotesWindow(Program& p, const NotesWindow& notes) {
  OpenWindow(p, notes.window);
  int16_t row = notes.textRow;
  for (std::string_view line : notes.lines) PutText(p, row++, notes.textColumn, line, Attr::Text);
}

void StationScreen(Program& p) {
  OpenWindow(p, kStationWindow);
  PutText(p, 2, 4, "STATION", Attr::Label);
  PutText(p, 2, 12, std::string(18, "─"_cp[0]), Attr::Text);

  OpenWindow(p, kTransmissionsWindow);
  PutText(p, 2, kLabelColumn, std::string(30, "─"_cp[0]), Attr::Text);
  PutText(p, 2, 65, "TRANSMISSIONS", Attr::Label);
  for (const ScheduleRow& s : kScheduleRows) PutText(p, s.row, kLabelColumn, s.label, Attr::Label);

  OpenWindow(p, kAddressWindow);
  PutText(p, 18, 4, "ADDRESS: ", Attr::Label);

  FooterBar(p);
  StationHints(p);
}

}  // namespace

void StationInformation(Program& p) {
  StationScreen(p);
  p.MainChoice = MainMenuEntry::StationInformation;
  BrowseListing(p);
}

void DrawStationRow(Program& p, int16_t index, int16_t row, int16_t highlightRow) {
  // A name over 25 characters ends the run: it cannot be filled up to 25.
  PutText(p, int16_t(row - 5), 3, " " + PaddedStationName(p, index) + " ",
          row == highlightRow ? Attr::Highlight : Attr::Text);
}

bool ShowStationDetails(Program& p) {
  const auto& station = p.DetailTable[p.CurrentStation];

  for (int16_t row = kAddressFirstRow; row <= kAddressLastRow; ++row)
    PutText(p, row, kAddressColumn, std::string(kAddressWidth, ' '), Attr::Panel);
  // A schedule line of the full width ends on the window's right frame; the
  // frame cell comes back wherever the next station's text does not reach it.
  const std::string frameCell(1, char(ui::GlyphsOf(kTransmissionsWindow.frame).vertical));
  for (int16_t row = 3; row <= 15; ++row) {
    PutText(p, row, 47, std::string(kScheduleWidth, ' '), Attr::Panel);
    PutText(p, row, kFrameColumn, frameCell, kTransmissionsWindow.attr);
  }
  ShowAddress(p);

  for (const NotesWindow& notes : Notes()) {
    if (station[2] == notes.marker) {
      OpenNotesWindow(p, notes);
      return true;
    }
  }
  for (std::size_t i = 0; i < kScheduleRows.size(); ++i) ShowSchedule(p, station[2 + i], kScheduleRows[i]);
  return false;
}

bool PrintHighlightedStation(Program& p) {
  // The key-hint line gives way to the program's title while the question is up.
  const std::string title = " TALVO v1.2 - " + p.CaptionLine;
  ClearRows(p, 23, 23);
  PutText(p, 23, CenterColumn(41, int(title.size())), title, Attr::Label);

  // On Esc the dialog puts StationHints back.
  if (PrinterReadyDialog(p, {.pageCount = " 1", .fromStationScreen = true}) == PrinterAnswer::Cancel) return false;

  PrintStationData(p);
  FinishPrintout(p);
  return true;
}

}  // namespace talvo
