/*
 * Converts between the text of the frequency facts file and one FrequencyFacts per station line,
 * and does the kHz, Hz and dial arithmetic on them. Loading goes from the path beside the data
 * file, through the file read, to ParseFrequencyFacts, which matches row i with station line i by
 * QRG and callsign. Whether the file is absent, unreadable or faulty, the rows become defaults,
 * still one per station line. Frequencies are computed as whole Hz in int64_t, so comparing and
 * rounding them involves no floating point.
 */
#include "data/frequency_facts.h"

#include <algorithm>

#include "data/tables.h"
#include "data/text_fields.h"
#include "ui/regular_file.h"
#include "ui/utf8.h"

namespace talvo {

namespace {

// A radiofax signal's tones sit 1.5 and 2.3 kHz from the carrier; a receiver
// set 1.9 kHz from it puts their middle at 1.9 kHz of audio.
constexpr int64_t kDialOffsetHertz = 1900;

constexpr std::string_view kAsOfMark = "; as of ";

// Returns at least one part, even for empty text, so callers may use the first without a check.
// Neighbouring separators give empty parts, which keeps field positions fixed. The parts are views
// into `text` and last no longer than it does.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool Digits(std::string_view s, std::size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes digits only and checks nothing, so callers test the text with Digits first.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

std::string QrgOfLine(std::string_view line) {
  return std::string(WithoutBlanks(Field(line, StationColumns::kQrgStart, StationColumns::kQrgLength)));
}
std::string CallsignOfLine(std::string_view line) {
  return std::string(WithoutBlanks(Field(line, StationColumns::kQraStart, StationColumns::kQraLength)));
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Where the first byte that breaks UTF-8 stands; npos when there is none.
std::size_t InvalidUtf8At(std::string_view line) {
  // Steps by each character's decoded length, so a fault is reported at the byte where the broken
  // character starts.
  for (std::size_t at = 0; at < line.size();) {
    const utf8::Decoded d = utf8::DecodeFront(line.substr(at));
    if (d.status != utf8::Status::Ok) return at;
    at += d.length;
  }
  return std::string_view::npos;
}

}  // namespace

int64_t KiloHertzToHertz(std::string_view kiloHertz) {
  const std::size_t point = kiloHertz.find('.');
  const std::string_view whole = kiloHertz.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : kiloHertz.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Refuses "", ".5" and "4014.", and any sign, so -1 cannot be mistaken for a result. Nine whole
  // digits and three decimals make at most twelve digits, which int64_t holds.
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) || fraction.size() > 3 ||
      (point != std::string_view::npos && fraction.empty()))
    return -1;
  int64_t hertz = 0;
  for (char c : whole) hertz = hertz * 10 + (c - '0');
  // Missing decimals count as zeros, so the result is in Hz whatever the text's length: "4199.75"
  // gives 4199, then 7, 5 and 0, that is 4199750.
  for (std::size_t i = 0; i < 3; ++i) hertz = hertz * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return hertz;
}

std::string HertzToKiloHertz(int64_t hertz) {
  const bool negative = hertz < 0;
  if (negative) hertz = -hertz;
  // The remainder loses its leading zeros as a number, so they are put back before trailing ones
  // are cut: 4000050 leaves "50", padded to "050" and cut to "05", giving "4000.05". One decimal
  // stays even when it is zero, as in "4014.0".
  std::string fraction = std::to_string(hertz % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  return (negative ? "-" : "") + std::to_string(hertz / 1000) + "." + fraction;
}

int64_t PublishedHertz(const FrequencyFacts& facts) {
  // The more exact figure wins; qrg has been rounded to one decimal when kiloHertz is filled.
  return KiloHertzToHertz(facts.kiloHertz.empty() ? facts.qrg : facts.kiloHertz);
}

int64_t DialHertz(int64_t publishedHertz, Reference reference, Sideband sideband) {
  if (reference == Reference::kDial) return publishedHertz;
  // A carrier of 4014000 Hz gives a dial of 4012100 on the upper sideband and 4015900 on the
  // lower.
  return sideband == Sideband::kUsb ? publishedHertz - kDialOffsetHertz : publishedHertz + kDialOffsetHertz;
}

int64_t DialHertz(const FrequencyFacts& facts) {
  return DialHertz(PublishedHertz(facts), facts.reference, facts.sideband);
}

double DialKiloHertz(const FrequencyFacts& facts) { return double(DialHertz(facts)) / 1000.0; }

bool IsFactsDate(std::string_view date) {
  if (date == kUnknownDate) return true;
  const std::vector<std::string_view> parts = SplitAt(date, '-');
  // Each part passes Digits before Number reads it, and the month is known to be 1 to 12 before it
  // picks an entry of kDays.
  if (parts.size() > 3 || !Digits(parts[0], 4)) return false;
  if (parts.size() >= 2 && (!Digits(parts[1], 2) || Number(parts[1]) < 1 || Number(parts[1]) > 12)) return false;
  if (parts.size() == 3) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!Digits(parts[2], 2) || Number(parts[2]) < 1 || Number(parts[2]) > kDays[Number(parts[1]) - 1]) return false;
  }
  return true;
}

// Expects a date that IsFactsDate accepts; the first four characters are not checked again here.
int YearOf(std::string_view date) { return date == kUnknownDate || date.size() < 4 ? 0 : Number(date.substr(0, 4)); }

std::string SourceLineAsOf(std::string_view source, std::string_view asOf) {
  if (asOf == kUnknownDate) return std::string(source);
  return std::string(source) + std::string(kAsOfMark) + std::string(asOf);
}

std::string_view AsOfEnding(std::string_view sourceLine) {
  // Searches from the end, so the same words earlier in the source text stay part of the source.
  const std::size_t mark = sourceLine.rfind(kAsOfMark);
  if (mark == std::string_view::npos) return {};
  const std::string_view date = sourceLine.substr(mark + kAsOfMark.size());
  // A "-" after the mark is not taken as an ending, which matches SourceLineAsOf: it adds no mark
  // for an unknown date.
  return date != kUnknownDate && IsFactsDate(date) ? sourceLine.substr(mark) : std::string_view();
}

FrequencyFacts DefaultFacts(std::string_view stationLine) {
  FrequencyFacts facts;
  facts.qrg = QrgOfLine(stationLine);
  facts.callsign = CallsignOfLine(stationLine);
  return facts;
}

std::string FrequencyFactsText(const std::vector<FrequencyFacts>& facts) {
  std::string text(kFrequencyFactsHeader);
  text += '\n';
  for (const FrequencyFacts& f : facts) {
    // A tab inside the free text would be read back as a field boundary and change the field
    // count, so it becomes a blank in a copy.
    std::string source = f.source;
    std::replace(source.begin(), source.end(), '\t', ' ');
    text += f.qrg + '\t' + f.callsign + '\t' + (f.reference == Reference::kDial ? "dial" : "carrier") + '\t' +
            std::string(SidebandText(f.sideband)) + '\t' + (f.status == FrequencyStatus::kEnded ? "ended" : "on") +
            '\t' + f.statusDate + '\t' + f.asOf + '\t' + source;
    // The ninth field is left off altogether when empty; written as an empty field, it would be
    // refused on reading as no frequency.
    if (!f.kiloHertz.empty()) text += '\t' + f.kiloHertz;
    text += '\n';
  }
  return text;
}

FrequencyFactsLoad ParseFrequencyFacts(std::string_view text, const std::vector<std::string>& stationLines,
                                       const std::string& path) {
  FrequencyFactsLoad load;
  load.found = true;
  std::vector<std::string_view> lines = SplitAt(text, '\n');
  // Only one empty part is dropped, so a further blank line at the end still counts as a line and
  // is reported.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the last line's LF
  const auto fail = [&](int line, const std::string& message) {
    load.error = path + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " + message;
    load.rows.clear();
    for (const std::string& s : stationLines) load.rows.push_back(DefaultFacts(s));
    return load;
  };

  // The whole text is checked for encoding and line ends before any field is read, so such a fault
  // is reported ahead of a wrong header or row.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (const std::size_t at = InvalidUtf8At(lines[n]); at != std::string_view::npos)
      return fail(int(n) + 1, "is not valid UTF-8 at byte " + std::to_string(at + 1) + " (the file is UTF-8 text)");
    if (lines[n].ends_with('\r')) return fail(int(n) + 1, "ends in a carriage return; the file has LF line ends");
  }
  if (lines.empty() || lines[0] != kFrequencyFactsHeader)
    return fail(1, "the first line is not " + Quoted(kFrequencyFactsHeader));
  const int expected = int(stationLines.size());
  const int given = int(lines.size()) - 1;

  // Runs over the rows both sides have and leaves the count for later. A line missing from the
  // middle is then usually reported where QRG and callsign stop matching, not at the end of the
  // file.
  for (int i = 0; i < std::min(expected, given); ++i) {
    const int n = i + 2;
    const std::vector<std::string_view> f = SplitAt(lines[std::size_t(n - 1)], '\t');
    if (f.size() != 8 && f.size() != 9)
      return fail(n, "has " + std::to_string(f.size()) +
                         " tab-separated fields; a line has 8 (QRG CALLSIGN REFERENCE SIDEBAND STATUS STATUS_DATE "
                         "AS_OF SOURCE) and at most a 9th, KHZ");
    FrequencyFacts facts;
    facts.qrg = f[0];
    facts.callsign = f[1];
    const FrequencyFacts line = DefaultFacts(stationLines[std::size_t(i)]);
    if (facts.qrg != line.qrg || facts.callsign != line.callsign)
      return fail(n, "QRG " + Quoted(facts.qrg) + " and callsign " + Quoted(facts.callsign) + " are not " +
                         Quoted(line.qrg) + " and " + Quoted(line.callsign) + ", those of station line " +
                         std::to_string(i + 1) + " of the data file");
    if (f[2] == "carrier")
      facts.reference = Reference::kCarrier;
    else if (f[2] == "dial")
      facts.reference = Reference::kDial;
    else
      return fail(n, "reference " + Quoted(f[2]) + " is neither \"carrier\" nor \"dial\"");
    if (f[3] == SidebandText(Sideband::kUsb))
      facts.sideband = Sideband::kUsb;
    else if (f[3] == SidebandText(Sideband::kLsb))
      facts.sideband = Sideband::kLsb;
    else
      return fail(n, "sideband " + Quoted(f[3]) + " is neither \"USB\" nor \"LSB\"");
    if (f[4] == "on")
      facts.status = FrequencyStatus::kOn;
    else if (f[4] == "ended")
      facts.status = FrequencyStatus::kEnded;
    else
      return fail(n, "status " + Quoted(f[4]) + " is neither \"on\" nor \"ended\"");
    for (const auto& [field, what] : {std::pair{f[5], "status date"}, std::pair{f[6], "as-of date"}})
      if (!IsFactsDate(field))
        return fail(n, std::string(what) + " " + Quoted(field) + " is not YYYY, YYYY-MM, YYYY-MM-DD or \"-\"");
    facts.statusDate = f[5];
    facts.asOf = f[6];
    facts.source = f[7];
    if (f.size() == 9) {
      facts.kiloHertz = f[8];
      // Rounds half up to tenths of a kHz and compares: 4199.75 is 4199750 Hz, plus 50 and divided
      // by 100 gives 41998, the same as QRG 4199.8.
      const int64_t hertz = KiloHertzToHertz(facts.kiloHertz), shown = KiloHertzToHertz(facts.qrg);
      // The station line holds the published frequency to one decimal.
      if (hertz < 0 || shown < 0 || (hertz + 50) / 100 != shown / 100)
        return fail(n, "kHz " + Quoted(facts.kiloHertz) + " is not a frequency that rounds to the QRG " +
                           Quoted(facts.qrg));
    }
    load.rows.push_back(std::move(facts));
  }
  if (given != expected)
    return fail(given < expected ? int(lines.size()) + 1 : expected + 2,
                std::string(given < expected ? "the file ends before this line" : "this line is one too many") +
                    " (a frequency facts file has the header and one line for each of the data file's " +
                    std::to_string(expected) + " station lines, end marker left out)");
  return load;
}

std::string FrequencyFactsPath(const std::string& dataFilePath) {
  // Keeps the slash with the folder; a bare file name gives a bare facts name, in the current
  // directory.
  const std::size_t slash = dataFilePath.find_last_of('/');
  return slash == std::string::npos ? kFrequencyFactsFileName
                                    : dataFilePath.substr(0, slash + 1) + kFrequencyFactsFileName;
}

std::string PlainFactsPath(const std::string& plainPath) { return plainPath + ".frq"; }

FrequencyFactsLoad LoadFrequencyFacts(const std::string& dataFilePath, const std::vector<std::string>& stationLines) {
  const std::string path = FrequencyFactsPath(dataFilePath);
  const FileRead read = ReadRegularFile(path, kMaxDataFileBytes);
  if (!read.bytes) {
    FrequencyFactsLoad load;
    // An unreadable file counts as found and carries an error, so it is not passed off as merely
    // absent.
    if (!read.missing) {
      load.found = true;
      load.error = path + ": cannot be read: " + read.error;
    }
    for (const std::string& s : stationLines) load.rows.push_back(DefaultFacts(s));
    return load;
  }
  return ParseFrequencyFacts(*read.bytes, stationLines, path);
}

}  // namespace talvo
