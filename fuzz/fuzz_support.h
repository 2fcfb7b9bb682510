// What the fuzz targets share: a program on the memory backend, and reading
// the input as a few numbers and then a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "context/program.h"
#include "ui/memory_console.h"

namespace talvo::fuzz {

inline std::unique_ptr<Program> MemoryProgram(TableSizes sizes) {
  return std::make_unique<Program>(std::make_unique<ui::MemoryConsole>(), sizes);
}

// Whether a finding's message names one of these rules.
template <std::size_t N>
bool NamesAny(std::string_view message, const std::string_view (&rules)[N]) {
  for (std::string_view rule : rules)
    if (message.find(rule) != std::string_view::npos) return true;
  return false;
}

// Takes bytes off the front of the input.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = uint8_t(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  int16_t Word() { return int16_t(Byte() | (Byte() << 8)); }
  std::string Rest() const { return std::string(rest_); }

 private:
  std::string_view rest_;
};

}  // namespace talvo::fuzz
