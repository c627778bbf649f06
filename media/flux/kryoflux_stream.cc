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

// Walks the blocks of `bytes` from offset `from` to the end or an EOF
// block. Calls onTransition(value, position, begin) for each transition:
// its sample clocks, the stream position of its last block and the offset
// where its blocks began; a false return stops the walk. Calls
// onOutOfBand(type, data, position) for each out-of-band block; an error
// text it returns stops the walk. A block cut off by the end of the bytes
// ends the walk there and sets `cutShort`. Returns null, or what is wrong.
template <typename OnTransition, typename OnOutOfBand>
const char* Walk(std::span<const std::uint8_t> bytes, std::size_t from, bool& cutShort, OnTransition&& onTransition,
                 OnOutOfBand&& onOutOfBand) {
  cutShort = false;
  auto cut = [&] {
    cutShort = true;
    return nullptr;
  };
  std::uint64_t position = 0;  // bytes of in-stream blocks so far
  std::uint32_t overflow = 0;
  std::size_t begin = from;    // where the next transition's blocks begin
  std::size_t i = from;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    std::size_t length = 1;
    if (b == kOutOfBand) {
      if (bytes.size() - i < kOutOfBandHead) return cut();
      const std::uint8_t type = bytes[i + 1];
      const std::uint16_t size = Le16(bytes, i + 2);
      if (type == kEndOfFile) return nullptr;
      if (bytes.size() - i - kOutOfBandHead < size) return cut();
      if (const char* wrong = onOutOfBand(type, bytes.subspan(i + kOutOfBandHead, size), position)) return wrong;
      i += kOutOfBandHead + size;
      continue;
    }
    std::uint32_t value = 0;
    bool transition = true;
    if (b <= kFlux2Last) {
      length = 2;
      if (bytes.size() - i < length) return cut();
      value = static_cast<std::uint32_t>((b << 8) | bytes[i + 1]);
    } else if (b == kNop1 || b == kNop2 || b == kNop3) {
      length = static_cast<std::size_t>(b - kNop1 + 1);
      if (bytes.size() - i < length) return cut();
      transition = false;
    } else if (b == kOverflow16) {
      overflow += 0x10000;
      transition = false;
    } else if (b == kFlux3) {
      length = 3;
      if (bytes.size() - i < length) return cut();
      value = static_cast<std::uint32_t>((bytes[i + 1] << 8) | bytes[i + 2]);
    } else {
      value = b;
    }
    if (transition) {
      if (!onTransition(overflow + value, position, begin)) return nullptr;
      overflow = 0;
      begin = i + length;
    }
    position += length;
    i += length;
  }
  return nullptr;
}

}  // namespace

bool ParseKryoFluxStream(std::span<const std::uint8_t> bytes, KryoFluxStream& out, std::string* error) {
  out = KryoFluxStream{};
  std::vector<std::uint32_t> indexPositions;  // stream positions of the transitions after each index
  bool cutShort = false;
  const char* wrong = Walk(
      bytes, 0, cutShort,
      [&](std::uint32_t, std::uint64_t, std::size_t) {
        ++out.transitions;
        return true;
      },
      [&](std::uint8_t type, std::span<const std::uint8_t> data, std::uint64_t position) -> const char* {
        if (type == kStreamInfo || type == kStreamEnd || type == kIndex) {
          if (data.size() < (type == kIndex ? 12u : 8u)) return "an out-of-band block is too short";
          const std::uint32_t at = Le32(data, 0);
          if (type == kIndex) {
            indexPositions.push_back(at);
          } else if (at != position) {
            return "bytes of the stream were lost (its positions disagree)";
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
        return nullptr;
      });
  if (wrong != nullptr) {
    if (error != nullptr) *error = wrong;
    return false;
  }
  if (indexPositions.empty()) return true;
  // An index pulse belongs to the first transition whose last block lies at
  // or after its position: walk again to find where those transitions begin.
  std::sort(indexPositions.begin(), indexPositions.end());
  if (indexPositions.size() > kMostKryoFluxIndexes) indexPositions.resize(kMostKryoFluxIndexes);
  std::size_t transition = 0;
  Walk(
      bytes, 0, cutShort,
      [&](std::uint32_t, std::uint64_t position, std::size_t begin) {
        while (out.indexes.size() < indexPositions.size() && indexPositions[out.indexes.size()] <= position) {
          out.indexes.push_back(KryoFluxMark{begin, transition});
        }
        ++transition;
        return out.indexes.size() < indexPositions.size();
      },
      [](std::uint8_t, std::span<const std::uint8_t>, std::uint64_t) -> const char* { return nullptr; });
  // Pulses after the last transition mark the end of the stream.
  while (out.indexes.size() < indexPositions.size()) out.indexes.push_back(KryoFluxMark{bytes.size(), transition});
  return true;
}

void ReadKryoFluxTransitions(std::span<const std::uint8_t> bytes, const KryoFluxMark& from, std::size_t count,
                             double followClocks, std::vector<std::uint32_t>& flux) {
  std::size_t n = 0;
  double followed = 0;
  bool cutShort = false;
  Walk(
      bytes, std::min(from.offset, bytes.size()), cutShort,
      [&](std::uint32_t value, std::uint64_t, std::size_t) {
        if (n >= count) {
          if (followed >= followClocks) return false;
          followed += value;
        }
        flux.push_back(value);
        ++n;
        return true;
      },
      [](std::uint8_t, std::span<const std::uint8_t>, std::uint64_t) -> const char* { return nullptr; });
}
