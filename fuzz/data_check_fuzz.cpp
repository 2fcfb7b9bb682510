// The data tool's check on arbitrary input, told apart as plain or stored
// the way the tool tells them apart.
#include "data/data_check.h"
#include "data/data_codec.h"
#include "fuzz/fuzz_support.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto findings = LooksStored(bytes) ? CheckStoredFile(ReadStoredFile(bytes))
                                           : CheckPlainFile(SplitPlainLines(bytes));
  HasErrors(findings);
  return 0;
}
