// The decoder's charts and the encoder's pictures as PNG files, through the
// shared PNG module.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fax/encoder.h"

namespace talvo_fax {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Any PNG, colour turned grey and transparency laid on white.
talvo::fax::GreyPicture ReadGreyPng(const std::string& path);
void WriteGreyPng(const std::string& path, const talvo::fax::GreyPicture& picture);

}  // namespace talvo_fax
