// Hamlib's rigctld with its dummy rig (model 1) on a free loopback port for
// the tuning tests, read back with Hamlib's rigctl; ended with the test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "rig/rigctld.h"

extern char** environ;

namespace talvo::testing {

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
  rig::Address Where() const { return {"127.0.0.1", std::to_string(port)}; }
  int fd = -1;
  int port = 0;
};

// A port nothing listens on (once the listener is gone).
inline int FreePort() { return Listener().port; }

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class DummyRig {
 public:
  // Empty Error() when it listens.
  DummyRig() : port_(FreePort()) {
    const std::string port = std::to_string(port_);
    const char* argv[] = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), nullptr};
    if (posix_spawnp(&pid_, "rigctld", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
      error_ = "rigctld (Debian package libhamlib-utils) is needed";
      return;
    }
    // Ready when it takes a connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      rig::Connection probe(Where(), {});
      if (probe.Open()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "rigctld did not listen on port " + port;
  }
  ~DummyRig() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  DummyRig(const DummyRig&) = delete;
  DummyRig& operator=(const DummyRig&) = delete;

  const std::string& Error() const { return error_; }
  rig::Address Where() const { return {"127.0.0.1", std::to_string(port_)}; }
  // rigctl -m 2 -r 127.0.0.1:PORT COMMAND: what it prints.
  std::string Rigctl(const char* command) const {
    return CommandOutput("rigctl -m 2 -r 127.0.0.1:" + std::to_string(port_) + " " + command + " 2>&1");
  }

 private:
  int port_;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace talvo::testing
