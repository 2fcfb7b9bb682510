/*
 * Keeps the cursor, colour and tick hooks common to the backends, and writes text into the shown
 * page of the emulated video memory as character and attribute pairs. The 1-based cursor becomes a
 * byte offset at each write. Backends call RunTickHooks as their clock advances, and it runs the
 * hooks in id order.
 */
#include "ui/console.h"

#include <algorithm>
#include <vector>

namespace talvo::ui {

void Console::SetCursor(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) {
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
  if (visible) cursorVisible_ = *visible;
}

void Console::SetColours(int foreground, int background) {
  // Foreground 20 on background 1 gives 16 + 4 + 128 = 148.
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
    // Rows are copied from the top down, so each is read before it is overwritten.
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < columns * 2; ++c)
        video_.Poke(segment, uint16_t(base + (r - 1) * columns * 2 + c),
                    video_.Peek(segment, uint16_t(base + r * columns * 2 + c)));
    video_.ClearRect(rows - 1, 0, rows - 1, columns - 1, colour_);
  };
  for (char ch : text) {
    // Wrapping waits for the next character: text ending exactly at the last column leaves the
    // cursor one past it, and endOfLine then moves down one row, not two.
    if (cursorColumn_ > columns) newLine();
    uint16_t off = uint16_t(video_.PageOffset() + ((cursorRow_ - 1) * columns + (cursorColumn_ - 1)) * 2);
    video_.Poke(video_.ShownSegment(), off, uint8_t(ch));
    video_.Poke(video_.ShownSegment(), uint16_t(off + 1), colour_);
    ++cursorColumn_;
  }
  if (endOfLine) newLine();
}

int Console::InstallTickHook(std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.emplace_back(id, std::make_unique<std::function<void()>>(std::move(hook)));
  return id;
}

namespace {

template <typename Hooks>
auto FindHook(Hooks& hooks, int id) {
  // The binary search relies on ascending ids; erasing an entry keeps that order.
  auto it = std::lower_bound(hooks.begin(), hooks.end(), id,
                             [](const auto& entry, int wanted) { return entry.first < wanted; });
  return it != hooks.end() && it->first == id ? it : hooks.end();
}

}  // namespace

void Console::RemoveTickHook(int id) {
  auto it = FindHook(hooks_, id);
  if (it != hooks_.end()) hooks_.erase(it);
}

void Console::RunTickHooks(uint32_t ticksPassed) {
  for (uint32_t t = 0; t < ticksPassed && !hooks_.empty(); ++t) {
    // A hook may change the list, so this walks a copy of the ids and looks each up again: one
    // removed before its turn is skipped, one added waits for the next tick.
    std::vector<int> ids;
    for (auto& [id, hook] : hooks_) ids.push_back(id);
    for (int id : ids) {
      auto it = FindHook(hooks_, id);
      if (it != hooks_.end()) (*it->second)();
    }
  }
}

}  // namespace talvo::ui
