// Live capture from the sound system's default (or a named) source.
#pragma once

#include <memory>
#include <string>

#include "fax/audio_file.h"

namespace talvo_fax {

bool LiveCaptureBuilt();
// Throws talvo::fax::AudioError when the source cannot be opened.
std::unique_ptr<talvo::fax::AudioInput> OpenLiveInput(const std::string& source, double rate);

}  // namespace talvo_fax
