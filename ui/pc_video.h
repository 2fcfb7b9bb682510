// The PC video subsystem the toolkit is written against: video memory at
// segments B000h and B800h, the CRT status ports, the Hercules configuration
// port, the BIOS data the toolkit reads and the video BIOS services.  Linux has
// none of it, so both console backends carry this emulation; the terminal shows
// the active display page of it.
#pragma once

#include <cstdint>
#include <vector>

namespace talvo::ui {

enum class MachineProfile {
  VgaColour,  // mode 3: what the terminal backend runs on
  VgaMono,    // mode 7
  EgaColour,
  EgaMono,
  Cga,
  Mda,
  Hercules,
  CgaMda,  // two displays, the colour one active
};

struct ModeInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};

struct EgaInfo {
  uint8_t mono;        // BH: 0 colour, 1 monochrome
  uint8_t memoryCode;  // BL: 0-3, or the preset value when there is no EGA/VGA BIOS
};

struct DisplayCombination {
  uint8_t answer;      // AL: 1Ah when the service exists
  uint8_t activeCode;  // BL: 7 VGA mono, 8 VGA colour
};

struct VideoCell {
  uint8_t character;
  uint8_t attribute;
};

class PcVideo {
 public:
  explicit PcVideo(MachineProfile profile = MachineProfile::VgaColour);

  // Memory: reads where no adapter answers give FFh, writes there are lost.
  uint8_t Peek(uint16_t segment, uint16_t offset) const;
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t PeekWord(uint16_t segment, uint16_t offset) const;
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

  // I/O ports.  Port 3BAh/3DAh bit 0 cycles with every read, so a retrace wait
  // always ends; bit 7 of 3BAh toggles on a Hercules card only.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  uint8_t HerculesConfig() const { return herculesConfig_; }

  // BIOS data area.
  uint16_t EquipmentWord() const { return equipment_; }
  uint16_t ColumnCount() const { return columns_; }
  uint16_t CrtcPort() const;
  uint16_t PageOffset() const;

  // Video BIOS services.
  ModeInfo CurrentMode() const;
  uint8_t FontRowsMinusOne(uint8_t preset) const;
  EgaInfo EgaInformation(uint8_t presetMemoryCode) const;
  DisplayCombination DisplayCombinationCode() const;
  void ClearRect(int top0, int left0, int bottom0, int right0, uint8_t attribute);

  // Machine set-up (what a mode switch or the power-on state decides).
  void SetMode(uint8_t mode);
  void SetActivePage(uint8_t page);
  void SetTextRows(uint8_t rows);  // 25, or 43/50 on EGA/VGA
  // A text screen of another size, as far as the 32 KB of video memory and the
  // BIOS's byte-wide counts hold it (at least 80 x 25): for the screens this
  // port adds, which use the whole terminal.
  void SetTextSize(int columns, int rows);
  // Some Hercules clones answer at the end of the 32 KB buffer only after the
  // configuration port has been written.
  void SetHerculesNeedsConfig(bool needs) { herculesNeedsConfig_ = needs; }

  // What the display shows: the active page of the current text mode.
  uint16_t ShownSegment() const { return mode_ == 7 ? 0xB000 : 0xB800; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  VideoCell ShownCell(int row0, int column0) const;

  // Records for tests.
  int clearRectCalls = 0;
  uint32_t StatusReads() const { return statusReads_; }  // reads of a status port that answers

 private:
  bool Answers(uint32_t linear) const;
  bool HasEgaBios() const;
  bool HasVga() const;

  MachineProfile profile_;
  // The part of B0000h-BFFFFh the profile's adapters can answer in, from memoryBase_.
  uint32_t memoryBase_;
  std::vector<uint8_t> memory_;
  uint8_t mode_ = 3;
  uint8_t columns_ = 80;
  uint8_t rows_ = 25;
  uint8_t page_ = 0;
  uint16_t equipment_ = 0x20;
  uint8_t herculesConfig_ = 0;
  bool herculesNeedsConfig_ = false;
  uint32_t statusReads_ = 0;
};

}  // namespace talvo::ui
