// libFuzzer entry point for the clip reader and the RLE8 decoder. Not part of
// the normal build; with clang:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     platform/avi_clip_fuzz.cc platform/avi_clip.cc platform/rle8_decoder.cc -o avi-clip-fuzz
//   ./avi-clip-fuzz -max_total_time=60 CORPUS_DIR res/scan.avi
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/avi_clip.h"
#include "platform/rle8_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  AviClip clip;
  if (clip.OpenBytes(input)) {
    std::vector<std::uint8_t> frame;
    const std::uint32_t last = clip.FrameCount() - 1;
    clip.DecodeFrameRgb(last, frame);
    clip.DecodeFrame(last / 2, frame);
    clip.DecodeFrame(last, frame);
  }
  std::vector<std::uint8_t> pixels(13 * 7);
  DecodeRle8(input, 13, 7, pixels);
  return 0;
}
