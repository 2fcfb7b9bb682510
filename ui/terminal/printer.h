// Where the terminal backend's printouts go, and handing one over.
//
// TALVO_PRINTER names the destination:
//   unset or empty  the default CUPS printer through `lp` when `lpstat -d`
//                   names one, else TALVO.PRN in the current directory
//   |command        run through /bin/sh once per printout, the printout on
//                   its standard input
//   a path          appended to that file; a character device (a line
//                   printer) is written to instead
// A device receives code page 437 bytes, everything else UTF-8.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/console.h"

namespace talvo::ui {

inline constexpr const char* kPrinterFallbackFile = "TALVO.PRN";
// How long a destination may take no bytes (or a command not end after the
// printout) before it counts as failed; TALVO_PRINTER_TIMEOUT sets it.
inline constexpr std::chrono::milliseconds kDefaultPrinterTimeLimit{10000};

struct PrinterDestination {
  enum class Kind { File, Command, Device };
  Kind kind = Kind::File;
  std::string target;  // the path, or the command line
  bool operator==(const PrinterDestination&) const = default;
};

// The destination for the setting (nullptr when TALVO_PRINTER is unset).
// `hasDefaultPrinter` is asked only when the setting is unset or empty.
PrinterDestination ChooseDestination(const char* setting, const std::function<bool()>& hasDefaultPrinter);

// The limit TALVO_PRINTER_TIMEOUT sets: seconds from 0.1 to 3600, a
// fraction allowed; unset or empty, the default; nullopt for anything else.
std::optional<std::chrono::milliseconds> PrinterTimeLimit(const char* setting);

// Whether the command, `lpstat -d` by default, names a system default
// destination.  A command that cannot be run means there is none.
bool SystemHasDefaultPrinter(const std::string& lpstatCommand = "LC_ALL=C lpstat -d");

// The printout (code page 437, CR LF line ends, form feeds) as the
// destination receives it: unchanged for a device, else as UTF-8 with CR, LF
// and form feed kept as they are.
std::string PrintoutBytesFor(PrinterDestination::Kind kind, std::string_view printout);

// Hands the printout over, without ever waiting longer than timeLimit for
// the destination to take a byte (a FIFO nobody reads, an offline device, a
// command that stops reading) or for a command to end after the printout; a
// command that overstays is ended, SIGTERM then SIGKILL.  When the
// destination fails, the printout is appended (as UTF-8) to `fallbackFile`,
// and the result says so.
PrintoutResult DeliverPrintout(const PrinterDestination& destination, std::string_view printout,
                               const std::string& fallbackFile = kPrinterFallbackFile,
                               std::chrono::milliseconds timeLimit = kDefaultPrinterTimeLimit);

// The printout appended (as UTF-8) to fallbackFile after `failure`.
PrintoutResult SavePrintoutInstead(std::string failure, std::string_view printout,
                                   const std::string& fallbackFile = kPrinterFallbackFile);

}  // namespace talvo::ui
