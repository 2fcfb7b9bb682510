/*
 * Reads latitudes, longitudes and positions as people type them, and prints them back as degrees
 * and minutes to a tenth. Text is first cut into tokens, which a single angle parser takes from
 * left to right. The public parsers then hold the result to the axis they were asked for. A
 * position is two such angles, parted at its comma or, without one, at whichever places give a
 * valid reading. A refusal travels up as an empty result with a reason worded for the user, and no
 * state is kept between calls.
 */
#include "geo/coordinates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace geo {
namespace {

constexpr double kMaxLatitude = 90;
constexpr double kMaxLongitude = 180;
constexpr double kMinutesPerDegree = 60;

// Sample spellings that appear only in refusals and do not steer the parsing, so a change in what
// is accepted has to be carried over here by hand.
constexpr const char* kLatitudeForms = "48.5N, -12.25, 48°30'N or 12 15 S";
constexpr const char* kLongitudeForms = "150W, -12.25, 12°15'E or 12 15 W";
constexpr const char* kAngleForms = "48.5N, -12.25, 48°30'N or 12 15 W";
constexpr const char* kPositionForms = "45N,150W, 45.5,-150 or 45°30'N 150°W";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Only spaces and tabs count as blank. A line break stays in the text, becomes a kBad token and
// gets the angle refused.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// What an angle is written with, one piece at a time.
enum class Piece { kNumber, kPlus, kMinus, kNorth, kSouth, kEast, kWest, kDegreeMark, kMinuteMark, kSecondMark, kColon, kBad };

// The text is a view into the parsed string, so a token must not outlive it.
struct Token {
  Piece piece;
  std::string_view text;
};

// A text shorter than the prefix is simply unequal, since substr stops at the end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The marks as typed on a keyboard and as word processors and web pages
// turn them: º for °, the primes and curly quotes for ' and ".
struct Mark {
  std::string_view text;
  Piece piece;
};
// The first match wins, so '' has to stand before the single ': otherwise two apostrophes would
// read as two minute marks and 12°15'30'' would be refused.
constexpr Mark kMarks[] = {
    {"\u00B0", Piece::kDegreeMark}, {"\u00BA", Piece::kDegreeMark}, {"\u02DA", Piece::kDegreeMark},
    {"''", Piece::kSecondMark},     {"\u2033", Piece::kSecondMark}, {"\u201D", Piece::kSecondMark},
    {"\"", Piece::kSecondMark},     {"'", Piece::kMinuteMark},      {"\u2032", Piece::kMinuteMark},
    {"\u2019", Piece::kMinuteMark}, {"\u2212", Piece::kMinus},
};

// Never fails: what it cannot place becomes kBad, which no step of the angle parser accepts. Each
// turn removes at least one byte, so the loop ends.
std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  while (!text.empty()) {
    const char c = text.front();
    if (c == ' ' || c == '\t') {
      text.remove_prefix(1);
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      // The whole run of digits and points is one token, even 1.2.3; Number refuses that later.
      std::size_t n = 0;
      while (n < text.size() && ((text[n] >= '0' && text[n] <= '9') || text[n] == '.')) ++n;
      tokens.push_back({Piece::kNumber, text.substr(0, n)});
      text.remove_prefix(n);
      continue;
    }
    Piece piece = Piece::kBad;
    // An unknown character of several bytes gives one kBad token per byte; a known mark takes its
    // full UTF-8 length instead.
    std::size_t length = 1;
    switch (c) {
      case '+': piece = Piece::kPlus; break;
      case '-': piece = Piece::kMinus; break;
      case ':': piece = Piece::kColon; break;
      case 'N': case 'n': piece = Piece::kNorth; break;
      case 'S': case 's': piece = Piece::kSouth; break;
      case 'E': case 'e': piece = Piece::kEast; break;
      case 'W': case 'w': piece = Piece::kWest; break;
      default:
        for (const Mark& m : kMarks) {
          if (StartsWith(text, m.text)) {
            piece = m.piece;
            length = m.text.size();
            break;
          }
        }
    }
    tokens.push_back({piece, text.substr(0, length)});
    text.remove_prefix(length);
  }
  return tokens;
}

bool IsHemisphere(Piece p) { return p == Piece::kNorth || p == Piece::kSouth || p == Piece::kEast || p == Piece::kWest; }

// A number of digits with at most one point and at least one digit.
std::optional<double> Number(std::string_view text, bool& whole) {
  std::size_t points = 0, digits = 0;
  for (char c : text) (c == '.' ? points : digits)++;
  if (points > 1 || digits == 0) return std::nullopt;
  whole = points == 0;
  // The copy gives strtod the terminating zero that a view lacks.
  return std::strtod(std::string(text).c_str(), nullptr);
}

// The angle, or the reason it is refused, the text quoted in it.
Parsed<Angle> Refused(std::string reason) { return {std::nullopt, std::move(reason)}; }

// Takes an optional sign or leading letter, one to three numbers and an optional trailing letter,
// and must then have used every token. noun and forms only word the refusal. The axis is set only
// by a letter; without one it keeps the default of Angle, and the caller decides what the number
// means.
Parsed<Angle> ParseAngleFor(std::string_view original, const char* noun, const char* forms) {
  const std::string_view text = Trimmed(original);
  const std::string notOne = Quoted(text) + " is not " + noun + " (write it as " + forms + ")";
  const std::vector<Token> tokens = Tokens(text);
  std::size_t at = 0;
  const auto next = [&]() -> const Token* { return at < tokens.size() ? &tokens[at] : nullptr; };

  int sign = 1;
  // Kept apart from sign, because a plus leaves sign at 1 and +45N must still be refused.
  bool signed_ = false;
  std::optional<Piece> hemisphere;
  if (const Token* t = next(); t && (t->piece == Piece::kPlus || t->piece == Piece::kMinus)) {
    sign = t->piece == Piece::kMinus ? -1 : 1;
    signed_ = true;
    ++at;
  } else if (t && IsHemisphere(t->piece)) {
    hemisphere = t->piece;
    ++at;
  }

  // Up to three numbers: degrees, minutes, seconds, each with its own mark.
  constexpr Piece kPartMarks[] = {Piece::kDegreeMark, Piece::kMinuteMark, Piece::kSecondMark};
  double parts[3] = {0, 0, 0};
  bool whole[3] = {true, true, true};
  int count = 0;
  while (count < 3) {
    const Token* t = next();
    if (!t || t->piece != Piece::kNumber) break;
    const std::optional<double> n = Number(t->text, whole[count]);
    if (!n) return Refused(notOne);
    // Minutes follow whole degrees, seconds whole minutes.
    if (count > 0 && !whole[count - 1]) return Refused(notOne);
    parts[count] = *n;
    ++at;
    const Token* mark = next();
    // Marks may be left out, so 12 15 S reads like 12°15'S. A mark that is present must be the one
    // for this position, which is why 30' alone is no angle.
    if (mark && mark->piece == kPartMarks[count]) {
      ++at;
    } else if (mark && mark->piece == Piece::kColon && count < 2) {
      ++at;
      const Token* after = next();
      if (!after || after->piece != Piece::kNumber) return Refused(notOne);
    } else if (mark && (mark->piece == Piece::kDegreeMark || mark->piece == Piece::kMinuteMark ||
                        mark->piece == Piece::kSecondMark || mark->piece == Piece::kColon)) {
      return Refused(notOne);  // a mark out of its order: 30'45°
    }
    ++count;
  }
  if (count == 0) return Refused(notOne);

  if (const Token* t = next(); t && IsHemisphere(t->piece)) {
    if (hemisphere) return Refused(Quoted(text) + " has two hemisphere letters");
    hemisphere = t->piece;
    ++at;
  }
  // Catches what is left over, such as a fourth number, a sign after the digits or a kBad token.
  if (at != tokens.size()) return Refused(notOne);
  if (signed_ && hemisphere) return Refused(Quoted(text) + " has both a sign and a hemisphere letter");
  if (parts[1] >= kMinutesPerDegree) return Refused(Quoted(text) + " has 60 minutes or more");
  if (parts[2] >= kMinutesPerDegree) return Refused(Quoted(text) + " has 60 seconds or more");

  Angle angle;
  // For example 12°15'36" is 12 + 0.25 + 0.01 = 12.26.
  double magnitude = parts[0] + parts[1] / kMinutesPerDegree + parts[2] / (kMinutesPerDegree * kMinutesPerDegree);
  if (hemisphere) {
    angle.axis = *hemisphere == Piece::kNorth || *hemisphere == Piece::kSouth ? Axis::kLatitude : Axis::kLongitude;
    if (*hemisphere == Piece::kSouth || *hemisphere == Piece::kWest) sign = -1;
  }
  // Without a letter the wider limit holds, so a bare 120 passes here and AxisFault refuses it
  // where a latitude is wanted. The whole sum is tested, so 90°00'30"N is refused too.
  const double limit = angle.axis == Axis::kLatitude ? kMaxLatitude : kMaxLongitude;
  if (magnitude > limit) return Refused(Quoted(text) + (limit == kMaxLatitude ? " is beyond 90°" : " is beyond 180°"));
  angle.degrees = sign * magnitude;
  // South or west of zero gives -0, which compares equal to 0 and is replaced here.
  if (angle.degrees == 0) angle.degrees = 0;  // no -0 to print
  return {angle, {}};
}

// The reason an angle cannot stand on this axis, or empty.
std::string AxisFault(std::string_view text, const Angle& angle, Axis axis) {
  if (axis == Axis::kLatitude) {
    if (angle.axis == Axis::kLongitude) return Quoted(Trimmed(text)) + " is a longitude (E or W), not a latitude";
    if (std::fabs(angle.degrees) > kMaxLatitude) return Quoted(Trimmed(text)) + " is beyond 90°";
  } else if (angle.axis == Axis::kLatitude) {
    return Quoted(Trimmed(text)) + " is a latitude (N or S), not a longitude";
  }
  return {};
}

// Latitude and longitude from two texts, in the order their letters say.
Parsed<Position> FromParts(std::string_view first, std::string_view second) {
  const Parsed<Angle> a = ParseAngleFor(first, "a latitude or longitude", kAngleForms);
  if (!a) return {std::nullopt, a.error};
  const Parsed<Angle> b = ParseAngleFor(second, "a latitude or longitude", kAngleForms);
  if (!b) return {std::nullopt, b.error};
  // One letter is enough to settle the order: 150W, 45 takes 45 as the latitude. With no letters
  // the latitude comes first.
  const bool swapped = a->axis == Axis::kLongitude || b->axis == Axis::kLatitude;
  const Angle& lat = swapped ? *b : *a;
  const Angle& lon = swapped ? *a : *b;
  const std::string_view latText = swapped ? second : first;
  const std::string_view lonText = swapped ? first : second;
  // Two letters of the same axis are caught before AxisFault, so that the message names both texts
  // in the order written.
  if (lat.axis == Axis::kLongitude && lon.axis == Axis::kLongitude)
    return {std::nullopt, "two longitudes, " + Quoted(Trimmed(first)) + " and " + Quoted(Trimmed(second))};
  if (lat.axis == Axis::kLatitude && lon.axis == Axis::kLatitude)
    return {std::nullopt, "two latitudes, " + Quoted(Trimmed(first)) + " and " + Quoted(Trimmed(second))};
  if (std::string fault = AxisFault(latText, lat, Axis::kLatitude); !fault.empty()) return {std::nullopt, fault};
  if (std::string fault = AxisFault(lonText, lon, Axis::kLongitude); !fault.empty()) return {std::nullopt, fault};
  return {Position{lat.degrees, lon.degrees}, {}};
}

bool InNumber(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::string FormatAngle(double degrees, char positive, char negative) {
  const char letter = degrees < 0 ? negative : positive;
  // Rounded to the tenth of a minute first, so 12°59.96' prints as 13°00.0'.
  const long tenths = std::lround(std::fabs(degrees) * kMinutesPerDegree * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld°%02ld.%ld'%c", tenths / 600, (tenths % 600) / 10, tenths % 10,
                tenths == 0 ? positive : letter);
  return text;
}

}  // namespace

Parsed<Angle> ParseAngle(std::string_view text) { return ParseAngleFor(text, "an angle", kAngleForms); }

Parsed<double> ParseLatitude(std::string_view text) {
  const Parsed<Angle> angle = ParseAngleFor(text, "a latitude", kLatitudeForms);
  if (!angle) return {std::nullopt, angle.error};
  if (std::string fault = AxisFault(text, *angle, Axis::kLatitude); !fault.empty()) return {std::nullopt, fault};
  return {angle->degrees, {}};
}

Parsed<double> ParseLongitude(std::string_view text) {
  const Parsed<Angle> angle = ParseAngleFor(text, "a longitude", kLongitudeForms);
  if (!angle) return {std::nullopt, angle.error};
  if (std::string fault = AxisFault(text, *angle, Axis::kLongitude); !fault.empty()) return {std::nullopt, fault};
  return {angle->degrees, {}};
}

Parsed<Position> ParsePosition(std::string_view original) {
  const std::string_view text = Trimmed(original);
  const std::string prefix = "bad position " + Quoted(text) + ": ";
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    if (text.find(',', comma + 1) != std::string_view::npos)
      return {std::nullopt, prefix + "one comma parts latitude and longitude"};
    // An empty half, as in "45N,", is refused by the angle parser.
    Parsed<Position> p = FromParts(text.substr(0, comma), text.substr(comma + 1));
    if (!p) p.error = prefix + p.error;
    return p;
  }
  // No comma: every parting that splits no number, taken when exactly one
  // reading (or several giving the same place) comes out.
  std::optional<Position> found;
  // Once set it stays set: 10 20 30 reads as 10 and 20°30' or as 10°20' and 30, and no later
  // reading can settle that.
  bool ambiguous = false;
  std::string hint;
  // Starts at 1 because the tests below look at the character before the parting.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a UTF-8 character
    if (InNumber(text[i - 1]) && InNumber(text[i])) continue;
    const std::string_view first = Trimmed(text.substr(0, i)), second = Trimmed(text.substr(i));
    if (first.empty() || second.empty()) continue;
    const Parsed<Position> p = FromParts(first, second);
    if (!p) {
      // Right after a hemisphere letter is where the writer parted them:
      // that reading's fault is the one to tell.
      if (hint.empty() && std::string_view("NSEWnsew").find(text[i - 1]) != std::string_view::npos) hint = p.error;
      continue;
    }
    // In 45N 150W the partings before and after the space trim to the same two texts, so their
    // values are exactly equal and do not count as ambiguous.
    if (found && (found->latitude != p->latitude || found->longitude != p->longitude)) ambiguous = true;
    found = *p;
  }
  if (ambiguous) return {std::nullopt, prefix + "it reads more than one way; part latitude and longitude with a comma"};
  // For 95N 150W the hint says that 95N is beyond 90°, which helps more than the general forms.
  if (!found) return {std::nullopt, prefix + (hint.empty() ? std::string("write it as ") + kPositionForms : hint)};
  return {*found, {}};
}

std::string FormatLatitude(double degrees) { return FormatAngle(degrees, 'N', 'S'); }
std::string FormatLongitude(double degrees) { return FormatAngle(degrees, 'E', 'W'); }

}  // namespace geo
