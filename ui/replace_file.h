// Writing a file so that nothing is lost: it goes to a temporary file beside
// it and is renamed over the old one only once it is whole and on the disk,
// so a full disk or any other failure leaves the old file as it was.
#pragma once

#include <string>

namespace talvo {

// One file written aside, put in place by Commit; a file never committed has
// its temporary removed.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept;
  ~PendingFile();

  // false with `error` ("cannot write NAME: why; NAME left as it was").
  bool Write(const std::string& name, const std::string& bytes, std::string& error);
  bool Commit(std::string& error);

  const std::string& Name() const { return name_; }

 private:
  std::string name_, temporary_;
};

// Write and Commit of one file.
bool ReplaceFile(const std::string& name, const std::string& bytes, std::string& error);

}  // namespace talvo
