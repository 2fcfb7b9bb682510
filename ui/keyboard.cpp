#include "ui/keyboard.h"

#include <algorithm>
#include <array>

namespace talvo::ui {

namespace {

// The codes WaitKey accepts; a character with the same code counts the same.
constexpr std::array<int16_t, 13> kAcceptedCodes = {kKeyEsc,  kKeySpace, kKeyF1,   kKeyF2,  kKeyF3,
                                                    kKeyF4,   kKeyF10,   kKeyHome, kKeyUp,  kKeyPgUp,
                                                    kKeyEnd,  kKeyDown,  kKeyPgDn};

int16_t CodeOf(const std::string& key) { return uint8_t(key.size() == 1 ? key[0] : key[1]); }

// Removes the pause's tick routine however the wait ends.
class TickHookGuard {
 public:
  TickHookGuard(Console& console, std::function<void()> hook)
      : console_(console), id_(console.InstallTickHook(std::move(hook))) {}
  ~TickHookGuard() { console_.RemoveTickHook(id_); }
  TickHookGuard(const TickHookGuard&) = delete;
  TickHookGuard& operator=(const TickHookGuard&) = delete;

 private:
  Console& console_;
  int id_;
};

}  // namespace

std::string ReadKey(Toolkit& t) {
  for (;;) {
    std::string key = t.console.PollKey();
    if (!key.empty()) return key;
    t.console.AwaitInput();
  }
}

void WaitKey(Toolkit& t) {
  t.LastKey = 0;
  t.console.SetCursor({}, {}, false);
  for (;;) {
    int16_t code = CodeOf(ReadKey(t));
    if (std::find(kAcceptedCodes.begin(), kAcceptedCodes.end(), code) != kAcceptedCodes.end()) {
      t.LastKey = code;
      return;
    }
    FlushKeys(t);
    t.console.Beep();
  }
}

void FlushKeys(Toolkit& t) {
  while (!t.console.PollKey().empty()) {
  }
}

void PauseSeconds(Toolkit& t, uint16_t n) {
  // The timer runs at about 18.2 ticks per second: one extra tick every 5 seconds.
  t.pauseCount.store(uint32_t(n) * 18 + n / 5);
  TickHookGuard countdown(t.console, [&t] {
    if (t.pauseCount.load() > 0) t.pauseCount.fetch_sub(1);
  });
  while (t.pauseCount.load() != 0) t.console.AwaitTicks(t.pauseCount.load());
}

}  // namespace talvo::ui
