/*
 * Checks the lines of a data file against the rules its readers rely on, and gathers what breaks
 * them as findings instead of stopping at the first. Two forms of the file are needed: the stored
 * bytes go through the reading rule, the plain text through the content rules, and Descramble
 * turns either form into the other. The reading findings are handed on to the content check, which
 * adds its own and sorts the whole list by line. The caller's lines are left unchanged.
 */
#include "data/data_check.h"

#include <algorithm>
#include <map>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>

#include "data/data_file.h"
#include "data/tables.h"
#include "data/text_fields.h"
#include "ui/cp437.h"

namespace talvo {

namespace {

using C = StationColumns;

// Line texts are in code page 437 while Finding::message is UTF-8, so a text has to be converted
// before it goes into a message.
std::string Quoted(std::string_view text) { return "\"" + cp437::ToUtf8(text) + "\""; }

// What a stored byte does to the reading of its line, if it breaks it.
std::optional<std::string> ReadingBreak(unsigned char c, std::size_t column) {
  // These bytes break the reading wherever they stand in the line, so the column plays no part
  // here.
  switch (c) {
    case ',': return "a comma, which would end the line's text early";
    case '\0': return "a NUL, which would be dropped";
    case '\n': return "a line feed, which would be dropped";
    case '\r': return "a carriage return, which would split the line";
    case 26: return "character 26, which would end the file";
    default: break;
  }
  // A blank or a double quote matters only as the first byte; further along it is ordinary text.
  if (column == 0 && c == ' ') return "a blank at the start, which would be skipped";
  if (column == 0 && c == '"') return "a double quote at the start, which would make it a quoted text";
  return std::nullopt;
}

// Reports at most one finding for a line, the first byte that breaks its reading, since what
// follows that byte would not be read as it stands anyway. fromPlain only changes the wording: the
// user of a plain file never sees the stored byte, so the message says what the character would
// become.
void CheckReadingRule(const std::vector<std::string>& storedLines, bool fromPlain, std::vector<Finding>& out,
                      const std::vector<bool>& endsInLoneCr = {}) {
  for (std::size_t n = 0; n < storedLines.size(); ++n) {
    const std::string& stored = storedLines[n];
    bool broken = false;
    for (std::size_t i = 0; i < stored.size() && !broken; ++i) {
      const auto what = ReadingBreak(static_cast<unsigned char>(stored[i]), i);
      if (!what) continue;
      out.push_back({int(n + 1), fromPlain ? "character " + std::to_string(i + 1) + " would be stored as " + *what
                                           : "character " + std::to_string(i + 1) + " is " + *what});
      broken = true;
    }
    // The size test lets a caller leave the flags out, as CheckPlainFile does. A line already
    // reported for a bad byte gets no second finding for its end.
    if (!broken && n < endsInLoneCr.size() && endsInLoneCr[n]) out.push_back({int(n + 1), std::string(kLoneCrFault)});
  }
}

// Frequency and country keys of a station line: the sort's primary key, then
// the station name.
bool KeysBefore(std::string_view a, std::string_view b, int primaryStart, int primaryLength) {
  // Both keys are compared as text, not as numbers. The comparison is strict: two lines with equal
  // keys are not before each other in either direction.
  const auto pa = Field(a, primaryStart, primaryLength), pb = Field(b, primaryStart, primaryLength);
  if (pa != pb) return pa < pb;
  return Field(a, C::kNameStart, C::kNameLength) < Field(b, C::kNameStart, C::kNameLength);
}

// Accepts leading blanks, then digits, then optionally a point with at least one digit after it.
// In the seven columns of the field "  198.5" passes, while "  198.5" moved one place left fails
// because its last blank is not a digit; "   198." fails for its empty fraction and "     .5" for
// its empty whole part.
bool IsRightAlignedNumber(std::string_view field) {
  if (int(field.size()) != C::kQrgLength) return false;
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string_view number = field.substr(first);
  const std::size_t point = number.find('.');
  // Without a point, find gives npos and this substr takes the whole number.
  const std::string_view whole = number.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  return !whole.empty() && digits(whole) && digits(fraction) && (point == std::string_view::npos || !fraction.empty());
}

// Goes over the station lines three times: line by line for the fields and the order of
// neighbours, then by QRG value, then against the end marker.
void CheckStationLines(const std::vector<std::string>& lines, const DataFileLayout& layout, std::vector<Finding>& out) {
  // Leaves out the end marker, the last station line, and stays within a file that is too short.
  const int shown = std::min<int>(layout.stationLines - 1, int(lines.size()));
  std::vector<int> numbered;  // lines with a well-formed QRG
  for (int n = 1; n <= shown; ++n) {
    const std::string& line = lines[n - 1];
    if (int(line.size()) < C::kMinimumLength)
      out.push_back({n, "station line has " + std::to_string(line.size()) + " characters; it needs at least " +
                            std::to_string(C::kMinimumLength) + " so that every field exists"});
    const auto qrg = Field(line, C::kQrgStart, C::kQrgLength);
    if (IsRightAlignedNumber(qrg))
      numbered.push_back(n);
    else
      out.push_back({n, "QRG " + Quoted(qrg) + " (columns 34-40) is not a right-aligned number"});
    // The width is tested first, so FindCountry is asked only about a code of full length.
    const auto qth = Field(line, C::kQthStart, C::kQthLength);
    if (qth.size() != std::size_t(C::kQthLength) || FindCountry(qth) == 0)
      out.push_back({n, "QTH " + Quoted(qth) + " (columns 26-28) is not a code of the country list"});
    // Comparing each line with the one before it is enough to prove the whole order. Lines with
    // equal keys pass.
    if (n > 1 && KeysBefore(line, lines[n - 2], C::kQrgStart, C::kQrgLength))
      out.push_back({n, "out of frequency order: it sorts before line " + std::to_string(n - 1) +
                            " by QRG and station name"});
  }

  // Text order must be value order, or the frequency sort misplaces lines.
  auto value = [&](int n) { return std::strtod(std::string(Field(lines[n - 1], C::kQrgStart, C::kQrgLength)).c_str(), nullptr); };
  // Only well-formed numbers are in this list, so strtod has a full number to read. Once sorted by
  // value, comparing neighbours finds where text order departs from it.
  std::stable_sort(numbered.begin(), numbered.end(), [&](int a, int b) { return value(a) < value(b); });
  for (std::size_t i = 1; i < numbered.size(); ++i) {
    const int lower = numbered[i - 1], higher = numbered[i];
    const auto lowText = Field(lines[lower - 1], C::kQrgStart, C::kQrgLength);
    const auto highText = Field(lines[higher - 1], C::kQrgStart, C::kQrgLength);
    const bool sameValue = value(lower) == value(higher);
    // Example: "  100.5" is the lower value but sorts after "    900" as text, because '1' comes
    // after a blank, so 900 is reported. "    900" and "  900.0" have one value but two texts, and
    // are reported as well.
    if (sameValue ? lowText != highText : !(lowText < highText))
      out.push_back({higher, "QRG " + Quoted(highText) + (sameValue ? " has the value of " : " is above ") +
                                 Quoted(lowText) + " (line " + std::to_string(lower) +
                                 ") but a different order as text"});
  }

  // A file this short has no end marker to check; CheckContent has already reported the line
  // count.
  if (int(lines.size()) < layout.stationLines) return;
  const int marker = layout.stationLines;
  const std::string& end = lines[marker - 1];
  // The frequency and country sorts take the marker in and must leave it at
  // the end, where no listing shows it; otherwise a real line would take its
  // place.  The name and callsign sorts leave it out, so its name and
  // callsign fields may hold anything.
  struct Order {
    const char* keys;
    int start, length;
  };
  for (const Order order : {Order{"frequency and station name", C::kQrgStart, C::kQrgLength},
                            Order{"country and station name", C::kQthStart, C::kQthLength}}) {
    // KeysBefore is strict, so a station line that ties with the marker is reported too. One
    // finding for each order is enough, hence the break.
    for (int n = 1; n < marker; ++n)
      if (!KeysBefore(lines[n - 1], end, order.start, order.length)) {
        out.push_back({marker, std::string("the end marker must sort after every other station line by ") +
                                   order.keys + ", but line " + std::to_string(n) + " does not sort before it"});
        break;
      }
  }
}

// Checks the name and the country code of each detail station. The two lines are guarded
// separately, so a file that ends between them still has its last name checked.
void CheckDetailLines(const std::vector<std::string>& lines, const DataFileLayout& layout, std::vector<Finding>& out) {
  const int shown = std::min<int>(layout.stationLines - 1, int(lines.size()));
  std::map<std::string, int> nameLines;  // each name's first detail line
  for (int k = 1; k <= layout.detailStations; ++k) {
    const int nameLine = layout.DetailLine(k, DetailLine::kName), codeLine = layout.DetailLine(k, DetailLine::kCountry);
    if (nameLine <= int(lines.size())) {
      const std::string& name = lines[nameLine - 1];
      // Two stations of one name would share every line of theirs.
      if (const auto [first, added] = nameLines.try_emplace(name, nameLine); !added && !name.empty())
        out.push_back({nameLine, "station name " + Quoted(name) + " is also the name on line " +
                                     std::to_string(first->second) + "; which station a line belongs to is ambiguous"});
      if (name.empty())
        out.push_back({nameLine, "station name is empty; it would own every station line"});
      else if (name.size() > 25)
        out.push_back({nameLine, "station name " + Quoted(name) + " has " + std::to_string(name.size()) +
                                     " characters; at most 25 fit"});
      if (!name.empty()) {
        // Compares the name with every shown station line. The set keeps one warning for each
        // longer name, however many lines carry it: if "Radio" also owns three lines of "Radio
        // Nord", that is reported once, with the first of the three.
        bool owns = false;
        std::set<std::string> others;
        for (int n = 1; n <= shown; ++n) {
          if (!OwnsStationLine(name, lines[n - 1])) continue;
          owns = true;
          const std::string other(WithoutTrailingBlanks(Field(lines[n - 1], C::kNameStart, C::kNameLength)));
          if (other != name && others.insert(other).second)
            out.push_back({nameLine, "station name " + Quoted(name) + " begins the name " + Quoted(other) +
                                         " (line " + std::to_string(n) + "), so it owns that station's lines too",
                           true});
        }
        // Passed with the warning flag set, like the shared ownership above, so HasErrors does not
        // count it.
        if (!owns) out.push_back({nameLine, "station " + Quoted(name) + " owns no station line", true});
      }
    }
    if (codeLine <= int(lines.size())) {
      const std::string& code = lines[codeLine - 1];
      // The length has to be tested before the padding: 3 - code.size() is unsigned and would wrap
      // for a longer code. Shorter codes are filled up with blanks to three characters for the
      // lookup.
      if (code.size() > 3)
        out.push_back({codeLine, "country code " + Quoted(code) + " has " + std::to_string(code.size()) +
                                     " characters; at most 3 fit"});
      else if (FindCountry(code + std::string(3 - code.size(), ' ')) == 0)
        out.push_back({codeLine, "country code " + Quoted(code) + " is not in the country list"});
    }
  }
}

// Takes the findings made so far by value and returns them with its own added. A wrong line count
// is reported but does not stop the other checks, which cope with a short file themselves.
std::vector<Finding> CheckContent(const std::vector<std::string>& lines, TableSizes sizes, std::vector<Finding> out) {
  const DataFileLayout layout = LayoutOf(sizes);
  if (int(lines.size()) != layout.totalLines)
    out.push_back({0, "has " + std::to_string(lines.size()) + " lines; a data file has " +
                          std::to_string(layout.totalLines) + " (" + std::to_string(layout.stationLines) +
                          " station lines, the banner and the caption, " + std::to_string(layout.detailStations) +
                          " x 10 detail lines)"});
  // Lines after the last meaningful one are cut off here, so they count towards the total but are
  // not checked.
  const std::vector<std::string> meaningful(lines.begin(), lines.begin() + std::min<int>(lines.size(), layout.totalLines));
  CheckStationLines(meaningful, layout, out);
  CheckDetailLines(meaningful, layout, out);
  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return out;
}

}  // namespace

// The lines must come without a size line, which LayoutOf does not count: left in place, it would
// be reported as one line too many.
std::vector<Finding> CheckPlainFile(const std::vector<std::string>& plainLines, TableSizes sizes) {
  const std::string key = FormScrambleKey();
  std::vector<std::string> stored = plainLines;
  // Scrambling is its own inverse, so this call makes the stored bytes from the plain text.
  for (std::string& line : stored) Descramble(line, key);
  std::vector<Finding> findings;
  CheckReadingRule(stored, true, findings);
  return CheckContent(plainLines, sizes, std::move(findings));
}

std::vector<Finding> CheckStoredFile(const StoredFile& file, TableSizes sizes) {
  const std::string key = FormScrambleKey();
  std::vector<Finding> findings;
  // Has to see the bytes as stored, so it runs before the copy below is descrambled.
  CheckReadingRule(file.lines, false, findings, file.endsInLoneCr);
  std::vector<std::string> plain = file.lines;
  for (std::string& line : plain) Descramble(line, key);
  return CheckContent(plain, sizes, std::move(findings));
}

std::vector<Finding> CheckStoredFile(const std::vector<std::string>& storedLines, TableSizes sizes) {
  return CheckStoredFile(StoredFile{storedLines, {}}, sizes);
}

// An empty list, or one that holds only warnings, has no errors.
bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return !f.warning; });
}

}  // namespace talvo
