// The rigctld client against Hamlib's own daemon with its dummy rig (model 1)
// on a free loopback port, read back with Hamlib's rigctl; and against
// stand-ins that refuse, stay silent or answer with an error code.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "rig/rigctld.h"

extern char** environ;

namespace talvo::rig {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A loopback listening socket on a port the system chose.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(fd); }
  Address Where() const { return {"127.0.0.1", std::to_string(port)}; }
  int fd = -1;
  int port = 0;
};

int FreePort() { return Listener().port; }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class Rigctld : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    const std::string port = std::to_string(port_);
    const char* argv[] = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&pid_, "rigctld", nullptr, nullptr, const_cast<char**>(argv), environ), 0)
        << "rigctld (Debian package libhamlib-utils) is needed";
    // Ready when it takes a connection.
    const auto deadline = Steady::now() + 5s;
    while (Steady::now() < deadline) {
      Connection probe(Where(), {});
      if (probe.Open()) return;
      std::this_thread::sleep_for(20ms);
    }
    FAIL() << "rigctld did not listen on port " << port_;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Address Where() const { return {"127.0.0.1", std::to_string(port_)}; }
  std::string Rigctl(const char* command) const {
    return Output("rigctl -m 2 -r 127.0.0.1:" + std::to_string(port_) + " " + command + " 2>&1");
  }
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(Rigctld, TunesTheDialFrequencyAndSidebandAndReadsThemBack) {
  TuneResult r = Tune(Where(), 7506100, "USB");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "tuned " + Where().Text() + " to 7506.1 kHz USB");
  EXPECT_EQ(Rigctl("f"), "7506100\n");
  EXPECT_EQ(Rigctl("m").substr(0, 4), "USB\n");

  r = Tune(Where(), 10001900, "LSB");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Rigctl("f"), "10001900\n");
  EXPECT_EQ(Rigctl("m").substr(0, 4), "LSB\n");
}

TEST_F(Rigctld, OneConnectionCarriesEveryCommandAndReply) {
  Connection rig(Where(), {});
  EXPECT_TRUE(rig.SetFrequency(3620600));
  EXPECT_TRUE(rig.SetMode("LSB"));
  EXPECT_EQ(rig.Frequency(), 3620600);
  EXPECT_EQ(rig.Mode(), "LSB");  // its passband line read too, so the next reply is the frequency's
  EXPECT_EQ(rig.Frequency(), 3620600);
}

TEST(RigctldAbsent, NoDaemonGivesAMessageAtOnce) {
  const int port = FreePort();
  const auto started = Steady::now();
  const TuneResult r = Tune({"127.0.0.1", std::to_string(port)}, 7506100, "USB");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "no rigctld answers at 127.0.0.1:" + std::to_string(port) +
                           " (Connection refused); start it, e.g. rigctld -m MODEL -r PORT, or set TALVO_RIG=host:port");
  EXPECT_LT(Steady::now() - started, 1s);
}

TEST(RigctldAbsent, ASilentDaemonEndsWithinTheReplyLimit) {
  Listener silent;  // accepts (in its backlog) and never answers
  const auto started = Steady::now();
  const TuneResult r = Tune(silent.Where(), 7506100, "USB", {.connect = 300ms, .reply = 300ms});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "rigctld at " + silent.Where().Text() + " gave no answer within 0.3 s");
  EXPECT_LT(Steady::now() - started, 2s);
}

TEST(RigctldAbsent, AnErrorCodeOrAStrangeAnswerIsNamed) {
  struct Case {
    const char* answer;
    std::string message;
  } cases[] = {
      {"RPRT -9\n", "rigctld refused the frequency: RPRT -9 (command rejected by the rig)"},
      {"hello\n", "answered 'hello' to the frequency"},
  };
  for (const Case& c : cases) {
    Listener fake;
    std::thread server([&] {
      const int client = accept(fake.fd, nullptr, nullptr);
      char buffer[64];
      if (read(client, buffer, sizeof buffer) > 0) (void)!write(client, c.answer, strlen(c.answer));
      close(client);
    });
    const TuneResult r = Tune(fake.Where(), 7506100, "USB", {.connect = 1s, .reply = 1s});
    server.join();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
}

TEST(RigAddress, TalvoRigValues) {
  std::string error;
  struct Case {
    const char* value;
    const char* text;  // nullptr: refused
  } cases[] = {
      {nullptr, "localhost:4532"},      {"", "localhost:4532"},     {"radio:4533", "radio:4533"},
      {"radio", "radio:4532"},          {"[::1]:4534", "[::1]:4534"}, {"::1:4534", nullptr},
      {"radio:0", nullptr},             {"radio:65536", nullptr},   {":4532", nullptr},
      {"radio:45x", nullptr},
  };
  for (const Case& c : cases) {
    const auto a = ParseAddress(c.value, error);
    if (c.text) {
      ASSERT_TRUE(a) << c.value << ": " << error;
      EXPECT_EQ(a->Text(), c.text);
    } else {
      EXPECT_FALSE(a) << c.value;
    }
  }
}

}  // namespace
}  // namespace talvo::rig
