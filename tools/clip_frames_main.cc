// clip-frames CLIP.avi FRAME OUT.ppm: decodes one frame of a clip and saves it
// as a portable pixmap, for looking at the animation's pictures.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/avi_clip.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: clip-frames CLIP.avi FRAME OUT.ppm\n");
    return 1;
  }
  AviClip clip;
  if (!clip.Open(argv[1])) {
    std::fprintf(stderr, "clip-frames: %s: %s\n", argv[1], clip.Error().c_str());
    return 2;
  }
  std::vector<std::uint8_t> rgb;
  const auto frame = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (!clip.DecodeFrameRgb(frame, rgb)) {
    std::fprintf(stderr, "clip-frames: no frame %u (the clip has %u)\n", frame, clip.FrameCount());
    return 2;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << "P6\n" << clip.Width() << ' ' << clip.Height() << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return out ? 0 : 1;
}
