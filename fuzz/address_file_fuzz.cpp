// The address file reader on arbitrary file contents, beside a loaded data
// file: a malformed file must end the run through FatalError and nothing else.
#include "data/address_file.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "fuzz/fuzz_support.h"
#include "tests/fixtures/station_fixture.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr TableSizes kSizes{8, 3};
  static const std::vector<std::string> plain = fixture::StationFixture(kSizes.stations, kSizes.details);
  auto p = fuzz::MemoryProgram(kSizes);
  CreateTables(*p);
  const DataFileLayout layout = LayoutOf(kSizes);
  for (int k = 1; k <= p->DetailCount; ++k)
    for (int j = 1; j <= kDetailLines; ++j) p->DetailTable[k][j] = plain[layout.DetailLine(k, j) - 1];
  p->ScrambleKey = FormScrambleKey();
  p->ConsoleAs<ui::MemoryConsole>().AddFile(AddressFilePath(*p),
                                            std::string(reinterpret_cast<const char*>(data), size));
  try {
    LoadAddressFile(*p);
    for (int k = 1; k <= p->DetailCount; ++k) PostalLines(p->AddressTable.at(std::size_t(k)));
  } catch (const ui::FatalErrorRaised&) {
  }
  return 0;
}
