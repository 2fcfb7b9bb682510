// Live capture from the sound system's default (or a named) source.
#pragma once

#include <string>

#include "fax/audio_file.h"

namespace talvo_fax {

bool LiveCaptureBuilt();
// How long the sound server may take to answer, and to send the next
// samples, unless the user says otherwise.
inline constexpr double kDefaultDeviceLimitSeconds = 10;

// A recording from the sound server. Its Read waits for samples; it gives
// none (and is not at its end) when a signal came, or a key was typed on the
// descriptor WakeOnKeys named, so that the caller can see to either.
class LiveInput : public talvo::fax::AudioInput {
 public:
  virtual void WakeOnKeys(int keyFd) = 0;
};

// Refused when the source cannot be opened within `limitSeconds`; its Read
// fails when no samples came for that long.
talvo::fax::Opened<LiveInput> OpenLiveInput(const std::string& source, double rate, double limitSeconds);

}  // namespace talvo_fax
