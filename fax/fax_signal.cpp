#include "fax/fax_signal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace talvo::fax {

int PixelsPerLine(int ioc) { return int(std::floor(ioc * std::numbers::pi)); }

bool IsLineRate(int lpm) { return std::ranges::find(kLineRates, lpm) != std::end(kLineRates); }

std::string LineRateList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kLineRates); ++i)
    list += (i == 0 ? "" : i + 1 == std::size(kLineRates) ? " or " : ", ") + std::to_string(kLineRates[i]);
  return list;
}

bool IsIoc(int ioc) { return std::ranges::find(kIocs, ioc) != std::end(kIocs); }

double StartToneHz(int ioc) { return ioc == 288 ? kStartHzIoc288 : kStartHzIoc576; }

}  // namespace talvo::fax
