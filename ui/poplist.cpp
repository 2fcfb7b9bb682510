/*
 * Draws a framed list on the screen and runs it from the keyboard until Enter or Esc. ShowMenu
 * turns a MenuSpec into arguments for POPLIST, which measures and places the box, has MAKEWIND
 * draw shadow and frame, and writes the title and separator. From there a ShownList holds the
 * visible range and the choice; an accepted key changes those and DrawPage draws the page again.
 * Entries count from 1, which leaves 0 to mean that nothing was chosen. Nothing here saves or
 * restores what lay under the box.
 */
#include "ui/poplist.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/cp437.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/rounding.h"
#include "ui/text_output.h"

namespace talvo::ui {

namespace {

// The whole number nearest to x, an exact half going to the even neighbour.
int16_t Nearest(double x) { return static_cast<int16_t>(NearestEven(x)); }

// Counts bytes and is used as a width in screen columns, so texts must hold one byte per
// character.
int16_t Length(const std::string& text) { return static_cast<int16_t>(text.size()); }

// The number a text starts with, read the way BASIC's VAL reads it: leading
// blanks, an optional sign, then digits up to the first other character.
int Val(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  int sign = 1;
  if (text[i] == '-' || text[i] == '+') sign = text[i++] == '-' ? -1 : 1;
  int value = 0;
  // The limit on value stops the loop after five significant digits, at most 99999, so a long run
  // of digits cannot overflow.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 10000; ++i) value = value * 10 + (text[i] - '0');
  return sign * value;
}

// The pop-up list's own numbering of the frames; others draw blanks.
constexpr std::array<Frame, 5> kListFrames = {Frame::None, Frame::Single, Frame::Double, Frame::DoubleSides,
                                              Frame::DoubleRules};

// A negative innerWidth counts as 0; append would take it as a huge length.
std::string FrameLine(uint8_t left, uint8_t fill, uint8_t right, int innerWidth) {
  std::string line(1, char(left));
  line.append(std::max(innerWidth, 0), char(fill));
  line += char(right);
  return line;
}

// The inside of a window. Its frame lies one row or column further out on each side.
struct Box {
  int16_t top, left, bottom, right;
  bool operator==(const Box&) const = default;
};

// The frame around box, its inside blanked, the box title set into the top line.
void DrawFrame(Toolkit& t, const Box& box, int16_t frameStyle, int16_t colour, const std::string& boxTitle) {
  // Styles the program never asks for are drawn as plain blanks.
  const FrameGlyphs& g = GlyphsOf(kListFrames[frameStyle >= 0 && frameStyle <= 4 ? frameStyle : 0]);
  const int innerWidth = box.right - box.left + 1;
  std::string topLine = FrameLine(g.topLeft, g.horizontal, g.topRight, innerWidth);
  const std::string sideLine = FrameLine(g.vertical, ' ', g.vertical, innerWidth);
  const std::string bottomLine = FrameLine(g.bottomLeft, g.horizontal, g.bottomRight, innerWidth);

  const int lineLength = Length(topLine);
  // The title needs two brackets and must leave both corners standing, hence the margin of 5.
  if (!boxTitle.empty() && Length(boxTitle) <= lineLength - 5) {
    // Position counted from 1. A line of 20 with a title of 4 gives 10 - 2.5 = 7.5, rounded to 8;
    // the six characters with brackets then fill indexes 7 to 12, with seven left on either side.
    int16_t from = Nearest(lineLength / 2.0 - (Length(boxTitle) + 1) / 2.0);
    topLine.replace(from - 1, boxTitle.size() + 2, "[" + boxTitle + "]");
  }

  const int16_t frameColumn = box.left - 1;
  DirectWrite(t, topLine, box.top - 1, frameColumn, colour);
  for (int16_t row = box.top; row <= box.bottom; ++row) DirectWrite(t, sideLine, row, frameColumn, colour);
  DirectWrite(t, bottomLine, box.bottom + 1, frameColumn, colour);
}

// Black blanks below and left of the frame; the frame covers the rest.
void DrawShadow(Toolkit& t, const Box& box) {
  // As wide as the frame but starting two columns further left and ending one row lower, so two
  // columns and one row stay visible. It has to be drawn before the frame, which overwrites the
  // overlap.
  const std::string blanks(std::max(box.right - box.left + 3, 0), ' ');
  for (int16_t row = box.top; row <= box.bottom + 2; ++row)
    DirectWrite(t, blanks, row, box.left - 3, AttrByte(Attr::MenuShadow));
}

// Grows the frame from the middle of box out to box, three columns and one
// row a step.
void GrowFrame(Toolkit& t, const Box& box, int16_t frameStyle, int16_t colour, const std::string& boxTitle) {
  const int16_t halfHeight = (box.bottom - box.top) / 2;
  const int16_t halfWidth = (box.right - box.left) / 2;
  // The starting box is one or two cells across each way: rows 5 to 14 have a half height of 4 and
  // start as 9 to 10.
  Box current{int16_t(box.top + halfHeight), int16_t(box.left + halfWidth), int16_t(box.bottom - halfHeight),
              int16_t(box.right - halfWidth)};
  // Drawn at least once, so a box too small to grow still gets its frame.
  do {
    // Each edge is held at its final place, so the shorter direction waits for the longer one and
    // the loop is sure to reach box.
    current.left = std::max<int16_t>(current.left - 3, box.left);
    current.right = std::min<int16_t>(current.right + 3, box.right);
    current.top = std::max<int16_t>(current.top - 1, box.top);
    current.bottom = std::min<int16_t>(current.bottom + 1, box.bottom);
    DrawFrame(t, current, frameStyle, colour, boxTitle);
  } while (!(current == box));
}

struct Point {
  int16_t row, column;
};

// The points the numbered positions centre the list on.
constexpr std::array<Point, 5> kCorners = {{{12, 40}, {7, 20}, {7, 60}, {18, 60}, {18, 20}}};

// The list while it is shown: where it stands, what is visible, what is
// highlighted.
struct ShownList {
  // References to the caller's objects, which must outlive the list.
  Toolkit& t;
  const std::vector<std::string>& entries;
  int16_t count, pageSize;
  int16_t top, left, bottom, right;
  int16_t entryColour, highlightColour;
  // Visible entries run from first to last, and choice lies between them. The moves keep last -
  // first + 1 equal to pageSize, which DrawPage relies on to find the highlighted row.
  int16_t first = 1, last = 0, choice = 1;

  void DrawPage() {
    if (first < 1) first = 1;
    if (last > count) last = count;
    if (count < 1) return;
    // Drawing the whole page in the plain colour also wipes the previous highlight. Rows top and
    // top + 1 belong to the title and the separator.
    for (int16_t entry = first; entry <= last; ++entry)
      DirectWrite(t, entries[entry], top + 2 + (entry - first), left, entryColour);
    // The row is counted up from the bottom: with last 8 and choice 6 the offset is 2, so the
    // highlight goes two rows above bottom.
    const int16_t offset = std::min<int16_t>(std::max<int16_t>(last - choice, 0), pageSize - 1);
    DirectWrite(t, entries[choice], bottom - offset, left, highlightColour);

    const int16_t markColumn = Nearest(left + (right - left) / 2.0 - 1);
    if (first > 1) DirectWrite(t, " ▲ "_cp, top + 1, markColumn, entryColour);
    if (count > last) DirectWrite(t, " ▼ "_cp, bottom + 1, markColumn, entryColour);
    // Standing on the first or last entry puts the bar back over an arrow drawn earlier.
    if (choice == 1) DirectWrite(t, "═══"_cp, top + 1, markColumn, entryColour);
    if (choice == count) DirectWrite(t, "═══"_cp, bottom + 1, markColumn, entryColour);
  }

  void Home() {
    choice = 1;
    first = 1;
    last = pageSize;
  }

  void End() {
    choice = count;
    last = count;
    first = count - pageSize + 1;
  }

  void Down() {
    if (++choice > count) {
      choice = count;
      ErrorTune(t);
    }
    // The page scrolls by one only when the choice has left it; otherwise just the highlight
    // moves.
    if (choice > last) {
      ++first;
      ++last;
    }
  }

  void Up() {
    if (--choice < 1) {
      choice = 1;
      ErrorTune(t);
    }
    if (choice < first) {
      --first;
      --last;
    }
  }

  void PageDown() {
    choice += pageSize;
    if (choice > count) {
      choice = count;
      ErrorTune(t);
    }
    // Page and choice move by the same amount, so the highlight keeps its row until the end is
    // met. With 12 entries, 5 a page and choice 3, the first press shows 6 to 10 with choice 8;
    // the second shows 8 to 12 with choice 12 and sounds the tune.
    first += pageSize;
    last += pageSize;
    if (last > count) {
      last = count;
      first = last - pageSize + 1;
    }
  }

  void PageUp() {
    choice -= pageSize;
    if (choice < 1) {
      choice = 1;
      ErrorTune(t);
    }
    first -= pageSize;
    last -= pageSize;
    // Pulled back to a full first page, the mirror of PageDown.
    if (first < 1) {
      first = 1;
      last = pageSize;
    }
  }

  // Moves the highlight for an extended key; false when the key is refused.
  bool Move(int scanCode) {
    switch (scanCode) {
      case kKeyDown: Down(); return true;
      case kKeyUp: Up(); return true;
      case kKeyPgUp: PageUp(); return true;
      case kKeyPgDn: PageDown(); return true;
      case kKeyHome: Home(); return true;
      case kKeyEnd: End(); return true;
      default: return false;
    }
  }
};

}  // namespace

void ErrorTune(Toolkit& t) {
  t.console.Tone(1000, 1);
  t.console.Tone(1500, 2);
  t.console.Tone(500, 1);
}

void MAKEWIND(Toolkit& t, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frameStyle, int16_t fg,
              int16_t bg, int16_t& grow, int16_t& shadow, const std::string& boxTitle) {
  // Only three background bits are kept, so the background cannot set the blink bit.
  const int16_t colour = (bg & 7) * 16 + fg;
  const Box box{top, left, bottom, right};
  if (grow != 0) {
    // A growing window gets no shadow; the request is dropped. Both flags serve one call and are
    // cleared for the caller.
    shadow = 0;
    GrowFrame(t, box, frameStyle, colour, boxTitle);
  } else {
    if (shadow != 0) {
      DrawShadow(t, box);
      shadow = 0;
    }
    DrawFrame(t, box, frameStyle, colour, boxTitle);
  }
  grow = 0;
}

void POPLIST(Toolkit& t, std::string& title, int16_t& pageSize, int16_t count, const std::vector<std::string>& entries,
             int16_t entryFg, int16_t entryBg, int16_t titleFg, int16_t titleBg, const std::string& position,
             int16_t& shadow, int16_t& choice) {
  // Keeps the page no longer than the list, so the rows below never index past the entries; the
  // caller sees the reduced value.
  if (pageSize > count) pageSize = count;

  int16_t width = Length(title);
  for (int16_t entry = 1; entry <= count; ++entry) width = std::max(width, Length(entries[entry]));

  int16_t top, left;
  if (position.find(':') != std::string::npos) {
    // "05:20" gives top 6 and left 20: the row names the frame's top line, the column the first
    // one inside. A one-digit column needs a leading blank or zero, since Val reads ":7" as 0.
    top = Val(position.substr(0, 2)) + 1;
    left = Val(position.size() > 2 ? position.substr(position.size() - 2) : position);
  } else {
    int corner = Val(position);
    if (corner < 0 || corner > 4) corner = 0;
    const Point centre = kCorners[corner];
    // The height is pageSize plus title and separator. Around row 12 a page of 5 gives 12 - 3.5 +
    // 0.5 = 9, so the inside covers rows 9 to 15.
    top = Nearest(centre.row - (pageSize + 2) / 2.0 + 0.5);
    left = Nearest(centre.column - width / 2.0 + 0.5);
  }
  const int16_t bottom = pageSize + top + 1;
  const int16_t right = width + left - 1;

  int16_t grow = 0;
  MAKEWIND(t, top, left, bottom, right, 4, entryFg, entryBg, grow, shadow, "");

  if (Length(title) < width) {
    // Never negative, as the title is shorter than width here. Width 20 and length 5 give 7 blanks
    // before and 8 after.
    const int16_t lead = Nearest(width / 2.0 - Length(title) / 2.0 - 0.5);
    std::string centred(width, ' ');
    centred.replace(lead, title.size(), title);
    title = centred;
  }

  const int16_t entryColour = (entryBg & 7) * 16 + entryFg;
  const int16_t titleColour = (titleBg & 7) * 16 + titleFg;
  // Colours swapped, less the foreground's bright bit, which would land on blink: white on black
  // (15, 0) becomes 70h, black on light grey.
  const int16_t highlightColour = (entryFg & 7) * 16 + entryBg;
  DirectWrite(t, title, top, left, titleColour);
  const std::string separator(std::max<int16_t>(width, 0), "═"_cp[0]);
  DirectWrite(t, separator, top + 1, left, entryColour);

  ShownList list{t, entries, count, pageSize, top, left, bottom, right, entryColour, highlightColour};
  list.Home();
  // An empty list has nothing to choose: Enter gives 0 like Esc.
  if (count < 1) list.choice = 0;
  list.DrawPage();

  for (;;) {
    const std::string key = ReadKey(t);
    if (key.size() == 1) {
      if (key[0] == kKeyEnter) break;
      if (key[0] == kKeyEsc) {
        list.choice = 0;
        break;
      }
      // Any other ordinary key is refused with the tune and the list stays open.
      ErrorTune(t);
    } else if (count >= 1 && list.Move(static_cast<uint8_t>(key[1]))) {
      list.DrawPage();
    } else {
      ErrorTune(t);
    }
  }
  choice = list.choice;
}

int16_t ShowMenu(Toolkit& t, const MenuSpec& menu) {
  // An empty entry 0 shifts the menu's entries to POPLIST's count from 1.
  std::vector<std::string> entries{""};
  entries.insert(entries.end(), menu.entries.begin(), menu.entries.end());
  const auto count = int16_t(menu.entries.size());
  std::string title(menu.title);
  int16_t pageSize = menu.pageSize > 0 ? menu.pageSize : count;
  int16_t shadow = menu.shadow ? 1 : 0;
  int16_t choice = 0;
  // The place goes over as a number without a colon, which POPLIST takes as an index into
  // kCorners. Title, page size and shadow are local copies, so what POPLIST rewrites does not
  // reach the menu.
  POPLIST(t, title, pageSize, count, entries, int16_t(Foreground(menu.entryAttr)), int16_t(Background(menu.entryAttr)),
          int16_t(Foreground(menu.titleAttr)), int16_t(Background(menu.titleAttr)), std::to_string(int(menu.place)),
          shadow, choice);
  return choice;
}

}  // namespace talvo::ui
