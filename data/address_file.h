// The address file TALVO.ADR: the postal address of the organisation behind
// each station, kept beside the data file and stored the same way (every line
// scrambled with the data file's key, ended by CR LF).
//
// Layout: two lines for each station, in DetailTable order.  Line 2k-1 is the
// name of station k exactly as DetailTable line 1 (it keeps the two files
// aligned), line 2k its address as one text, the postal lines separated by
// "; ", or "-" when the address is not known.  Lines after 2 x DetailCount
// are ignored.  Plain lines are 7-bit text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/station_data.h"

namespace talvo {

inline constexpr const char* kAddressFileName = "TALVO.ADR";
inline constexpr std::string_view kUnknownAddress = "-";

// The address file's path: TALVO.ADR in the data file's directory.
std::string AddressFilePath(const StationData& p);

// Fills AddressTable 0 .. DetailCount and sets AddressFileFound.  Needs the
// tables loaded and no text file open.  A missing file leaves every address
// unknown; one that cannot be read (a FIFO, a folder, no permission) or a
// malformed one (too short, or a name line that is not the station's name)
// ends the run through FatalError naming the file (and line).
void LoadAddressFile(StationData& p);

// Whether an AddressTable entry holds an address ("-" and "" do not).
bool AddressKnown(std::string_view address);

// What stands where station k's address is shown: the address, or the
// wording for one not known, which also says when there is no address file.
inline constexpr std::string_view kAddressNotKnown = "not known";
inline constexpr std::string_view kNoAddressFile = "not known (no address file TALVO.ADR)";
std::string AddressText(const StationData& p, int station);

// Whether DetailTable station k has a known address.
bool StationAddressKnown(const StationData& p, int station);

// The address's postal lines: the text split at each "; ".
std::vector<std::string> PostalLines(std::string_view address);

// For the data tool.  stationNames: DetailTable line 1 of stations 1 .. N in
// order (names[0] is station 1).  Findings are by address file line.  A
// stored file is refused wherever the program's reading would refuse it (a
// line the program reads that a lone CR ends, a byte the packer never writes).
std::vector<Finding> CheckPlainAddressLines(const std::vector<std::string>& plainLines,
                                            const std::vector<std::string>& stationNames);
std::vector<Finding> CheckStoredAddressFile(const StoredFile& file, const std::vector<std::string>& stationNames);

// The station names (names[0] is station 1) of a data file given as plain
// lines in data-file order; a name past the file's end is empty.
std::vector<std::string> StationNamesOf(const std::vector<std::string>& plainDataLines, TableSizes sizes = {});

// The plain lines of an address file: each station's name, then its address
// ("-" for an empty one).  Pack them with PackedFile (data/data_codec.h).
std::vector<std::string> PlainAddressLines(const std::vector<std::string>& stationNames,
                                           const std::vector<std::string>& addresses);

}  // namespace talvo
