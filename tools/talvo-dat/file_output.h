// Writing the user's data files so that nothing is lost: a set of files
// replaced as one, and one writer at a time (one file alone:
// ui/replace_file.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ui/replace_file.h"

namespace talvo {

// Files that belong together (a data file and the files beside it) replaced
// as one: each added with one Add.
class FileSet {
 public:
  void Add(std::string name, std::string bytes) { files_.push_back({std::move(name), std::move(bytes)}); }

  // All or none: every file to a temporary file beside it, then each renamed
  // into place.
  bool Write(std::string& error) const;

  // Into the data folder `folder` (the names relative to it): a new
  // generation folder holding every file, switched in by one rename of the
  // folder's link (data/data_lookup.h), so that a reader sees one whole set or
  // the other, never a mix, even while this runs.  Generations older than
  // the one replaced are removed once no reader can be reading them.
  bool WriteGeneration(const std::string& folder, std::string& error) const;

 private:
  struct File {
    std::string name, bytes;
  };
  std::vector<File> files_;
};

// One writer at a time in a folder: the lock is held from Take until this
// goes.  A second writer waits for it, saying so on `waiting`.
class WriterLock {
 public:
  WriterLock() = default;
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock();
  bool Take(const std::string& folder, std::ostream& waiting, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace talvo
