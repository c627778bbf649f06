// libFuzzer entry point for the CopyQM reader.
#include <cstddef>
#include <cstdint>

#include "media/archive/archive_fuzz.h"
#include "media/archive/cqm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzArchive(RecogniseCqm, ParseCqm, {data, size});
}
