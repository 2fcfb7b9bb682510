/*
 * Speaks rigctld's line protocol over a non-blocking TCP socket, with a deadline on the waits.
 * Status and Tune hand an exchange to OnceMoreIfClosed, which runs it on a fresh Connection; the
 * exchange goes through Set or Get, and these Send one command line and take the answer with
 * ReadLine. Send opens the socket when there is none, so no separate connect step is needed. A
 * failure leaves its text in error_; Fail also closes the socket, while a plain RPRT refusal
 * leaves it open. closedByDaemon_ is what decides whether the exchange is tried again.
 */
#include "rig/rigctld.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/shown_text.h"

namespace talvo::rig {

namespace {

using Steady = std::chrono::steady_clock;

// Waits for the socket until the deadline; false when it passed.
bool WaitFor(int fd, short events, Steady::time_point deadline) {
  // The time left is worked out anew on each round, so a signal (EINTR) does not lengthen the
  // wait. Less than a whole millisecond left counts as passed. True can also mean an error or
  // hang-up on the socket, which the caller's next socket call then reports.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, int(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// No rig tunes past this; a reply beyond it is no frequency.
constexpr double kHighestHertz = 1e12;

// A reply line as a message quotes it.
std::string Quoted(const std::string& line) { return "'" + ShownText(line) + "'"; }

// Rounds to tenths and drops a zero tenth: 1500 ms gives "1.5 s", 2000 ms gives "2 s".
std::string Seconds(std::chrono::milliseconds ms) {
  const auto tenths = (ms.count() + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

// getaddrinfo cannot be given a time limit, so a name (not an address, which
// needs no resolver) is looked up on a thread of its own that is left behind
// when the limit passes; it frees what it finds once it ends.
struct Lookup {
  // Guards the fields below, which the waiting caller and the lookup thread share.
  std::mutex mutex;
  std::condition_variable done;
  // `finished` is the wait's condition, so a spurious wake-up is not taken for a result.
  // `abandoned` tells the thread that nobody will collect the list.
  bool finished = false, abandoned = false;
  int result = 0;
  addrinfo* found = nullptr;
};

// 0 and the addresses, a getaddrinfo error, or EAI_AGAIN with `late` set
// when the limit passed.
int LookUp(const Address& address, const NameLookup& lookup, Steady::time_point deadline, addrinfo** found,
           bool& late) {
  late = false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo numeric = hints;
  numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  // With AI_NUMERICHOST a name fails here at once instead of going to a resolver, so a plain
  // address costs no thread.
  if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &numeric, found) == 0) return 0;
  auto state = std::make_shared<Lookup>();
  // Everything is captured by value, the state through a shared_ptr: the thread can outlive this
  // call and the caller's Address.
  std::thread([state, lookup, hints, host = address.host, port = address.port] {
    addrinfo* result = nullptr;
    const int e = lookup(host.c_str(), port.c_str(), &hints, &result);
    std::lock_guard lock(state->mutex);
    // Both sides change the flags under the mutex, so the list has one owner: this thread frees it
    // if the caller has left, otherwise the caller receives it and must free it.
    if (state->abandoned) {
      if (e == 0 && result) freeaddrinfo(result);
    } else {
      state->result = e;
      state->found = e == 0 ? result : nullptr;
    }
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock lock(state->mutex);
  // The condition is checked once more at the deadline, so a result that came just in time is
  // still used.
  if (!state->done.wait_until(lock, deadline, [&] { return state->finished; })) {
    state->abandoned = true;
    late = true;
    return EAI_AGAIN;
  }
  *found = state->found;
  return state->result;
}

}  // namespace

// Among hosts from ParseAddress only a bracketed one can hold a colon; the brackets keep its
// colons apart from the port's: "::1" and "4532" give "[::1]:4532".
std::string Address::Text() const {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
}

std::optional<Address> ParseAddress(const char* value, std::string& error) {
  std::string text = value ? value : "";
  if (text.empty()) text = kDefaultAddress;
  Address a;
  if (text.front() == '[') {
    const auto close = text.find(']');
    // After the bracket comes either the end of the text or a colon and the port: "[::1]" takes
    // port 4532, "[::1]x" is refused.
    if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
      error = "TALVO_RIG '" + text + "': host:port or [address]:port expected";
      return std::nullopt;
    }
    a.host = text.substr(1, close - 1);
    a.port = close + 1 < text.size() ? text.substr(close + 2) : "4532";
  } else {
    const auto colon = text.rfind(':');
    // First and last colon differ when there are two or more; in "::1:4532" nothing tells where
    // the address ends and the port begins.
    if (colon != std::string::npos && text.find(':') != colon) {
      error = "TALVO_RIG '" + text + "': an IPv6 address goes in brackets, as [::1]:4532";
      return std::nullopt;
    }
    // Without a colon the npos makes substr take the whole text as the host.
    a.host = text.substr(0, colon);
    a.port = colon == std::string::npos ? "4532" : text.substr(colon + 1);
  }
  // The order matters: at most five characters, all digits, are established before std::stoi runs,
  // so it can neither throw nor overflow. "0" and "70000" get that far and fail the range.
  const bool portOk = !a.port.empty() && a.port.size() <= 5 &&
                      a.port.find_first_not_of("0123456789") == std::string::npos && std::stoi(a.port) > 0 &&
                      std::stoi(a.port) < 65536;
  if (a.host.empty() || !portOk) {
    error = "TALVO_RIG '" + text + "': host:port expected, the port from 1 to 65535";
    return std::nullopt;
  }
  return a;
}

std::string ReplyCodeText(int code) {
  switch (code) {
    case -1: return "invalid parameter";
    case -4: return "function not implemented";
    case -5: return "communication timed out";
    case -6: return "input/output error";
    case -8: return "protocol error";
    case -9: return "command rejected by the rig";
    case -11: return "function not available";
    default: return "error " + std::to_string(code);
  }
}

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

// Gives false so that a bool method can end in `return Fail(...)`. Setting fd_ to -1 keeps the
// destructor from closing the descriptor again and makes the next Send open a new one.
bool Connection::Fail(std::string message) {
  error_ = std::move(message);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return false;
}

// One deadline covers the lookup and the tries at all the addresses found, so a name with several
// addresses does not multiply the wait.
bool Connection::Open() {
  const std::string where = "no rigctld answers at " + address_.Text();
  const auto deadline = Steady::now() + limits_.connect;
  addrinfo* found = nullptr;
  bool late = false;
  if (const int e = LookUp(address_, limits_.lookup, deadline, &found, late); e != 0)
    return Fail(where + ": " +
                (late ? "the name lookup of " + address_.host + " took longer than " + Seconds(limits_.connect)
                      : std::string(gai_strerror(e))));
  std::string why = "connection refused";
  for (addrinfo* ai = found; ai; ai = ai->ai_next) {
    // Non-blocking from the start: connect, send and recv return at once, and the waiting is done
    // in WaitFor, where the deadline holds.
    const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    int result = connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      // The deadline is shared, so once it has passed there is no time for a further address and
      // the loop ends.
      if (!WaitFor(fd, POLLOUT, deadline)) {
        why = "no answer within " + Seconds(limits_.connect);
        close(fd);
        break;
      }
      int soError = 0;
      socklen_t length = sizeof soError;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
      // Writable means only that the connect has ended; SO_ERROR tells how. Put into errno, it
      // lets the strerror below serve immediate and delayed failures alike.
      errno = soError;
      result = soError == 0 ? 0 : -1;
    }
    if (result == 0) {
      freeaddrinfo(found);
      fd_ = fd;
      return true;
    }
    why = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(found);
  return Fail(where + " (" + why + "); start it, e.g. rigctld -m MODEL -r PORT, or set TALVO_RIG=host:port");
}

// The deadline holds for the whole line, however many partial sends it takes.
bool Connection::Send(const std::string& line) {
  if (fd_ < 0 && !Open()) return false;
  const auto deadline = Steady::now() + limits_.reply;
  std::size_t sent = 0;
  while (sent < line.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the other end has closed would raise SIGPIPE,
    // which by default ends the program.
    const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += std::size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) return Fail("rigctld at " + address_.Text() + " takes no command");
    } else {
      // Set here and in ReadLine, not on a timeout or a failed Open, so those are not tried again
      // by OnceMoreIfClosed.
      closedByDaemon_ = true;
      return Fail("rigctld at " + address_.Text() + " closed the connection: " + std::strerror(errno));
    }
  }
  return true;
}

// Bytes past the newline stay in buffer_ for the next call: if "USB\n2400\n" arrives in one piece,
// the first call gives "USB" and the second "2400" without touching the socket. The deadline is
// fixed on entry, so a daemon sending byte by byte cannot stretch it.
std::optional<std::string> Connection::ReadLine() {
  const auto deadline = Steady::now() + limits_.reply;
  for (;;) {
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // Reached only when buffer_ holds no newline; it bounds the memory an endless line could take
    // to 4096 bytes plus one chunk.
    if (buffer_.size() > 4096) {
      Fail("rigctld at " + address_.Text() + " sent a line too long to be an answer");
      return std::nullopt;
    }
    char chunk[512];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer_.append(chunk, std::size_t(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd_, POLLIN, deadline)) {
        Fail("rigctld at " + address_.Text() + " gave no answer within " + Seconds(limits_.reply));
        return std::nullopt;
      }
    } else {
      // A recv of 0, the orderly end of the connection, comes here as well as real errors.
      closedByDaemon_ = true;
      Fail("rigctld at " + address_.Text() + " closed the connection");
      return std::nullopt;
    }
  }
}

// What a reply line is: a value, an "RPRT n" code, or an RPRT line whose
// code is no number (or none that fits an int).
struct Reply {
  enum Kind { kValue, kCode, kMalformedCode } kind = kValue;
  // Has a meaning only with kCode.
  int code = 0;
};

// The number must fill the rest of the line: "RPRT -1" is code -1, while "RPRT", "RPRT x" and
// "RPRT 1a" are malformed.
static Reply ReadReply(const std::string& line) {
  if (!line.starts_with("RPRT")) return {};
  const char* first = line.data() + 4;
  const char* last = line.data() + line.size();
  if (first == last || *first != ' ') return {Reply::kMalformedCode};
  ++first;
  int code = 0;
  const auto [end, error] = std::from_chars(first, last, code);
  if (error != std::errc() || end != last) return {Reply::kMalformedCode};
  return {Reply::kCode, code};
}

// A value where a code belongs means that commands and answers are out of step, so the connection
// is dropped. A refusal is a complete answer, and the connection stays usable.
bool Connection::Set(const std::string& command, const char* what) {
  if (!Send(command + "\n")) return false;
  const auto line = ReadLine();
  if (!line) return false;
  const Reply reply = ReadReply(*line);
  if (reply.kind != Reply::kCode) return Fail("rigctld at " + address_.Text() + " answered " + Quoted(*line) + " to " + what);
  if (reply.code != 0) {
    error_ = "rigctld refused " + std::string(what) + ": RPRT " + std::to_string(reply.code) + " (" +
             ReplyCodeText(reply.code) + ")";
    return false;
  }
  return true;
}

// `count` must match what the daemon sends: a line left unread would be taken for the next
// command's answer. An RPRT code stands in place of the values, so it ends the reading early.
std::optional<std::vector<std::string>> Connection::Get(const std::string& command, std::size_t count,
                                                        const char* what) {
  if (!Send(command + "\n")) return std::nullopt;
  std::vector<std::string> lines;
  while (lines.size() < count) {
    const auto line = ReadLine();
    if (!line) return std::nullopt;
    const Reply reply = ReadReply(*line);
    if (reply.kind == Reply::kMalformedCode) {
      Fail("rigctld at " + address_.Text() + " answered " + Quoted(*line) + " when asked to " + what);
      return std::nullopt;
    }
    if (reply.kind == Reply::kCode) {
      error_ = "rigctld could not " + std::string(what) + ": RPRT " + std::to_string(reply.code) + " (" +
               ReplyCodeText(reply.code) + ")";
      return std::nullopt;
    }
    lines.push_back(*line);
  }
  return lines;
}

bool Connection::SetFrequency(int64_t hz) { return Set("F " + std::to_string(hz), "the frequency"); }

bool Connection::SetMode(std::string_view mode) { return Set("M " + std::string(mode) + " 0", "the mode"); }

std::optional<int64_t> Connection::Frequency() {
  const auto lines = Get("f", 1, "read the frequency");
  if (!lines) return std::nullopt;
  // Some rigs give the frequency with a decimal part.
  const std::string& text = (*lines)[0];
  double hz = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hz);
  // from_chars also reads "nan" and "inf", hence isfinite; the upper limit keeps llround within
  // int64_t.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(hz) || hz < 0 || hz > kHighestHertz) {
    Fail("rigctld at " + address_.Text() + " answered " + Quoted(text) + " for the frequency");
    return std::nullopt;
  }
  return int64_t(std::llround(hz));
}

std::optional<std::string> Connection::Mode() {
  const auto lines = Get("m", 2, "read the mode");
  if (!lines) return std::nullopt;
  return (*lines)[0];
}

// kHz as set, with as many decimals as the Hz need (one at least): a dial of
// 4197.85 kHz is not told as 4197.8.
static std::string KhzOf(int64_t hz) {
  // Adding 1000 and cutting the first digit keeps leading zeros: 7506005 Hz has remainder 5,
  // "1005", then "005", giving "7506.005". The sign is written apart because -500 / 1000 is 0 and
  // would lose it.
  std::string fraction = std::to_string(1000 + std::abs(hz) % 1000).substr(1);
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  return (hz < 0 ? "-" : "") + std::to_string(std::abs(hz) / 1000) + "." + fraction;
}

// Every exchange is one that can be made again: on a connection the daemon
// closed under it, it is made again on a new one.  Hamlib 4.5's rigctld
// closes a finished client's socket twice, so the second close can end the
// connection accepted just after it, and that client's own end can end the
// next: a short pause before each new connection lets the daemon settle.
constexpr std::chrono::milliseconds kSettlePause{40};

// A failure without ClosedByDaemon is returned at once, and so is a success. After the last try
// its result goes back as it is, error text included.
template <typename Exchange>
auto OnceMoreIfClosed(const Address& address, Limits limits, Exchange exchange) {
  for (int attempt = 1;; ++attempt) {
    Connection rig(address, limits);
    auto result = exchange(rig);
    if (!rig.ClosedByDaemon() || attempt == kConnectionTries) return result;
    // The pauses grow: 40, 80, then 120 ms before the fourth and last try.
    std::this_thread::sleep_for(kSettlePause * attempt);
  }
}

std::string Status(const Address& address, Limits limits) {
  return OnceMoreIfClosed(address, limits, [&](Connection& rig) -> std::string {
    const auto hz = rig.Frequency();
    // The mode is not asked for after a failed frequency, so Error() still tells the first
    // failure.
    const auto mode = hz ? rig.Mode() : std::nullopt;
    if (!hz || !mode) return rig.Error();
    return "rigctld at " + address.Text() + ": " + KhzOf(*hz) + " kHz " + ShownText(*mode);
  });
}

// Stops at the first step that fails. A closed connection makes the caller repeat it from
// SetFrequency on, which does no harm as the same values are set again.
static TuneResult TuneOn(Connection& rig, const Address& address, int64_t hz, std::string_view mode) {
  TuneResult result;
  if (!rig.SetFrequency(hz) || !rig.SetMode(mode)) {
    result.message = rig.Error();
    return result;
  }
  const auto readHz = rig.Frequency();
  const auto readMode = readHz ? rig.Mode() : std::nullopt;
  if (!readHz || !readMode) {
    result.message = rig.Error();
    return result;
  }
  const std::string khz = KhzOf(*readHz);
  // The match is exact, to the Hz and to the letter: a rig that rounds 4197855 Hz to 4197850 Hz is
  // reported as not tuned.
  if (*readHz != hz || *readMode != mode) {
    result.message = "the rig at " + address.Text() + " reads back " + std::to_string(*readHz) + " Hz " + ShownText(*readMode) +
                     ", not " + std::to_string(hz) + " Hz " + std::string(mode);
    return result;
  }
  result.ok = true;
  result.message = "tuned " + address.Text() + " to " + khz + " kHz " + ShownText(*readMode);
  return result;
}

TuneResult Tune(const Address& address, int64_t hz, std::string_view mode, Limits limits) {
  return OnceMoreIfClosed(address, limits, [&](Connection& rig) { return TuneOn(rig, address, hz, mode); });
}

}  // namespace talvo::rig
