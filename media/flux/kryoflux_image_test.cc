/*
 * Tests the stream parser on hand-made bytes, the file name parser on a table of names, and the
 * image class on folders of real files. Oob, Le32, Cat and Index assemble streams block by block.
 * The folder tests start from a rendered two-cylinder disk, then replace or resize one file and
 * check the message or what can still be read. Positions in these streams count only the bytes
 * outside out-of-band blocks, so each Index must name the count reached so far.
 */
#include "media/flux/kryoflux_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/flux_test_disk.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The header is 0x0D, the type and a 16-bit length, low byte first: eight bytes of data with type
// 1 start 0D 01 08 00.
Bytes Oob(std::uint8_t type, const Bytes& data) {
  Bytes b{0x0D, type, static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Little-endian words, two (8 bytes) by default; `c` is written only when `three` is set, which
// gives the 12 bytes of an index block.
Bytes Le32(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0, bool three = false) {
  Bytes out;
  for (std::uint32_t v : {a, b, c}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  if (!three) out.resize(8);
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Only the first word, the stream position the index refers to, matters to these tests; the other
// two are zero.
Bytes Index(std::uint32_t position) { return Oob(0x02, Le32(position, 0, 0, true)); }

TEST(KryoFluxStreamTest, DecodesEveryKindOfBlock) {
  const std::string info = "name=KryoFlux DiskSystem, sck=24000000.0, ick=3000000.0";
  Bytes kf(info.begin(), info.end());
  kf.push_back(0);
  const Bytes stream = Cat({
      Oob(0x04, kf),
      Index(0),
      {0x30},                 // Flux1: 48                       position 0
      {0x01, 0x02},           // Flux2: 0x102                    1
      {0x08},                 // Nop1                            3
      {0x09, 0xEE},           // Nop2                            4
      {0x0A, 0xEE, 0xEE},     // Nop3                            6
      {0x0C, 0x12, 0x34},     // Flux3: 0x1234                   9
      Index(12),
      {0x0B, 0x0B, 0x20},     // Ovl16 twice, then 32: 0x20020   12
      Oob(0x01, Le32(15, 0)),  // StreamInfo at position 15
      {0x00, 0x05},           // Flux2: 5                        15
      Index(17),
      {0xFF},                 // 255                             17
      Oob(0x03, Le32(18, 0)),  // StreamEnd
      Oob(0x0D, {}),          // EOF: nothing after it counts
      {0x01},
  });
  KryoFluxStream s;
  std::string error;
  ASSERT_TRUE(ParseKryoFluxStream(stream, s, &error)) << error;
  // Each 0x0B adds 0x10000 to the transition that follows, so two of them and 0x20 make 0x20020.
  // The Nop blocks add no transition but do take up positions.
  const std::vector<std::uint32_t> flux{48, 0x102, 0x1234, 0x20020, 5, 255};
  EXPECT_EQ(s.transitions, flux.size());
  std::vector<std::uint32_t> all;
  // A default mark stands at the start of the stream.
  ReadKryoFluxTransitions(stream, KryoFluxMark{}, s.transitions, 0, all);
  EXPECT_EQ(all, flux);
  // The indexes at positions 0, 12 and 17 fall on transitions 0, 3 and 5. Position 12 is the first
  // overflow byte and not the 0x20 that ends the transition.
  ASSERT_EQ(s.indexes.size(), 3u);
  EXPECT_EQ(s.Revolutions(), 2);
  // Each index marks its transition, and decoding from the mark gives it,
  // overflow blocks and all.
  const std::vector<std::size_t> marked{0, 3, 5};
  for (std::size_t k = 0; k < marked.size(); ++k) {
    EXPECT_EQ(s.indexes[k].transition, marked[k]);
    std::vector<std::uint32_t> one;
    ReadKryoFluxTransitions(stream, s.indexes[k], 1, 0, one);
    EXPECT_EQ(one, std::vector<std::uint32_t>{flux[marked[k]]}) << "index " << k;
  }
  // What follows a revolution, up to the clocks asked for.
  std::vector<std::uint32_t> followed;
  ReadKryoFluxTransitions(stream, s.indexes[1], 1, 5, followed);
  // The 5 clocks asked for are covered by the next transition, so the 255 after it is left out.
  EXPECT_EQ(followed, (std::vector<std::uint32_t>{0x20020, 5}));
  EXPECT_DOUBLE_EQ(s.sampleClock, 24000000.0);
  // The lone 0x01 after the EOF block would be a Flux2 cut off if it were read.
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.hardwareStatus, 0u);
}

TEST(KryoFluxStreamTest, AnIndexAfterTheLastTransitionMarksTheEnd) {
  const Bytes stream = Cat({Index(0), {0x30, 0x31}, Index(2)});
  KryoFluxStream s;
  ASSERT_TRUE(ParseKryoFluxStream(stream, s, nullptr));
  ASSERT_EQ(s.Revolutions(), 1);
  // No transition starts at position 2, so the mark is one past the last and still closes the
  // revolution.
  EXPECT_EQ(s.indexes[1].transition, 2u);
  std::vector<std::uint32_t> flux;
  // Asking for far more clocks than remain gives just what the stream holds.
  ReadKryoFluxTransitions(stream, s.indexes[0], s.indexes[1].transition, 1e9, flux);
  EXPECT_EQ(flux, (std::vector<std::uint32_t>{0x30, 0x31}));
}

TEST(KryoFluxStreamTest, KeepsAFewHundredIndexesAtMost) {
  Bytes stream;
  // Each round adds an index and a one-byte transition, so position and round number stay equal.
  for (int k = 0; k < 1000; ++k) stream = Cat({stream, Index(static_cast<std::uint32_t>(k)), {0x40}});
  KryoFluxStream s;
  ASSERT_TRUE(ParseKryoFluxStream(stream, s, nullptr));
  // Indexes beyond the limit are dropped without an error, and the transitions are still all
  // counted.
  EXPECT_EQ(s.transitions, 1000u);
  EXPECT_EQ(s.indexes.size(), kMostKryoFluxIndexes);
}

TEST(KryoFluxStreamTest, UsesTheBoardsDefaultClockWhenNoneIsNamed) {
  KryoFluxStream s;
  // With no info block there is no sck value to read, and with no index there is no revolution.
  ASSERT_TRUE(ParseKryoFluxStream(Bytes{0x40, 0x40}, s, nullptr));
  EXPECT_NEAR(s.sampleClock, 24027428.57, 0.01);
  EXPECT_EQ(s.Revolutions(), 0);
}

TEST(KryoFluxStreamTest, RefusesInconsistentStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    const char* error;
  };
  // The first block is whole but declares 4 bytes where an index needs 12. In the second stream
  // two bytes have gone by when the block claims position 5.
  const std::vector<Case> cases = {
      {"an index block too short", Oob(0x02, Bytes(4)), "an out-of-band block is too short"},
      {"a stream position that disagrees", Cat({{0x40, 0x40}, Oob(0x01, Le32(5, 0))}),
       "bytes of the stream were lost (its positions disagree)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KryoFluxStream s;
    std::string error;
    EXPECT_FALSE(ParseKryoFluxStream(k.stream, s, &error));
    EXPECT_EQ(error, k.error);
  }
}

TEST(KryoFluxStreamTest, ReadsAStreamCutShortUpToItsLastWholeBlock) {
  struct Case {
    const char* what;
    Bytes stream;
    std::size_t transitions;
  };
  // These streams end before a block does, which counts as cut short and not as corrupt. The fifth
  // declares 12 bytes of data and has 5.
  const std::vector<Case> cases = {
      {"a Flux2 cut off", {0x40, 0x01}, 1},
      {"a Flux3 cut off", {0x0C, 0x01}, 0},
      {"a Nop3 cut off", {0x0A, 0x01}, 0},
      {"an out-of-band header cut off", {0x40, 0x0D, 0x02}, 1},
      {"an out-of-band block cut off", Cat({{0x0D, 0x02, 0x0C, 0x00}, Bytes(5)}), 0},
      {"whole blocks, no StreamEnd", {0x40, 0x41}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KryoFluxStream s;
    ASSERT_TRUE(ParseKryoFluxStream(k.stream, s, nullptr));
    EXPECT_EQ(s.transitions, k.transitions);
    EXPECT_FALSE(s.ended);
    std::vector<std::uint32_t> flux;
    // Asks for more transitions than any case holds, so the reader too must stop at the cut.
    ReadKryoFluxTransitions(k.stream, KryoFluxMark{}, 10, 0, flux);
    EXPECT_EQ(flux.size(), k.transitions);
  }
}

TEST(KryoFluxNameTest, ReadsCylinderAndHeadFromTheName) {
  struct Case {
    std::string name;
    bool ok;
    std::string prefix;
    std::uint16_t cylinder, head;
  };
  const std::vector<Case> cases = {
      {"track00.0.raw", true, "track", 0, 0}, {"track79.1.raw", true, "track", 79, 1},
      {"DISK12.1.RAW", true, "DISK", 12, 1},  {"05.0.raw", true, "", 5, 0},
      {"track00.2.raw", false, "", 0, 0},     {"track0.0.raw", false, "", 0, 0},
      {"track00.0.img", false, "", 0, 0},     {"raw", false, "", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string prefix;
    // Values that no case expects, so an output left unset would show.
    std::uint16_t c = 99, h = 99;
    ASSERT_EQ(ParseKryoFluxName(k.name, &prefix, &c, &h), k.ok);
    if (k.ok) {
      EXPECT_EQ(prefix, k.prefix);
      EXPECT_EQ(c, k.cylinder);
      EXPECT_EQ(h, k.head);
    }
  }
}

// Gives each test a folder with four intact streams, cylinders 0 and 1 with two heads, of two
// revolutions each. The tests are free to damage them, since SetUp renders a new set every time.
class KryoFluxFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the setup when there is no folder, before anything is written to a path without one.
    ASSERT_FALSE(dir_.path().empty());
    FluxRenderOptions options;
    options.revolutions = 2;
    RenderDisk(TextDisk(), *LayoutForImageSize(1474560), 0, 1, {}, options,
               [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
                 WriteWholeFile(dir_ / KryoFluxFileName(c, h), KryoFluxStreamBytes(t));
               });
  }
  ScopedTempDir dir_;
};

TEST_F(KryoFluxFolderTest, OpensTheFolderOrAnyFileInIt) {
  // A file whose name does not parse must be passed over and not make the set fail.
  WriteWholeFile(dir_ / "notes.txt", std::string("not a stream"));
  for (const std::string& path : {dir_.path(), dir_ / "track01.1.raw"}) {
    SCOPED_TRACE(path);
    std::string error, warning;
    auto image = KryoFluxImage::Open(path, &error, &warning);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(image->Cylinders(), 2);
    EXPECT_EQ(image->Heads(), 2);
    EXPECT_EQ(image->Revolutions(1, 1), 2);
    TrackRevolution rev;
    // Revolution 1 is the last one, so what follows it comes from beyond the closing index.
    ASSERT_TRUE(image->ReadRevolution(1, 0, 1, 1e6, rev));
    EXPECT_GT(rev.own, 50000u);
    EXPECT_GT(rev.flux.size(), rev.own);  // a millisecond after the index was sampled too
  }
}

TEST_F(KryoFluxFolderTest, NamesTheFileThatIsBroken) {
  const std::string broken = dir_ / "track01.0.raw";
  // One corrupt file refuses the whole set, though the other three are intact. Its block claims
  // position 5 after two bytes.
  WriteWholeFile(broken, Cat({{0x40, 0x40}, Oob(0x01, Le32(5, 0))}));
  std::string error;
  EXPECT_FALSE(KryoFluxImage::Open(dir_.path(), &error, nullptr));
  EXPECT_EQ(error, "'" + broken + "' is a corrupt KryoFlux stream: bytes of the stream were lost (its positions disagree)");
}

TEST_F(KryoFluxFolderTest, WarnsOfAStreamCutShortAndReadsWhatIsThere) {
  // Cut inside its second revolution, even inside a block: the first is whole.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}}) {
    const std::string partial = dir_ / "track01.0.raw";
    // The source is cylinder 0's file, which is not changed here, so both rounds cut a whole
    // stream.
    const std::string whole = ReadWholeFile(dir_ / "track00.0.raw");
    WriteWholeFile(partial, whole.substr(0, whole.size() * 3 / 4 + cut));
    std::string error, warning;
    auto image = KryoFluxImage::Open(dir_.path(), &error, &warning);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(warning, "'" + partial + "' was cut short: it ends without a StreamEnd block (1 track(s) so)");
    // Three quarters of two revolutions hold the first one whole; the second has lost its closing
    // index and does not count.
    EXPECT_EQ(image->Revolutions(1, 0), 1);
    TrackRevolution rev;
    ASSERT_TRUE(image->ReadRevolution(1, 0, 0, 1e9, rev));
    EXPECT_GT(rev.own, 50000u);
  }
}

TEST_F(KryoFluxFolderTest, RefusesAStreamFileTooLargeForATrackBeforeReadingIt) {
  const std::string huge = dir_ / "track00.1.raw";
  // Grows the file to one byte over the limit without the test having to build that much data.
  std::filesystem::resize_file(huge, kLargestKryoFluxStream + 1);
  std::string error;
  EXPECT_FALSE(KryoFluxImage::Open(dir_.path(), &error, nullptr));
  EXPECT_EQ(error, "'" + huge + "' is too large for a KryoFlux stream (65 MB; a track's stream is at most 64 MB)");
}

TEST_F(KryoFluxFolderTest, WarnsOfATrackWithNoWholeRevolution) {
  const std::string partial = dir_ / "track00.1.raw";
  // One index opens a revolution that no second index closes. The StreamEnd block is there and its
  // position 2 agrees, so this is the only warning.
  WriteWholeFile(partial, Cat({Index(0), {0x40, 0x40}, Oob(0x03, Le32(2, 0))}));
  std::string warning;
  auto image = KryoFluxImage::Open(dir_.path(), nullptr, &warning);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Revolutions(0, 1), 0);
  EXPECT_EQ(warning, "'" + partial + "' holds no whole revolution (1 track(s) so); its sectors cannot be read");
}

TEST(KryoFluxOpenTest, RefusesWhatIsNotAStreamSet) {
  ScopedTempDir dir;
  std::string error;
  EXPECT_FALSE(KryoFluxImage::Open(dir.path(), &error, nullptr));
  EXPECT_EQ(error, "'" + dir.path() + "' holds no KryoFlux stream files (trackNN.S.raw)");
  WriteWholeFile(dir / "disk.img", std::string(100, 'x'));
  // Refused by its name alone; the folder is not searched for streams.
  EXPECT_FALSE(KryoFluxImage::Open(dir / "disk.img", &error, nullptr));
  EXPECT_EQ(error, "'" + (dir / "disk.img") + "' is not a KryoFlux stream file (trackNN.S.raw)");
}

}  // namespace
