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

}  // namespace
}  // namespace talvo
