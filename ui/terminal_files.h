// The terminal backend's files on disk: the printer file and whole text files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvo::ui {

// The printer is a file: TALVO_PRINTER names it, else TALVO.PRN in the
// current directory.
std::string PrinterFilePath();

// Appends the bytes exactly as given.  False, with a message naming the file
// and the reason, when it cannot be opened or written.
bool AppendToPrinterFile(const std::string& path, std::string_view bytes, std::string& error);

// The whole file, byte for byte; nullopt with the reason (from errno) when it
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

}  // namespace talvo::ui
