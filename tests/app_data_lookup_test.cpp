// Where the program finds its data file: the current directory first, then
// the user's data folder, then the data directory installed beside its bin/
// folder; with none, the error names every place.
#include "data/data_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "context/program.h"
#include "data/data_file.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

TEST(DataLookup, InstalledDirectoryIsShareTalvoBesideTheProgramsFolder) {
  struct Case {
    std::string executable, directory;
  };
  const Case cases[] = {
      {"/usr/bin/talvo", "/usr/share/talvo"},
      {"/opt/radio/bin/talvo", "/opt/radio/share/talvo"},
      {"/home/ham/build/talvo", "/home/ham/share/talvo"},
      {"/talvo", "/share/talvo"},
      {"talvo", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InstalledDataDirectory(c.executable), c.directory) << c.executable;
}

// A current directory and an installed data directory, each holding a data
// file or not; the test's own current directory is put back afterwards.
class DataFileChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("data_lookup_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "here");
    fs::create_directories(root_ / "share" / "talvo");
    previous_ = fs::current_path();
    fs::current_path(root_ / "here");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  std::string Installed() const { return (root_ / "share" / "talvo").string(); }

  fs::path root_, previous_;
};

// The first of the current directory, the user's folder and the installed
// one that holds TALVO.DAT wins; with none, every place is named.
TEST_F(DataFileChoiceTest, TheFirstPlaceHoldingADataFileWins) {
  struct Case {
    const char* what;
    bool here, user, installed;
    std::string path, notFound;  // "USER" and "INSTALLED" stand for those folders
  };
  const Case cases[] = {
      {"all three", true, true, true, kDataFileName, ""},
      {"the user's and the installed", false, true, true, "USER/TALVO.DAT", ""},
      {"the installed only", false, false, true, "INSTALLED/TALVO.DAT", ""},
      {"none", false, false, false, kDataFileName, "USER nor in INSTALLED"},
  };
  const std::string user = (root_ / "user").string();
  for (const Case& c : cases) {
    fs::remove_all(root_ / "user");
    fs::remove_all(root_ / "share");
    fs::remove(root_ / "here" / kDataFileName);
    fs::create_directories(root_ / "user");
    fs::create_directories(root_ / "share" / "talvo");
    Touch(root_ / "user" / "TALVO.ADR");  // an address file alone is no data file
    if (c.here) Touch(root_ / "here" / kDataFileName);
    if (c.user) Touch(root_ / "user" / kDataFileName);
    if (c.installed) Touch(root_ / "share" / "talvo" / kDataFileName);
    const auto named = [&](std::string text) {
      for (const auto& [word, folder] : {std::pair{std::string("USER"), user}, std::pair{std::string("INSTALLED"), Installed()}})
        for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), folder);
      return text;
    };
    const DataFileChoice choice = ChooseDataFile(Installed(), user);
    EXPECT_EQ(choice.path, named(c.path)) << c.what;
    EXPECT_EQ(choice.notFound, named(c.notFound)) << c.what;
  }
  EXPECT_EQ(ChooseDataFile("", "").notFound, "") << "no folder known: nothing more to name";
  EXPECT_EQ(ChooseDataFile(Installed(), "").notFound, Installed());
}

TEST(DataLookup, TheUserFolderFollowsXdgDataHome) {
  EXPECT_EQ(UserDataDirectory("/data/me", "/home/me"), "/data/me/talvo");
  EXPECT_EQ(UserDataDirectory(nullptr, "/home/me"), "/home/me/.local/share/talvo");
  EXPECT_EQ(UserDataDirectory("", "/home/me"), "/home/me/.local/share/talvo");
  EXPECT_EQ(UserDataDirectory("relative/dir", "/home/me"), "/home/me/.local/share/talvo") << "a relative one is ignored";
  EXPECT_EQ(UserDataDirectory(nullptr, nullptr), "");
}

TEST(DataLookup, MissingFileErrorNamesEveryPlace) {
  Program p(std::make_unique<ui::MemoryConsole>());
  p.dataFile.notFound = "/home/me/.local/share/talvo nor in /usr/share/talvo";
  try {
    LoadTrailerLines(p);
    ADD_FAILURE() << "no fatal error";
  } catch (const ui::FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(), "TALVO.DAT: cannot open: not in the current directory nor in /home/me/.local/share/talvo nor in "
                 "/usr/share/talvo");
  }
}

}  // namespace
}  // namespace talvo
