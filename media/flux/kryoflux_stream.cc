#include "media/flux/kryoflux_stream.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "media/flux/byte_order.h"

namespace {

// Block headers.
constexpr std::uint8_t kFlux2Last = 0x07;  // 0x00-0x07: two-byte flux
constexpr std::uint8_t kNop1 = 0x08;
constexpr std::uint8_t kNop2 = 0x09;
constexpr std::uint8_t kNop3 = 0x0A;
constexpr std::uint8_t kOverflow16 = 0x0B;
constexpr std::uint8_t kFlux3 = 0x0C;
constexpr std::uint8_t kOutOfBand = 0x0D;  // 0x0E-0xFF: one-byte flux
// Out-of-band block types.
constexpr std::uint8_t kStreamInfo = 0x01;
constexpr std::uint8_t kIndex = 0x02;
constexpr std::uint8_t kStreamEnd = 0x03;
constexpr std::uint8_t kKfInfo = 0x04;
constexpr std::uint8_t kEndOfFile = 0x0D;
constexpr std::size_t kOutOfBandHead = 4;

// The value of `name=` in a KFInfo text ("name=value, name=value"), or 0.
double InfoValue(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != ',') continue;
    const std::size_t value = at + name.size();
    if (value >= text.size() || text[value] != '=') continue;
    const std::string number(text.substr(value + 1, 32));
    return std::strtod(number.c_str(), nullptr);
  }
  return 0;
}

}  // namespace

bool ParseKryoFluxStream(std::span<const std::uint8_t> bytes, KryoFluxStream& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error != nullptr) *error = what;
    return false;
  };
  out = KryoFluxStream{};
  std::vector<std::uint32_t> indexPositions;  // stream positions of the transitions after each index
  std::vector<std::uint32_t> fluxPositions;   // stream position of each transition's last block
  std::uint64_t position = 0;                 // bytes of in-stream blocks so far
  std::uint32_t overflow = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 1;
    if (b == kOutOfBand) {
      if (bytes.size() - i < kOutOfBandHead) return fail("an out-of-band block is cut off");
      const std::uint8_t type = bytes[i + 1];
      const std::uint16_t size = Le16(bytes, i + 2);
      if (type == kEndOfFile) break;
      if (bytes.size() - i - kOutOfBandHead < size) return fail("an out-of-band block is cut off");
      const std::span<const std::uint8_t> data = bytes.subspan(i + kOutOfBandHead, size);
      if (type == kStreamInfo || type == kStreamEnd || type == kIndex) {
        if (size < (type == kIndex ? 12u : 8u)) return fail("an out-of-band block is too short");
        const std::uint32_t at = Le32(data, 0);
        if (type == kIndex) {
          indexPositions.push_back(at);
        } else if (at != position) {
          return fail("bytes of the stream were lost (its positions disagree)");
        }
        if (type == kStreamEnd) {
          out.hardwareStatus = Le32(data, 4);
          out.ended = true;
        }
      } else if (type == kKfInfo) {
        const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
        const double clock = InfoValue(text.substr(0, text.find('\0')), "sck");
        if (clock > 1e6 && clock < 1e9) out.sampleClock = clock;
      }
      i += kOutOfBandHead + size;
      continue;
    }
    std::uint32_t value = 0;
    bool transition = true;
    if (b <= kFlux2Last) {
      length = 2;
      if (bytes.size() - i < length) return fail("the last block is cut off");
      value = static_cast<std::uint32_t>((b << 8) | bytes[i + 1]);
    } else if (b == kNop1 || b == kNop2 || b == kNop3) {
      length = static_cast<std::size_t>(b - kNop1 + 1);
      if (bytes.size() - i < length) return fail("the last block is cut off");
      transition = false;
    } else if (b == kOverflow16) {
      overflow += 0x10000;
      transition = false;
    } else if (b == kFlux3) {
      length = 3;
      if (bytes.size() - i < length) return fail("the last block is cut off");
      value = static_cast<std::uint32_t>((bytes[i + 1] << 8) | bytes[i + 2]);
    } else {
      value = b;
    }
    if (transition) {
      out.flux.push_back(overflow + value);
      fluxPositions.push_back(static_cast<std::uint32_t>(position));
      overflow = 0;
    }
    position += length;
    i += length;
  }
  // An index pulse belongs to the first transition at or after its position.
  for (std::uint32_t at : indexPositions) {
    const auto it = std::lower_bound(fluxPositions.begin(), fluxPositions.end(), at);
    out.indexes.push_back(static_cast<std::size_t>(it - fluxPositions.begin()));
  }
  std::sort(out.indexes.begin(), out.indexes.end());
  return true;
}
