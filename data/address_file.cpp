/*
 * Reads the station addresses kept beside the data file, and checks or composes the lines of such
 * a file. Each station has a name line and an address line, in the data file's order, and the name
 * guards against addresses landing on the wrong station. LoadAddressFile needs the station details
 * already in place; it fills AddressTable, indexed from 1, and stops the run at the first fault,
 * while the Check functions collect their findings and go on. The text queries rely on the table
 * and on AddressFileFound, which LoadAddressFile sets.
 */
#include "data/address_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/data_file.h"
#include "data/item_reader.h"
#include "ui/cp437.h"

namespace talvo {

namespace {

std::string Quoted(std::string_view text) { return "\"" + cp437::ToUtf8(text) + "\""; }

std::string LineText(const std::string& path, int line) { return path + " line " + std::to_string(line) + ": "; }

std::string LayoutText(int stations) {
  return "an address file has " + std::to_string(2 * stations) + " lines, a name line and an address line for each of the " +
         std::to_string(stations) + " stations";
}

// The next line of the open address file, descrambled; the run ends when the
// file ends before it.
std::string ReadAddressLine(StationData& p, ItemReader& reader, const std::string& path) {
  std::string line;
  if (!reader.Read(line)) {
    const int missing = reader.ItemsRead() + 1;
    // Closed first, because Fail does not come back.
    p.textFile.Close();
    p.files.Fail(LineText(path, missing) + "the file ends before this line (" + LayoutText(p.DetailCount) + ")");
  }
  // A damaged line would shift every later address onto the wrong station.
  if (!reader.LineFault().empty()) {
    p.textFile.Close();
    p.files.Fail(LineText(path, reader.ItemsRead()) + reader.LineFault() + " (the file is damaged)");
  }
  // Descrambled in place, after the fault check has passed the line as stored.
  Descramble(line, p.ScrambleKey);
  return line;
}

std::vector<Finding> CheckAddressContent(const std::vector<std::string>& lines, const std::vector<std::string>& names,
                                         bool stored, const std::vector<bool>& endsInLoneCr = {}) {
  std::vector<Finding> out;
  const int stations = int(names.size());
  // A short file is still checked as far as it goes, and surplus lines are left unexamined: with 3
  // stations, 5 lines are all checked, but of 8 only the first 6.
  const int meaningful = std::min<int>(int(lines.size()), 2 * stations);
  if (int(lines.size()) < 2 * stations)
    out.push_back({0, "has " + std::to_string(lines.size()) + " lines; " + LayoutText(stations)});
  else if (int(lines.size()) > 2 * stations)
    out.push_back({2 * stations + 1, "this line and those after it are ignored (" + LayoutText(stations) + ")", true});

  for (int n = 1; n <= meaningful; ++n) {
    const std::string& line = lines[n - 1];
    const int station = (n + 1) / 2;
    const auto wide = std::find_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // The first test that applies wins, so a line gives at most one finding, and damage is not
    // reported again as a wrong name. The size test comes first because the plain check passes no
    // flags.
    if (std::size_t(n) <= endsInLoneCr.size() && endsInLoneCr[std::size_t(n - 1)])
      out.push_back({n, std::string(kLoneCrFault)});
    else if (wide != line.end())
      out.push_back({n, "character " + std::to_string(wide - line.begin() + 1) +
                            (stored ? " does not descramble to 7-bit text" : " is not 7-bit text")});
    else if (n % 2 == 1 && line != names[station - 1])
      out.push_back({n, "station name " + Quoted(line) + " is not " + Quoted(names[station - 1]) + ", the name of station " +
                            std::to_string(station) + " in the data file"});
    else if (n % 2 == 0 && line.empty())
      out.push_back({n, "the address of " + Quoted(names[station - 1]) + " is empty; \"-\" stands for an address not known"});
  }
  return out;
}

}  // namespace

std::string AddressFilePath(const StationData& p) {
  const std::size_t slash = p.dataFile.path.find_last_of('/');
  // The slash is kept with the folder; a data path without one gives the bare file name, in the
  // current directory.
  return slash == std::string::npos ? kAddressFileName : p.dataFile.path.substr(0, slash + 1) + kAddressFileName;
}

void LoadAddressFile(StationData& p) {
  // Every station starts as unknown, so the table has its full size even when there is no file.
  // Entry 0 belongs to no station.
  p.AddressTable.assign(std::size_t(p.DetailCount) + 1, std::string(kUnknownAddress));
  p.AddressTable[0].clear();
  p.AddressFileFound = false;

  const std::string path = AddressFilePath(p);
  std::string error;
  if (!p.textFile.Open(p.files, path, &error)) {
    // Only a file that is not there is no address file; a FIFO, a folder or
    // an unreadable file in its place is said for what it is, as the data
    // file's are.
    if (error != std::strerror(ENOENT)) p.files.Fail(path + ": cannot open: " + error);
    return;
  }
  p.AddressFileFound = true;

  ItemReader reader(p.textFile);
  for (int k = 1; k <= p.DetailCount; ++k) {
    const std::string name = ReadAddressLine(p, reader, path);
    const std::string& expected = p.DetailTable[k][DetailLine::kName];
    // Compared before the address is read, so no address is stored under a station whose name
    // differs.
    if (name != expected) {
      p.textFile.Close();
      p.files.Fail(LineText(path, 2 * k - 1) + "station name " + Quoted(name) + " is not " + Quoted(expected) +
                   ", the name of station " + std::to_string(k) + " in " + p.dataFile.path);
    }
    std::string address = ReadAddressLine(p, reader, path);
    // An empty address becomes the mark for unknown, so after loading no station's entry is empty.
    p.AddressTable[k] = address.empty() ? std::string(kUnknownAddress) : std::move(address);
  }
  // Lines beyond the last station are not read, which is why the check calls them ignored.
  p.textFile.Close();
}

bool AddressKnown(std::string_view address) { return !address.empty() && address != kUnknownAddress; }

// The range test must stand before the lookup: station 0 or one past the table gives false instead
// of a read outside it.
bool StationAddressKnown(const StationData& p, int station) {
  return p.AddressFileFound && station >= 1 && station < int(p.AddressTable.size()) &&
         AddressKnown(p.AddressTable[std::size_t(station)]);
}

// Without an address the text tells two cases apart: no address file at all, or a file that does
// not know this one.
std::string AddressText(const StationData& p, int station) {
  if (StationAddressKnown(p, station)) return p.AddressTable[std::size_t(station)];
  return std::string(!p.AddressFileFound ? kNoAddressFile : kAddressNotKnown);
}

// Splits at a semicolon followed by a blank: "Box 1; Town" gives two lines, "A;B" stays one. An
// empty address gives one empty line, so the result is never empty.
std::vector<std::string> PostalLines(std::string_view address) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t separator = address.find("; ");
    lines.emplace_back(address.substr(0, separator));
    if (separator == std::string_view::npos) return lines;
    address.remove_prefix(separator + 2);
  }
}

std::vector<Finding> CheckPlainAddressLines(const std::vector<std::string>& plainLines,
                                            const std::vector<std::string>& stationNames) {
  return CheckAddressContent(plainLines, stationNames, false);
}

std::vector<Finding> CheckStoredAddressFile(const StoredFile& file, const std::vector<std::string>& stationNames) {
  const std::string key = FormScrambleKey();
  // A copy, so that the caller's file keeps its scrambled lines.
  std::vector<std::string> plain = file.lines;
  for (std::string& line : plain) Descramble(line, key);
  return CheckAddressContent(plain, stationNames, true, file.endsInLoneCr);
}

std::vector<std::string> StationNamesOf(const std::vector<std::string>& plainDataLines, TableSizes sizes) {
  const DataFileLayout layout = LayoutOf(sizes);
  std::vector<std::string> names;
  for (int k = 1; k <= layout.detailStations; ++k) {
    const int line = layout.DetailLine(k, 1);
    // A name beyond the end of the data becomes empty instead of being dropped, so names[k - 1]
    // stays station k.
    names.push_back(line <= int(plainDataLines.size()) ? plainDataLines[line - 1] : std::string());
  }
  return names;
}

std::vector<std::string> PlainAddressLines(const std::vector<std::string>& stationNames,
                                           const std::vector<std::string>& addresses) {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < stationNames.size(); ++k) {
    lines.push_back(stationNames[k]);
    // Too few addresses are made up with the unknown mark and surplus ones dropped, so there are
    // exactly two lines a station, as the checks expect.
    const std::string address = k < addresses.size() ? addresses[k] : std::string();
    lines.push_back(address.empty() ? std::string(kUnknownAddress) : address);
  }
  return lines;
}

}  // namespace talvo
