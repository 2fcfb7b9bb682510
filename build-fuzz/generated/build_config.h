// Generated from the CMake cache; edit the cache variables, not this file.
#pragma once

#define TALVO_SCRAMBLE_NUMBER 27182818
#define TALVO_DESCRAMBLE_MASK 0xA5
#define TALVO_STATION_LINES 117
#define TALVO_STATIONS 31

// The version --version prints: the CMake project version.
#define TALVO_VERSION "1.2.0"
