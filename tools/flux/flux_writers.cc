/*
 * Turns rendered tracks into the bytes of three flux image formats. The SCP and HFE writers keep
 * each added track in a map, already encoded, and Bytes() then lays out header, track table and
 * tracks in map order, whatever order they came in. KryoFluxStreamBytes keeps nothing between
 * calls: one call gives one whole stream. SCP and KryoFlux store the times between transitions,
 * made into whole ticks by Ticker, while HFE stores the bit cells.
 */
#include "tools/flux/flux_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "media/flux/kryoflux_stream.h"
#include "tools/generator_io.h"

namespace {

void Append32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}

// Converts nanoseconds to whole ticks, carrying the remainder on so that
// the total time stays true.
class Ticker {
 public:
  explicit Ticker(double ticksPerNs) : perNs_(ticksPerNs) {}
  std::uint32_t operator()(double ns) {
    // At 25 ns a tick, two times of 4010 ns are 160.4 ticks each: the first gives 160 and leaves
    // 0.4, the second makes 160.8, gives 161 and leaves -0.2. A time too short for a tick still
    // gives 1.
    const double exact = ns * perNs_ + rest_;
    const double whole = std::max(1.0, std::round(exact));
    rest_ = exact - whole;
    return static_cast<std::uint32_t>(whole);
  }

 private:
  double perNs_;
  double rest_ = 0;
};

constexpr double kScpTickNs = 25;
constexpr std::size_t kScpTrackTable = 0x10;
constexpr std::size_t kScpTrackEntries = 168;
constexpr std::size_t kScpFirstTrack = kScpTrackTable + kScpTrackEntries * 4;  // 0x2B0
constexpr std::uint8_t kScpIndexCued = 0x01, kScpTpi96 = 0x02, kScpOtherDevice = 0x80;
constexpr std::uint8_t kScpDiskOther = 0x80;
constexpr std::uint8_t kScpVersion = 0x22;

constexpr std::size_t kHfeBlock = 512;
constexpr std::size_t kHfeChunk = 256;
constexpr std::uint8_t kHfeGapFill = 0x88;
constexpr std::uint8_t kHfeRandom = 0xF4;
constexpr std::uint8_t kHfeSetBitRate = 0xF2;
constexpr double kHfeRateClock = 36e6;  // the bit-rate opcode counts cells in 1/36 µs
constexpr std::uint8_t kHfeInterfaceIbmPc = 0x00;

std::uint8_t Reversed(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

constexpr std::uint8_t kKfOob = 0x0D, kKfNop1 = 0x08, kKfOverflow = 0x0B, kKfFlux3 = 0x0C;
constexpr std::uint8_t kKfStreamInfo = 0x01, kKfIndex = 0x02, kKfStreamEnd = 0x03, kKfInfo = 0x04, kKfEof = 0x0D;
constexpr double kKfIndexClockDivider = 8;
constexpr double kKfBeforeIndex = 0.1;  // share of a revolution sampled before the first index
constexpr double kKfAfterIndex = 0.05;
constexpr std::size_t kKfNopEvery = 4096;
constexpr std::size_t kKfStreamInfoEvery = 16384;

}  // namespace

void ScpWriter::AddTrack(std::uint16_t cylinder, std::uint16_t head, const RenderedTrack& track) {
  const int number = cylinder * 2 + head;
  std::vector<std::uint8_t> out{'T', 'R', 'K', static_cast<std::uint8_t>(number)};
  const std::size_t table = out.size();
  // Room for one 12-byte entry a revolution, filled in below once its length is known.
  out.resize(table + static_cast<std::size_t>(revolutions_) * 12);
  Ticker ticks(1 / kScpTickNs);
  for (int r = 0; r < revolutions_; ++r) {
    const std::size_t entry = table + static_cast<std::size_t>(r) * 12;
    const std::size_t start = out.size();
    std::uint64_t total = 0;
    std::uint32_t count = 0;
    for (double ns : track.flux[static_cast<std::size_t>(r)]) {
      std::uint32_t t = ticks(ns);
      total += t;
      // A cell holds 16 bits, so every 65536 ticks become a zero cell that a reader adds to the
      // next one. 70000 ticks give a zero cell and then 4464, and count grows by 2.
      while (t >= 0x10000) {
        out.push_back(0);
        out.push_back(0);
        ++count;
        t -= 0x10000;
      }
      // An exact multiple of 65536 leaves 0 here, which would read as one more overflow.
      if (t == 0) t = 1;
      out.push_back(static_cast<std::uint8_t>(t >> 8));
      out.push_back(static_cast<std::uint8_t>(t));
      ++count;
    }
    // Transitions can end before the turn does, so the index time is at least the whole
    // revolution.
    const double indexTicks = std::max<double>(static_cast<double>(total), track.revolutionNs / kScpTickNs);
    Put32(out, entry, static_cast<std::uint32_t>(indexTicks));
    Put32(out, entry + 4, count);
    // Counted from the start of this track's TRK header, not of the file.
    Put32(out, entry + 8, static_cast<std::uint32_t>(start));
  }
  tracks_[number] = std::move(out);
}

std::vector<std::uint8_t> ScpWriter::Bytes(bool singleSided) const {
  // A track that was not added keeps offset 0 in the table. Track numbers must stay below 168, or
  // their entries would land past it.
  std::vector<std::uint8_t> out(kScpFirstTrack, 0);
  for (const auto& [number, bytes] : tracks_) {
    Put32(out, kScpTrackTable + static_cast<std::size_t>(number) * 4, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  std::memcpy(out.data(), "SCP", 3);
  out[3] = kScpVersion;
  out[4] = kScpDiskOther;
  out[5] = static_cast<std::uint8_t>(revolutions_);
  out[6] = tracks_.empty() ? 0 : static_cast<std::uint8_t>(tracks_.begin()->first);
  out[7] = tracks_.empty() ? 0 : static_cast<std::uint8_t>(tracks_.rbegin()->first);
  out[8] = kScpIndexCued | kScpTpi96 | kScpOtherDevice;
  out[9] = 0;   // 16-bit cells
  out[10] = singleSided ? 1 : 0;
  out[11] = 0;  // 25 ns
  // The sum runs from the track table to the end, so it has to wait until every offset and track
  // is in place. The first 16 bytes, its own field among them, stay out of it.
  const std::uint32_t sum = std::accumulate(out.begin() + kScpTrackTable, out.end(), 0u,
                                            [](std::uint32_t a, std::uint8_t b) { return a + b; });
  Put32(out, 12, sum);
  return out;
}

void HfeWriter::AddTrack(std::uint16_t cylinder, std::uint16_t head, const RenderedTrack& track) {
  std::vector<std::uint8_t> bytes;
  if (version_ == 3) {
    // HFE bytes are read lowest bit first, so opcodes and cells alike are bit-reversed. A 1000 ns
    // cell gives the rate 36.
    bytes.push_back(Reversed(kHfeSetBitRate));
    bytes.push_back(Reversed(static_cast<std::uint8_t>(std::lround(cellNs_ * kHfeRateClock / 1e9))));
  }
  for (std::size_t i = 0; i + 8 <= track.cells.size(); i += 8) {
    std::uint8_t value = 0;
    bool weak = false;
    for (std::size_t k = 0; k < 8; ++k) {
      value = static_cast<std::uint8_t>(value | ((track.cells[i + k] & 1) << (7 - k)));
      // One weak cell makes its whole byte random in version 3; version 1 keeps the cells as
      // rendered.
      weak = weak || track.weakCells[i + k];
    }
    bytes.push_back(Reversed(version_ == 3 && weak ? kHfeRandom : value));
  }
  sides_[{cylinder, head}] = std::move(bytes);
}

std::vector<std::uint8_t> HfeWriter::Bytes() const {
  int cylinders = 0, heads = 1;
  for (const auto& [where, bytes] : sides_) {
    cylinders = std::max(cylinders, where.first + 1);
    if (where.second == 1) heads = 2;
  }
  std::vector<std::uint8_t> out(2 * kHfeBlock, 0xFF);
  std::memcpy(out.data(), version_ == 3 ? "HXCHFEV3" : "HXCPICFE", 8);
  out[8] = 0;
  out[9] = static_cast<std::uint8_t>(cylinders);
  out[10] = static_cast<std::uint8_t>(heads);
  out[11] = 0;  // IBM MFM
  // Two cells carry one data bit, so 1000 ns cells give 500 kbit/s and 2000 ns cells 250.
  Put16(out, 12, static_cast<std::uint16_t>(std::lround(500000.0 / cellNs_)));
  Put16(out, 14, 0);  // rpm: unused
  out[16] = kHfeInterfaceIbmPc;
  out[17] = 1;
  Put16(out, 18, 1);  // the track list is in block 1
  for (int c = 0; c < cylinders; ++c) {
    std::size_t length = 0;
    for (int h = 0; h < heads; ++h) {
      if (auto it = sides_.find({c, h}); it != sides_.end()) length = std::max(length, it->second.size());
    }
    // 25000 bytes a side round up to 98 chunks, but the track list still gives the true length,
    // 50000 for both sides.
    const std::size_t blocks = (length + kHfeChunk - 1) / kHfeChunk;
    Put16(out, kHfeBlock + static_cast<std::size_t>(c) * 4, static_cast<std::uint16_t>(out.size() / kHfeBlock));
    Put16(out, kHfeBlock + static_cast<std::size_t>(c) * 4 + 2, static_cast<std::uint16_t>(2 * length));
    for (std::size_t b = 0; b < blocks; ++b) {
      // Both halves of a block are written even when the image has one head; a missing or shorter
      // side is filled up with gap, which keeps out a whole number of blocks for the next start.
      for (int h = 0; h < 2; ++h) {
        const auto it = sides_.find({c, h});
        for (std::size_t k = 0; k < kHfeChunk; ++k) {
          const std::size_t at = b * kHfeChunk + k;
          out.push_back(it != sides_.end() && at < it->second.size() ? it->second[at] : kHfeGapFill);
        }
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> KryoFluxStreamBytes(const RenderedTrack& track) {
  std::vector<std::uint8_t> out;
  // Index, info and end blocks name places by this count, which leaves out-of-band bytes out.
  // In-stream bytes must therefore go through isb.
  std::uint32_t position = 0;  // bytes of in-stream blocks
  std::size_t fluxCount = 0;
  const double sck = kKryoFluxSampleClock;
  auto oob = [&](std::uint8_t type, const std::vector<std::uint8_t>& data) {
    out.push_back(kKfOob);
    out.push_back(type);
    out.push_back(static_cast<std::uint8_t>(data.size()));
    out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
  };
  auto isb = [&](std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
    position += static_cast<std::uint32_t>(bytes.size());
  };
  auto flux = [&](std::uint32_t v) {
    if (++fluxCount % kKfNopEvery == 0) isb({kKfNop1});
    if (fluxCount % kKfStreamInfoEvery == 0) {
      std::vector<std::uint8_t> info;
      Append32(info, position);
      Append32(info, 0);
      oob(kKfStreamInfo, info);
    }
    while (v >= 0x10000) {
      isb({kKfOverflow});
      v -= 0x10000;
    }
    // 200 is the single byte C8, 300 becomes 01 2C and 3000 becomes 0C 0B B8. Values up to 0x0D
    // take two bytes, since alone they would read as opcodes.
    if (v >= 0x800) {
      isb({kKfFlux3, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    } else if (v > kKfOob && v < 0x100) {
      isb({static_cast<std::uint8_t>(v)});
    } else {
      isb({static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
  };
  char info[128];
  const int n = std::snprintf(info, sizeof info, "name=KryoFlux DiskSystem, sck=%.7f, ick=%.10f", sck,
                              sck / kKfIndexClockDivider);
  std::vector<std::uint8_t> text(info, info + n);
  text.push_back(0);
  oob(kKfInfo, text);

  Ticker ticks(sck / 1e9);
  double indexClock = 0;
  // Has to run before the flux that spans the index is written, so that position points at that
  // flux.
  auto index = [&](double sinceLastFlux) {
    std::vector<std::uint8_t> data;
    Append32(data, position);
    Append32(data, static_cast<std::uint32_t>(std::lround(sinceLastFlux * sck / 1e9)));
    Append32(data, static_cast<std::uint32_t>(std::lround(indexClock)));
    oob(kKfIndex, data);
  };
  // The part of a turn sampled before the first index: the end of the last
  // revolution, as it passed under the head just before.
  const std::vector<double>& last = track.flux.back();
  double before = 0;
  // Walks back from the end until a tenth of a turn is gathered, 20 ms of 200 ms, then the loop
  // below writes that part in forward order.
  std::size_t from = last.size();
  while (from > 0 && before < kKfBeforeIndex * track.revolutionNs) before += last[--from];
  for (std::size_t i = from; i < last.size(); ++i) flux(ticks(last[i]));
  double carry = 0;  // time from the last transition to the index
  for (const std::vector<double>& rev : track.flux) {
    index(carry);
    const double used = std::accumulate(rev.begin(), rev.end(), 0.0);
    // The interval across the index has a part in both turns: with the last transition 2000 ns
    // before the index, the next flux is rev[0] plus 2000 ns.
    for (std::size_t i = 0; i < rev.size(); ++i) flux(ticks(i == 0 ? rev[i] + carry : rev[i]));
    carry = std::max(0.0, track.revolutionNs - used);
    indexClock += (used + carry) * sck / 1e9 / kKfIndexClockDivider;
  }
  index(carry);
  const std::vector<double>& first = track.flux.front();
  double after = 0;
  for (std::size_t i = 0; i < first.size() && after < kKfAfterIndex * track.revolutionNs; ++i) {
    flux(ticks(i == 0 ? first[i] + carry : first[i]));
    after += first[i];
  }
  std::vector<std::uint8_t> end;
  Append32(end, position);
  Append32(end, 0);
  oob(kKfStreamEnd, end);
  // The end block has 0D 0D in place of a size and carries no data, so it cannot go through oob.
  out.insert(out.end(), {kKfOob, kKfEof, 0x0D, 0x0D});
  return out;
}

std::string KryoFluxFileName(std::uint16_t cylinder, std::uint16_t head) {
  char name[32];
  std::snprintf(name, sizeof name, "track%02u.%u.raw", static_cast<unsigned>(cylinder), static_cast<unsigned>(head));
  return name;
}

// A failed open or write leaves the stream in a failed state, so the one test at the end covers
// every step.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();  // the last buffered bytes reach the file here, and may fail
  return static_cast<bool>(out);
}
