// The seven chart kinds a station's schedule lists, in the order of its
// detail lines 2-8, with every name each part of the system gives them.
#pragma once

#include <array>
#include <string_view>

namespace talvo {

inline constexpr int kProductCount = 7;

struct ProductNames {
  std::string_view label;   // the station screen's: "SFC ANAL"
  std::string_view source;  // the station source's field: "sfc-anal"
  std::string_view key;     // the exports' field: "sfc_anal"
  std::string_view title;   // in words, for the chart plotter's schedule: "Surface analysis"
};

inline constexpr std::array<ProductNames, kProductCount> kProducts = {{
    {"SFC ANAL", "sfc-anal", "sfc_anal", "Surface analysis"},
    {"SFC PROG", "sfc-prog", "sfc_prog", "Surface prognosis"},
    {"500hPa ANAL", "500-anal", "500_anal", "500 hPa analysis"},
    {"500hPa PROG", "500-prog", "500_prog", "500 hPa prognosis"},
    {"SST PROG", "sea-state", "sea_state", "Sea state prognosis"},
    {"SAT PICT", "sat-pict", "sat_pict", "Satellite picture"},
    {"TROP WNG", "trop-wng", "trop_wng", "Tropical warning"},
}};

}  // namespace talvo
