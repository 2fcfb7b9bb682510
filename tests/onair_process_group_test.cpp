// A command's process group ends whole, however the command treats SIGTERM
// and however the program that started it ends, SIGKILL included.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "onair/process_group.h"
#include "tests/process_group_support.h"

namespace talvo::onair {
namespace {

using namespace std::chrono_literals;
using testing::AwaitMembers;
using testing::kStubbornPipeline;
using testing::Members;

TEST(ProcessGroup, EndsOnlyWhenEveryMemberIsGone) {
  ProcessGroup group(300ms);
  std::string error;
  ASSERT_TRUE(group.Start({kStubbornPipeline, {}}, error)) << error;
  const pid_t id = group.Pid();
  ASSERT_TRUE(AwaitMembers(id, 3));
  const auto started = std::chrono::steady_clock::now();
  const GroupEnd end = group.End();
  EXPECT_TRUE(end.killed);
  EXPECT_FALSE(end.byItself);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(Members(id), std::vector<pid_t>{});
  EXPECT_FALSE(group.Running());
}

TEST(ProcessGroup, AShellThatEndsByItselfTakesItsGroupAlong) {
  struct Case {
    const char* command;
    std::string text;
  } cases[] = {
      {"exit 3", "exit 3"},
      {"no-such-command-of-talvo", "exit 127"},
      // Gone at once, its background job left behind: that is ended too.
      {"(trap '' TERM; exec sleep 600) & exit 0", "exit 0"},
  };
  for (const Case& c : cases) {
    ProcessGroup group(300ms);
    std::string error;
    ASSERT_TRUE(group.Start({c.command, {}}, error)) << error;
    const pid_t id = group.Pid();
    pollfd p{group.EndFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << c.command;
    EXPECT_FALSE(group.Running());
    EXPECT_TRUE(group.Ended().byItself) << c.command;
    EXPECT_EQ(group.Ended().Text(), c.text) << c.command;
    EXPECT_EQ(Members(id), std::vector<pid_t>{}) << c.command;
  }
}

// The program that started the group is killed outright: nothing of ours
// runs any more, and still the group ends.
TEST(ProcessGroup, EndsWhenItsProgramIsKilled) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t program = fork();
  if (program == 0) {
    close(report[0]);
    ProcessGroup group(300ms);
    std::string error;
    if (!group.Start({kStubbornPipeline, {}}, error)) _exit(1);
    const pid_t id = group.Pid();
    (void)!write(report[1], &id, sizeof id);
    pause();
    _exit(0);
  }
  close(report[1]);
  pid_t id = -1;
  ASSERT_EQ(read(report[0], &id, sizeof id), ssize_t(sizeof id));
  close(report[0]);
  ASSERT_TRUE(AwaitMembers(id, 3));
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  std::vector<pid_t> left = Members(id);
  for (int i = 0; i < 500 && !left.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    left = Members(id);
  }
  EXPECT_EQ(left, std::vector<pid_t>{});
}

TEST(ProcessGroup, TheCommandGetsItsEnvironmentAndDescriptors) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  ProcessGroup group;
  std::string error;
  ASSERT_TRUE(group.Start({"printf '%s' \"$TALVO_TEST_VALUE\"; ls /proc/self/fd | wc -l",
                           {{"TALVO_TEST_VALUE", "a b"}}, -1, out[1], -1},
                          error))
      << error;
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  // 0, 1, 2 and the one ls opens to read the folder: nothing of ours leaks in.
  EXPECT_EQ(text, "a b4\n");
  EXPECT_EQ(group.End().Text(), "exit 0");
}

}  // namespace
}  // namespace talvo::onair
