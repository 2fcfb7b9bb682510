#include "tools/talvo-fax/live_input.h"

#ifdef TALVO_HAVE_PULSE
#include <poll.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#endif

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace talvo_fax {

#ifdef TALVO_HAVE_PULSE

namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", s);
  return text;
}

// A stream from the sound server, on a main loop of our own that waits only
// as long as the time limit has left, so that a server that never answers
// or stops sending samples ends the reception instead of holding it.
class PulseInput : public LiveInput {
 public:
  PulseInput(const std::string& source, double limitSeconds)
      : name_(source.empty() ? std::string("--device") : "--device=" + source), limit_(limitSeconds) {}
  ~PulseInput() override { Close(); }

  // "" when the recording from `source` has started, else why not.
  std::string Open(const std::string& source, double rate) {
    if (std::string refused = talvo::fax::CheckRate(rate, "--rate"); !refused.empty()) return refused;
    rate_ = rate;
    loop_ = pa_mainloop_new();
    if (!loop_) return Fail("out of memory");
    pa_mainloop_set_poll_func(loop_, &PulseInput::Poll, this);
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "talvo-fax");
    if (!context_) return Fail("out of memory");
    // No server started for us: its start would be waited for without a limit.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return Fail(std::string("cannot reach the sound server (") + pa_strerror(pa_context_errno(context_)) + ")");
    const Clock::time_point answerBy = Clock::now() + Limit();
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state))
        return Fail(std::string("cannot reach the sound server (") + pa_strerror(pa_context_errno(context_)) + ")");
      if (!Iterate(answerBy)) return error_.empty() ? Fail("the sound server did not answer within " + Seconds(limit_)) : error_;
    }

    const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(std::lround(rate)), 1};
    stream_ = pa_stream_new(context_, "radiofax reception", &format, nullptr);
    if (!stream_) return Fail(std::string("cannot record (") + pa_strerror(pa_context_errno(context_)) + ")");
    // Small fragments: live reception draws as it goes.
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(std::lround(rate * 0.1)) * 2;
    if (pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
      return Fail(std::string("cannot record (") + pa_strerror(pa_context_errno(context_)) + ")");
    const Clock::time_point streamBy = Clock::now() + Limit();
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state))
        return Fail(std::string("cannot record (") + pa_strerror(pa_context_errno(context_)) + ")");
      if (!Iterate(streamBy))
        return error_.empty() ? Fail("the sound server did not start the recording within " + Seconds(limit_)) : error_;
    }
    lastSamples_ = Clock::now();
    return {};
  }

  talvo::fax::ReadResult Read(std::span<float> frames) override {
    while (taken_ == pending_.size()) {
      // What came before a failure is given first.
      if (!error_.empty()) return {.error = error_};
      pending_.clear();
      taken_ = 0;
      TakeFragments();
      if (!pending_.empty()) break;
      if (!error_.empty()) continue;
      if (interrupted_ || keyTyped_) {
        interrupted_ = keyTyped_ = false;
        return {};
      }
      if (!Iterate(lastSamples_ + Limit()) && error_.empty()) Fail("the sound server gave no samples for " + Seconds(limit_));
    }
    lastSamples_ = Clock::now();
    const std::size_t n = std::min(frames.size(), pending_.size() - taken_);
    for (std::size_t i = 0; i < n; ++i) frames[i] = float(pending_[taken_ + i]) / 32768.0f;
    taken_ += n;
    return {.samples = n};
  }
  bool AtEnd() const override { return false; }
  void WakeOnKeys(int keyFd) override { keyFd_ = keyFd; }

 private:
  Clock::duration Limit() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_));
  }

  // The recording ended for `why`: the server let go, and the message kept
  // for every later Read.
  const std::string& Fail(const std::string& why) {
    Close();
    error_ = name_ + ": " + why;
    return error_;
  }

  void Close() {
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_) {
      pa_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  // Every fragment the server has sent so far, a gap in it as silence;
  // stops at a failure, the fragments before it kept.
  void TakeFragments() {
    for (;;) {
      if (pa_stream_get_state(stream_) != PA_STREAM_READY || pa_context_get_state(context_) != PA_CONTEXT_READY) {
        Fail(std::string("recording stopped (") + pa_strerror(pa_context_errno(context_)) + ")");
        return;
      }
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(stream_, &data, &bytes) < 0) {
        Fail(std::string("recording stopped (") + pa_strerror(pa_context_errno(context_)) + ")");
        return;
      }
      if (bytes == 0) return;
      const std::size_t samples = bytes / 2, at = pending_.size();
      if (data) {
        pending_.resize(at + samples);
        std::memcpy(pending_.data() + at, data, samples * 2);
      } else {
        pending_.resize(at + samples, 0);
      }
      pa_stream_drop(stream_);
    }
  }

  // One pass of the main loop, waiting at most until `until`; false when
  // that time has come and nothing arrived before it, or the loop failed
  // (error_ then says so).
  bool Iterate(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    if (pa_mainloop_prepare(loop_, int(std::min<long long>(left, 1000000000LL))) < 0 || pa_mainloop_poll(loop_) < 0 ||
        pa_mainloop_dispatch(loop_) < 0) {
      Fail(std::string("recording stopped (") + pa_strerror(pa_context_errno(context_)) + ")");
      return false;
    }
    return true;
  }

  // The main loop's wait, through which the end signals always come (also
  // where the caller holds them back meanwhile, as the live view does), so
  // that Ctrl-C ends the reception at once even when the server is silent.
  // The keys' descriptor, when named, is waited on beside the server's.
  static int Poll(pollfd* fds, unsigned long count, int timeoutMs, void* self) {
    PulseInput& input = *static_cast<PulseInput*>(self);
    sigset_t during;
    sigprocmask(SIG_SETMASK, nullptr, &during);
    for (int end : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&during, end);
    timespec limit{};
    if (timeoutMs >= 0) limit = {time_t(timeoutMs / 1000), long(timeoutMs % 1000) * 1000000L};
    input.polled_.assign(fds, fds + count);
    if (input.keyFd_ >= 0) input.polled_.push_back({.fd = input.keyFd_, .events = POLLIN, .revents = 0});
    int ready = ppoll(input.polled_.data(), nfds_t(input.polled_.size()), timeoutMs >= 0 ? &limit : nullptr, &during);
    if (ready < 0 && errno == EINTR) input.interrupted_ = true;
    std::copy_n(input.polled_.begin(), count, fds);
    if (ready > 0 && input.keyFd_ >= 0 && input.polled_.back().revents != 0) {
      input.keyTyped_ = true;
      --ready;
    }
    return ready;
  }

  std::string name_;
  double limit_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::vector<std::int16_t> pending_;
  std::size_t taken_ = 0;
  Clock::time_point lastSamples_;
  bool interrupted_ = false;
  int keyFd_ = -1;
  bool keyTyped_ = false;
  std::vector<pollfd> polled_;
  std::string error_;  // why the recording ended, once it has
};

}  // namespace

bool LiveCaptureBuilt() { return true; }

talvo::fax::Opened<LiveInput> OpenLiveInput(const std::string& source, double rate, double limitSeconds) {
  auto input = std::make_unique<PulseInput>(source, limitSeconds);
  if (std::string error = input->Open(source, rate); !error.empty()) return {.error = std::move(error)};
  return {.value = std::move(input)};
}

#else

bool LiveCaptureBuilt() { return false; }

talvo::fax::Opened<LiveInput> OpenLiveInput(const std::string&, double, double) {
  return {.error = "--device: this talvo-fax was built without live capture (libpulse was missing); "
                   "record with another program and pipe it in: arecord -f S16_LE -r 11025 -c 1 -t raw | talvo-fax decode -"};
}

#endif

}  // namespace talvo_fax
