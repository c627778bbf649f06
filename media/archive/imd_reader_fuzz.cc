// libFuzzer entry point for the ImageDisk reader.
#include <cstddef>
#include <cstdint>

#include "media/archive/archive_fuzz.h"
#include "media/archive/imd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzArchive(RecogniseImd, ParseImd, {data, size});
}
