// Data files as bytes: plain lines to the stored file and back, for the data
// tool and its tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// Lines of a plain file, ended by LF or CR LF; a last line needs no end.
std::vector<std::string> SplitPlainLines(std::string_view bytes);

// Lines of a stored file as the program's file reading splits them: at each
// CR, an LF right after it belonging to the line end.  A lone character 26
// at the very end (the old end-of-file mark) is not a line.
std::vector<std::string> SplitStoredLines(std::string_view bytes);

// Plain and stored are told apart by the top bits: a stored file's bytes have
// it set (the mask puts it there), a plain file's mostly not.
bool LooksStored(std::string_view bytes);

// Each line scrambled, ended by CR LF.
std::string PackedFile(const std::vector<std::string>& plainLines);

// Each line descrambled, ended by LF.
std::string UnpackedFile(const std::vector<std::string>& storedLines);

}  // namespace talvo
