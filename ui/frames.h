// The one table of frames: OpenWindow's windows and the pop-up list's box
// are drawn from it.
#pragma once

#include <array>
#include <cstdint>

namespace talvo::ui {

// The frames a window can have, in OpenWindow's numbering.  The tee frames
// hang a window below another: their top corners join the line above.
enum class Frame : uint8_t {
  None = 0,
  Single = 1,              // ┌─┐
  Double = 2,              // ╔═╗
  DoubleRules = 3,         // ╒═╕ single sides, double top and bottom
  DoubleSides = 4,         // ╓─╖ double sides, single top and bottom
  DoubleRulesTee = 5,      // ╤═╤
  DoubleTee = 6,           // ╦═╦
  SingleTee = 7,           // ┬─┬
  DoubleSidesTee = 8,      // ╥─╥
};

// A frame's code page 437 characters.  Frame::None is all blanks: a window
// without a frame draws none, the pop-up list's style 0 draws these.
struct FrameGlyphs {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

inline constexpr std::array<FrameGlyphs, 9> kFrameGlyphs = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},  // ┌ ┐ └ ┘ │ ─
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},  // ╔ ╗ ╚ ╝ ║ ═
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},  // ╒ ╕ ╘ ╛ │ ═
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},  // ╓ ╖ ╙ ╜ ║ ─
    {0xD1, 0xD1, 0xD4, 0xBE, 0xB3, 0xCD},  // ╤ ╤ ╘ ╛ │ ═
    {0xCB, 0xCB, 0xC8, 0xBC, 0xBA, 0xCD},  // ╦ ╦ ╚ ╝ ║ ═
    {0xC2, 0xC2, 0xC0, 0xD9, 0xB3, 0xC4},  // ┬ ┬ └ ┘ │ ─
    {0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4},  // ╥ ╥ ╙ ╜ ║ ─
}};

constexpr const FrameGlyphs& GlyphsOf(Frame frame) { return kFrameGlyphs[std::size_t(frame)]; }

}  // namespace talvo::ui
