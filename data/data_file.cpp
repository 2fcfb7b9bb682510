#include "data/data_file.h"

#include <cstdint>

#include "build_config.h"
#include "data/item_reader.h"

namespace talvo {

namespace {

constexpr uint8_t kDescrambleMask = TALVO_DESCRAMBLE_MASK;
static_assert((TALVO_DESCRAMBLE_MASK & 0x80) != 0 && TALVO_DESCRAMBLE_MASK <= 0xFF,
              "the descramble mask is one byte with its top bit set, so that stored bytes are never "
              "blanks, quotes, commas or control characters");

void OpenDataFile(StationData& p) {
  std::string error;
  if (p.textFile.Open(p.files, p.DataFilePath, &error)) return;
  if (!p.DataFileNotIn.empty()) error = "not in the current directory nor in " + p.DataFileNotIn;
  p.files.Fail(p.DataFilePath + ": cannot open: " + error);
}

void FileEnded(StationData& p, int expectedLine, const char* pass) {
  p.textFile.Close();
  p.files.Fail(p.DataFilePath + ": the file ends before line " + std::to_string(expectedLine) +
                       " (" + pass + " pass; a data file has " +
                       std::to_string(LayoutOf(p.sizes).totalLines) + " lines)");
}

// A damaged line would shift every line after it into the wrong table entry,
// so it ends the run rather than filling the tables with wrong texts.
void ReadItem(StationData& p, ItemReader& reader, std::string& line, const char* pass) {
  if (!reader.Read(line)) FileEnded(p, reader.ItemsRead() + 1, pass);
  if (reader.LineFault().empty()) return;
  p.textFile.Close();
  p.files.Fail(p.DataFilePath + " line " + std::to_string(reader.ItemsRead()) + ": " + reader.LineFault() +
                       " (the file is damaged)");
}

}  // namespace

DataFileLayout LayoutOf(TableSizes sizes) {
  DataFileLayout layout;
  layout.stationLines = sizes.stations;
  layout.bannerLine = sizes.stations + 1;
  layout.captionLine = sizes.stations + 2;
  layout.detailStations = sizes.details;
  layout.totalLines = layout.captionLine + kDetailLines * sizes.details;
  return layout;
}

std::string FormScrambleKey() { return std::to_string(static_cast<long long>(TALVO_SCRAMBLE_NUMBER)); }

void Descramble(std::string& line, std::string_view key) {
  if (key.empty()) return;
  for (std::size_t i = 0; i < line.size(); ++i)
    line[i] = char(uint8_t(line[i]) ^ uint8_t(key[i % key.size()]) ^ kDescrambleMask);
}

void LoadTrailerLines(StationData& p) {
  const DataFileLayout layout = LayoutOf(p.sizes);
  OpenDataFile(p);
  ItemReader reader(p.textFile);
  std::string line;
  // Every read replaces the one before, so the last of them is the banner.
  for (int n = 1; n <= layout.bannerLine; ++n) ReadItem(p, reader, line, "first");
  Descramble(line, p.ScrambleKey);
  p.BannerLine = line;
  ReadItem(p, reader, line, "first");
  Descramble(line, p.ScrambleKey);
  p.CaptionLine = line;
  p.textFile.Close();
}

void LoadTables(StationData& p) {
  OpenDataFile(p);
  ItemReader reader(p.textFile);
  for (int k = 1; k <= p.StationCount; ++k) ReadItem(p, reader, p.StationTable[k], "second");
  for (int k = 1; k <= p.StationCount; ++k) {
    std::string line = p.StationTable[k];
    Descramble(line, p.ScrambleKey);
    p.StationTable[k] = line;
  }
  std::string trailer;
  ReadItem(p, reader, trailer, "second");
  ReadItem(p, reader, trailer, "second");
  for (int k = 1; k <= p.DetailCount; ++k)
    for (int j = 1; j <= kDetailLines; ++j) {
      std::string line;
      ReadItem(p, reader, line, "second");
      Descramble(line, p.ScrambleKey);
      p.DetailTable[k][j] = line;
    }
}

}  // namespace talvo
