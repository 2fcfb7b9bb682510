#include "ui/terminal/keys.h"

#include <array>
#include <charconv>
#include <cstring>

#include "ui/cp437.h"
#include "ui/utf8.h"

namespace talvo::ui {

namespace {

// Scan codes of the PC keyboard.
enum Scan : int {
  kCtrlAt = 3,
  kShiftTab = 15,
  kF1 = 59, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
  kEnd = 79, kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83,
  kF11 = 133, kF12 = 134,
};

std::string Extended(int scan) { return std::string(1, '\0') + char(scan); }

constexpr char kEsc = '\x1b';

// A key sequence without its ESC and its modifier parameters: "[A" is
// ESC [A and ESC [1;5A alike; "[3~" is ESC [3~ and ESC [3;2~; "[[A" is the
// Linux console's ESC [[A.
struct SequenceForm {
  std::string_view form;
  int scan;       // an extended key
  char character; // or, when scan is 0, this character
};

constexpr SequenceForm Key(std::string_view form, int scan) { return {form, scan, 0}; }
constexpr SequenceForm Char(std::string_view form, char character) { return {form, 0, character}; }

// Every form each key takes across xterm, the Linux console, tmux/screen and
// rxvt (rxvt sends shifted arrows as ESC [a and control arrows as ESC Oa).
constexpr std::array kSequences = {
    Key("[A", kUp), Key("OA", kUp), Key("[a", kUp), Key("Oa", kUp),
    Key("[B", kDown), Key("OB", kDown), Key("[b", kDown), Key("Ob", kDown),
    Key("[C", kRight), Key("OC", kRight), Key("[c", kRight), Key("Oc", kRight),
    Key("[D", kLeft), Key("OD", kLeft), Key("[d", kLeft), Key("Od", kLeft),
    Key("[H", kHome), Key("OH", kHome), Key("[1~", kHome), Key("[7~", kHome),
    Key("[F", kEnd), Key("OF", kEnd), Key("[4~", kEnd), Key("[8~", kEnd),
    Key("[5~", kPgUp), Key("[6~", kPgDn),
    Key("[2~", kInsert), Key("[3~", kDelete),
    Key("OP", kF1), Key("[11~", kF1), Key("[[A", kF1), Key("[P", kF1),
    Key("OQ", kF2), Key("[12~", kF2), Key("[[B", kF2), Key("[Q", kF2),
    Key("OR", kF3), Key("[13~", kF3), Key("[[C", kF3), Key("[R", kF3),
    Key("OS", kF4), Key("[14~", kF4), Key("[[D", kF4), Key("[S", kF4),
    Key("[15~", kF5), Key("[[E", kF5),
    Key("[17~", kF6), Key("[18~", kF7), Key("[19~", kF8), Key("[20~", kF9), Key("[21~", kF10),
    Key("[23~", kF11), Key("[24~", kF12),
    Key("[Z", kShiftTab),
    // The numeric keypad in application mode.
    Char("OM", '\r'), Char("Oj", '*'), Char("Ok", '+'), Char("Ol", ','), Char("Om", '-'),
    Char("On", '.'), Char("Oo", '/'), Char("OX", '='),
    Char("Op", '0'), Char("Oq", '1'), Char("Or", '2'), Char("Os", '3'), Char("Ot", '4'),
    Char("Ou", '5'), Char("Ov", '6'), Char("Ow", '7'), Char("Ox", '8'), Char("Oy", '9'),
};

// Alt + letter or digit: the scan code the PC keyboard gives.
constexpr std::array<int, 26> kAltLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
};
constexpr std::array<int, 10> kAltDigitScan = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// Sequences longer than this without their final byte are garbage.
constexpr std::size_t kLongestSequence = 32;

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F && b != '$'; }
// rxvt ends its modified editing keys with ^ $ @ instead of ~.
bool IsTildeLike(unsigned char b) { return b == '~' || b == '^' || b == '$' || b == '@'; }
bool IsFinal(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }
bool IsAsciiLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }

// One decoded key and how many bytes it took; length 0: more bytes needed.
struct Decoded {
  std::size_t length = 0;
  std::string key;
};

Decoded Whole(std::size_t length, std::string key) { return {length, std::move(key)}; }
Decoded NeedMore() { return {}; }

std::string KeyOfForm(std::string_view form) {
  for (const SequenceForm& entry : kSequences)
    if (entry.form == form) return entry.scan ? Extended(entry.scan) : std::string(1, entry.character);
  return kUnacceptedKey;
}

// The key of ESC + introducer + parameters + intermediates + final.
std::string KeyOfSequence(std::string_view introducer, std::string_view parameters, bool intermediates,
                          unsigned char final) {
  if (intermediates) return kUnacceptedKey;
  for (char p : parameters)
    if (!IsDigit(p) && p != ';' && p != ':') return kUnacceptedKey;  // private forms: mouse, reports
  std::string form(introducer);
  if (IsTildeLike(final)) {
    // The key number is the first parameter; the rest are modifiers.
    form += parameters.substr(0, parameters.find_first_of(";:"));
    form += '~';
  } else {
    // Letter forms carry only modifiers (ESC [1;5A, ESC O2P).
    form += char(final);
  }
  return KeyOfForm(form);
}

// ESC [ or ESC O, parameters, intermediates and the final byte.
Decoded DecodeSequence(std::string_view bytes, std::string_view introducer, bool final) {
  std::size_t i = 1 + introducer.size();
  const std::size_t parametersStart = i;
  while (i < bytes.size() && IsParameter(bytes[i])) ++i;
  const std::size_t parametersEnd = i;
  while (i < bytes.size() && IsIntermediate(bytes[i])) ++i;
  if (i == bytes.size()) {
    if (!final) return NeedMore();
    // Cut short: ESC O alone is Alt-O; any other stump is garbage.
    if (introducer == "O" && bytes.size() == 2) return Whole(2, Extended(kAltLetterScan['o' - 'a']));
    return Whole(bytes.size(), kUnacceptedKey);
  }
  const unsigned char last = bytes[i];
  if (!IsFinal(last)) return Whole(i, kUnacceptedKey);  // broken off; the byte is read afresh
  if (i + 1 > kLongestSequence) return Whole(i + 1, kUnacceptedKey);
  std::string_view parameters = bytes.substr(parametersStart, parametersEnd - parametersStart);
  return Whole(i + 1, KeyOfSequence(introducer, parameters, i > parametersEnd, last));
}

// The Linux console's function keys: ESC [[ and one letter.
Decoded DecodeLinuxFunctionKey(std::string_view bytes, bool final) {
  if (bytes.size() < 4) return final ? Whole(bytes.size(), kUnacceptedKey) : NeedMore();
  const unsigned char last = bytes[3];
  if (!IsFinal(last)) return Whole(3, kUnacceptedKey);
  return Whole(4, KeyOfForm(std::string("[[") + char(last)));
}

Decoded DecodeEscape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? Whole(1, "\x1b") : NeedMore();
  const unsigned char next = bytes[1];
  if (next == '[') {
    if (bytes.size() >= 3 && bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, final);
    return DecodeSequence(bytes, "[", final);
  }
  if (next == 'O') return DecodeSequence(bytes, "O", final);
  if (IsAsciiLetter(next)) return Whole(2, Extended(kAltLetterScan[(next | 0x20) - 'a']));
  if (IsDigit(next)) return Whole(2, Extended(kAltDigitScan[next - '0']));
  return Whole(1, "\x1b");  // Esc on its own; the next byte is a key of its own
}

Decoded DecodeUtf8(std::string_view bytes, bool final) {
  const utf8::Decoded d = utf8::DecodeFront(bytes);
  switch (d.status) {
    case utf8::Status::Truncated: return final ? Whole(d.length, kUnacceptedKey) : NeedMore();
    case utf8::Status::Invalid: return Whole(d.length, kUnacceptedKey);  // a byte that breaks it is read afresh
    case utf8::Status::Ok: break;
  }
  const int code = cp437::FromUnicode(d.code);
  // The pictures of LF and DEL would pass for bytes the keyboard reads as
  // Enter and Backspace.
  if (code < 0 || code == '\n' || code == 0x7F) return Whole(d.length, kUnacceptedKey);
  return Whole(d.length, std::string(1, char(code)));
}

// The first key of `bytes`.  With `final`, no more bytes will come for it, so
// it is decided as it stands and takes at least one byte.
Decoded DecodeOne(std::string_view bytes, bool final) {
  const unsigned char b = bytes[0];
  switch (b) {
    case kEsc: return DecodeEscape(bytes, final);
    case '\r':
    case '\n': return Whole(1, "\r");
    case 0x08:
    case 0x7F: return Whole(1, "\b");
    case 0x00: return Whole(1, Extended(kCtrlAt));
    default: break;
  }
  if (b < 0x80) return Whole(1, std::string(1, char(b)));
  return DecodeUtf8(bytes, final);
}

}  // namespace

std::chrono::milliseconds EscapeTimeout(const char* escdelay) {
  if (!escdelay || !*escdelay) return kDefaultEscapeTimeout;
  unsigned value = 0;
  const char* end = escdelay + std::strlen(escdelay);
  auto [ptr, ec] = std::from_chars(escdelay, end, value);
  if (ec != std::errc() || ptr != end) return kDefaultEscapeTimeout;
  return std::chrono::milliseconds(value);
}

KeyDecoder::KeyDecoder(std::chrono::nanoseconds escapeTimeout) : escapeTimeout_(escapeTimeout) {}

void KeyDecoder::Feed(std::string_view bytes, Instant now) {
  if (bytes.empty()) return;
  DecideHeld(now);
  held_ += bytes;
  lastByteAt_ = now;
  DecodeWhole();
}

std::optional<std::string> KeyDecoder::Next(Instant now) {
  DecideHeld(now);
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<KeyDecoder::Instant> KeyDecoder::Deadline() const {
  if (held_.empty() && !skippingOverlong_) return std::nullopt;
  return lastByteAt_ + escapeTimeout_;
}

void KeyDecoder::DecodeWhole() {
  for (;;) {
    SkipRestOfOverlong();
    if (held_.empty()) return;
    Decoded d = DecodeOne(held_, false);
    if (d.length == 0) {
      if (held_.size() > kLongestSequence) {
        // Report it now and drop the rest of it as it comes.
        keys_.push_back(kUnacceptedKey);
        held_.clear();
        skippingOverlong_ = true;
      }
      return;
    }
    keys_.push_back(std::move(d.key));
    held_.erase(0, d.length);
  }
}

void KeyDecoder::DecideHeld(Instant now) {
  if (now - lastByteAt_ < escapeTimeout_) return;
  skippingOverlong_ = false;
  while (!held_.empty()) {
    Decoded d = DecodeOne(held_, true);
    keys_.push_back(std::move(d.key));
    held_.erase(0, d.length);
  }
}

void KeyDecoder::SkipRestOfOverlong() {
  while (skippingOverlong_ && !held_.empty()) {
    const unsigned char b = held_[0];
    if (IsParameter(b) || IsIntermediate(b)) {
      held_.erase(0, 1);
    } else {
      skippingOverlong_ = false;
      if (IsFinal(b)) held_.erase(0, 1);
    }
  }
}

}  // namespace talvo::ui
