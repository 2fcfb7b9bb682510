// Reads the data file one item at a time, the way a BASIC-style sequential
// INPUT of one text item reads it, over the open text file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/data_files.h"

namespace talvo {

// One item per read:
//   - blanks at the start are skipped;
//   - an item beginning with a double quote is quoted: it is the text up to
//     the next double quote (or to the end of the line when none follows);
//     what follows the closing quote up to a comma or the line end is skipped;
//   - otherwise a comma ends the item; whatever follows a comma (even nothing)
//     is the text the next read takes, under these same rules;
//   - line feeds and NULs are dropped wherever they stand;
//   - character 26 ends the file: the text before it on its line is the last
//     line, and a line that begins with it is no line at all;
//   - nothing else is changed: trailing blanks stay, an empty line is an
//     empty item, a line may be of any length.
class ItemReader {
 public:
  // The file must be open.
  explicit ItemReader(TextFile& file) : file_(file) {}

  // False when the file has no item left (a read past its end).
  bool Read(std::string& item);

  // Items read so far: the number of the last data-file line taken.
  int ItemsRead() const { return itemsRead_; }

  // What in the last line taken from the file breaks the rule above, so that
  // it and every line after it would be misread (a stored byte the packer
  // never writes: damage); empty when nothing does.
  const std::string& LineFault() const { return lineFault_; }

 private:
  bool NextText(std::string& text);

  TextFile& file_;
  std::optional<std::string> afterComma_;
  bool endMarkSeen_ = false;
  int itemsRead_ = 0;
  std::string lineFault_;
};

}  // namespace talvo
