/*
 * Turns file bytes into lines and back, in a plain and a stored form. Stored text runs through
 * StoredLineReader, which cuts at CRs alone, and ReadStoredFile collects its lines with their lone
 * CR flags; packing and unpacking put each line through Descramble.
 */
#include "data/data_codec.h"

#include "data/data_file.h"

namespace talvo {

std::vector<std::string> SplitPlainLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A CR is dropped only before an LF; on an unended last line it stays as text.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

bool StoredLineReader::Next(std::string& line) {
  line.clear();
  loneCr_ = false;
  if (pos_ >= bytes_.size()) return false;
  // An LF that follows no CR ends nothing: it stays in the line's text.
  const std::size_t cr = bytes_.find('\r', pos_);
  if (cr == std::string::npos) {
    line.assign(bytes_, pos_, std::string::npos);
    pos_ = bytes_.size();
    return true;
  }
  line.assign(bytes_, pos_, cr - pos_);
  pos_ = cr + 1;
  // A CR that ends the file splits nothing: only the final LF is missing.
  // Nor does one before the end mark that ends it.
  const bool endMarkLast = pos_ + 1 == bytes_.size() && bytes_[pos_] == kEndOfFileMark;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n')
    ++pos_;
  else if (pos_ < bytes_.size() && !endMarkLast)
    loneCr_ = true;
  return true;
}

StoredFile ReadStoredFile(std::string_view bytes) {
  // The mark is taken off only alone or right after a line end. Behind other text it stays in the
  // line, where the data check reports it.
  const bool endMarkAlone = bytes == "\x1A" || bytes.ends_with("\r\x1A") || bytes.ends_with("\n\x1A");
  if (endMarkAlone) bytes.remove_suffix(1);
  StoredLineReader reader{std::string(bytes)};
  StoredFile file;
  for (std::string line; reader.Next(line);) {
    file.lines.push_back(line);
    file.endsInLoneCr.push_back(reader.LastEndedByLoneCr());
  }
  return file;
}

std::vector<std::string> SplitStoredLines(std::string_view bytes) { return ReadStoredFile(bytes).lines; }

bool LooksStored(std::string_view bytes) {
  std::size_t counted = 0, topBitSet = 0;
  for (char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\x1A') continue;
    ++counted;
    if (static_cast<unsigned char>(c) >= 0x80) ++topBitSet;
  }
  // Needs a strict majority: 3 of 5 bytes will do, 2 of 4 will not, and a file with nothing to
  // count is taken as plain.
  return topBitSet * 2 > counted;
}

std::string PackedFile(const std::vector<std::string>& plainLines) {
  const std::string key = FormScrambleKey();
  std::string out;
  for (std::string line : plainLines) {
    Descramble(line, key);
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string UnpackedFile(const std::vector<std::string>& storedLines) {
  const std::string key = FormScrambleKey();
  std::string out;
  for (std::string line : storedLines) {
    Descramble(line, key);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace talvo
