// The data file reader on arbitrary file contents: the size pass and both passes with their
// descrambling, then what the screens derive from the tables.  A damaged file
// must end the run through FatalError and nothing else.
#include "data/data_file.h"
#include "data/tables.h"
#include "fuzz/fuzz_support.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // Small tables, so that whole files are within the fuzzer's reach.
  const TableSizes sizes{int16_t(1 + input.Byte() % 8), int16_t(input.Byte() % 4)};
  auto p = fuzz::MemoryProgram(sizes);
  p->ConsoleAs<ui::MemoryConsole>().AddFile(kDataFileName, input.Rest());
  try {
    LoadDataFile(*p);
    for (int k = 1; k <= p->StationCount; ++k) ApplyPwRule(*p, k);
    for (int k = 1; k <= p->DetailCount; ++k) {
      PaddedStationName(*p, k);
      PaddedCountryCode(*p, k);
    }
  } catch (const ui::FatalErrorRaised&) {
  }
  return 0;
}
