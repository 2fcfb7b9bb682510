// A small program on the terminal console for the terminal-level tests: it
// draws a few known cells, then logs every key it reads to the log file named
// by its first argument, and does what some keys ask:
//   q quit   c run $PROBE_COMMAND   p print a line and a form feed
//   e end the printout and log how it went
//   r show the first line of $PROBE_FILE   t three tones   f a fatal error
//   w wait 5 seconds or for a key   1 wait 1 second or for a key
//   v show the cursor at row 3, column 5
// Option --ascii: ASCII stand-ins whatever the locale.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "data/data_codec.h"
#include "ui/cp437.h"
#include "ui/terminal/console.h"

using namespace talvo;

namespace {

void Log(const std::string& path, const std::string& line) {
  std::ofstream log(path, std::ios::app);
  log << line << '\n';
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char buffer[4];
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, " %02x", b);
    text += buffer;
  }
  return text;
}

void Draw(ui::Console& console) {
  console.SetColours(14, 1);  // yellow on blue
  console.ClearScreen();
  console.SetCursor(1, 1);
  console.WriteAtCursor("☺►◄↑↓▲▼ ╔═╗║╚╝ ░▒▓█ öÄß"_cp, true);
  // One letter in each of the attributes 7, 15, 112, 127, 240, 78.
  const std::pair<char, std::pair<int, int>> samples[] = {
      {'A', {7, 0}}, {'B', {15, 0}}, {'C', {0, 7}}, {'D', {15, 7}}, {'E', {16, 7}}, {'F', {14, 4}}};
  for (auto [letter, colours] : samples) {
    console.SetColours(colours.first, colours.second);
    console.WriteAtCursor(std::string(1, letter), false);
  }
  console.SetColours(14, 1);
  console.SetCursor(25, 1);
  console.WriteAtCursor("bottom row", false);
  console.SetCursor(3, 5, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: probe LOG [--ascii]\n", stderr);
    return 2;
  }
  const std::string log = argv[1];
  ui::TerminalOptions options;
  if (argc > 2 && std::string(argv[2]) == "--ascii") options.glyphs = ui::GlyphTier::Ascii;
  {
    auto console = ui::MakeTerminalConsole(options);
    Draw(*console);
    console->WaitOrKey(0);
    std::cerr << "probe: written while the screen was owned" << std::endl;
    int hookRuns = 0;
    console->InstallTickHook([&] { ++hookRuns; });
    Log(log, "ready " + std::to_string(getpid()));
    for (;;) {
      std::string key = console->PollKey();
      if (key.empty()) {
        console->AwaitInput();
        continue;
      }
      Log(log, "key" + Hex(key));
      if (key == "q") break;
      if (key == "c") {
        const char* command = std::getenv("PROBE_COMMAND");
        console->RunCommand(command ? command : "true");
        Log(log, "command done");
      } else if (key == "p") {
        console->PrinterWrite("line one", true);
        console->PrinterWrite("\f", false);
      } else if (key == "e") {
        const ui::PrintoutResult result = console->EndPrintout();
        if (result.Delivered())
          Log(log, "printed");
        else
          Log(log, "not printed: " + result.failure + " | saved: " + result.savedTo + " | not saved: " + result.saveFailure);
      } else if (key == "r") {
        const char* file = std::getenv("PROBE_FILE");
        std::string error, line;
        std::optional<std::string> bytes = console->LoadFile(file ? file : "", &error);
        if (!bytes) console->FatalError("cannot open the file: " + error);
        StoredLineReader(std::move(*bytes)).Next(line);
        Log(log, "read" + Hex(line));
      } else if (key == "t") {
        const uint32_t before = console->Ticks();
        const int runsBefore = hookRuns;
        for (int i = 0; i < 3; ++i) console->Tone(440, 9);
        const uint32_t took = console->Ticks() - before;
        Log(log, "tones took " + std::to_string(took) + " ticks, hooks ran " + std::to_string(hookRuns - runsBefore));
      } else if (key == "w" || key == "1") {
        const uint32_t before = console->Ticks();
        console->WaitOrKey(key == "w" ? 5 : 1);
        Log(log, "waited " + std::to_string(console->Ticks() - before) + " ticks");
      } else if (key == "v") {
        console->SetCursor(3, 5, true);
      } else if (key == "f") {
        console->FatalError("the probe was asked to fail");
      }
    }
  }
  std::puts("probe done");
  return 0;
}
