// Data files as bytes: plain lines to the stored file and back, for the data
// tool and its tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// Lines of a plain file, ended by LF or CR LF; a last line needs no end.
std::vector<std::string> SplitPlainLines(std::string_view bytes);

// The lines of a stored file one at a time, as the program reads them: a line
// is the text before a CR, an LF right after the CR belonging to the line end.
class StoredLineReader {
 public:
  explicit StoredLineReader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Next(std::string& line);  // false at the end of the file
  // Whether the line Next gave last ended with a CR that no LF follows and
  // that does not end the file (alone, or before an end mark that ends it).
  bool LastEndedByLoneCr() const { return loneCr_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  bool loneCr_ = false;
};

// Character 26, the old end-of-file mark: the reading ends where it stands.
inline constexpr char kEndOfFileMark = 26;

// Every line of a stored file as StoredLineReader gives them, but for a lone
// character 26 at the very end (the old end-of-file mark), which is no line.
struct StoredFile {
  std::vector<std::string> lines;
  std::vector<bool> endsInLoneCr;  // for each line: ended by a CR that no LF follows
};
StoredFile ReadStoredFile(std::string_view bytes);
std::vector<std::string> SplitStoredLines(std::string_view bytes);

// Why a line ended by a lone CR is damage: the program's reading and the
// data tool's check say it alike.
inline constexpr std::string_view kLoneCrFault =
    "it ends with a carriage return that no line feed follows, which splits a line in two";

// Plain and stored are told apart by the top bits: a stored file's bytes have
// it set (the mask puts it there), a plain file's mostly not.
bool LooksStored(std::string_view bytes);

// Each line scrambled, ended by CR LF.
std::string PackedFile(const std::vector<std::string>& plainLines);

// Each line descrambled, ended by LF.
std::string UnpackedFile(const std::vector<std::string>& storedLines);

}  // namespace talvo
