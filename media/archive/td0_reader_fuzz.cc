// libFuzzer entry point for the TeleDisk reader.
#include <cstddef>
#include <cstdint>

#include "media/archive/archive_fuzz.h"
#include "media/archive/td0_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzArchive(RecogniseTd0, ParseTd0, {data, size});
}
