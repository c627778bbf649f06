// libFuzzer entry point for the code-page filter: any disk content, read in
// any code page or with the code pages found (auto) and cut into sectors
// anywhere, gives well-formed UTF-8 after the banner, and the same text as
// when it is fed one byte a sector.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/unicode_text.h"
#include "recovery/encoded_text_filter.h"
#include "recovery/word_filter.h"

namespace {

class StringSink : public OutputSink {
 public:
  void Write(const void* buffer, std::size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
  }
  std::string bytes;
};

// The first byte picks the code page (or auto) and the sector size (1 to 64 bytes).
std::string Filter(const std::uint8_t* data, std::size_t size, std::size_t sectorSize) {
  StringSink sink;
  const std::size_t choice = data[0] % (kCodePageCount + 1);
  const std::optional<CodePage> page =
      choice < kCodePageCount ? std::optional<CodePage>(kAllCodePages[choice]) : std::nullopt;
  EncodedTextFilter filter(RecoverySettings{}, page, sink);
  filter.WriteBanner();
  for (std::size_t at = 1; at < size; at += sectorSize) {
    filter.ProcessSector(data + at, std::min(sectorSize, size - at), 0, 0, static_cast<std::uint16_t>(at % 18));
  }
  filter.Finish();
  return sink.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string whole = Filter(data, size, 1 + data[0] / 4);
  if (whole.compare(0, kBannerLength, kBanner) != 0 || !IsUtf8(whole.substr(kBannerLength))) __builtin_trap();
  if (Filter(data, size, 1) != whole) __builtin_trap();
  return 0;
}
