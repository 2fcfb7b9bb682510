// Where the terminal backend's printouts go: the destination TALVO_PRINTER
// names, the bytes each kind receives, and what happens when one fails.
#include "ui/terminal/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/cp437.h"

namespace talvo::ui {
namespace {

namespace fs = std::filesystem;
using Kind = PrinterDestination::Kind;

// A folder of its own for each test, gone after it.
struct Folder {
  Folder() {
    // mkdtemp writes the final name over the X's, so it needs a buffer of its own that it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "talvo-printer-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
  // Gives a string, not a path, so that it can be joined into commands and messages. The slash
  // binds tighter than the plus: f / "a" + ": b" adds the text after the name.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

std::string Contents(const std::string& path) {
  // A file that cannot be opened reads as empty text, not as an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteScript(const std::string& path, const std::string& body) {
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before it is run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

// Code page 437 as the program prints it: an umlaut, CR LF, a form feed.
const std::string kPrintout(std::string_view("   Index Of Coöperation\r\n   ─────\f\r\n"_cp));
// Only the characters change between the two forms; CR, LF and the form feed stay the same bytes.
const std::string kPrintoutUtf8 = "   Index Of Coöperation\r\n   ─────\f\r\n";

TEST(PrinterDestination, TheSettingChoosesTheKind) {
  struct Case {
    const char* setting;
    bool hasDefault;
    PrinterDestination expected;
  };
  // Null and empty count alike as unset. A leading bar marks a command and is removed. Otherwise
  // the path decides: /dev/null is a character device, while a path that does not exist is taken
  // as a file, blanks and all.
  const Case cases[] = {
      {nullptr, false, {Kind::File, "TALVO.PRN"}},
      {"", false, {Kind::File, "TALVO.PRN"}},
      {nullptr, true, {Kind::Command, "lp"}},
      {"", true, {Kind::Command, "lp"}},
      {"|lp -d Office", true, {Kind::Command, "lp -d Office"}},
      {"/tmp/no such folder/printout.txt", true, {Kind::File, "/tmp/no such folder/printout.txt"}},
      {"/dev/null", true, {Kind::Device, "/dev/null"}},
  };
  for (const Case& c : cases) {
    // Counts the calls, as asking for the default printer may mean running a command.
    int asked = 0;
    const PrinterDestination chosen = ChooseDestination(c.setting, [&] {
      ++asked;
      return c.hasDefault;
    });
    const bool unset = !c.setting || !*c.setting;
    EXPECT_EQ(chosen, c.expected) << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(asked, unset ? 1 : 0) << "the default printer is asked about only when nothing is set";
  }
}

TEST(PrinterDestination, ADefaultPrinterIsWhatLpstatNames) {
  Folder f;
  struct Case {
    const char* name;
    std::string script;
    bool expected;
  };
  // The answer needs both the right text and exit status 0. The second script's text also contains
  // the words "system default destination", so looking for those words alone would give a wrong
  // yes.
  const Case cases[] = {
      {"a default", "echo 'system default destination: Office'", true},
      {"none", "echo 'no system default destination'", false},
      {"lpstat fails", "echo 'system default destination: Office'; exit 1", false},
  };
  for (const Case& c : cases) {
    WriteScript(f / "lpstat", c.script);
    // The slash only joins text, so this is a command line: the script's path with the argument
    // -d.
    EXPECT_EQ(SystemHasDefaultPrinter(f / "lpstat -d"), c.expected) << c.name;
  }
  EXPECT_FALSE(SystemHasDefaultPrinter(f / "no-such-lpstat -d")) << "no CUPS at all";
}

TEST(PrinterDestination, ADeviceGetsCodePage437AndEverythingElseUtf8) {
  EXPECT_EQ(PrintoutBytesFor(Kind::Device, kPrintout), kPrintout);
  EXPECT_EQ(PrintoutBytesFor(Kind::File, kPrintout), kPrintoutUtf8);
  EXPECT_EQ(PrintoutBytesFor(Kind::Command, kPrintout), kPrintoutUtf8);
}

TEST(PrinterDelivery, AFileIsAppendedTo) {
  Folder f;
  const PrinterDestination file{Kind::File, f / "printed"};
  EXPECT_TRUE(DeliverPrintout(file, kPrintout, f / "TALVO.PRN").Delivered());
  // A second delivery must add to the file, not replace it.
  EXPECT_TRUE(DeliverPrintout(file, "second\r\n", f / "TALVO.PRN").Delivered());
  EXPECT_EQ(Contents(f / "printed"), kPrintoutUtf8 + "second\r\n");
  EXPECT_FALSE(fs::exists(f / "TALVO.PRN"));
}

TEST(PrinterDelivery, ACommandGetsTheWholePrintoutOnceOnItsInput) {
  Folder f;
  // The runs file is appended to, so a second run would leave two lines. The script also prints a
  // line of its own, as lp does, and that must not count as a failure.
  WriteScript(f / "print.sh", "cat >'" + f / "received" + "'\necho run >>'" + f / "runs" + "'\necho 'request id is x' ");
  const PrintoutResult result = DeliverPrintout({Kind::Command, "sh '" + f / "print.sh" + "'"}, kPrintout, f / "TALVO.PRN");
  EXPECT_TRUE(result.Delivered()) << result.failure;
  EXPECT_EQ(Contents(f / "received"), kPrintoutUtf8);
  EXPECT_EQ(Contents(f / "runs"), "run\n");
  EXPECT_FALSE(fs::exists(f / "TALVO.PRN"));
}

// Each failure names what failed, and the printout lands in the fallback
// file as UTF-8.
TEST(PrinterDelivery, AFailedDestinationSavesThePrintoutInTheFallbackFile) {
  Folder f;
  // The pipe fills before all is written, so the writer is still busy when a command ends without
  // reading.
  const std::string big(200000, 'x');  // more than a pipe holds
  struct Case {
    const char* name;
    PrinterDestination destination;
    std::string printout;
    std::string failure;
  };
  // /dev/full accepts being opened but refuses each write with "no space left". What a failing
  // command wrote to its error output becomes the end of the message. Exit status 0 is not enough
  // for success: the command that exits without reading still fails. An empty failure text marks
  // the case that is compared only in part.
  const Case cases[] = {
      {"a folder that does not exist",
       {Kind::File, "/nonexistent-talvo/printer"},
       kPrintout,
       "cannot open the printer file /nonexistent-talvo/printer: No such file or directory"},
      {"a device that takes nothing",
       {Kind::Device, "/dev/full"},
       kPrintout,
       "cannot write to the printer device /dev/full: No space left on device"},
      {"a command that fails",
       {Kind::Command, "cat >/dev/null; echo 'lp: no paper' >&2; exit 3"},
       kPrintout,
       "the printer command \"cat >/dev/null; echo 'lp: no paper' >&2; exit 3\" failed with exit status 3: lp: no paper"},
      {"a command that is killed", {Kind::Command, "kill -9 $$"}, big,
       "the printer command \"kill -9 $$\" was ended by signal 9 (Killed)"},
      {"a command that reads nothing", {Kind::Command, "exit 0"}, big,
       "the printer command \"exit 0\" stopped reading before the end of the printout"},
      {"a command that cannot be found", {Kind::Command, "no-such-printer-command"}, kPrintout, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed before each case so that the checks below cannot be met by what the case before it
    // saved.
    fs::remove(f / "TALVO.PRN");
    const PrintoutResult result = DeliverPrintout(c.destination, c.printout, f / "TALVO.PRN");
    // The text after status 127 comes from the shell and differs between shells, so only the part
    // before it is compared.
    if (c.failure.empty())
      EXPECT_NE(result.failure.find("failed with exit status 127: "), std::string::npos) << result.failure;
    else
      EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.savedTo, f / "TALVO.PRN");
    EXPECT_EQ(result.saveFailure, "");
    // The fallback is written in the form for a file even when the destination was a device.
    EXPECT_EQ(Contents(f / "TALVO.PRN"), PrintoutBytesFor(Kind::File, c.printout));
  }
}

TEST(PrinterTimeLimit, SecondsFromTheSetting) {
  using std::chrono::milliseconds;
  // Unset and empty give the default, while a bad value gives nothing, so a caller can tell the
  // two apart.
  EXPECT_EQ(PrinterTimeLimit(nullptr), kDefaultPrinterTimeLimit);
  EXPECT_EQ(PrinterTimeLimit(""), kDefaultPrinterTimeLimit);
  EXPECT_EQ(kDefaultPrinterTimeLimit, milliseconds(10000));
  EXPECT_EQ(PrinterTimeLimit("3"), milliseconds(3000));
  EXPECT_EQ(PrinterTimeLimit("0.25"), milliseconds(250));
  EXPECT_EQ(PrinterTimeLimit("3600"), milliseconds(3600000));
  // The limits are tested from both sides: 0.25 and 3600 seconds are accepted above, 0.05 and 3601
  // are refused here. Text after the number, as in "10s", makes it bad as well.
  for (const char* bad : {"0", "0.05", "-1", "ten", "10s", "3601", "nan", "inf", " "})
    EXPECT_EQ(PrinterTimeLimit(bad), std::nullopt) << bad;
}

// How many processes of the group are alive (ended ones that nobody has
// reaped yet aside).
int LiveMembers(pid_t group) {
  int live = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    // Entries of /proc that are not processes, and processes that end during the loop, read as
    // empty text and are skipped below.
    const std::string stat = Contents((entry.path() / "stat").string());
    // The command name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last one.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    // Skips the parenthesis and the blank. From "812 (sh) S 811 812 ..." this reads state S,
    // parent 811 and process group 812.
    std::istringstream fields(stat.substr(end + 2));
    char state = 0;
    int parent = 0, processGroup = 0;
    fields >> state >> parent >> processGroup;
    if (processGroup == group && state != 'Z' && state != 'X') ++live;
  }
  return live;
}

// A process that opens the FIFO for reading, reads `bytes` of it and then
// keeps it open without reading, until it is killed.
pid_t StalledReader(const std::string& fifo, std::size_t bytes) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Waits here, in the child, until something opens the FIFO for writing.
  const int fd = open(fifo.c_str(), O_RDONLY);
  // A small pipe fills after a few kilobytes, so the writer soon stands still.
  fcntl(fd, F_SETPIPE_SZ, 4096);
  std::string buffer(bytes, '\0');
  // A read may return fewer bytes than asked for, so it repeats until the count is reached or the
  // input ends.
  for (std::size_t got = 0; got < bytes;) {
    const ssize_t n = read(fd, buffer.data() + got, bytes - got);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  // The open descriptor matters: if it were closed, the writer would get an error at once instead
  // of waiting. The child must not return either, or it would go on running the tests.
  for (;;) pause();
}

// Destinations that never take the whole printout fail once the limit has
// passed without progress, and the printout is saved whole; a command that
// overstays is ended with its whole process group.
TEST(PrinterDelivery, ADestinationThatTakesNothingFailsAfterTheTimeLimit) {
  using namespace std::chrono;
  Folder f;
  const std::string big(200000, 'x');  // more than a pipe or a pty holds
  // Short enough for a quick test; the expected messages show it as 0.7 s.
  const milliseconds limit(700);
  ASSERT_EQ(mkfifo((f / "unread").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((f / "stalled").c_str(), 0600), 0);
  // Takes 100 bytes and then stops, so the time limit must count from the last progress and not
  // only from the opening.
  const pid_t reader = StalledReader(f / "stalled", 100);
  // A terminal whose other side reads nothing stands in for an offline printer.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
  const std::string offline = ptsname(master);
  termios raw{};
  const int held = open(offline.c_str(), O_RDWR | O_NOCTTY);
  tcgetattr(held, &raw);
  cfmakeraw(&raw);
  tcsetattr(held, TCSANOW, &raw);

  struct Case {
    const char* name;
    PrinterDestination destination;
    std::string failure;
  };
  // The shell writes its own process number here. The check below uses that number as the process
  // group, so it counts on the command leading a group of its own.
  const std::string pidFile = f / "group";
  // The five cases stop at different points: at the opening, after some bytes, at a full device,
  // at a full pipe, and after the whole printout was read. In the last one cat takes everything,
  // so it is the wait for the command's end that runs out.
  const Case cases[] = {
      {"a FIFO nobody reads", {Kind::File, f / "unread"},
       "cannot open the printer file " + f / "unread" + ": nobody opened it for reading within 0.7 s"},
      {"a FIFO whose reader stops", {Kind::File, f / "stalled"},
       "cannot write to the printer file " + f / "stalled" + ": it took no bytes for 0.7 s"},
      {"a device that takes nothing", {Kind::Device, offline},
       "cannot write to the printer device " + offline + ": it took no bytes for 0.7 s"},
      {"a command that sleeps", {Kind::Command, "echo $$ >'" + pidFile + "'; sleep 600"},
       "the printer command \"echo $$ >'" + pidFile + "'; sleep 600\" took no bytes for 0.7 s and was ended"},
      {"a command that never ends", {Kind::Command, "echo $$ >'" + pidFile + "'; cat >/dev/null; sleep 600"},
       "the printer command \"echo $$ >'" + pidFile + "'; cat >/dev/null; sleep 600\" did not end within 0.7 s "
       "after the printout and was ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(f / "TALVO.PRN");
    // Removed so that the process number read below comes from this case.
    fs::remove(pidFile);
    const auto start = steady_clock::now();
    const PrintoutResult result = DeliverPrintout(c.destination, big, f / "TALVO.PRN", limit);
    const auto took = steady_clock::now() - start;
    EXPECT_EQ(result.failure, c.failure);
    // Not before the limit, which would cut off a slow printer, and not long after it, which would
    // leave the user waiting.
    EXPECT_GE(took, limit);
    EXPECT_LT(took, limit + seconds(1));
    EXPECT_EQ(result.savedTo, f / "TALVO.PRN");
    // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters twice.
    EXPECT_TRUE(Contents(f / "TALVO.PRN") == big) << "the whole printout saved";
    if (c.destination.kind == Kind::Command) {
      // The sleep is a child of the shell, so ending the shell alone would leave a live member in
      // the group.
      EXPECT_EQ(LiveMembers(std::stoi(Contents(pidFile))), 0) << "the command and its children are gone";
    }
  }
  // The reader never ends by itself; it is killed and then reaped so that no process outlives the
  // test.
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
  close(held);
  close(master);
}

TEST(PrinterDelivery, WhenTheFallbackFailsTooTheResultSaysWhy) {
  Folder f;
  // Neither folder exists, so both the delivery and the saving fail, and the result must carry a
  // reason for each.
  const PrintoutResult result =
      DeliverPrintout({Kind::File, "/nonexistent-talvo/printer"}, kPrintout, "/nonexistent-talvo/TALVO.PRN");
  EXPECT_FALSE(result.Delivered());
  EXPECT_EQ(result.savedTo, "");
  EXPECT_EQ(result.saveFailure, "cannot open /nonexistent-talvo/TALVO.PRN: No such file or directory");

  // The fallback file itself failing is not tried twice.
  fs::create_directory(f / "TALVO.PRN");
  // Destination and fallback are the same path, and a folder there makes the opening fail.
  const PrintoutResult itself = DeliverPrintout({Kind::File, f / "TALVO.PRN"}, kPrintout, f / "TALVO.PRN");
  EXPECT_EQ(itself.failure, "cannot open the printer file " + f / "TALVO.PRN" + ": Is a directory");
  EXPECT_EQ(itself.savedTo, "");
  EXPECT_EQ(itself.saveFailure,
            f / "TALVO.PRN" + ", where a printout is saved when printing fails, is the file that failed");
}

// A line printer on a USB or parallel port is a character device; a pty
// stands in for one.
TEST(PrinterDelivery, ADeviceReceivesCodePage437Bytes) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other side cannot be opened before grantpt and unlockpt have succeeded.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  termios raw{};
  tcgetattr(master, &raw);
  // Raw mode stops the terminal from changing the bytes. With output processing on, each LF would
  // arrive as CR LF and the comparison would fail.
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  const std::string slave = ptsname(master);
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);  // keeps what was written readable

  ASSERT_EQ(ChooseDestination(slave.c_str(), [] { return false; }).kind, Kind::Device);
  // The fallback's folder does not exist, so the printout cannot end up there unnoticed.
  const PrintoutResult result = DeliverPrintout({Kind::Device, slave}, kPrintout, "/nonexistent-talvo/TALVO.PRN");
  EXPECT_TRUE(result.Delivered()) << result.failure;

  std::string received;
  char buffer[256];
  pollfd ready{master, POLLIN, 0};
  // The bytes may come in several pieces. The two-second limit ends the loop when too few arrive,
  // and the comparison below then shows what is missing.
  while (received.size() < kPrintout.size() && poll(&ready, 1, 2000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, std::size_t(n));
  }
  EXPECT_EQ(received, kPrintout);
  close(held);
  close(master);
}

}  // namespace
}  // namespace talvo::ui
