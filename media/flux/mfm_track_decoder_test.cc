#include "media/flux/mfm_track_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "media/flux/crc16.h"
#include "testing/flux_test_disk.h"

namespace {

std::vector<std::uint8_t> Data(std::size_t bytes) {
  std::vector<std::uint8_t> d(bytes);
  for (std::size_t i = 0; i < bytes; ++i) d[i] = static_cast<std::uint8_t>("Lorem ipsum dolor sit amet. "[i % 28]);
  return d;
}

TEST(MfmTrackDecoderTest, FindsSectorsByTheirIdsWhateverTheInterleaveAndSize) {
  struct Case {
    const char* what;
    TrackFormat format;
    std::vector<std::uint8_t> order;  // records as met on the track
  };
  const std::vector<Case> cases = {
      {"18 x 512, in order", {18, 2, 84, 1, 12500}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"9 x 512, interleave 2", {9, 2, 84, 2, 6250}, {1, 6, 2, 7, 3, 8, 4, 9, 5}},
      {"5 x 1024, interleave 3", {5, 3, 84, 3, 6250}, {1, 3, 5, 2, 4}},
      {"16 x 256", {16, 1, 50, 1, 6250}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::size_t size = std::size_t{128} << k.format.sizeCode;
    const auto data = Data(k.format.sectors * size);
    const auto cells = EncodeMfm(LayOutTrack(7, 1, data, k.format).bytes);
    const DecodedTrack track = DecodeMfmTrack(cells, cells.size());
    EXPECT_EQ(track.idMarks, k.order.size());
    ASSERT_EQ(track.sectors.size(), k.order.size());
    for (std::size_t i = 0; i < k.order.size(); ++i) {
      const DecodedSector& s = track.sectors[i];
      EXPECT_EQ(s.id, (SectorId{7, 1, k.order[i], k.format.sizeCode}));
      EXPECT_TRUE(s.hasData);
      EXPECT_TRUE(s.crcOk);
      EXPECT_EQ(s.dataMark, kDataMark);
      const std::size_t at = (s.id.record - 1u) * size;
      EXPECT_TRUE(std::equal(s.Data().begin(), s.Data().end(), data.begin() + static_cast<std::ptrdiff_t>(at)));
      EXPECT_TRUE(
          std::all_of(s.confidence.begin(), s.confidence.end(), [](std::uint8_t c) { return c == kCleanByte; }));
    }
  }
}

TEST(MfmTrackDecoderTest, ReadsASectorWrittenAcrossTheIndexFromWhatFollows) {
  const TrackFormat format{9, 2, 84, 1, 6250};
  const auto cells = EncodeMfm(LayOutTrack(0, 0, Data(9 * 512), format).bytes);
  // Turn the track so that its index falls in the middle of the fourth
  // sector's data: the revolution ends there, and the next begins.
  const std::size_t split = (146 + 3 * 658 + 60 + 200) * 16;
  std::vector<std::uint8_t> turned(cells.begin() + static_cast<std::ptrdiff_t>(split), cells.end());
  turned.insert(turned.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(split));
  const std::size_t own = turned.size();

  const DecodedTrack alone = DecodeMfmTrack(turned, own);
  auto fourth = [](const DecodedTrack& t) {
    return std::find_if(t.sectors.begin(), t.sectors.end(), [](const DecodedSector& s) { return s.id.record == 4; });
  };
  ASSERT_NE(fourth(alone), alone.sectors.end());
  EXPECT_FALSE(fourth(alone)->hasData);  // its ID, but the data cut off

  turned.insert(turned.end(), turned.begin(), turned.begin() + 2000 * 16);  // what the disk carried next
  const DecodedTrack followed = DecodeMfmTrack(turned, own);
  EXPECT_EQ(followed.sectors.size(), 9u);  // once each: the IDs in what follows belong to the next turn
  ASSERT_NE(fourth(followed), followed.sectors.end());
  EXPECT_TRUE(fourth(followed)->crcOk);
}

TEST(MfmTrackDecoderTest, DamagedFieldsAndMissingMarks) {
  const TrackFormat format{4, 2, 84, 1, 3000};
  LaidOutTrack track = LayOutTrack(0, 0, Data(4 * 512), format);
  track.bytes[track.sectors[3].dataSync + 3].value = kDeletedDataMark;  // record 4: deleted data
  WriteCrcs(track);
  track.bytes[track.sectors[0].data + 10].value ^= 0x04;   // record 1: a bit of data
  track.bytes[track.sectors[1].idSync + 6].value ^= 0x01;  // record 2: a bit of its ID
  // Record 3: no data mark.
  for (std::size_t k = 0; k < 3; ++k) track.bytes[track.sectors[2].dataSync + k].sync = false;
  const auto cells = EncodeMfm(track.bytes);
  const DecodedTrack decoded = DecodeMfmTrack(cells, cells.size());
  EXPECT_EQ(decoded.idMarks, 4u);
  ASSERT_EQ(decoded.sectors.size(), 3u);  // record 2's ID fails its CRC
  EXPECT_EQ(decoded.sectors[0].id.record, 1);
  EXPECT_TRUE(decoded.sectors[0].hasData);
  EXPECT_FALSE(decoded.sectors[0].crcOk);
  EXPECT_EQ(decoded.sectors[1].id.record, 3);
  EXPECT_FALSE(decoded.sectors[1].hasData);
  EXPECT_EQ(decoded.sectors[2].id.record, 4);
  EXPECT_TRUE(decoded.sectors[2].crcOk);
  EXPECT_EQ(decoded.sectors[2].dataMark, kDeletedDataMark);
}

TEST(MfmTrackDecoderTest, BrokenMfmLowersABytesConfidence) {
  const TrackFormat format{1, 2, 84, 1, 1000};
  auto cells = EncodeMfm(LayOutTrack(0, 0, Data(512), format).bytes);
  const DecodedTrack clean = DecodeMfmTrack(cells, cells.size());
  ASSERT_EQ(clean.sectors.size(), 1u);
  // A transition lost in data byte 20: the cells no longer obey MFM.
  const std::size_t byte20 = (146 + 12 + 4 + 6 + 22 + 12 + 4 + 20) * 16;
  auto one = std::find(cells.begin() + static_cast<std::ptrdiff_t>(byte20), cells.end(), 1);
  *one = 0;
  *(one + 1) = 1;
  const DecodedTrack broken = DecodeMfmTrack(cells, cells.size());
  ASSERT_EQ(broken.sectors.size(), 1u);
  EXPECT_LT(broken.sectors[0].confidence[20], kCleanByte);
  EXPECT_EQ(broken.sectors[0].confidence[100], kCleanByte);
}

TEST(MfmTrackDecoderTest, EveryDataMarkFromF8ToFBIsRead) {
  struct Case {
    std::uint8_t mark;
    bool read;
  };
  const std::vector<Case> cases = {{0xF7, false}, {0xF8, true}, {0xF9, true}, {0xFA, true}, {0xFB, true}, {0xFC, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mark));
    const TrackFormat format{2, 2, 84, 1, 2000};
    LaidOutTrack track = LayOutTrack(0, 0, Data(2 * 512), format);
    track.bytes[track.sectors[0].dataSync + 3].value = k.mark;
    WriteCrcs(track);
    const auto cells = EncodeMfm(track.bytes);
    const DecodedTrack decoded = DecodeMfmTrack(cells, cells.size());
    ASSERT_EQ(decoded.sectors.size(), 2u);
    EXPECT_EQ(decoded.sectors[0].hasData, k.read);
    EXPECT_EQ(decoded.sectors[0].crcOk, k.read);
    if (k.read) {
      EXPECT_EQ(decoded.sectors[0].dataMark, k.mark);
    }
    EXPECT_TRUE(decoded.sectors[1].crcOk);  // its neighbour either way
  }
}

TEST(MfmTrackDecoderTest, AfterADataFieldThatFailsTheHuntGoesOnFromItsId) {
  // Record 1's ID says 1,024 bytes where 512 were written: its "data field"
  // runs over record 2's ID and fails its CRC. Record 2 is still found.
  const TrackFormat format{3, 2, 84, 1, 3000};
  LaidOutTrack track = LayOutTrack(0, 0, Data(3 * 512), format);
  track.bytes[track.sectors[0].idSync + 7].value = 3;
  WriteCrcs(track);
  const auto cells = EncodeMfm(track.bytes);
  const DecodedTrack decoded = DecodeMfmTrack(cells, cells.size());
  ASSERT_EQ(decoded.sectors.size(), 3u);
  EXPECT_EQ(decoded.sectors[0].id.sizeCode, 3);
  EXPECT_TRUE(decoded.sectors[0].hasData);
  EXPECT_FALSE(decoded.sectors[0].crcOk);
  EXPECT_EQ(decoded.sectors[1].id.record, 2);
  EXPECT_TRUE(decoded.sectors[1].crcOk);
  EXPECT_EQ(decoded.sectors[2].id.record, 3);
}

TEST(MfmTrackDecoderTest, TransitionsFarFromTheirCellsCentresLowerABytesConfidence) {
  const TrackFormat format{1, 2, 84, 1, 1000};
  auto cells = EncodeMfm(LayOutTrack(0, 0, Data(512), format).bytes);
  const std::size_t byte20 = (146 + 12 + 4 + 6 + 22 + 12 + 4 + 20) * 16;
  struct Case {
    std::uint8_t offset;  // of every transition of byte 20, in 128ths of a cell
    std::uint8_t confidence;
  };
  for (const Case& k : {Case{0, kCleanByte}, Case{39, kCleanByte}, Case{40, kCleanByte - 4}, Case{64, kCleanByte - 4}}) {
    SCOPED_TRACE(static_cast<int>(k.offset));
    auto placed = cells;
    for (std::size_t c = byte20; c < byte20 + 16; ++c) {
      if (placed[c] != 0) placed[c] = static_cast<std::uint8_t>(kCellTransition | (k.offset << 1));
    }
    const DecodedTrack decoded = DecodeMfmTrack(placed, placed.size());
    ASSERT_EQ(decoded.sectors.size(), 1u);
    EXPECT_TRUE(decoded.sectors[0].crcOk);
    EXPECT_EQ(decoded.sectors[0].confidence[20], k.confidence);
    EXPECT_EQ(decoded.sectors[0].confidence[21], kCleanByte);
  }
}

TEST(MfmTrackDecoderTest, AFieldReadOutOfStepIsNotGoodWhenItsCrcHappensToPass) {
  // A stretch of a data field read one cell late: its data bits are its
  // clock bits. The CRC bytes are then set to pass over what that reads,
  // as happens once in 65,536 misreadings: the broken MFM still tells.
  const TrackFormat format{1, 2, 84, 1, 1000};
  const LaidOutTrack track = LayOutTrack(0, 0, Data(512), format);
  auto cells = EncodeMfm(track.bytes);
  const std::size_t data = track.sectors[0].data * 16;
  for (std::size_t stretch : {std::size_t{1}, std::size_t{4}, std::size_t{40}}) {
    SCOPED_TRACE(stretch);
    auto misread = cells;
    const std::size_t from = data + 100 * 16;
    std::copy(cells.begin() + static_cast<std::ptrdiff_t>(from + 1),
              cells.begin() + static_cast<std::ptrdiff_t>(from + 1 + stretch * 16),
              misread.begin() + static_cast<std::ptrdiff_t>(from));
    // What the field's bytes now read, and CRC bytes that fit them.
    std::vector<TrackByte> bytes;
    std::vector<std::uint8_t> field{0xA1, 0xA1, 0xA1, kDataMark};
    for (std::size_t k = 0; k < 512; ++k) {
      unsigned value = 0;
      for (std::size_t bit = 0; bit < 8; ++bit) value = (value << 1) | (misread[data + k * 16 + 2 * bit + 1] & 1u);
      field.push_back(static_cast<std::uint8_t>(value));
    }
    const std::uint16_t crc = Crc16Ccitt(field);
    const auto tail = EncodeMfm(std::vector<TrackByte>{{field.back(), false},
                                                       {static_cast<std::uint8_t>(crc >> 8), false},
                                                       {static_cast<std::uint8_t>(crc), false}});
    std::copy(tail.begin() + 16, tail.end(), misread.begin() + static_cast<std::ptrdiff_t>(data + 512 * 16));
    const DecodedTrack decoded = DecodeMfmTrack(misread, misread.size());
    ASSERT_EQ(decoded.sectors.size(), 1u);
    ASSERT_TRUE(decoded.sectors[0].hasData);
    const std::vector<std::uint8_t> read(decoded.sectors[0].Data().begin(), decoded.sectors[0].Data().end());
    ASSERT_EQ(read, std::vector<std::uint8_t>(field.begin() + 4, field.end()));  // the CRC passes over them
    // One cell late for a single byte may keep the rule; a longer stretch never does.
    if (stretch > 1) {
      EXPECT_FALSE(decoded.sectors[0].crcOk);
    }
  }
}

}  // namespace
