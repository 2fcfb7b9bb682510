// Standard error, held while the program owns the screen: whatever is written
// to it then would scribble over the picture, so it goes to a temporary file
// and is shown on the real standard error once the terminal is given back.
#pragma once

#include <csignal>

namespace talvo::ui {

class HeldStderr {
 public:
  // Makes the temporary file; without one, standard error is simply not held.
  HeldStderr();
  ~HeldStderr();
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  // Both are async-signal-safe, so the signal path can use them.
  // Standard error goes to the temporary file from now on.
  void Hold() noexcept;
  // Standard error is the real one again, and what was held is written to it.
  void Release() noexcept;

 private:
  int realFd_ = -1;  // a copy of the real standard error
  int fileFd_ = -1;  // the temporary file, already unlinked
  volatile sig_atomic_t holding_ = 0;
};

}  // namespace talvo::ui
