/*
 * Runs a console without devices: keys come from a timed queue, output is recorded in public
 * members, and time is a counter that moves only when something waits. The waits and Tone all end
 * in AdvanceTo, which derives the tick count from the virtual time and runs the hooks for the
 * ticks passed. The screen readers take 1-based positions and read the shown video page.
 */
#include "ui/memory_console.h"

#include <algorithm>

#include "ui/cp437.h"

namespace talvo::ui {

namespace {
uint32_t TicksAt(std::chrono::nanoseconds t) {
  // The product needs 128 bits: in 64 it would overflow after a little over two virtual hours. The
  // division rounds down to whole ticks.
  return uint32_t((__int128)t.count() * 1193182 / (65536LL * 1000000000LL));
}
}  // namespace

MemoryConsole::MemoryConsole(MachineProfile profile) : Console(profile) {}

void MemoryConsole::Type(std::string_view characters) {
  for (char c : characters) keys_.push_back({now_, std::string(1, c)});
}

void MemoryConsole::TypeExtended(int scanCode) { keys_.push_back({now_, Extended(scanCode)}); }

void MemoryConsole::TypeAt(double seconds, std::string key) {
  auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  // The queue stays in arrival order.
  auto pos = std::upper_bound(keys_.begin(), keys_.end(), at,
                              [](std::chrono::nanoseconds t, const ScriptedKey& k) { return t < k.at; });
  // The key goes behind those with the same time, so equal times keep their order of insertion.
  keys_.insert(pos, {at, std::move(key)});
}

std::string MemoryConsole::PollKey() {
  if (keys_.empty() || keys_.front().at > now_) return {};
  std::string key = std::move(keys_.front().bytes);
  keys_.pop_front();
  return key;
}

bool MemoryConsole::KeyPending() { return !keys_.empty() && keys_.front().at <= now_; }

void MemoryConsole::AwaitInput() {
  // With an empty queue the caller would poll forever, so the wait ends by exception.
  if (keys_.empty()) throw ScriptEnded();
  if (keys_.front().at <= now_) return;
  // Stops at the next tick or the key, whichever is first, so the caller may wake without a key
  // and has to poll again.
  AdvanceTo(std::min(StartOfTick(ticks_ + 1), keys_.front().at));
}

// A tick at a time, so that a test's tick hook sees the clock at each.
void MemoryConsole::AwaitTicks(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) AdvanceTo(StartOfTick(ticks_ + 1));
}

void MemoryConsole::WaitOrKey(int seconds) {
  auto deadline = now_ + std::chrono::seconds(seconds);
  // For a key already due, the max below leaves the clock where it is.
  if (!keys_.empty() && keys_.front().at <= deadline)
    AdvanceTo(std::max(now_, keys_.front().at));
  else
    AdvanceTo(deadline);
}

void MemoryConsole::Sleep(std::chrono::nanoseconds length) { AdvanceTo(now_ + length); }

void MemoryConsole::Beep() { ++beeps; }

void MemoryConsole::Tone(int frequencyHz, int durationTicks) {
  tones.push_back({frequencyHz, durationTicks});
  // Sleeping through the tone makes the next one start after it; a negative duration counts as
  // zero.
  Sleep(kTickLength * std::max(durationTicks, 0));
}

void MemoryConsole::PrinterWrite(std::string_view text, bool endOfLine) {
  // Marks where this write begins, so that the same bytes, line end included, can be added to the
  // current printout.
  const std::size_t from = printer.size();
  printer += text;
  if (endOfLine) printer += "\r\n";
  printout_ += std::string_view(printer).substr(from);
}

PrintoutResult MemoryConsole::EndPrintout() {
  printouts.push_back(std::move(printout_));
  // A moved-from string has an unspecified value, so it is cleared before the next printout. The
  // printout is recorded even when a fault is reported.
  printout_.clear();
  return printerFault.value_or(PrintoutResult{});
}

std::string MemoryConsole::RunCommand(const std::string& commandLine) {
  commands.push_back(commandLine);
  if (onCommand) onCommand();
  return commandFault;
}

void MemoryConsole::FatalError(const std::string& message) { throw FatalErrorRaised(message); }

uint32_t MemoryConsole::Ticks() { return ticks_; }

std::optional<std::string> MemoryConsole::LoadFile(const std::string& name, std::string* error) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    if (error) *error = "No such file or directory";
    return std::nullopt;
  }
  return it->second;
}

void MemoryConsole::AdvanceTo(std::chrono::nanoseconds t) {
  if (t <= now_) return;
  // Time and tick count are both updated before the hooks run, so after a jump of three ticks each
  // hook runs three times and Ticks() gives the final count every time.
  now_ = t;
  uint32_t target = TicksAt(now_);
  uint32_t passed = target - ticks_;
  ticks_ = target;
  RunTickHooks(passed);
}

std::chrono::nanoseconds MemoryConsole::StartOfTick(uint32_t ticks) const {
  // The first instant at which the tick count reaches `ticks`.
  __int128 num = (__int128)ticks * 65536LL * 1000000000LL;
  // Rounds up, because TicksAt rounds down: tick 1 begins at 54,925,402 ns, and one nanosecond
  // earlier the count would still be 0.
  int64_t ns = int64_t((num + 1193182 - 1) / 1193182);
  return std::chrono::nanoseconds(ns);
}

std::string MemoryConsole::RawRow(int row) const {
  std::string text;
  for (int c = 1; c <= Video().Columns(); ++c) text += char(Character(row, c));
  return text;
}

std::string MemoryConsole::RowText(int row) const { return cp437::ToUtf8(RawRow(row)); }

std::string MemoryConsole::Text(int row, int column, int count) const {
  // Cells are cut out before the conversion, while one byte is still one column; in UTF-8 a glyph
  // may take several.
  return cp437::ToUtf8(RawRow(row).substr(column - 1, count));
}

std::string MemoryConsole::Screen() const {
  std::string all;
  for (int r = 1; r <= Video().Rows(); ++r) all += RowText(r) + "\n";
  return all;
}

uint8_t MemoryConsole::Attribute(int row, int column) const {
  return Video().ShownCell(row - 1, column - 1).attribute;
}

uint8_t MemoryConsole::Character(int row, int column) const {
  return Video().ShownCell(row - 1, column - 1).character;
}

}  // namespace talvo::ui
