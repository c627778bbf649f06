// filter-image: runs a raw 1.44 MB image through the text filter of one
// encoding in the scan order (head 0 cylinders 0-79, then head 1) and writes
// the recovered text, without threads or a window. For measuring the
// encodings side by side until scrivlet-cli takes --encoding.
//
//   filter-image ENCODING IMAGE OUTPUT

#include <cstdio>
#include <string>
#include <vector>

#include "media/disk_geometry.h"
#include "recovery/text_encoding.h"

namespace {

// The recovered text, gathered in memory and written out at the end.
class StringSink : public OutputSink {
 public:
  void Write(const void* buffer, std::size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
  }
  std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: filter-image ENCODING IMAGE OUTPUT\n");
    return 1;
  }
  const auto encoding = TextEncodingByName(argv[1]);
  if (!encoding) {
    std::fprintf(stderr, "filter-image: ENCODING is one of %s\n", TextEncodingNames().c_str());
    return 1;
  }
  const DiskGeometry g;
  std::vector<std::uint8_t> image(ByteCount(g) + 1);
  std::FILE* in = std::fopen(argv[2], "rb");
  const std::size_t got = in ? std::fread(image.data(), 1, image.size(), in) : 0;
  if (in) std::fclose(in);
  if (got != ByteCount(g)) {
    std::fprintf(stderr, "filter-image: %s is not a 1.44 MB image\n", argv[2]);
    return 2;
  }
  StringSink sink;
  const RecoverySettings settings;
  auto filter = MakeTextFilter(*encoding, settings, sink);
  filter->WriteBanner();
  for (std::uint16_t head = 0; head < g.Heads; ++head) {
    for (std::uint16_t cylinder = 0; cylinder < g.Cylinders; ++cylinder) {
      for (std::uint16_t sector = 0; sector < g.SectorsPerTrack; ++sector) {
        const std::size_t at = std::size_t{ImageSectorNumber(g, cylinder, head, sector)} * g.BytesPerSector;
        filter->ProcessSector(image.data() + at, g.BytesPerSector, head, cylinder, sector);
      }
      filter->EndTrack();
    }
  }
  filter->Finish();
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(sink.bytes.data(), 1, sink.bytes.size(), out) != sink.bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "filter-image: cannot write %s\n", argv[3]);
    return 3;
  }
  std::printf("%d bytes recovered\n%d words recovered\n%d spaces recovered\n%d words ignored\n",
              filter->BytesRecovered(), filter->WordsRecovered(), filter->SpacesRecovered(), filter->WordsIgnored());
  return 0;
}
