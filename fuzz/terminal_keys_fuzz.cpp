// The terminal key decoder on arbitrary byte streams, fed in pieces at
// arbitrary times: every key it gives is one of the documented forms, every
// key takes at least one byte, and once the timeout has passed after the last
// byte nothing is held back.
#include <cstdlib>
#include <set>

#include "fuzz/fuzz_support.h"
#include "ui/terminal/keys.h"

using namespace talvo;
using namespace std::chrono_literals;

namespace {

// The scan codes an extended key may have.
const std::set<int> kScans = [] {
  std::set<int> scans = {0, 3, 15, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134};
  for (int s : {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44})
    scans.insert(s);  // Alt + letter
  for (int s = 120; s <= 129; ++s) scans.insert(s);  // Alt + digit
  return scans;
}();

void CheckKey(const std::string& key) {
  if (key.size() == 1) {
    // LF comes as Enter, DEL as Backspace, NUL as Ctrl-@.
    if (key[0] == '\n' || key[0] == '\x7f' || key[0] == '\0') std::abort();
    return;
  }
  if (key.size() == 2 && key[0] == '\0' && kScans.count(uint8_t(key[1]))) return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const auto timeout = std::chrono::milliseconds(1 + input.Byte() % 100);
  ui::KeyDecoder decoder(timeout);
  const std::string bytes = input.Rest();
  std::size_t keys = 0;
  ui::KeyDecoder::Instant now{0};
  // Each piece: a length byte, a gap byte (milliseconds), then the piece.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = std::min<std::size_t>(1 + uint8_t(bytes[at]) % 16, bytes.size() - at);
    const auto gap = std::chrono::milliseconds(uint8_t(bytes[at]) >> 4 << 3);
    now += gap;
    decoder.Feed(std::string_view(bytes).substr(at, length), now);
    at += length;
    while (auto key = decoder.Next(now)) CheckKey(*key), ++keys;
  }
  now += timeout;
  while (auto key = decoder.Next(now)) CheckKey(*key), ++keys;
  if (decoder.Deadline()) std::abort();  // bytes still held after the timeout
  if (keys > bytes.size()) std::abort();  // a key out of no bytes
  return 0;
}
