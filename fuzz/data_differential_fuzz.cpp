// The data tool's check against the program's loading, on the same stored
// file: every file `talvo-dat check` accepts must load (both passes, the
// power rule on the lines the screens show, the padded names and country
// codes they take) without ending the run, and every file that loads must
// pass the check, but for two kinds of broken rule the check refuses on
// purpose and loading does not: those below, which guard what the screens
// show, not whether the file loads; and anything about lines after the last
// one the tables take, which the program never reads (a file made for other
// table sizes).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "fuzz/fuzz_support.h"

using namespace talvo;

namespace {

// Broken rules a file may have and still load: the order and the form of the
// station lines' fields, which station owns which line, and the country list.
constexpr std::string_view kShownNotLoaded[] = {
    "is not a right-aligned number",
    "is not a code of the country list",
    "out of frequency order",
    "has the value of",
    "is above",
    "the end marker must sort after",
    "station name is empty",
    "begins the name",
    "is also the name on line",
    "is not in the country list",
    "station line has",  // shorter than 55 characters: only a Pw field of 0 needs columns 51-52
};

// Empty when the file loads; otherwise why the run ended.
std::string LoadFailure(Program& p) {
  try {
    LoadDataFile(p);
    // The end marker, the last line, is never shown.
    for (int k = 1; k < p.StationCount; ++k) ApplyPwRule(p, k);
    for (int k = 1; k <= p.DetailCount; ++k) {
      PaddedStationName(p, k);
      PaddedCountryCode(p, k);
    }
    return {};
  } catch (const ui::FatalErrorRaised& e) {
    return e.what();
  }
}

bool OnlyShownRules(const std::vector<Finding>& findings, int totalLines, std::size_t linesInFile) {
  for (const Finding& f : findings) {
    if (f.warning || f.line > totalLines) continue;
    if (f.line == 0 && f.message.starts_with("has ") && linesInFile > std::size_t(totalLines)) continue;
    if (!fuzz::NamesAny(f.message, kShownNotLoaded)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // Small tables, so that whole files are within the fuzzer's reach.
  const TableSizes sizes{int16_t(1 + input.Byte() % 8), int16_t(input.Byte() % 4)};
  const std::string bytes = input.Rest();
  // What `talvo-dat check` does with the file, taking the sizes the program
  // is given when the file has no size line of its own.
  StoredFile file = ReadStoredFile(bytes);
  std::vector<std::string> plain = file.lines;
  for (std::string& line : plain) Descramble(line, FormScrambleKey());
  const SizeLineRead read = TakeSizeLine(plain, sizes);
  std::vector<Finding> findings;
  if (!read.fault.empty()) findings.push_back({int(file.lines.size()), read.fault});
  const std::size_t linesInFile = plain.size();
  file.lines.resize(plain.size());
  file.endsInLoneCr.resize(plain.size());
  for (Finding& f : CheckStoredFile(file, read.sizes)) findings.push_back(std::move(f));

  auto p = fuzz::MemoryProgram(sizes);
  p->ConsoleAs<ui::MemoryConsole>().AddFile(kDataFileName, bytes);
  const std::string failure = LoadFailure(*p);
  const bool loads = failure.empty();

  const bool passed = !HasErrors(findings);
  const bool differs = loads ? !OnlyShownRules(findings, LayoutOf(read.sizes).totalLines, linesInFile) : passed;
  if (differs) {
    std::fprintf(stderr, "sizes %d/%d; the program: %s\n", read.sizes.stations, read.sizes.details,
                 loads ? "loads it" : failure.c_str());
    for (const Finding& f : findings)
      std::fprintf(stderr, "check: line %d: %s%s\n", f.line, f.warning ? "warning: " : "", f.message.c_str());
    std::abort();
  }
  return 0;
}
