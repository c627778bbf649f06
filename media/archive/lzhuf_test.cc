/*
 * Checks the LZHUF coder and decoder against each other, on inputs chosen to reach literals,
 * overlapping matches, the longest matches and the halving of the tree's counts. Further tests cut
 * the stream, limit the output and feed in noise. The last one checks TeleDiskCrc against known
 * values.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "media/archive/lzhuf_decoder.h"
#include "media/archive/lzhuf_encoder.h"
#include "media/archive/teledisk_crc.h"
#include "testing/archive_disks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kNoLimit = 64u << 20;
// The coder pads its last byte with up to 7 zero bits: at most 7 short
// codes' worth of bytes.
constexpr std::size_t kMostPaddingBytes = 7;


// The seed fixes the bytes, so a failure can be repeated.
Bytes Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

Bytes StampedTrackText(std::size_t sectors) {
  Bytes bytes;
  for (std::size_t s = 0; s < sectors; ++s) {
    // Eighteen sectors to a cylinder, all on head 0: s = 20 is cylinder 1, sector 3.
    const Bytes sector = StampedSector(static_cast<int>(s / 18), 0, static_cast<int>(s % 18) + 1, 512);
    bytes.insert(bytes.end(), sector.begin(), sector.end());
  }
  return bytes;
}

void ExpectDecodesTo(const Bytes& encoded, const Bytes& original, const char* what) {
  Bytes decoded;
  ASSERT_TRUE(DecodeLzhuf(encoded, kNoLimit, decoded)) << what;
  // Must stop here if too little came out: the subtraction below would wrap and std::equal would
  // read past the end.
  ASSERT_GE(decoded.size(), original.size()) << what;
  EXPECT_LE(decoded.size() - original.size(), kMostPaddingBytes) << what;
  EXPECT_TRUE(std::equal(original.begin(), original.end(), decoded.begin())) << what;
}

TEST(Lzhuf, DecodesWhatItCodes) {
  struct Case {
    const char* what;
    Bytes input;
  };
  Bytes mixed = StampedTrackText(40);
  const Bytes noise = Noise(5000, 2);
  // The noise fills 3000 to 7999, so 1000 bytes of text separate it from the zeros put in at 9000.
  mixed.insert(mixed.begin() + 3000, noise.begin(), noise.end());
  mixed.insert(mixed.begin() + 9000, 20000, 0);
  const Case cases[] = {
      {"nothing", {}},
      {"one byte", {'x'}},
      {"spaces, all matched from the window's preset", Bytes(10000, ' ')},
      {"a match overlapping itself", Text("abababababababababababababababababab")},
      {"text", StampedTrackText(36)},
      {"noise, past the first halving of the counts", Noise(70000, 1)},
      {"zeros, matches of the longest length", Bytes(200000, 0)},
      {"text, noise and zeros", mixed},
  };
  for (const Case& c : cases) ExpectDecodesTo(EncodeLzhuf(c.input), c.input, c.what);
}

TEST(Lzhuf, CodesRepeatsAsMatches) {
  // Text repeated every 4 KB or less comes back as matches of up to 60
  // bytes: a coder that wrote only literals would still decode.
  const Bytes text = StampedTrackText(4);  // 2 KB
  Bytes repeated;
  for (int i = 0; i < 32; ++i) repeated.insert(repeated.end(), text.begin(), text.end());
  // 64 KB must shrink below 3276 bytes, which literals alone would not manage.
  EXPECT_LT(EncodeLzhuf(repeated).size(), repeated.size() / 20);
}

TEST(Lzhuf, AStreamCutShortDecodesToItsBeginning) {
  const Bytes original = StampedTrackText(18);
  const Bytes encoded = EncodeLzhuf(original);
  // Starts with an empty stream; the step of 97 makes the cuts fall at varied places.
  for (std::size_t n = 0; n < encoded.size(); n += 97) {
    Bytes decoded;
    ASSERT_TRUE(DecodeLzhuf(std::span(encoded).first(n), kNoLimit, decoded));
    ASSERT_LE(decoded.size(), original.size() + kMostPaddingBytes);
    const std::size_t common = std::min(decoded.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(common), decoded.begin()))
        << "cut to " << n;
  }
}

TEST(Lzhuf, StopsAtTheLimit) {
  const Bytes encoded = EncodeLzhuf(Bytes(100000, 0));
  Bytes decoded;
  EXPECT_FALSE(DecodeLzhuf(encoded, 50000, decoded));
  // The limit is checked after a whole symbol, so one match of 60 bytes may overshoot it.
  EXPECT_LE(decoded.size(), 50000u + 60u);
}

TEST(Lzhuf, DecodesNoiseWithoutHarm) {
  for (unsigned seed = 0; seed < 20; ++seed) {
    Bytes decoded;
    // Noise may run out or hit the limit, so the result is ignored and the size alone is checked.
    DecodeLzhuf(Noise(3000, seed), 1u << 20, decoded);
    EXPECT_LE(decoded.size(), (1u << 20) + 60u);
  }
}

TEST(TeleDiskCrc, MatchesTheChecksOfAFileLibdskWrote) {
  // The header and first track header of a TeleDisk file dsktrans wrote.
  const Bytes header = {'T', 'D', 0x00, 0xC6, 0x15, 0x02, 0x04, 0x00, 0x00, 0x02};
  EXPECT_EQ(TeleDiskCrc(header), 0x25C5);
  const Bytes track = {18, 0, 0};
  // Only the low byte is compared here, unlike the full 16 bits for the file header.
  EXPECT_EQ(TeleDiskCrc(track) & 0xFF, 0x68);
}

}  // namespace
