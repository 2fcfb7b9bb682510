// The frequency facts file TALVO.FRQ: what the station line has no field
// for, one line per station line of TALVO.DAT, kept beside it.
//
// Plain UTF-8 text, LF line ends.  Line 1 is the header below; then, in the
// order of TALVO.DAT's station lines (the end marker left out), one line of
// tab-separated fields:
//
//   QRG  CALLSIGN  REFERENCE  SIDEBAND  STATUS  STATUS_DATE  AS_OF  SOURCE  [KHZ]
//
// QRG and CALLSIGN are the station line's fields, trimmed; REFERENCE is
// "carrier" (the frequency as published) or "dial"; SIDEBAND "USB" or "LSB";
// STATUS "on" or "ended"; STATUS_DATE and AS_OF are YYYY, YYYY-MM, YYYY-MM-DD
// or "-"; SOURCE is free text.  KHZ, only where the published frequency has
// more decimals than the station line's one, is that frequency in kHz.
//
// Without the file every station line counts as published ("carrier"), USB, on, dates not
// known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

inline constexpr const char* kFrequencyFactsFileName = "TALVO.FRQ";
inline constexpr std::string_view kFrequencyFactsHeader = "# TALVO frequency facts 1";
inline constexpr std::string_view kUnknownDate = "-";

enum class Reference { kCarrier, kDial };
enum class Sideband { kUsb, kLsb };
// "USB" or "LSB", as every file and command writes them.
inline constexpr std::string_view SidebandText(Sideband s) { return s == Sideband::kLsb ? "LSB" : "USB"; }
enum class FrequencyStatus { kOn, kEnded };

struct FrequencyFacts {
  std::string qrg;       // as the station line holds it, trimmed: "4014.0"
  std::string callsign;  // trimmed; "-" when not known
  Reference reference = Reference::kCarrier;
  Sideband sideband = Sideband::kUsb;
  FrequencyStatus status = FrequencyStatus::kOn;
  std::string statusDate = std::string(kUnknownDate);  // since when the status holds, as the source dates it
  std::string asOf = std::string(kUnknownDate);        // the station's newest source
  std::string source;
  std::string kiloHertz;  // the published frequency when it has more decimals than qrg; else empty

  bool operator==(const FrequencyFacts&) const = default;
};

// The frequency the source publishes, in Hz: kiloHertz, else qrg.
int64_t PublishedHertz(const FrequencyFacts& facts);

// The frequency a receiver's dial is set to for a radiofax signal: a
// published frequency less 1.9 kHz on the upper sideband, plus
// 1.9 kHz on the lower; a frequency already given as the dial one as it is.
int64_t DialHertz(int64_t publishedHertz, Reference reference, Sideband sideband);
int64_t DialHertz(const FrequencyFacts& facts);
double DialKiloHertz(const FrequencyFacts& facts);

// A kHz text ("4014", "4199.75") in Hz; -1 when it is not a number of kHz
// with at most three decimals.
int64_t KiloHertzToHertz(std::string_view kiloHertz);
// Hz as kHz with as few decimals as it needs, at least one: "4012.1", "4197.85".
std::string HertzToKiloHertz(int64_t hertz);

// YYYY, YYYY-MM, YYYY-MM-DD (a real month and day) or "-".
bool IsFactsDate(std::string_view date);
// The year of such a date; 0 for "-".
int YearOf(std::string_view date);

// The data file's source line of a station (DetailTable line 9): its source,
// then "; as of DATE" when the date of its newest source is known.
std::string SourceLineAsOf(std::string_view source, std::string_view asOf);
// The "; as of DATE" that ends such a line; empty when it ends otherwise.
std::string_view AsOfEnding(std::string_view sourceLine);

// The facts a station line has when there is no TALVO.FRQ.
FrequencyFacts DefaultFacts(std::string_view stationLine);

// TALVO.FRQ's whole text for these facts, one line each, in their order.
std::string FrequencyFactsText(const std::vector<FrequencyFacts>& facts);

struct FrequencyFactsLoad {
  bool found = false;                // the file exists
  std::vector<FrequencyFacts> rows;  // one per station line, in their order
  std::string error;                 // "TALVO.FRQ line N: ..." ; empty when fine
};

// Checks `text` against the data file's station lines (end marker left out,
// in the data file's order) and returns their facts, or the first fault,
// naming `path` and the line.
FrequencyFactsLoad ParseFrequencyFacts(std::string_view text, const std::vector<std::string>& stationLines,
                                       const std::string& path);

// TALVO.FRQ in the data file's directory.
std::string FrequencyFactsPath(const std::string& dataFilePath);

// Where `talvo-dat unpack` puts the facts of the plain file it writes, and
// `pack` takes them from: beside it, its name with ".frq" added.
std::string PlainFactsPath(const std::string& plainPath);

// Reads TALVO.FRQ from beside the data file.  No file: found is false and
// rows hold the defaults.  A file that cannot be read or does not fit the
// station lines: error says why and rows hold the defaults.
FrequencyFactsLoad LoadFrequencyFacts(const std::string& dataFilePath, const std::vector<std::string>& stationLines);

}  // namespace talvo
