// Where the program finds its data file: the current directory first, then
// the data directory installed beside its bin/ folder; with neither, the
// error names both.
#include "app/data_lookup.h"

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

TEST_F(DataFileChoiceTest, TheCurrentDirectoryWinsOverTheInstalledOne) {
  Touch(root_ / "here" / kDataFileName);
  Touch(root_ / "share" / "talvo" / kDataFileName);
  const DataFileChoice choice = ChooseDataFile(Installed());
  EXPECT_EQ(choice.path, kDataFileName);
  EXPECT_EQ(choice.notFound, "");
}

TEST_F(DataFileChoiceTest, WithoutOneHereTheInstalledFileIsRead) {
  Touch(root_ / "share" / "talvo" / kDataFileName);
  const DataFileChoice choice = ChooseDataFile(Installed());
  EXPECT_EQ(choice.path, Installed() + "/" + kDataFileName);
  EXPECT_EQ(choice.notFound, "");
}

TEST_F(DataFileChoiceTest, WithNeitherTheCurrentDirectoryIsOpenedAndTheInstalledOneRemembered) {
  Touch(root_ / "share" / "talvo" / "TALVO.ADR");  // an address file alone is no data file
  const DataFileChoice choice = ChooseDataFile(Installed());
  EXPECT_EQ(choice.path, kDataFileName);
  EXPECT_EQ(choice.notFound, Installed());
  EXPECT_EQ(ChooseDataFile("").notFound, "") << "no installed directory known: nothing more to name";
}

TEST(DataLookup, MissingFileErrorNamesBothPlaces) {
  Program p(std::make_unique<ui::MemoryConsole>());
  p.DataFileNotIn = "/usr/share/talvo";
  try {
    LoadTrailerLines(p);
    ADD_FAILURE() << "no fatal error";
  } catch (const ui::FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(), "TALVO.DAT: cannot open: not in the current directory nor in /usr/share/talvo");
  }
}

}  // namespace
}  // namespace talvo
