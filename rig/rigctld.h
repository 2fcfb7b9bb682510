// A client of Hamlib's network rig control daemon, rigctld: one command a
// line, "get" commands answered by their values one a line or by "RPRT n"
// (n < 0) on failure, "set" commands by "RPRT n" (0 for success).
#pragma once

#include <netdb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::rig {

inline constexpr const char* kDefaultAddress = "localhost:4532";

struct Address {
  std::string host;
  std::string port;
  std::string Text() const;  // "host:port", an IPv6 host in brackets
};

// The TALVO_RIG value: host:port, [v6-address]:port, host alone (port 4532)
// or unset / empty (localhost:4532); nullopt with the reason when malformed.
std::optional<Address> ParseAddress(const char* value, std::string& error);

// The host-name lookup, getaddrinfo's shape; tests put a resolver that never
// answers in its place.
using NameLookup = std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** found)>;

// No outside party is waited for longer than this: the connection's limit
// holds for the name lookup and the connect together.
struct Limits {
  std::chrono::milliseconds connect{1500};
  std::chrono::milliseconds reply{2000};
  NameLookup lookup = ::getaddrinfo;
};

// What a nonzero RPRT code means, as Hamlib numbers its errors.
std::string ReplyCodeText(int code);

class Connection {
 public:
  Connection(Address address, Limits limits) : address_(std::move(address)), limits_(limits) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Each gives false (or nullopt) with Error() saying what went wrong.
  bool Open();
  bool SetFrequency(int64_t hz);          // F
  bool SetMode(std::string_view mode);    // M mode 0: the rig's own passband
  std::optional<int64_t> Frequency();     // f
  std::optional<std::string> Mode();      // m: the mode line (the passband line read and dropped)

  const std::string& Error() const { return error_; }
  const Address& Where() const { return address_; }
  // Whether the daemon closed the connection under a command.  rigctld
  // (Hamlib 4.5) closes a client's socket twice as its thread ends, so a
  // connection made just then may be closed by a stray close of another's.
  bool ClosedByDaemon() const { return closedByDaemon_; }

 private:
  bool Send(const std::string& line);
  std::optional<std::string> ReadLine();
  bool Set(const std::string& command, const char* what);
  std::optional<std::vector<std::string>> Get(const std::string& command, std::size_t lines, const char* what);
  bool Fail(std::string message);

  Address address_;
  Limits limits_;
  int fd_ = -1;
  std::string buffer_;
  std::string error_;
  bool closedByDaemon_ = false;
};

struct TuneResult {
  bool ok = false;
  std::string message;  // what was done and read back, or what failed
};

// How many connections an exchange is tried on when the daemon closes each
// under it (see rigctld.cpp).
inline constexpr int kConnectionTries = 4;

// What the rig is set to, for a status line: "rigctld at HOST:PORT: 7506.1
// kHz USB", or what failed.
std::string Status(const Address& address, Limits limits = {});

// Connects, sets the dial frequency and the mode, reads both back and
// compares them.
TuneResult Tune(const Address& address, int64_t hz, std::string_view mode, Limits limits = {});

}  // namespace talvo::rig
