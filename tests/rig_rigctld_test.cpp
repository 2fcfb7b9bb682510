// The rigctld client against Hamlib's own daemon with its dummy rig (model 1)
// on a free loopback port, read back with Hamlib's rigctl; and against
// stand-ins that refuse, stay silent or answer with an error code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "rig/rigctld.h"
#include "tests/rig_test_support.h"

namespace talvo::rig {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

using testing::DummyRig;
using testing::FreePort;
using testing::Listener;

// Exercises tuning, status texts, a single connection and address parsing of the rigctld client.
// Tests on the Rigctld fixture talk to a dummy rig held by the fixture and read the outcome back
// through a separate client, so the code under test does not vouch for itself. The other
// connection tests use a port without a listener, a listener that stays silent, or one served by a
// thread with scripted answers. Those threads borrow the test's local variables, so each is joined
// before the results are final and the locals go away.
class Rigctld : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so a rig that did not start is
  // reported once with its own error text.
  void SetUp() override { ASSERT_EQ(rig_.Error(), ""); }
  Address Where() const { return rig_.Where(); }
  std::string Rigctl(const char* command) const { return rig_.Rigctl(command); }
  DummyRig rig_;
};

TEST_F(Rigctld, TunesTheDialFrequencyAndSidebandAndReadsThemBack) {
  TuneResult r = Tune(Where(), 7506100, "USB");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "tuned " + Where().Text() + " to 7506.1 kHz USB");
  EXPECT_EQ(Rigctl("f"), "7506100\n");
  // The reply to m has a passband line after the mode, and comparing four characters leaves that
  // width open.
  EXPECT_EQ(Rigctl("m").substr(0, 4), "USB\n");

  r = Tune(Where(), 10001900, "LSB");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Rigctl("f"), "10001900\n");
  EXPECT_EQ(Rigctl("m").substr(0, 4), "LSB\n");
}

TEST_F(Rigctld, StatusAndTuningSayTheFigureAsSet) {
  struct Case {
    int64_t hz;
    const char* khz;
  } cases[] = {{4608100, "4608.1"}, {4197850, "4197.85"}, {14000000, "14000.0"}, {8000001, "8000.001"}};
  // The kHz figure keeps the digits that matter and at least one decimal: 4197850 Hz gives
  // 4197.85, 14000000 gives 14000.0, and 8000001 keeps all three places as 8000.001.
  for (const Case& c : cases) {
    const TuneResult r = Tune(Where(), c.hz, "USB");
    EXPECT_EQ(r.message, "tuned " + Where().Text() + " to " + c.khz + " kHz USB");
    EXPECT_EQ(Status(Where()), "rigctld at " + Where().Text() + ": " + c.khz + " kHz USB");
  }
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
  // rfind with position 0 can match only at the start, so this tests the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(Status({"127.0.0.1", std::to_string(port)}).rfind("no rigctld answers at 127.0.0.1:", 0), 0u);
}

TEST(RigctldAbsent, ASilentDaemonEndsWithinTheReplyLimit) {
  Listener silent;  // accepts (in its backlog) and never answers
  const auto started = Steady::now();
  // The backlog completes the connection, so it is the reply limit that runs out here; 300 ms
  // appears in the message as 0.3 s.
  const TuneResult r = Tune(silent.Where(), 7506100, "USB", {.connect = 300ms, .reply = 300ms});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "rigctld at " + silent.Where().Text() + " gave no answer within 0.3 s");
  EXPECT_LT(Steady::now() - started, 2s);
}

TEST(RigctldAbsent, ASilentNameResolverEndsWithinTheConnectionLimit) {
  // A resolver that answers after ten seconds, as one that drops the query.
  struct Silent {
    std::mutex mutex;
    std::condition_variable released;
    bool go = false, returned = false;
  };
  // The lookup may still be running after Tune has given up. The lambda holds its own shared
  // pointer, so the mutex and flags live as long as either side needs them.
  auto silent = std::make_shared<Silent>();
  Limits limits{.connect = 300ms, .reply = 300ms};
  limits.lookup = [silent](const char*, const char*, const addrinfo*, addrinfo**) {
    std::unique_lock lock(silent->mutex);
    silent->released.wait_for(lock, 10s, [&] { return silent->go; });
    silent->returned = true;
    silent->released.notify_all();
    return EAI_AGAIN;
  };
  const auto started = Steady::now();
  const TuneResult r = Tune({"radio.invalid", "4532"}, 7506100, "USB", limits);
  EXPECT_LT(Steady::now() - started, 1s);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "no rigctld answers at radio.invalid:4532: the name lookup of radio.invalid took longer than 0.3 s");
  // An address needs no resolver at all.
  EXPECT_EQ(Tune({"127.0.0.1", std::to_string(FreePort())}, 7506100, "USB", limits).message.find("name lookup"),
            std::string::npos);
  // Lets the waiting lookup go and gives it up to five seconds to report back, instead of leaving
  // it asleep for the rest of its ten. Waiting releases the mutex, which the lookup needs to go
  // on.
  std::unique_lock lock(silent->mutex);
  silent->go = true;
  silent->released.notify_all();
  silent->released.wait_for(lock, 5s, [&] { return silent->returned; });
}

// A stand-in daemon that answers the first command with `answer`.
std::string AnswerOnce(const std::string& answer, bool askStatus) {
  Listener fake;
  std::thread server([&] {
    const int client = accept(fake.fd, nullptr, nullptr);
    char buffer[64];
    // One read is taken as one command. The negation before the cast quiets the compiler's warning
    // about an unused result, which a plain cast may not do.
    if (read(client, buffer, sizeof buffer) > 0) (void)!write(client, answer.data(), answer.size());
    close(client);
  });
  const std::string message = askStatus ? Status(fake.Where(), {.connect = 1s, .reply = 1s})
                                        : Tune(fake.Where(), 7506100, "USB", {.connect = 1s, .reply = 1s}).message;
  // The thread uses fake and answer by reference, so it must end before this function returns.
  server.join();
  return message;
}

TEST(RigctldAbsent, AnErrorCodeOrAStrangeAnswerIsNamed) {
  struct Case {
    std::string answer;
    bool askStatus;  // the answer to "f", else to "F"
    std::string message;
  } cases[] = {
      {"RPRT -9\n", false, "rigctld refused the frequency: RPRT -9 (command rejected by the rig)"},
      {"hello\n", false, "answered 'hello' to the frequency"},
      {"RPRT -\n", false, "answered 'RPRT -' to the frequency"},
      {"RPRT --5\n", false, "answered 'RPRT --5' to the frequency"},
      {"RPRT 99999999999999999999\n", false, "answered 'RPRT 99999999999999999999' to the frequency"},
      {"RPRT -5x\n", false, "answered 'RPRT -5x' to the frequency"},
      {"RPRT 99999999999999999999\n", true, "answered 'RPRT 99999999999999999999' when asked to read the frequency"},
      {"RPRT -11\n", true, "rigctld could not read the frequency: RPRT -11 (function not available)"},
      {"nan\n", true, "answered 'nan' for the frequency"},
      {"1e300\n", true, "answered '1e300' for the frequency"},
      {"-7000\n", true, "answered '-7000' for the frequency"},
      {"7506100 Hz\n", true, "answered '7506100 Hz' for the frequency"},
      {std::string("\x1b[2J\x1b]0;x\x07V\0MC\n", 15), true, "answered '\\e[2J\\e]0;x\\x07V\\0MC' for the frequency"},
  };
  // Only RPRT with a well-formed number counts as an error code; a doubled sign, trailing letters
  // or a number too large for 64 bits is quoted as a strange answer. A frequency must likewise be
  // a plain, non-negative number within range. In the last case the length of 15 is given because
  // the text contains a zero byte, and its control bytes must come out as visible escapes.
  for (const Case& c : cases) {
    const std::string message = AnswerOnce(c.answer, c.askStatus);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  }
}

// rigctld 4.5 closes an ending client's socket twice, and the stray close
// can land on the next client's: a connection closed under a command is
// made once more, and only once.
TEST(RigctldAbsent, AConnectionTheDaemonClosesIsMadeAgain) {
  for (const int closedFirst : {1, kConnectionTries - 1, kConnectionTries}) {
    Listener fake;
    // A plain int is enough, because the server thread alone writes it and the test reads it after
    // join.
    int connections = 0;
    std::thread server([&] {
      for (int n = 0; n < kConnectionTries; ++n) {
        const int client = accept(fake.fd, nullptr, nullptr);
        // Shutting down the listening socket makes a blocked accept fail, which ends the thread
        // when the client needed fewer connections than the loop allows.
        if (client < 0) return;
        ++connections;
        if (n < closedFirst) {
          char buffer[64];
          (void)!read(client, buffer, sizeof buffer);
          close(client);
          continue;
        }
        // A dummy rig's answers, a command a line.
        std::string pending;
        char buffer[256];
        // TCP keeps no command boundaries, so a read may bring part of a command or several. Bytes
        // gather in pending, and each newline releases one command, answered by its first letter.
        for (ssize_t got; (got = read(client, buffer, sizeof buffer)) > 0;) {
          pending.append(buffer, std::size_t(got));
          for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const char command = pending[0];
            const std::string answer = command == 'f' ? "7506100\n" : command == 'm' ? "USB\n2400\n" : "RPRT 0\n";
            (void)!write(client, answer.data(), answer.size());
          }
        }
        close(client);
      }
    });
    const TuneResult r = Tune(fake.Where(), 7506100, "USB", {.connect = 1s, .reply = 1s});
    shutdown(fake.fd, SHUT_RDWR);  // a connection not made is not waited for
    server.join();
    // With one connection closed, a second is expected. When all kConnectionTries are closed, the
    // count stops at that limit and the tuning fails.
    EXPECT_EQ(connections, std::min(closedFirst + 1, kConnectionTries)) << closedFirst;
    if (closedFirst < kConnectionTries) {
      EXPECT_TRUE(r.ok) << r.message;
      EXPECT_EQ(r.message, "tuned " + fake.Where().Text() + " to 7506.1 kHz USB");
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.message, "rigctld at " + fake.Where().Text() + " closed the connection");
    }
  }
}

TEST(RigctldAbsent, AFrequencyWithADecimalPartIsRounded) {
  Listener fake;
  std::thread server([&] {
    const int client = accept(fake.fd, nullptr, nullptr);
    char buffer[64];
    // Rounding gives 7506100 Hz, shown as 7506.1 kHz; cutting off the decimals would give
    // 7506.099. The byte counts 10 and 9 must match the two texts.
    if (read(client, buffer, sizeof buffer) > 0) (void)!write(client, "7506099.6\n", 10);
    if (read(client, buffer, sizeof buffer) > 0) (void)!write(client, "USB\n2400\n", 9);
    close(client);
  });
  EXPECT_EQ(Status(fake.Where(), {.connect = 1s, .reply = 1s}), "rigctld at " + fake.Where().Text() + ": 7506.1 kHz USB");
  server.join();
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
  // An unset or empty value gives localhost:4532, and a host alone gets port 4532. An IPv6 address
  // needs brackets before a port, since ::1:4534 does not show where the address ends. Ports 0 and
  // 65536 lie just outside the accepted range.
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
