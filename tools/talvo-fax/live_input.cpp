#include "live_input.h"

#ifdef TALVO_HAVE_PULSE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

#include <cmath>
#include <cstdint>
#include <vector>

namespace talvo_fax {

#ifdef TALVO_HAVE_PULSE

namespace {

class PulseInput : public talvo::fax::AudioInput {
 public:
  PulseInput(const std::string& source, double rate) {
    talvo::fax::CheckRate(rate, "--rate");
    const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(std::lround(rate)), 1};
    // Small fragments: live reception draws as it goes.
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(std::lround(rate * 0.1)) * 2;
    int error = 0;
    pa = pa_simple_new(nullptr, "talvo-fax", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                       "radiofax reception", &format, nullptr, &attr, &error);
    if (!pa)
      throw talvo::fax::AudioError((source.empty() ? std::string("the default sound source") : source) +
                                   ": cannot record (" + pa_strerror(error) + ")");
    rate_ = rate;
  }
  ~PulseInput() override { pa_simple_free(pa); }
  std::size_t Read(std::span<float> frames) override {
    const std::size_t n = std::min<std::size_t>(frames.size(), std::size_t(rate_ * 0.1));
    buffer.resize(n);
    int error = 0;
    if (pa_simple_read(pa, buffer.data(), n * 2, &error) < 0)
      throw talvo::fax::AudioError(std::string("recording stopped: ") + pa_strerror(error));
    for (std::size_t i = 0; i < n; ++i) frames[i] = float(buffer[i]) / 32768.0f;
    return n;
  }
  bool AtEnd() const override { return false; }

 private:
  pa_simple* pa = nullptr;
  std::vector<std::int16_t> buffer;
};

}  // namespace

bool LiveCaptureBuilt() { return true; }

std::unique_ptr<talvo::fax::AudioInput> OpenLiveInput(const std::string& source, double rate) {
  return std::make_unique<PulseInput>(source, rate);
}

#else

bool LiveCaptureBuilt() { return false; }

std::unique_ptr<talvo::fax::AudioInput> OpenLiveInput(const std::string&, double) {
  throw talvo::fax::AudioError(
      "--device: this talvo-fax was built without live capture (libpulse-simple was missing); "
      "record with another program and pipe it in: arecord -f S16_LE -r 11025 -c 1 -t raw | talvo-fax decode -");
}

#endif

}  // namespace talvo_fax
