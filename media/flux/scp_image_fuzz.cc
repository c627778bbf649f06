// libFuzzer entry point for the SCP reader and, behind it, the data
// separator, the MFM decoder and the vote. Not part of the normal build;
// with clang:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     media/flux/scp_image_fuzz.cc media/flux/{byte_source,crc16,data_separator,flux_sector_source,\
//     mfm_track_decoder,revolution_vote,scp_image}.cc -o scp-image-fuzz
//   ./scp-image-fuzz -max_total_time=600 CORPUS_DIR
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
