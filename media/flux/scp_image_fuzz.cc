// libFuzzer entry point for the SCP reader and, behind it, the data
// separator, the MFM decoder and the vote. Built with
// SCRIVLET_FUZZ (see tools/fuzz.sh); seeds in scp_image_fuzz_seeds/, made with
// the generator's library (tools/flux/).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/flux/byte_source.h"
#include "media/flux/flux_fuzz_reads.h"
#include "media/flux/scp_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<MemoryByteSource>(std::vector<std::uint8_t>(data, data + size));
  std::string error, warning;
  ReadSomeOfEverything(ScpImage::Open(std::move(bytes), "fuzz.scp", &error, &warning));
  return 0;
}
