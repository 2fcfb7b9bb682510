// Rounding to the nearest whole number as the PC's floating point did by
// default (an exact half to the even neighbour), without the maths library:
// the program needs nothing else from it.
#pragma once

namespace talvo::ui {

// For |x| < 2^52: adding and taking away 2^52 leaves x rounded to a whole
// number in the default rounding mode, nearest with halves to even.
inline double NearestEven(double x) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  return x >= 0 ? (x + kTwoTo52) - kTwoTo52 : -((-x + kTwoTo52) - kTwoTo52);
}

}  // namespace talvo::ui
