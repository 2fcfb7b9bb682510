/*
 * Derives line width and start tone from the IOC; 576 gives 1809 pixels.
 */
#include "fax/fax_signal.h"

#include <cmath>
#include <numbers>

namespace talvo::fax {

int PixelsPerLine(int ioc) { return int(std::floor(ioc * std::numbers::pi)); }

double StartToneHz(int ioc) { return ioc == 288 ? kStartHzIoc288 : kStartHzIoc576; }

}  // namespace talvo::fax
