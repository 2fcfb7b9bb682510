/*
 * Splits stored lines into single text items. Read gets its text from NextText, which first hands
 * back what followed the last comma and only then takes a new line from the file, so one line can
 * serve several reads. LineFault therefore speaks of the last line taken, not the last item.
 */
#include "data/item_reader.h"

#include <algorithm>

#include "data/data_codec.h"

namespace talvo {

namespace {

// The first byte of a stored line that the reading would not take as it stands.
std::string FaultOf(std::string_view line) {
  if (line.starts_with(' ')) return "character 1 is a blank, which would be skipped";
  if (line.starts_with('"')) return "character 1 is a double quote, which would make it a quoted text";
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char* what = nullptr;
    switch (line[i]) {
      case ',': what = "a comma, which would end the line's text early"; break;
      case '\0': what = "a NUL, which would be dropped"; break;
      case '\n': what = "a line feed, which would be dropped"; break;
      case kEndOfFileMark: what = "character 26, which would end the file"; break;
      default: continue;
    }
    return "character " + std::to_string(i + 1) + " is " + what;
  }
  return {};
}

}  // namespace

bool ItemReader::NextText(std::string& text) {
  if (afterComma_) {
    text = std::move(*afterComma_);
    afterComma_.reset();
    return true;
  }
  if (endMarkSeen_ || !file_.ReadLine(text)) return false;
  // Must look at the line before the mark, line feeds and NULs are cut out below, or those faults
  // would no longer show.
  lineFault_ = FaultOf(text);
  if (lineFault_.empty() && file_.LastLineEndedByLoneCr())
    lineFault_ = std::string(kLoneCrFault);
  if (auto mark = text.find(kEndOfFileMark); mark != std::string::npos) {
    endMarkSeen_ = true;
    if (mark == 0) return false;
    text.resize(mark);
  }
  std::erase_if(text, [](char c) { return c == '\n' || c == '\0'; });
  return true;
}

bool ItemReader::Read(std::string& item) {
  std::string text;
  if (!NextText(text)) return false;
  ++itemsRead_;

  // An empty or all-blank line puts start at its end and yields an empty item, which still counts
  // as read.
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  std::size_t comma;
  if (start < text.size() && text[start] == '"') {
    const std::size_t close = text.find('"', start + 1);
    item = text.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    comma = close == std::string::npos ? std::string::npos : text.find(',', close + 1);
  } else {
    comma = text.find(',', start);
    item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
  }
  // A comma at the line's end stores an empty text, so "A," gives "A" and then an empty item.
  if (comma != std::string::npos) afterComma_ = text.substr(comma + 1);
  return true;
}

}  // namespace talvo
