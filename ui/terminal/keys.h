// Terminal input bytes to the console's key texts: one code page 437
// character, or NUL + scan code for an extended key.  Pure: it does no I/O and
// reads no clock; the caller says when each byte came and what time it is now,
// so tests drive the lone-Esc timeout with a clock of their own.
//
// What a byte sequence gives:
// - Printable ASCII: itself.  CR and LF: Enter (13).  BS and DEL: Backspace (8).
//   Tab: 9.  Other control characters: themselves, as on the PC keyboard
//   (Ctrl-A is 1); NUL (Ctrl-Space) is Ctrl-@, NUL + 3.
// - The cursor, editing and function keys in every form xterm, the Linux
//   console, tmux/screen and rxvt send them; modifier forms (ESC [1;5A,
//   ESC [3;2~, rxvt's ESC [5^) count as the plain key.
// - ESC alone, when nothing follows within the timeout: Esc (27).
// - ESC followed at once by a letter or digit: that key with Alt, as the PC
//   keyboard reports it (Alt-X is NUL + 45, Alt-1 is NUL + 120): terminals
//   send Alt that way.  ESC followed by ESC or any other byte: Esc, and the
//   byte is read afresh.
// - UTF-8 characters code page 437 has: that code (ö is 148), but for the
//   pictures of LF and DEL (◙ and ⌂), whose codes the keyboard gives as the
//   bytes for Enter and Backspace: they are unaccepted keys.
// - Anything else (an unknown, malformed or overlong sequence, a character
//   code page 437 lacks) is consumed whole and gives kUnacceptedKey, an
//   extended key no screen accepts, so the screen refuses it like any other
//   wrong key.  Invalid UTF-8 gives one for each broken piece.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::ui {

// NUL + scan code 0: no key of the PC keyboard has that code.
inline const std::string kUnacceptedKey(2, '\0');

inline constexpr std::chrono::milliseconds kDefaultEscapeTimeout{50};

// The lone-Esc timeout: ESCDELAY (milliseconds), when set to a number, wins
// over the default.
std::chrono::milliseconds EscapeTimeout(const char* escdelay);

class KeyDecoder {
 public:
  // Times are on any monotonic clock, as durations since its start.
  using Instant = std::chrono::nanoseconds;

  explicit KeyDecoder(std::chrono::nanoseconds escapeTimeout = kDefaultEscapeTimeout);

  // Bytes read from the terminal at `now`.
  void Feed(std::string_view bytes, Instant now);
  // The next whole key, if any.  A sequence still incomplete when the timeout
  // has passed since its last byte is decided as it stands.
  std::optional<std::string> Next(Instant now);
  // When the held incomplete sequence will be decided, if one is held.
  std::optional<Instant> Deadline() const;

 private:
  void DecodeWhole();
  void DecideHeld(Instant now);
  void SkipRestOfOverlong();

  std::chrono::nanoseconds escapeTimeout_;
  std::string held_;  // bytes not yet decoded: the start of a sequence
  Instant lastByteAt_{0};
  bool skippingOverlong_ = false;
  std::deque<std::string> keys_;
};

}  // namespace talvo::ui
