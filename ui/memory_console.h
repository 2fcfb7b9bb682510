// The memory backend: the same emulated video hardware, a scripted key queue
// and a virtual clock.  Every wait advances virtual time at once and runs the
// tick hooks, so a whole session with all its pauses runs in milliseconds.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/console.h"

namespace talvo::ui {

// The program waited for a key and the script had none left.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script has run out") {}
};

// FatalError on the memory backend: the run ends by this exception.
struct FatalErrorRaised : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneRecord {
  int frequencyHz;
  int durationTicks;
  bool operator==(const ToneRecord&) const = default;
};

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(MachineProfile profile = MachineProfile::VgaColour);

  // The key script.  Keys typed without a time are there at once; a timed key
  // arrives when the virtual clock reaches that many seconds from the start.
  void Type(std::string_view characters);
  void TypeExtended(int scanCode);
  void TypeAt(double seconds, std::string key);
  static std::string Extended(int scanCode) { return std::string(1, '\0') + char(scanCode); }
  std::size_t KeysLeft() const { return keys_.size(); }

  void AddFile(const std::string& name, std::string contents) { files_[name] = std::move(contents); }

  // The virtual clock.
  std::chrono::nanoseconds Now() const { return now_; }
  double Seconds() const { return std::chrono::duration<double>(now_).count(); }

  // Records.
  int beeps = 0;
  std::vector<ToneRecord> tones;
  std::string printer;  // every byte sent to the printer, CR LF line ends
  std::vector<std::string> printouts;  // each ended printout's bytes
  std::optional<PrintoutResult> printerFault;  // what every EndPrintout reports, when set
  std::vector<std::string> commands;
  std::function<void()> onCommand;  // runs while a command "runs"
  std::string commandFault;         // what RunCommand gives: why it could not run
  std::optional<std::pair<int, int>> terminalSize;  // rows, columns; unset: the screen's own

  // The screen as a test sees it: rows 1-25, columns 1-80.
  std::string RowText(int row) const;  // UTF-8
  std::string Text(int row, int column, int count) const;  // UTF-8 of count cells
  std::string RawRow(int row) const;   // code page 437
  std::string Screen() const;          // all rows, UTF-8, one line each
  uint8_t Attribute(int row, int column) const;
  uint8_t Character(int row, int column) const;

  // Console
  std::string PollKey() override;
  bool KeyPending() override;
  void AwaitInput() override;
  void AwaitTicks(uint32_t count) override;
  void WaitOrKey(int seconds) override;
  std::pair<int, int> TerminalSize() override { return terminalSize.value_or(Console::TerminalSize()); }
  void Sleep(std::chrono::nanoseconds length) override;
  void Beep() override;
  void Tone(int frequencyHz, int durationTicks) override;
  void PrinterWrite(std::string_view text, bool endOfLine) override;
  PrintoutResult EndPrintout() override;
  std::string RunCommand(const std::string& commandLine) override;
  [[noreturn]] void FatalError(const std::string& message) override;
  uint32_t Ticks() override;

 protected:
  std::optional<std::string> LoadFile(const std::string& name, std::string* error) override;

 private:
  struct ScriptedKey {
    std::chrono::nanoseconds at;
    std::string bytes;
  };
  void AdvanceTo(std::chrono::nanoseconds t);
  std::chrono::nanoseconds StartOfTick(uint32_t ticks) const;

  std::string printout_;  // the printout under way
  std::deque<ScriptedKey> keys_;
  std::map<std::string, std::string> files_;
  std::chrono::nanoseconds now_{0};
  uint32_t ticks_ = 0;
};

}  // namespace talvo::ui
