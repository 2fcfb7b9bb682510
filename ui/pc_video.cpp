/*
 * Emulates the memory, ports and BIOS answers of several PC display adapters, with the machine
 * profile deciding which addresses and ports respond. Peek and Poke turn segment and offset into a
 * linear address, ask Answers whether an adapter is there, and then index one byte buffer that
 * starts at the profile's base. ClearRect and ShownCell go through the same two calls, placing
 * cells by the current mode, column count and page. SetMode resets rows and page, so a page or row
 * count has to be set after it.
 */
#include "ui/pc_video.h"

#include <algorithm>

namespace talvo::ui {

namespace {
constexpr uint32_t kMonoBase = 0xB0000;
constexpr uint32_t kColourBase = 0xB8000;

bool IsMonoProfile(MachineProfile p) {
  return p == MachineProfile::VgaMono || p == MachineProfile::EgaMono || p == MachineProfile::Mda ||
         p == MachineProfile::Hercules;
}


struct Span {
  uint32_t base, size;
};

// Where the profile's adapters can answer: every address Answers accepts.
Span MemorySpan(MachineProfile p) {
  switch (p) {
    case MachineProfile::VgaColour:
    case MachineProfile::EgaColour:
      return {kColourBase, 0x8000};
    case MachineProfile::VgaMono:
    case MachineProfile::EgaMono:
      return {kMonoBase, 0x8000};
    case MachineProfile::Cga:
      return {kColourBase, 0x4000};
    case MachineProfile::Mda:
      return {kMonoBase, 0x1000};
    case MachineProfile::Hercules:
      return {kMonoBase, 0x10000};
    case MachineProfile::CgaMda:
      return {kMonoBase, kColourBase - kMonoBase + 0x4000};
  }
  return {kMonoBase, 0x10000};
}
}  // namespace

PcVideo::PcVideo(MachineProfile profile)
    : profile_(profile), memoryBase_(MemorySpan(profile).base), memory_(MemorySpan(profile).size) {
  bool mono = IsMonoProfile(profile);
  mode_ = mono ? 7 : 3;
  equipment_ = mono ? 0x30 : 0x20;
}

bool PcVideo::HasVga() const {
  return profile_ == MachineProfile::VgaColour || profile_ == MachineProfile::VgaMono;
}

bool PcVideo::HasEgaBios() const {
  return HasVga() || profile_ == MachineProfile::EgaColour || profile_ == MachineProfile::EgaMono;
}

bool PcVideo::Answers(uint32_t linear) const {
  if (linear < kMonoBase || linear > 0xBFFFF) return false;
  bool inMono = linear < kColourBase;
  uint32_t offset = linear - (inMono ? kMonoBase : kColourBase);
  switch (profile_) {
    case MachineProfile::VgaColour:
    case MachineProfile::EgaColour:
      return !inMono;
    case MachineProfile::VgaMono:
    case MachineProfile::EgaMono:
      return inMono;
    case MachineProfile::Cga:
      return !inMono && offset < 0x4000;
    case MachineProfile::Mda:
      return inMono && offset < 0x1000;
    case MachineProfile::Hercules:
      // The first 4 KB always answer. The rest of the mono half needs configuration bit 0 only
      // when the card is set to require it, while the half at B8000h needs bit 1 in either case.
      if (inMono) return offset < 0x1000 || !herculesNeedsConfig_ || (herculesConfig_ & 1);
      return (herculesConfig_ & 2) != 0;
    case MachineProfile::CgaMda:
      return inMono ? offset < 0x1000 : offset < 0x4000;
  }
  return false;
}

uint8_t PcVideo::Peek(uint16_t segment, uint16_t offset) const {
  // Widening before the shift keeps the high bits: B800h:0010h becomes B8010h.
  uint32_t linear = (uint32_t(segment) << 4) + offset;
  return Answers(linear) ? memory_[linear - memoryBase_] : 0xFF;
}

void PcVideo::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  uint32_t linear = (uint32_t(segment) << 4) + offset;
  if (Answers(linear)) memory_[linear - memoryBase_] = value;
}

uint16_t PcVideo::PeekWord(uint16_t segment, uint16_t offset) const {
  // The second offset wraps within 16 bits, so a word at FFFFh takes its high byte from offset 0
  // of the same segment.
  return uint16_t(Peek(segment, offset) | (Peek(segment, uint16_t(offset + 1)) << 8));
}

void PcVideo::PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Poke(segment, offset, uint8_t(value & 0xFF));
  Poke(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

uint8_t PcVideo::In(uint16_t port) {
  bool monoStatus = port == 0x3BA;
  bool colourStatus = port == 0x3DA;
  if (!monoStatus && !colourStatus) return 0xFF;
  bool present = false;
  switch (profile_) {
    case MachineProfile::VgaColour:
    case MachineProfile::EgaColour:
    case MachineProfile::Cga:
      present = colourStatus;
      break;
    case MachineProfile::VgaMono:
    case MachineProfile::EgaMono:
    case MachineProfile::Mda:
    case MachineProfile::Hercules:
      present = monoStatus;
      break;
    case MachineProfile::CgaMda:
      present = true;
      break;
  }
  if (!present) return 0xFF;
  // Only reads that a present adapter answers are counted; on CgaMda both status ports advance the
  // same counter.
  ++statusReads_;
  uint8_t retrace = statusReads_ & 1;
  if (monoStatus && profile_ == MachineProfile::Hercules) {
    // Bit 6 of the counter is clear for reads 1-63 and set for reads 64-127, so a caller polling
    // for a change of bit 7 sees one.
    uint8_t vsync = ((statusReads_ >> 6) & 1) ? 0x80 : 0x00;  // toggles every 64 reads
    return uint8_t(0x70 | vsync | retrace);
  }
  return uint8_t(0xF0 | retrace);
}

void PcVideo::Out(uint16_t port, uint8_t value) {
  if (port == 0x3BF && profile_ == MachineProfile::Hercules) herculesConfig_ = value;
}

uint16_t PcVideo::CrtcPort() const { return mode_ == 7 ? 0x3B4 : 0x3D4; }

uint16_t PcVideo::PageOffset() const {
  uint32_t bytes = uint32_t(columns_) * rows_ * 2;
  // Rounds a page up to whole 4 KB blocks: 80 x 25 cells take 4000 bytes, so page 1 starts at
  // 4096; 80 x 50 take 8000, so it starts at 8192.
  uint32_t pageSize = (bytes + 4095) / 4096 * 4096;
  return uint16_t(page_ * pageSize);
}

ModeInfo PcVideo::CurrentMode() const { return {mode_, columns_, page_}; }

uint8_t PcVideo::FontRowsMinusOne(uint8_t preset) const {
  return HasEgaBios() ? uint8_t(rows_ - 1) : preset;
}

EgaInfo PcVideo::EgaInformation(uint8_t presetMemoryCode) const {
  switch (profile_) {
    case MachineProfile::VgaColour: return {0, 3};
    case MachineProfile::VgaMono: return {1, 3};
    case MachineProfile::EgaColour: return {0, 1};
    case MachineProfile::EgaMono: return {1, 1};
    default: return {0, presetMemoryCode};
  }
}

DisplayCombination PcVideo::DisplayCombinationCode() const {
  if (!HasVga()) return {0x00, 0x00};
  return {0x1A, uint8_t(profile_ == MachineProfile::VgaMono ? 7 : 8)};
}

void PcVideo::ClearRect(int top0, int left0, int bottom0, int right0, uint8_t attribute) {
  ++clearRectCalls;
  // The edges are zero-based and inclusive. They are clipped to the screen, and a rectangle wholly
  // outside leaves the loops empty but still counts as a call.
  bottom0 = std::min(bottom0, rows_ - 1);
  right0 = std::min(right0, columns_ - 1);
  uint16_t segment = ShownSegment();
  for (int r = std::max(top0, 0); r <= bottom0; ++r)
    for (int c = std::max(left0, 0); c <= right0; ++c) {
      uint16_t off = uint16_t(PageOffset() + (r * columns_ + c) * 2);
      Poke(segment, off, ' ');
      Poke(segment, uint16_t(off + 1), attribute);
    }
}

void PcVideo::SetMode(uint8_t mode) {
  mode_ = mode;
  columns_ = (mode <= 1 || mode == 4 || mode == 5) ? 40 : 80;
  rows_ = 25;
  page_ = 0;
}

void PcVideo::SetActivePage(uint8_t page) { page_ = page; }

void PcVideo::SetTextRows(uint8_t rows) { rows_ = rows; }

void PcVideo::SetTextSize(int columns, int rows) {
  constexpr int kCells = 0x8000 / 2;
  columns_ = uint8_t(std::clamp(columns, 80, 255));
  // The columns are clamped first because they set the row limit: 80 columns allow 16384 / 80 =
  // 204 rows, 255 allow 64. The limit therefore never falls below the minimum of 25.
  rows_ = uint8_t(std::clamp(rows, 25, std::min(255, kCells / columns_)));
}

VideoCell PcVideo::ShownCell(int row0, int column0) const {
  uint16_t off = uint16_t(PageOffset() + (row0 * columns_ + column0) * 2);
  return {Peek(ShownSegment(), off), Peek(ShownSegment(), uint16_t(off + 1))};
}

}  // namespace talvo::ui
