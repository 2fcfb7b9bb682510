#include "ui/console.h"

#include <vector>

namespace talvo::ui {

void Console::SetCursor(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) {
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
  if (visible) cursorVisible_ = *visible;
}

void Console::SetColours(int foreground, int background) {
  int attribute = (background & 7) * 16 + (foreground & 15);
  if (foreground >= 16) attribute += 128;
  colour_ = uint8_t(attribute);
}

void Console::ClearScreen() {
  video_.ClearRect(0, 0, video_.Rows() - 1, video_.Columns() - 1, colour_);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Console::WriteAtCursor(std::string_view text, bool endOfLine) {
  const int rows = video_.Rows();
  const int columns = video_.Columns();
  auto newLine = [&] {
    cursorColumn_ = 1;
    if (cursorRow_ < rows) {
      ++cursorRow_;
      return;
    }
    // At the bottom the screen scrolls up one row, as the BIOS teletype does.
    uint16_t segment = video_.ShownSegment();
    uint16_t base = video_.PageOffset();
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < columns * 2; ++c)
        video_.Poke(segment, uint16_t(base + (r - 1) * columns * 2 + c),
                    video_.Peek(segment, uint16_t(base + r * columns * 2 + c)));
    video_.ClearRect(rows - 1, 0, rows - 1, columns - 1, colour_);
  };
  for (char ch : text) {
    if (cursorColumn_ > columns) newLine();
    uint16_t off = uint16_t(video_.PageOffset() + ((cursorRow_ - 1) * columns + (cursorColumn_ - 1)) * 2);
    video_.Poke(video_.ShownSegment(), off, uint8_t(ch));
    video_.Poke(video_.ShownSegment(), uint16_t(off + 1), colour_);
    ++cursorColumn_;
  }
  if (endOfLine) newLine();
}

bool Console::OpenTextFile(const std::string& name, std::string* error) {
  CloseTextFile();
  file_ = LoadFile(name, error);
  if (!file_) return false;
  fileName_ = name;
  filePos_ = 0;
  return true;
}

bool Console::ReadLine(std::string& line) {
  line.clear();
  loneCr_ = false;
  if (!file_ || filePos_ >= file_->size()) return false;
  std::size_t cr = file_->find('\r', filePos_);
  if (cr == std::string::npos) {
    line.assign(*file_, filePos_, std::string::npos);
    filePos_ = file_->size();
  } else {
    line.assign(*file_, filePos_, cr - filePos_);
    filePos_ = cr + 1;
    // A CR that ends the file splits nothing: only the final LF is missing.
    if (filePos_ < file_->size() && (*file_)[filePos_] == '\n')
      ++filePos_;
    else if (filePos_ < file_->size())
      loneCr_ = true;
  }
  return true;
}

bool Console::EndOfTextFile() const { return !file_ || filePos_ >= file_->size(); }

void Console::CloseTextFile() {
  file_.reset();
  fileName_.clear();
  filePos_ = 0;
}

int Console::InstallTickHook(std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.emplace(id, std::move(hook));
  return id;
}

void Console::RemoveTickHook(int id) { hooks_.erase(id); }

void Console::RunTickHooks(uint32_t ticksPassed) {
  for (uint32_t t = 0; t < ticksPassed && !hooks_.empty(); ++t) {
    std::vector<int> ids;
    for (auto& [id, hook] : hooks_) ids.push_back(id);
    for (int id : ids) {
      auto it = hooks_.find(id);
      if (it != hooks_.end()) it->second();
    }
  }
}

}  // namespace talvo::ui
