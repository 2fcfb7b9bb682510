#include "ui/cp437.h"

#include <gtest/gtest.h>

namespace talvo {
namespace {

TEST(Cp437, LiteralsBecomeCodePageBytes) {
  constexpr std::string_view t = " ◄ MAIN MENU ► "_cp;
  ASSERT_EQ(t.size(), 15u);
  EXPECT_EQ(uint8_t(t[1]), 17);
  EXPECT_EQ(uint8_t(t[13]), 16);
  std::string_view frame = "╔═╗║│─▲▼↑↓ö"_cp;
  EXPECT_EQ(frame, std::string_view("\xC9\xCD\xBB\xBA\xB3\xC4\x1E\x1F\x18\x19\x94", 11));
}

TEST(Cp437, EveryCodeRoundTripsThroughUtf8) {
  for (int code = 1; code < 256; ++code) {
    std::string one(1, char(code));
    std::string back = cp437::FromUtf8(cp437::ToUtf8(one));
    if (code == 0xFF) continue;  // shown as a no-break space, which maps back to itself
    EXPECT_EQ(back, one) << "code " << code;
  }
  EXPECT_EQ(cp437::ToUtf8(std::string("\x01\x10\xDB", 3)), "☺►█");
  EXPECT_EQ(cp437::FromUtf8("a€b"), "a?b");
}

// Texts from outside (file names, system messages) decode as strictly as the
// terminal's keys: each broken piece is one '?', the byte that broke it read afresh.
TEST(Cp437, BrokenUtf8BecomesOneQuestionMarkPerBrokenPiece) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"\xC3\xB6", "\x94"},          // ö
      {"\xC0\x80x", "??x"},           // an overlong NUL: two bytes no character starts with
      {"\xE0\x80\x80", "???"},       // overlong
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"}, // past U+10FFFF
      {"\xE2\x96x", "?x"},            // cut short by an ASCII byte
      {"a\xE2\x96", "a?"},            // cut short by the end
  };
  for (const auto& c : cases) EXPECT_EQ(cp437::FromUtf8(c.utf8), c.cp437) << cp437::ToUtf8(c.cp437);
}

}  // namespace
}  // namespace talvo
