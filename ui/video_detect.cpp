#include "ui/video_detect.h"

namespace talvo::ui {

namespace {

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kHerculesConfigPort = 0x3BF;
constexpr uint16_t kPastFirstPage = 4000;      // just past the first 80 x 25 page
constexpr uint16_t kEndOf32KBuffer = 0x7FFE;   // only a Hercules card has memory there
constexpr uint8_t kNoEgaAnswer = 0x10;

// Does memory answer at this place?  The word there is put back afterwards.
bool MemoryAnswers(PcVideo& video, uint16_t segment, uint16_t offset) {
  uint16_t saved = video.PeekWord(segment, offset);
  video.PokeWord(segment, offset, 0x55AA);
  bool answers = video.PeekWord(segment, offset) == 0x55AA;
  video.PokeWord(segment, offset, saved);
  return answers;
}

// Bit 7 of the monochrome status port is the vertical retrace on a Hercules
// card only; an MDA never changes it.
bool VerticalRetraceToggles(PcVideo& video) {
  uint8_t noted = video.In(kMonoStatusPort) & 0x80;
  for (int pass = 0; pass < 256; ++pass)
    for (int read = 0; read < 64; ++read)
      if ((video.In(kMonoStatusPort) & 0x80) != noted) return true;
  return false;
}

}  // namespace

void DetectVideo(Toolkit& t, int16_t& mode, int16_t& columns, int16_t& rows, int16_t& memoryKB, int16_t& flags) {
  PcVideo& video = t.console.Video();

  flags = (video.EquipmentWord() & 0x30) == 0x30 ? 0 : kColourEquipment;

  DisplayCombination combination = video.DisplayCombinationCode();
  if (combination.answer == 0x1A && (combination.activeCode == 7 || combination.activeCode == 8))
    flags += kVgaColour;

  EgaInfo ega = video.EgaInformation(kNoEgaAnswer);
  if (ega.memoryCode == kNoEgaAnswer) {
    rows = 0;
  } else {
    // With a VGA active, 16 doubles to 32 in a monochrome mode and stays in colour.
    if (ega.mono)
      flags += (flags & kVgaColour) ? kVgaColour : kEgaMono;
    else if (!(flags & kVgaColour))
      flags += kEgaColour;
    memoryKB = int16_t((ega.memoryCode + 1) * 64);
    rows = int16_t(video.FontRowsMinusOne(24) + 1);
  }

  if (!(flags & (kEgaMono | kVgaMono)) && MemoryAnswers(video, kMonoSegment, kPastFirstPage)) flags += kMonoMemory;
  if (!(flags & (kEgaColour | kVgaColour)) && MemoryAnswers(video, kColourSegment, kPastFirstPage))
    flags += kCgaMemory;

  ModeInfo current = video.CurrentMode();
  mode = current.mode;
  columns = current.columns;

  if (!(flags & (kEgaMono | kVgaMono)) && VerticalRetraceToggles(video)) {
    bool answers = MemoryAnswers(video, kMonoSegment, kEndOf32KBuffer);
    if (!answers) {
      // Some clones map the upper half only once the configuration port allows it.
      video.Out(kHerculesConfigPort, 1);
      answers = MemoryAnswers(video, kMonoSegment, kEndOf32KBuffer);
    }
    if (answers) flags += kHercules;
  }

  if (rows == 0 && (mode < 4 || mode == 7)) rows = 25;
}

}  // namespace talvo::ui
