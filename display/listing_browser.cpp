#include "display/listing_browser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/pieces.h"
#include "data/tables.h"
#include "display/help.h"
#include "display/station_information.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

using ui::Attr;
using ui::CloseWindow;
using ui::Frame;
using ui::OpenWindow;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;

constexpr int16_t kTopListingRow = 8;
constexpr int16_t kBottomListingRow = 20;
constexpr int16_t kPageEntries = kBottomListingRow - kTopListingRow + 1;
constexpr int16_t kFirstPageLastShown = kPageEntries;  // the first page is entries 1..13
constexpr int kScreenWindows = 4;                      // the screen's windows, FooterBar included

constexpr WindowSpec kEdgeNotice{.row = 12, .col = 33, .height = 2, .width = 17,
                                 .attr = Attr::Notice, .frame = Frame::Double, .shadow = Shadow::Right};
constexpr WindowSpec kColumnHeadWindow{.row = 4, .col = 4, .height = 2, .width = 74,
                                       .attr = Attr::Panel, .frame = Frame::Double};
constexpr WindowSpec kListingWindow{.row = 7, .col = 4, .height = 15, .width = 74,
                                    .attr = Attr::Panel, .frame = Frame::Double};

// The browser's state while it runs.  Listing row r (8..20) shows entry
// LastShown - 20 + r.
struct Browser {
  bool StationMode = false;  // Station Information, else General Display
  int16_t LastShown = kFirstPageLastShown;
  int16_t LastIndex = 0;  // highest entry that can be shown
  bool AtTop = false;  // the first page is on screen; General Display only
  bool AtEnd = false;  // the page ending with LastIndex is on screen; General Display only
  int16_t HighlightRow = kTopListingRow;  // Station Information only
};

// General Display mode: pages of StationLines.  The end
// marker, the table's last entry, is never shown.
int16_t ListingLastIndex(const Program& p) { return int16_t(p.StationCount - 1); }

// Draws the page ending with `lastShown`, whole; in General Display notes
// whether it is the first or the end page.  No page starts before entry 1; a
// table shorter than a page leaves the rows past its last entry blank.
void ShowPage(Program& p, Browser& b, int lastShown) {
  b.LastShown = int16_t(std::max<int>(lastShown, kFirstPageLastShown));
  for (int16_t row = kTopListingRow; row <= kBottomListingRow; ++row) {
    const int index = b.LastShown - kBottomListingRow + row;
    if (index > b.LastIndex) break;
    p.CurrentRecord = int16_t(index);
    p.CurrentRow = row;
    if (b.StationMode)
      DrawStationRow(p, p.CurrentRecord, p.CurrentRow, b.HighlightRow);
    else
      DrawListingRow(p, p.CurrentRecord, p.CurrentRow);
  }
  if (b.StationMode) return;  // this mode has no edge states
  b.AtTop = b.LastShown == kFirstPageLastShown;
  b.AtEnd = b.LastShown >= b.LastIndex;
}

// Last entry of the page PgUp goes to.  From the end page the step is 23,
// so that 240..252 goes back to 229..241; from any other page it is 13.
int PageUpLastShown(const Browser& b) {
  int first;
  if (b.AtEnd)
    first = b.LastShown - 23;
  else if (b.LastShown > 25)
    first = b.LastShown - 25;
  else
    first = 1;
  return first + kPageEntries - 1;
}

// A movement key at the edge it would move past does nothing.
void ActOnListingKey(Program& p, Browser& b) {
  switch (p.LastKey) {
    case ui::kKeyHome:
      if (!b.AtTop) ShowPage(p, b, kFirstPageLastShown);
      break;
    case ui::kKeyUp:
      if (!b.AtTop) ShowPage(p, b, b.LastShown - 1);
      break;
    case ui::kKeyPgUp:
      if (!b.AtTop) ShowPage(p, b, PageUpLastShown(b));
      break;
    case ui::kKeyEnd:
      if (!b.AtEnd) ShowPage(p, b, b.LastIndex);
      break;
    case ui::kKeyDown:
      if (!b.AtEnd) ShowPage(p, b, b.LastShown + 1);
      break;
    case ui::kKeyPgDn:
      if (!b.AtEnd) ShowPage(p, b, std::min(b.LastShown + kPageEntries, int(b.LastIndex)));
      break;
    case ui::kKeyF1:
      HelpMenu(p);  // comes back with LastKey 27, so no EdgeNotice follows
      break;
    default:  // Esc, F2, F3, F4, F10
      break;
  }
}

// Station Information: the page ending with `lastShown`, with the station on
// `highlightRow` highlighted and current.
void ShowStationPage(Program& p, Browser& b, int lastShown, int16_t highlightRow) {
  b.HighlightRow = highlightRow;
  ShowPage(p, b, lastShown);
  p.CurrentStation = int16_t(b.LastShown - kBottomListingRow + b.HighlightRow);
}

// The lowest row holding a station: row 20 unless the table ends above it.
int16_t BottomStationRow(const Browser& b) {
  return int16_t(std::min<int>(kBottomListingRow, b.LastIndex - b.LastShown + kBottomListingRow));
}

// Every movement key acts: Up and Down move the highlight within the page,
// wrapping round; the paging keys highlight the new page's top row.  False
// when the browser is to be left, after an F10 printout.
bool ActOnStationKey(Program& p, Browser& b) {
  switch (p.LastKey) {
    case ui::kKeyHome:
      ShowStationPage(p, b, kFirstPageLastShown, kTopListingRow);
      break;
    case ui::kKeyUp:
      ShowStationPage(p, b, b.LastShown, b.HighlightRow == kTopListingRow ? BottomStationRow(b) : b.HighlightRow - 1);
      break;
    case ui::kKeyPgUp:
      ShowStationPage(p, b, PageUpLastShown(b), kTopListingRow);
      break;
    case ui::kKeyEnd:
      ShowStationPage(p, b, b.LastIndex, kTopListingRow);
      break;
    case ui::kKeyDown:
      ShowStationPage(p, b, b.LastShown, b.HighlightRow >= BottomStationRow(b) ? kTopListingRow : b.HighlightRow + 1);
      break;
    case ui::kKeyPgDn:
      ShowStationPage(p, b, std::min(b.LastShown + kPageEntries, int(b.LastIndex)), kTopListingRow);
      break;
    case ui::kKeyF1:
      HelpMenu(p);
      break;
    case ui::kKeyF10:
      return !PrintHighlightedStation(p);
    default:  // Esc, F2, F3, F4
      break;
  }
  return true;
}

// The title window of a listing, about a title of `length` characters.
WindowSpec TitleWindow(int length) {
  return {.row = 1,
          .col = CenterColumn(39, length),
          .height = 3,
          .width = int16_t(length + 4),
          .attr = Attr::Notice,
          .frame = Frame::Single};
}

// The only sign of the first and the end page.
void EdgeNotice(Program& p, const Browser& b) {
  OpenWindow(p, kEdgeNotice);
  PutText(p, 13, 35, std::string(b.AtTop ? " TOP" : " END") + " Listing ", Attr::Title);
  ui::PauseSeconds(p, 1);
  CloseWindow(p, 0);
}

void LeaveBrowser(Program& p) {
  for (int i = 0; i < kScreenWindows; ++i) CloseWindow(p, 0);
  if (p.printout.PrintOneStation) CloseWindow(p, 0);  // the PRINTING window of a one-station printout
  p.printout.PrintOneStation = false;
  ClearRows(p, 2, 23);
}

}  // namespace

void ShowListingScreen(Program& p) {
  CloseWindow(p, 0);  // the main menu's TitleBox

  const std::string title = " Listing sorted by " + p.OrderName;
  const int length = int(title.size());
  OpenWindow(p, TitleWindow(length));
  PutText(p, 2, CenterColumn(41, length), title, Attr::Title);

  OpenWindow(p, kColumnHeadWindow);
  PutText(p, 5, 6, "Station                   │QTH │QRA   │QRG     │TX-time   │Pw │Rpm/IOC"_cp, Attr::Label);

  OpenWindow(p, kListingWindow);

  FooterBar(p);
  ListingHints(p);

  p.LastKey = 0;
  BrowseListing(p);
}

void ListingHints(Program& p) {
  PutLine(p, 23, {{3, "         Press "_cp, Attr::Text},
                  {18, "<Space>"_cp, Attr::Key},
                  {25, " to go back to the "_cp, Attr::Text},
                  {44, "Main Menu "_cp, Attr::Target},
                  {54, "or "_cp, Attr::Text},
                  {57, "<F1>"_cp, Attr::Key},
                  {61, " for Help         "_cp, Attr::Text}});
}

// General Display pages through the StationTable; Station
// Information through the DetailTable's stations, one of them
// highlighted, with its details drawn afresh before every key.
void BrowseListing(Program& p) {
  Browser b;
  b.StationMode = p.MainChoice == MainMenuEntry::StationInformation;
  b.LastIndex = b.StationMode ? p.DetailCount : ListingLastIndex(p);
  p.CurrentStation = 1;
  if (b.StationMode)
    ShowStationPage(p, b, kFirstPageLastShown, kTopListingRow);
  else
    ShowPage(p, b, kFirstPageLastShown);

  for (;;) {
    const bool notesOpen = b.StationMode && ShowStationDetails(p);
    ui::WaitKey(p);
    if (notesOpen) CloseWindow(p, 0);  // whatever the key: help and F10 open over the bare screen
    if (p.LastKey == ui::kKeySpace) break;
    if (b.StationMode) {
      if (!ActOnStationKey(p, b)) break;
    } else {
      ActOnListingKey(p, b);
      if (p.LastKey != ui::kKeyEsc && (b.AtTop || b.AtEnd)) EdgeNotice(p, b);
    }
    ui::FlushKeys(p);  // keys typed during the redraw or the notice are lost
  }
  LeaveBrowser(p);
}

void DrawListingRow(Program& p, int16_t index, int16_t row) {
  using C = StationColumns;
  ApplyPwRule(p, index);
  const std::string_view s = p.StationTable[index];
  const std::string_view previous = p.StationTable[index - 1];

  // The top row always shows name and QTH in full; below it a name equal to
  // the one above is shown as ":", and so is the QTH, uncompared.
  std::string line;
  if (row != kTopListingRow && Field(s, C::kNameStart, C::kNameLength) == Field(previous, C::kNameStart, C::kNameLength)) {
    line = ":" + std::string(25, ' ') + std::string("│:   │"_cp);
  } else {
    line.append(Field(s, C::kNameStart, C::kNameLength)).append(" │"_cp);
    line.append(Field(s, C::kQthStart, C::kQthLength)).append(" │"_cp);
  }
  line.append(Field(s, C::kQraStart, C::kQraLength)).append(" │ "_cp);
  line.append(Field(s, C::kQrgStart, C::kQrgLength)).append("│"_cp);
  line.append(Field(s, C::kTxTimeStart, C::kTxTimeLength)).append("│ "_cp);
  line.append(Field(s, C::kPwStart, C::kPwLength)).append("│"_cp);
  line.append(s.substr(s.size() >= 3 ? s.size() - 3 : 0)).append("    ");
  PutText(p, row, 6, line, Attr::Text);
}

}  // namespace talvo
