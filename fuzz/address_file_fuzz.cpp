// The address file reader on arbitrary file contents, beside a loaded data
// file: a malformed file must end the run through FatalError and nothing else,
// and `talvo-dat check --addresses` must give the same verdict, but for the
// rules the check keeps on purpose beyond what loading needs (below).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "data/address_file.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "fuzz/fuzz_support.h"
#include "tests/fixtures/station_fixture.h"

using namespace talvo;

namespace {

// An empty address loads as one not known, and any byte but those that break
// the reading descrambles into an address the program takes: the check asks
// for "-" and for 7-bit text, which the packer writes.
constexpr std::string_view kCheckedNotLoaded[] = {"is empty", "7-bit text"};

bool OnlyCheckedRules(const std::vector<Finding>& findings) {
  return std::all_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.warning || fuzz::NamesAny(f.message, kCheckedNotLoaded); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr TableSizes kSizes{8, 3};
  static const std::vector<std::string> plain = fixture::StationFixture(kSizes.stations, kSizes.details);
  static const std::vector<std::string> names = StationNamesOf(plain, kSizes);
  auto p = fuzz::MemoryProgram(kSizes);
  CreateTables(*p);
  const DataFileLayout layout = LayoutOf(kSizes);
  for (int k = 1; k <= p->DetailCount; ++k)
    for (int j = 1; j <= kDetailLines; ++j) p->DetailTable[k][j] = plain[layout.DetailLine(k, j) - 1];
  p->ScrambleKey = FormScrambleKey();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  p->ConsoleAs<ui::MemoryConsole>().AddFile(AddressFilePath(*p), bytes);
  std::string failure;
  try {
    LoadAddressFile(*p);
    for (int k = 1; k <= p->DetailCount; ++k) PostalLines(p->AddressTable.at(std::size_t(k)));
  } catch (const ui::FatalErrorRaised& e) {
    failure = e.what();
  }

  const std::vector<Finding> findings = CheckStoredAddressFile(ReadStoredFile(bytes), names);
  const bool loads = failure.empty();
  const bool differs = loads ? !OnlyCheckedRules(findings) : !HasErrors(findings);
  if (differs) {
    std::fprintf(stderr, "the program: %s\n", loads ? "loads it" : failure.c_str());
    for (const Finding& f : findings)
      std::fprintf(stderr, "check: line %d: %s%s\n", f.line, f.warning ? "warning: " : "", f.message.c_str());
    std::abort();
  }
  return 0;
}
