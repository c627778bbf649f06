// libFuzzer entry point for the KryoFlux stream parser and the decoder
// behind it: the input is the stream file of track 0, head 0. Built with
// SCRIVLET_FUZZ (see tools/fuzz.sh); seeds in kryoflux_stream_fuzz_seeds/, made with
// the generator's library (tools/flux/).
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
      [&](const std::string&, std::vector<std::uint8_t>& bytes, std::string*) {
        bytes = stream;
        return true;
      },
      &error, &warning));
  return 0;
}
