// libFuzzer entry point for the ddrescue mapfile reader: any text either
// parses into ordered blocks or is refused with a reason, and a parsed map
// answers every question and writes itself out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "media/ddrescue_mapfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<DdrescueMapfile> map =
      DdrescueMapfile::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!map) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{512}, std::uint64_t{1} << 40}) {
    (void)map->IsRescued(offset, 512);
  }
  const std::string text = map->Serialize({});
  if (!DdrescueMapfile::Parse(text, &error)) __builtin_trap();
  return 0;
}
