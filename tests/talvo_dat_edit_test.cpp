// talvo-dat edit and build into the user's data folder, run as a user runs
// them, with an editor that is a script doing one step each time it is opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/file_size_limit.h"
#include "tests/file_text.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(TALVO_BINARY_DIR) + "/talvo-dat";

// Starts with a blank line and holds a complete station, so it can be appended to the source as it
// is. Its freq row comes last, which lets a test add another row to the same station.
const std::string kAddedStation =
    "\n"
    "station:   Test Added\n"
    "itu:       D\n"
    "source:    a station added by the edit test\n"
    "address:   -\n"
    "marker:    !\n"
    "freq:      TEST1  5000     ALL        1   120/576  the edit test on=2026\n";

std::string Read(const fs::path& path) { return talvo::testing::FileText(path); }

class TalvoDatEdit : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("talvo_dat_edit_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Each opening adds one to the number in "calls" and then runs the step file of that number,
    // if there is one. The step is sourced with ".", so it sees the edited file as $1 and its own
    // exit ends the editor with that status. Without a step the file is left alone and the editor
    // succeeds.
    std::ofstream(dir_ / "editor.sh") << "#!/bin/sh\n"
                                         "n=$(cat '"
                                      << (dir_ / "calls").string() << "' 2>/dev/null || echo 0)\n"
                                      << "n=$((n + 1))\n"
                                      << "echo $n > '" << (dir_ / "calls").string() << "'\n"
                                      << "[ -f '" << dir_.string() << "/step'$n ] && . '" << dir_.string()
                                      << "/step'$n\n"
                                         "exit 0\n";
    // The script is started through EDITOR as a program, and a file written by a stream has no
    // execute permission.
    fs::permissions(dir_ / "editor.sh", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What the editor does when opened the nth time; $1 is the file.
  void Step(int n, const std::string& script) { std::ofstream(dir_ / ("step" + std::to_string(n))) << script; }
  // The text goes into a file of its own and the step only copies it, so it needs no quoting for
  // the shell.
  void Append(int n, const std::string& text) {
    std::ofstream(dir_ / ("text" + std::to_string(n))) << text;
    Step(n, "cat '" + (dir_ / ("text" + std::to_string(n))).string() + "' >> \"$1\"\n");
  }
  int Calls() const { return std::atoi(Read(dir_ / "calls").c_str()); }
  // XDG_DATA_HOME points into the test's folder, so the tool works there and not in the data
  // folder of whoever runs the tests.
  fs::path Folder() const { return dir_ / "xdg" / "talvo"; }

  struct Run {
    int status;
    std::string out, err;
  };
  Run Tool(const std::string& arguments) const {
    // VISUAL is emptied so that an editor set in the caller's environment can't take the place of
    // the script.
    const std::string command = "env VISUAL= EDITOR='" + (dir_ / "editor.sh").string() + "' XDG_DATA_HOME='" +
                                (dir_ / "xdg").string() + "' " + kTool + " " + arguments + " >'" +
                                (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir_ / "out"), Read(dir_ / "err")};
  }

  // The same on a disk full after `bytes`.
  int ToolOnFullDisk(const std::string& arguments, rlim_t bytes) const {
    return talvo::testing::RunWithFileSizeLimit("env VISUAL= EDITOR='" + (dir_ / "editor.sh").string() +
                                                    "' XDG_DATA_HOME='" + (dir_ / "xdg").string() + "' " + kTool +
                                                    " " + arguments + " >/dev/null 2>&1",
                                                bytes);
  }

  fs::path dir_;
};

// The source with its error list put on top would not fit on the disk: the
// edited source stays whole, every station in it.
TEST_F(TalvoDatEdit, AFullDiskLeavesTheEditedSourceWhole) {
  std::string broken;
  for (int n = 0; n < 20; ++n) broken += "freq:      TEST" + std::to_string(n) + "  5000.55  ALL        1   120/576\n";
  Append(1, kAddedStation + broken);
  const std::string shipped = Read(std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt");
  const std::string edited = shipped + kAddedStation + broken;
  // Room for the edited source, not for the list of its twenty errors.
  EXPECT_EQ(ToolOnFullDisk("edit", edited.size() + 200), 2);
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(Read(Folder() / "stations.txt"), edited);
  for (const auto& entry : fs::directory_iterator(Folder()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("stations.txt.")) << entry.path();
}

TEST_F(TalvoDatEdit, AStationAddedIsBuiltIntoTheDataFolder) {
  Append(1, kAddedStation);
  const Run edit = Tool("edit");
  ASSERT_EQ(edit.status, 0) << edit.err;
  EXPECT_EQ(Calls(), 1);
  const std::string shipped = Read(std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt");
  // The edited file has to be the whole shipped source with the new station behind it, nothing
  // else changed.
  EXPECT_EQ(Read(Folder() / "stations.txt"), shipped + kAddedStation) << "a copy of the shipped source, edited";
  for (const char* file : {"TALVO.DAT", "TALVO.ADR", "TALVO.FRQ"}) EXPECT_TRUE(fs::exists(Folder() / file)) << file;
  EXPECT_EQ(Tool("check " + (Folder() / "TALVO.DAT").string()).status, 0);
  // The row gives neither reference nor sideband, and the facts fill in carrier and USB. The first
  // 2026 is the date from on=, the second the station's as-of date, which follows from it as its
  // newest.
  EXPECT_NE(Read(Folder() / "TALVO.FRQ").find("5000.0\tTEST1\tcarrier\tUSB\ton\t2026\t2026\tthe edit test\n"),
            std::string::npos);

  // One station and one station line more than the shipped data, as its size line says.
  ASSERT_EQ(Tool("unpack " + (Folder() / "TALVO.DAT").string() + " " + (dir_ / "mine.txt").string()).status, 0);
  ASSERT_EQ(Tool("unpack " + std::string(TALVO_BINARY_DIR) + "/TALVO.DAT " + (dir_ / "shipped.txt").string()).status, 0);
  // Reads the two numbers behind the last TALVO-SIZES in the unpacked text, station lines first
  // and stations second.
  const auto sizes = [&](const char* plain) {
    const std::string text = Read(dir_ / plain);
    int lines = 0, stations = 0;
    std::sscanf(text.c_str() + text.rfind("TALVO-SIZES "), "TALVO-SIZES %d %d", &lines, &stations);
    return std::pair{lines, stations};
  };
  EXPECT_EQ(sizes("mine.txt"), std::pair(sizes("shipped.txt").first + 1, sizes("shipped.txt").second + 1));

  // build without file names builds the same from the folder's source.
  const std::string built = Read(Folder() / "TALVO.DAT");
  // Removed so that the file compared below can only come from this build.
  fs::remove(Folder() / "TALVO.DAT");
  const Run build = Tool("build");
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(Read(Folder() / "TALVO.DAT"), built);
}

// A source with errors is opened again with them listed at its top; left
// without a change, nothing is built and the data built before stay.
TEST_F(TalvoDatEdit, ABrokenEditLeavesTheDataBuiltBeforeAsItWas) {
  // A good edit comes first, so that there are built files for the broken one to leave alone.
  Append(1, kAddedStation);
  ASSERT_EQ(Tool("edit").status, 0);
  const std::string dat = Read(Folder() / "TALVO.DAT"), frq = Read(Folder() / "TALVO.FRQ");

  // The row joins Test Added, the last station in the file, and lacks its source. The count of
  // openings runs on between runs of the tool, so this is step 2.
  Append(2, "freq:      TEST2  5000.55  ALL        1   120/576\n");
  const Run broken = Tool("edit");
  EXPECT_EQ(broken.status, 1);
  // Opening 1 was the good edit, 2 adds the bad row, and 3 has no step, so the file comes back
  // unchanged and the tool gives up.
  EXPECT_EQ(Calls(), 3) << "opened, opened again with the errors, left without a change";
  EXPECT_EQ(Read(Folder() / "TALVO.DAT"), dat) << "byte for byte";
  EXPECT_EQ(Read(Folder() / "TALVO.FRQ"), frq);
  EXPECT_NE(broken.err.find("still has errors"), std::string::npos) << broken.err;

  // The list names the line as the file now stands, the list above it.
  const std::string text = Read(Folder() / "stations.txt");
  ASSERT_TRUE(text.starts_with("#! talvo-dat edit: nothing was built")) << text.substr(0, 200);
  const std::size_t at = text.find("#! stations.txt:");
  ASSERT_NE(at, std::string::npos);
  // "#! stations.txt:" is 16 characters long, so the number starts right behind it; atoi stops at
  // the first character that is no digit.
  const int line = std::atoi(text.c_str() + at + 16);
  std::istringstream lines(text);
  std::string shown;
  // Lines count from 1, so after that many reads shown holds the line named. The count includes
  // the error list at the top, which pushed the source down.
  for (int n = 0; n < line; ++n) std::getline(lines, shown);
  EXPECT_EQ(shown, "freq:      TEST2  5000.55  ALL        1   120/576") << "line " << line;
  EXPECT_NE(text.find("the row's source"), std::string::npos);
  // The same number has to appear in the error output, so that file and terminal point at one
  // line.
  EXPECT_NE(broken.err.find(std::string((Folder() / "stations.txt").string()) + ":" + std::to_string(line) + ": "),
            std::string::npos)
      << broken.err;
}

TEST_F(TalvoDatEdit, AnErrorCorrectedWhenOpenedAgainIsBuilt) {
  // Works on a copy, as the constant is compared again below. "itu:       D" is 12 characters,
  // replaced by a country code the build refuses.
  Append(1, std::string(kAddedStation).replace(kAddedStation.find("itu:       D"), 12, "itu:       XYZ"));
  // The pattern takes in the whole line from ^ to $, so nothing but the wrong country line is
  // changed.
  Step(2, "sed -i 's/^itu:       XYZ$/itu:       D/' \"$1\"\n");
  const Run edit = Tool("edit");
  EXPECT_EQ(edit.status, 0) << edit.err;
  // A single run of edit opens the editor twice, first for the mistake and then for the
  // correction.
  EXPECT_EQ(Calls(), 2);
  const std::string text = Read(Folder() / "stations.txt");
  EXPECT_EQ(text.find("#!"), std::string::npos) << "the error list is taken away again";
  EXPECT_TRUE(text.ends_with(kAddedStation));
  EXPECT_EQ(Tool("check " + (Folder() / "TALVO.DAT").string()).status, 0);
}

TEST_F(TalvoDatEdit, AnEditorThatFailsBuildsNothing) {
  // The step is sourced, so its exit 3 becomes the status of the editor itself. The tool names the
  // 3 in its message but ends with 1.
  Step(1, "exit 3\n");
  const Run edit = Tool("edit");
  EXPECT_EQ(edit.status, 1);
  EXPECT_NE(edit.err.find("the editor ended with status 3"), std::string::npos) << edit.err;
  // This is the first edit in a fresh folder, so any data file found there would have been built
  // after the editor failed.
  EXPECT_FALSE(fs::exists(Folder() / "TALVO.DAT"));
}

// A command started through the shell, not waited for.
pid_t Start(const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One writer at a time: a build while another writer holds the folder waits,
// says so, and writes only once the other is done.
TEST_F(TalvoDatEdit, ASecondWriterWaitsForTheFirst) {
  fs::create_directories(Folder());
  const int held = ::open((Folder() / ".talvo-dat.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string env = "XDG_DATA_HOME='" + (dir_ / "xdg").string() + "' ";
  const pid_t build = Start(env + kTool + " build " + TALVO_SOURCE_DIR + "/stations/stations.txt >'" +
                            (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'");
  for (int i = 0; i < 200 && Read(dir_ / "err").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Read(dir_ / "err"), "talvo-dat: another talvo-dat (build or edit) is writing " + Folder().string() +
                                    "; waiting for it to end\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(Folder() / "TALVO.DAT")) << "nothing written while the other writer holds the folder";
  ::close(held);
  EXPECT_EQ(Wait(build), 0) << Read(dir_ / "err");
  EXPECT_TRUE(fs::exists(Folder() / "TALVO.DAT"));
}

// Two writers building different sources over and over, and a reader
// meanwhile: every read finds the data file and its frequency facts of one
// build, never one of each (which the facts' check would refuse).
TEST_F(TalvoDatEdit, AReaderNeverSeesAMixedSetWhileTwoWritersBuild) {
  const std::string shipped = Read(std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt");
  std::ofstream(dir_ / "a.txt") << shipped;
  std::ofstream(dir_ / "b.txt") << shipped + kAddedStation;
  const std::string env = "XDG_DATA_HOME='" + (dir_ / "xdg").string() + "' ";
  ASSERT_EQ(std::system((env + kTool + " build " + (dir_ / "a.txt").string() + " >/dev/null 2>&1").c_str()), 0);
  const auto writer = [&](const char* source) {
    return Start("for i in 1 2 3 4 5 6 7 8 9 10 11 12; do " + env + kTool + " build " + (dir_ / source).string() +
                 " >/dev/null 2>&1 || exit 1; done");
  };
  const pid_t a = writer("a.txt"), b = writer("b.txt");
  int reads = 0, failed = 0;
  std::string failure;
  const std::string read = "cd '" + dir_.string() + "' && " + env + kTool + " export csv >/dev/null 2>'" +
                           (dir_ / "read.err").string() + "'";
  std::map<pid_t, int> ended;  // each writer's exit status
  while (ended.size() < 2) {
    ++reads;
    if (std::system(read.c_str()) != 0) ++failed, failure = Read(dir_ / "read.err");
    for (const pid_t writer : {a, b}) {
      int status = 0;
      if (!ended.contains(writer) && waitpid(writer, &status, WNOHANG) == writer)
        ended[writer] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  EXPECT_EQ(ended[a], 0);
  EXPECT_EQ(ended[b], 0);
  EXPECT_GT(reads, 5);
  EXPECT_EQ(failed, 0) << "of " << reads << " reads; " << failure;
  EXPECT_EQ(std::system(read.c_str()), 0) << Read(dir_ / "read.err");
}

}  // namespace
