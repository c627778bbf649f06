// libFuzzer entry point for the KryoFlux stream parser and the decoder
// behind it: the input is the stream file of track 0, head 0. Not part of
// the normal build; with clang:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     media/flux/kryoflux_stream_fuzz.cc media/flux/{byte_source,crc16,data_separator,flux_sector_source,\
//     mfm_track_decoder,revolution_vote,kryoflux_image,kryoflux_stream}.cc -o kryoflux-stream-fuzz
//   ./kryoflux-stream-fuzz -max_total_time=600 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/flux/flux_fuzz_reads.h"
#include "media/flux/kryoflux_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> stream(data, data + size);
  std::string error, warning;
  ReadSomeOfEverything(KryoFluxImage::OpenFiles(
      {{{0, 0}, "track00.0.raw"}},
      [&](const std::string&, std::vector<std::uint8_t>& bytes) {
        bytes = stream;
        return true;
      },
      &error, &warning));
  return 0;
}
