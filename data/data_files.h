// How the data layer reaches its files: whole files through a small interface
// the context implements over the console, read line by line as stored lines
// split.  The data layer itself knows no console.
#pragma once

#include <optional>
#include <string>

#include "data/data_codec.h"

namespace talvo {

class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The whole file; nullopt, with the reason in *error, when it cannot be read.
  virtual std::optional<std::string> Load(const std::string& name, std::string* error) = 0;
  // Ends the run with the message, which names the file and what is wrong.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
};

// The one text file the data layer reads at a time.
class TextFile {
 public:
  bool Open(DataFiles& files, const std::string& name, std::string* error = nullptr);
  bool ReadLine(std::string& line);  // false at the end of the file, or with none open
  // Whether the line ReadLine gave last ended with a CR that no LF follows.
  bool LastLineEndedByLoneCr() const { return lines_ && lines_->LastEndedByLoneCr(); }
  void Close();
  // Empty when no file is open.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::optional<StoredLineReader> lines_;
};

}  // namespace talvo
