// libFuzzer entry point for the HFE reader (versions 1 and 3) and the
// decoder behind it. Built with
// SCRIVLET_FUZZ (see tools/fuzz.sh); seeds in hfe_image_fuzz_seeds/, made with
// the generator's library (tools/flux/).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/flux/byte_source.h"
#include "media/flux/flux_fuzz_reads.h"
#include "media/flux/hfe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<MemoryByteSource>(std::vector<std::uint8_t>(data, data + size));
  std::string error;
  ReadSomeOfEverything(HfeImage::Open(std::move(bytes), "fuzz.hfe", &error));
  return 0;
}
