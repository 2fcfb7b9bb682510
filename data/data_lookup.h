// Where the program finds TALVO.DAT: in the current directory, as it always
// did, else in the user's data folder, else in the data directory installed
// beside its bin/ folder.
#pragma once

#include <string>

#include "data/user_data.h"

namespace talvo {

// <prefix>/share/talvo for the executable <prefix>/bin/talvo, so that any
// install prefix works without rebuilding.  Empty when the path has no folder.
std::string InstalledDataDirectory(const std::string& executablePath);

// The executable's own path, symbolic links resolved; empty when unknown.
std::string RunningExecutablePath();

// A data folder that talvo-dat builds into holds its files as one set: each
// of TALVO.DAT, TALVO.ADR, TALVO.FRQ (and any file added to the set) is a
// link to ".set/NAME", and ".set" a link to the generation folder
// ".sets/GENERATION" that holds them all, switched by one rename.  A reader
// resolves ".set" once and reads every file of the set from that generation.
inline constexpr const char* kDataSetLink = ".set";
inline constexpr const char* kDataSetsFolder = ".sets";
// The lock file of the folder's writers.
inline constexpr const char* kWriterLockFile = ".talvo-dat.lock";

// The file of such a set as one generation holds it ("FOLDER/.sets/G/NAME"),
// so that the files beside it are of the same set; any other path as it is.
std::string ResolveDataSet(const std::string& path);

// Where the data file is read from, as every reader of it is given it; the
// address and frequency facts files sit beside it.
struct DataFileChoice {
  std::string path = "TALVO.DAT";  // what to open
  std::string notFound;  // the other places looked in, when none holds the file, so the error can name them
};

// TALVO.DAT in the current directory when it is there, else the one in
// userDirectory (data/user_data.h), else the one in installedDirectory; with
// none, the current directory's name, so the open fails as it always did and
// the error can name every place.
DataFileChoice ChooseDataFile(const std::string& installedDirectory,
                              const std::string& userDirectory = UserDataDirectory());

}  // namespace talvo
