/*
 * Checks AviClip with the scan.avi in the source tree, with small clips assembled in memory, and
 * with damaged bytes. For the assembled clips, a ClipPlan goes through BuildClip and Stream into
 * RIFF bytes, which OpenBytes reads and AllFrames decodes in order for comparison with pixel lists
 * worked out by hand. The refusal and index tests start from good bytes and overwrite single
 * fields, located with Find and written with PutU32. A clip must be open before it yields frames;
 * a failed open or Close leaves it refusing them.
 */
#include "platform/avi_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "tools/riff_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// SCRIVLET_SOURCE_DIR has to be defined by the build as the source tree's path; the tests do not
// depend on the working directory.
const std::string kClipPath = std::string(SCRIVLET_SOURCE_DIR) + "/res/scan.avi";

// The bytes of the program's clip.
Bytes ClipFileBytes() {
  const std::string file = ReadWholeFile(kClipPath);
  return Bytes(file.begin(), file.end());
}

// Compares at every byte offset, not chunk by chunk, so the first match wins even if it lies
// inside a payload; `from` skips earlier bytes. A missing code marks the test failed but does not
// stop it: the caller carries on with offset 0.
std::size_t Find(const Bytes& bytes, const char* code, std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, code, 4) == 0) return i;
  ADD_FAILURE() << "no " << code;
  return 0;
}

// Little-endian, as RIFF stores numbers: 34 12 00 00 gives 0x1234. The top byte is widened to
// unsigned before its shift because a value of 0x80 or more would otherwise run into the sign bit
// of an int. The caller must make sure that four bytes exist at `at`.
std::uint32_t GetU32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Overwrites four bytes in place, lowest first, so the length of the buffer and the position of
// later chunks stay as they were.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Decodes from frame 0 upwards, the order in which change frames build on one another. A frame
// that fails is reported and the loop goes on, so the result has FrameCount() entries either way.
std::vector<Bytes> AllFrames(AviClip& clip) {
  std::vector<Bytes> frames(clip.FrameCount());
  for (std::uint32_t i = 0; i < clip.FrameCount(); ++i) EXPECT_TRUE(clip.DecodeFrame(i, frames[i]));
  return frames;
}

// ---- the program's clip ----

class ScanClipTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can rely on an open clip.
  // Each test gets its own fixture, so closing the clip in one does not affect another.
  void SetUp() override { ASSERT_TRUE(clip_.Open(kClipPath)) << clip_.Error(); }
  AviClip clip_;
};

TEST_F(ScanClipTest, HeaderDescribesTheAnimation) {
  EXPECT_EQ(clip_.Width(), 170);
  EXPECT_EQ(clip_.Height(), 35);
  EXPECT_EQ(clip_.BitCount(), 8);
  EXPECT_EQ(clip_.Compression(), AviClip::kRle8);
  EXPECT_EQ(clip_.HandlerCode(), 0x20454C52u);  // "RLE "
  EXPECT_EQ(clip_.Palette().size(), 236u);
  EXPECT_EQ(clip_.FrameCount(), 82u);
  EXPECT_EQ(clip_.DeclaredLength(), 82u);
  EXPECT_EQ(clip_.MicroSecPerFrame(), 33333u);
  EXPECT_EQ(clip_.Rate(), 30u);
  EXPECT_EQ(clip_.Scale(), 1u);
  EXPECT_EQ(clip_.StreamCount(), 1u);
  EXPECT_FALSE(clip_.HasAudio());
  EXPECT_TRUE(clip_.IsKeyFrame(0));
}

TEST_F(ScanClipTest, EveryFrameDecodesAndTheAnimationMoves) {
  const std::vector<Bytes> frames = AllFrames(clip_);
  for (const Bytes& f : frames) {
    ASSERT_EQ(f.size(), 170u * 35u);
    // 236 is the palette's size, so each index has a colour to look up.
    EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](std::uint8_t i) { return i < 236; }));
  }
  // A decoder that skipped the change frames would return the same picture twice in a row and fail
  // here.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
}

TEST_F(ScanClipTest, AnyOrderOfDecodingGivesTheSameFrames) {
  const std::vector<Bytes> inOrder = AllFrames(clip_);
  // The order mixes jumps ahead (33 to 81), jumps back (81 to 0), a single step (33 to 34) and a
  // repeat of 33, so a picture kept from the previous call must not leak into the next one.
  for (std::uint32_t frame : {33u, 81u, 0u, 33u, 34u, 12u, 80u}) {
    Bytes again;
    ASSERT_TRUE(clip_.DecodeFrame(frame, again));
    EXPECT_EQ(again, inOrder[frame]) << "frame " << frame;
    // A fresh clip has no earlier picture to build on, so it must work its way to the frame by
    // itself.
    AviClip fresh;
    ASSERT_TRUE(fresh.Open(kClipPath));
    ASSERT_TRUE(fresh.DecodeFrame(frame, again));
    EXPECT_EQ(again, inOrder[frame]) << "frame " << frame << " decoded first";
  }
}

TEST_F(ScanClipTest, RgbFollowsThePalette) {
  Bytes indices, rgb;
  ASSERT_TRUE(clip_.DecodeFrame(33, indices));
  ASSERT_TRUE(clip_.DecodeFrameRgb(33, rgb));
  ASSERT_EQ(rgb.size(), indices.size() * 3);
  // A step of 97 samples 62 of the 5950 pixels. It shares no factor with the width of 170, so the
  // samples fall in different columns.
  for (std::size_t i = 0; i < indices.size(); i += 97) {
    const AviClip::Rgb c = clip_.Palette()[indices[i]];
    EXPECT_EQ(rgb[3 * i], c.red);
    EXPECT_EQ(rgb[3 * i + 1], c.green);
    EXPECT_EQ(rgb[3 * i + 2], c.blue);
  }
}

TEST_F(ScanClipTest, FramePastTheEndIsRefused) {
  Bytes out;
  // The last frame is 81, so 82 is the first number refused; 0xFFFFFFFF is the largest a 32-bit
  // frame number can be.
  EXPECT_FALSE(clip_.DecodeFrame(82, out));
  EXPECT_FALSE(clip_.DecodeFrameRgb(0xFFFFFFFF, out));
  clip_.Close();
  EXPECT_FALSE(clip_.DecodeFrame(0, out));
}

// The frames must come out the same however the index points at them.
TEST_F(ScanClipTest, IndexVariantsFindTheSameFrames) {
  const Bytes original = ClipFileBytes();
  const std::vector<Bytes> expected = AllFrames(clip_);
  const std::size_t movi = Find(original, "movi");
  // The index follows the movie list, so the search starts there and cannot match anything in the
  // headers.
  const std::size_t idx1 = Find(original, "idx1", movi);
  // The four bytes after the code give the chunk's size, and an entry takes 16: code, flags,
  // offset, size. 82 entries would make 1312 bytes.
  const std::size_t entries = GetU32(original, idx1 + 4) / 16;

  // Within entry e, which starts at idx1 + 8 + 16 * e, the offset is at + 8 and the size at + 12.
  // Where the index is gone or names no video chunk, the frames can be found only through the
  // chunks of the movie list itself.
  const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> variants = {
      {"offsets from the file start",
       [&](Bytes& b) {
         for (std::size_t e = 0; e < entries; ++e) {
           const std::size_t at = idx1 + 8 + 16 * e + 8;
           // The stored offsets count from the "movi" code, so adding its position turns them into
           // offsets from the start of the file.
           PutU32(b, at, GetU32(b, at) + static_cast<std::uint32_t>(movi));
         }
       }},
      {"no index", [&](Bytes& b) { std::memcpy(b.data() + idx1, "JUNK", 4); }},
      {"index pointing nowhere", [&](Bytes& b) { PutU32(b, idx1 + 8 + 16 * 5 + 8, 3); }},
      {"index with a wrong size", [&](Bytes& b) { PutU32(b, idx1 + 8 + 16 * 7 + 12, 2); }},
      {"index of other streams only",
       [&](Bytes& b) {
         for (std::size_t e = 0; e < entries; ++e) std::memcpy(b.data() + idx1 + 8 + 16 * e, "01wb", 4);
       }},
  };
  for (const auto& [name, change] : variants) {
    SCOPED_TRACE(name);
    // Each variant edits its own copy, so the changes do not add up.
    Bytes bytes = original;
    change(bytes);
    AviClip clip;
    ASSERT_TRUE(clip.OpenBytes(bytes)) << clip.Error();
    EXPECT_EQ(AllFrames(clip), expected);
  }
}

TEST(AviClipFileTest, MissingOrUnreadableFileFails) {
  AviClip clip;
  EXPECT_FALSE(clip.Open("/nonexistent/scan.avi"));
  EXPECT_FALSE(clip.Error().empty());
  // A directory exists, yet its contents cannot be read as a file's, which tests a different
  // failure from a missing path.
  EXPECT_FALSE(clip.Open(SCRIVLET_SOURCE_DIR));
  EXPECT_FALSE(clip.IsOpen());
}

// ---- small clips built here ----

struct ClipPlan {
  int width = 4;
  // Signed because the sign carries the row order: positive stores the bottom row first, negative
  // the top row first.
  std::int32_t height = 2;
  std::uint32_t compression = AviClip::kRle8;
  std::uint16_t bitCount = 8;
  std::uint32_t colors = 4;
  std::vector<Bytes> frames;
  std::vector<bool> keys;  // per frame; missing entries are not key frames
  bool index = true;
  bool audioFirst = false;  // an audio stream before the video, so video is stream 01
  bool recordList = false;  // frames inside a 'rec ' list
  // Agrees with the stream's rate below: 1,000,000 * 1 / 25 = 40000.
  std::uint32_t microSecPerFrame = 40000;
  std::uint32_t scale = 1;
  std::uint32_t rate = 25;
};

// Writes one stream's list: its header, then its format. The handler code and frame count are
// written alike for sound and video; only the format differs. Inner chunks are ended before the
// list that holds them, so that each size covers what was written inside it.
void Stream(RiffWriter& w, const char (&type)[5], const ClipPlan& s) {
  const std::size_t strl = w.BeginList("LIST", "strl");
  const std::size_t strh = w.Begin("strh");
  w.Code(type);
  w.Code("RLE ");
  for (int i = 0; i < 3; ++i) w.U32(0);  // flags, priority and language, initial frames
  w.U32(s.scale);
  w.U32(s.rate);
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(s.frames.size()));
  for (int i = 0; i < 5; ++i) w.U32(0);  // buffer, quality, sample size, frame rectangle
  w.End(strh);
  const std::size_t strf = w.Begin("strf");
  if (std::strcmp(type, "vids") == 0) {
    w.U32(40);
    w.U32(static_cast<std::uint32_t>(s.width));
    // A negative height is stored as two's complement: -2 becomes 0xFFFFFFFE.
    w.U32(static_cast<std::uint32_t>(s.height));
    w.U16(1);
    w.U16(s.bitCount);
    w.U32(s.compression);
    for (int i = 0; i < 3; ++i) w.U32(0);
    w.U32(s.colors);
    w.U32(0);
    for (std::uint32_t i = 0; i < s.colors; ++i) {
      w.U8(static_cast<std::uint8_t>(i * 3));  // blue, green, red, 0
      w.U8(static_cast<std::uint8_t>(i * 2));
      w.U8(static_cast<std::uint8_t>(i));
      w.U8(0);
    }
  } else {
    // Sixteen zero bytes stand in for a sound format, which is enough for the stream to be counted
    // as audio.
    for (int i = 0; i < 4; ++i) w.U32(0);
  }
  w.End(strf);
  w.End(strl);
}

// Lays out a whole file: header list, movie list, then the optional index. Offsets are noted while
// the frames are written because the index comes after them.
Bytes BuildClip(const ClipPlan& s) {
  const char* video = s.audioFirst ? "01dc" : "00dc";
  RiffWriter w;
  const std::size_t riff = w.BeginList("RIFF", "AVI ");
  const std::size_t hdrl = w.BeginList("LIST", "hdrl");
  const std::size_t avih = w.Begin("avih");
  w.U32(s.microSecPerFrame);
  // The main header's other fields, its frame count and picture size among them, stay 0, so the
  // reader has to take those from the stream's header and format.
  for (int i = 0; i < 13; ++i) w.U32(0);
  w.End(avih);
  if (s.audioFirst) Stream(w, "auds", s);
  Stream(w, "vids", s);
  w.End(hdrl);
  const std::size_t movi = w.BeginList("LIST", "movi");
  const std::size_t rec = s.recordList ? w.BeginList("LIST", "rec ") : 0;
  std::vector<std::uint32_t> offsets;
  for (const Bytes& f : s.frames) {
    if (s.audioFirst) {  // a sound chunk between the pictures
      const std::size_t sound = w.Begin("00wb");
      w.Bytes({1, 2, 3});
      w.End(sound);
    }
    // Taken before the chunk is written and counted from the "movi" code, which lies 4 bytes past
    // the list's size field. Without a 'rec ' list or sound, the first frame's offset is therefore
    // 4.
    offsets.push_back(static_cast<std::uint32_t>(w.Size() - (movi + 4)));
    const std::size_t mark = w.Size();
    w.Bytes({static_cast<std::uint8_t>(video[0]), static_cast<std::uint8_t>(video[1]),
             static_cast<std::uint8_t>(video[2]), static_cast<std::uint8_t>(video[3]), 0, 0, 0, 0});
    w.Bytes(f);
    // The four zeros just written hold the size's place; mark + 4 is their position, which End
    // needs to fill in the size.
    w.End(mark + 4);
  }
  if (s.recordList) w.End(rec);
  w.End(movi);
  if (s.index) {
    const std::size_t idx1 = w.Begin("idx1");
    for (std::size_t i = 0; i < s.frames.size(); ++i) {
      w.Bytes({static_cast<std::uint8_t>(video[0]), static_cast<std::uint8_t>(video[1]),
               static_cast<std::uint8_t>(video[2]), static_cast<std::uint8_t>(video[3])});
      // 0x10 is the index flag for a key frame. The length test comes first because `keys` may be
      // shorter than `frames`.
      w.U32(i < s.keys.size() && s.keys[i] ? 0x10 : 0);
      w.U32(offsets[i]);
      w.U32(static_cast<std::uint32_t>(s.frames[i].size()));
    }
    w.End(idx1);
  }
  w.End(riff);
  return w.Data();
}

std::vector<Bytes> Decode(const Bytes& file) {
  AviClip clip;
  EXPECT_TRUE(clip.OpenBytes(file)) << clip.Error();
  return AllFrames(clip);
}

TEST(AviClipBuiltTest, ChangeFramesKeepUnpaintedPixelsAndKeyFramesStartClean) {
  ClipPlan s;
  // Run-length data is read in pairs: a count and a colour paint a run, 0 0 ends the row, 0 1 ends
  // the picture, and 0 2 moves right and up by the next two bytes. Rows run from the bottom, while
  // the expected pixels start at the top. In the second frame, 0 2 1 1 moves to column 1 of the
  // top row, where 1 3 paints a 3, so entry 1 of the result changes.
  s.frames = {
      {4, 1, 0, 0, 4, 2, 0, 1},  // key: bottom row 1, top row 2
      {0, 2, 1, 1, 1, 3, 0, 1},  // paint one pixel of the top row
      {1, 3, 0, 1},              // key that paints one pixel only
      {0, 2, 3, 0, 1, 2, 0, 1},  // change on top of that
      {},                        // an empty chunk repeats the frame
  };
  s.keys = {true, false, true, false, false};
  const std::vector<Bytes> expected = {
      {2, 2, 2, 2, 1, 1, 1, 1},
      {2, 3, 2, 2, 1, 1, 1, 1},
      {0, 0, 0, 0, 3, 0, 0, 0},
      {0, 0, 0, 0, 3, 0, 0, 2},
      {0, 0, 0, 0, 3, 0, 0, 2},
  };
  EXPECT_EQ(Decode(BuildClip(s)), expected);
  // Without an index only the first frame stands alone.
  s.index = false;
  std::vector<Bytes> walked = expected;
  // The key flags are kept only in the index. Without them frame 2 paints its one pixel over frame
  // 1 instead of over a picture of zeros.
  walked[2] = {2, 3, 2, 2, 3, 1, 1, 1};
  walked[3] = walked[4] = {2, 3, 2, 2, 3, 1, 1, 2};
  EXPECT_EQ(Decode(BuildClip(s)), walked);
}

TEST(AviClipBuiltTest, UncompressedRowsArePaddedAndMayRunTopDown) {
  ClipPlan s;
  s.width = 3;
  s.compression = AviClip::kRgb;
  // Three pixels take four bytes, the fourth being padding that must not show up as a pixel.
  // Indices 4 to 6 lie beyond the plan's four colours, and DecodeFrame still returns them as
  // stored.
  s.frames = {{1, 2, 3, 0, 4, 5, 6, 0}};
  EXPECT_EQ(Decode(BuildClip(s)), (std::vector<Bytes>{{4, 5, 6, 1, 2, 3}}));
  s.height = -2;
  EXPECT_EQ(Decode(BuildClip(s)), (std::vector<Bytes>{{1, 2, 3, 4, 5, 6}}));
  s.frames = {{1, 2, 3}};  // a short frame fills the rows it holds
  EXPECT_EQ(Decode(BuildClip(s)), (std::vector<Bytes>{{1, 2, 3, 0, 0, 0}}));
}

TEST(AviClipBuiltTest, FindsVideoAmongOtherStreamsAndInRecordLists) {
  ClipPlan s;
  // The run of 8 is twice the row's width: it stops at the row's end and does not spill into the
  // row above. In the second chunk the 7 follows the end-of-picture code and is ignored.
  s.frames = {{8, 1, 0, 1}, {1, 2, 0, 1, 7}};  // the second chunk has an odd length
  s.audioFirst = true;
  s.recordList = true;
  const std::vector<Bytes> expected = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 2, 1, 1, 1}};
  for (bool index : {true, false}) {
    s.index = index;
    AviClip clip;
    ASSERT_TRUE(clip.OpenBytes(BuildClip(s))) << clip.Error();
    EXPECT_EQ(clip.StreamCount(), 2u);
    EXPECT_TRUE(clip.HasAudio());
    EXPECT_EQ(AllFrames(clip), expected) << (index ? "with" : "without") << " index";
  }
}

TEST(AviClipBuiltTest, FrameTimeFallsBackToTheStreamRate) {
  ClipPlan s;
  s.frames = {{0, 1}};
  // With no time in the main header, the stream gives it: 1,000,000 * 1 / 20 = 50000.
  s.microSecPerFrame = 0;
  s.scale = 1;
  s.rate = 20;
  AviClip clip;
  ASSERT_TRUE(clip.OpenBytes(BuildClip(s)));
  EXPECT_EQ(clip.MicroSecPerFrame(), 50000u);
  // A rate of 0 cannot be divided by, so a fixed time is expected instead, about 15 frames a
  // second.
  s.rate = 0;
  ASSERT_TRUE(clip.OpenBytes(BuildClip(s)));
  EXPECT_EQ(clip.MicroSecPerFrame(), 66667u);
  EXPECT_EQ(clip.Palette()[3].red, 3);  // palette entries are blue, green, red in the file
  EXPECT_EQ(clip.Palette()[3].blue, 9);
}

TEST(AviClipBuiltTest, MalformedOrUnsupportedClipsAreRefused) {
  // Starts from a one-frame plan whose picture is just the end code, so that a refusal can be put
  // down to the one change made.
  const auto build = [](const std::function<void(ClipPlan&)>& change) {
    ClipPlan s;
    s.frames = {{0, 1}};
    change(s);
    return BuildClip(s);
  };
  // Offset 4 from a chunk's code is its size and 8 the start of its payload, so "strf" plus 8 + 32
  // is the colour count. With four colours the format holds 40 + 16 = 56 bytes: a count of 5 needs
  // 60, and 0, which means 256, needs 1064.
  const auto patch = [](const char* code, std::size_t offset, std::uint32_t value) {
    return [=](Bytes& b) { PutU32(b, Find(b, code) + offset, value); };
  };
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"not RIFF", [&] { Bytes b = build([](ClipPlan&) {}); b[0] = 'X'; return b; }()},
      {"not AVI", [&] { Bytes b = build([](ClipPlan&) {}); b[8] = 'W'; return b; }()},
      {"RIFF size past the end", [&] { Bytes b = build([](ClipPlan&) {}); patch("RIFF", 4, 0xFFFFFFF0)(b); return b; }()},
      {"RIFF size too small", [&] { Bytes b = build([](ClipPlan&) {}); patch("RIFF", 4, 2)(b); return b; }()},
      {"chunk past its list", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 4, 5000)(b); return b; }()},
      {"main header too short", [&] { Bytes b = build([](ClipPlan&) {}); patch("avih", 4, 8)(b); return b; }()},
      {"no main header", [&] { Bytes b = build([](ClipPlan&) {}); std::memcpy(&b[Find(b, "avih")], "JUNK", 4); return b; }()},
      {"no header list", [&] { Bytes b = build([](ClipPlan&) {}); std::memcpy(&b[Find(b, "hdrl")], "hdrX", 4); return b; }()},
      {"no video stream", [&] { Bytes b = build([](ClipPlan&) {}); std::memcpy(&b[Find(b, "vids")], "txts", 4); return b; }()},
      {"no movie list", [&] { Bytes b = build([](ClipPlan&) {}); std::memcpy(&b[Find(b, "movi")], "movX", 4); return b; }()},
      {"no frames", build([](ClipPlan& s) { s.frames.clear(); })},
      {"stream header too short", [&] { Bytes b = build([](ClipPlan&) {}); patch("strh", 4, 40)(b); return b; }()},
      {"format too short", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 4, 30)(b); return b; }()},
      {"format header size too small", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 8, 12)(b); return b; }()},
      {"format header size too big", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 8, 4000)(b); return b; }()},
      {"zero width", build([](ClipPlan& s) { s.width = 0; })},
      {"huge width", build([](ClipPlan& s) { s.width = 5000; })},
      {"zero height", build([](ClipPlan& s) { s.height = 0; })},
      {"huge height", build([](ClipPlan& s) { s.height = 4097; })},
      {"most negative height", build([](ClipPlan& s) { s.height = INT32_MIN; })},
      {"run-length picture running top down", build([](ClipPlan& s) { s.height = -2; })},
      {"4 bits per pixel", build([](ClipPlan& s) { s.bitCount = 4; })},
      {"other compression", build([](ClipPlan& s) { s.compression = 2; })},
      {"more than 256 colours", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 8 + 32, 257)(b); return b; }()},
      {"palette cut off", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 8 + 32, 5)(b); return b; }()},
      {"palette of 256 by default, not present", [&] { Bytes b = build([](ClipPlan&) {}); patch("strf", 8 + 32, 0)(b); return b; }()},
  };
  // Besides returning false, a refused open must leave a reason and an empty clip, so that nothing
  // read before the error was found remains visible.
  for (const auto& [name, bytes] : cases) {
    AviClip clip;
    EXPECT_FALSE(clip.OpenBytes(bytes)) << name;
    EXPECT_FALSE(clip.Error().empty()) << name;
    EXPECT_FALSE(clip.IsOpen()) << name;
    EXPECT_EQ(clip.FrameCount(), 0u) << name;
  }
}

TEST(AviClipBuiltTest, ReopeningAfterAFailureForgetsTheOldClip) {
  AviClip clip;
  ASSERT_TRUE(clip.Open(kClipPath));
  // Four bytes hold the right code but no size, so the open fails after a good clip was loaded.
  EXPECT_FALSE(clip.OpenBytes(Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(clip.Width(), 0);
  Bytes out;
  EXPECT_FALSE(clip.DecodeFrame(0, out));
  ASSERT_TRUE(clip.Open(kClipPath));
  EXPECT_TRUE(clip.Error().empty());
}

// ---- damaged copies of the program's clip ----

TEST(AviClipDamageTest, EveryTruncationIsRefused) {
  const Bytes original = ClipFileBytes();
  // Tries each length below 2000, where cuts fall among the headers, then every 97th to keep the
  // run short. The full length is never reached, so no cut may open.
  for (std::size_t length = 0; length < original.size(); length += (length < 2000 ? 1 : 97)) {
    AviClip clip;
    EXPECT_FALSE(clip.OpenBytes(std::span(original.data(), length))) << "cut at " << length;
  }
}

// Random damage must never make reading crash or go out of bounds (the
// sanitizer build checks the latter); whatever opens must decode.
TEST(AviClipDamageTest, RandomDamageIsHandled) {
  const Bytes original = ClipFileBytes();
  // The fixed seed repeats the same damage on each run with a given standard library, so a failing
  // round can be reproduced.
  std::mt19937 random(20240611);
  // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest size.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = original;
    const int changes = 1 + static_cast<int>(pick(6));
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = pick(bytes.size());
      switch (pick(5)) {
        case 0: bytes[at] ^= static_cast<std::uint8_t>(1 << pick(8)); break;
        case 1: bytes[at] = static_cast<std::uint8_t>(pick(256)); break;
        case 2:
          // Values within 15 of the 32-bit maximum make sums wrap if a reader adds to them
          // carelessly: 0xFFFFFFF8 + 8 is 0 in 32 bits.
          if (at + 4 <= bytes.size()) PutU32(bytes, at, 0xFFFFFFFF - static_cast<std::uint32_t>(pick(16)));
          break;
        case 3:  // damage a header, where most of the sizes live
          bytes[pick(1200)] = static_cast<std::uint8_t>(pick(256));
          break;
        default: bytes.resize(at); break;
      }
      // An emptied copy takes no further changes, because pick(0) has no valid result.
      if (bytes.empty()) break;
    }
    AviClip clip;
    if (!clip.OpenBytes(bytes)) {
      EXPECT_FALSE(clip.Error().empty());
      continue;
    }
    ++opened;
    Bytes frame;
    const std::size_t pixels = static_cast<std::size_t>(clip.Width()) * static_cast<std::size_t>(clip.Height());
    // A clip without frames is refused on opening, so the subtraction does not wrap.
    const std::uint32_t last = clip.FrameCount() - 1;
    // The last frame comes first, while the clip has decoded nothing yet; the next two make it go
    // back.
    for (std::uint32_t f : {last, last / 2, 0u}) {
      ASSERT_TRUE(clip.DecodeFrameRgb(f, frame));
      ASSERT_EQ(frame.size(), pixels * 3);
    }
  }
  EXPECT_GT(opened, 0);  // damage inside the frames leaves clips that still open
}

}  // namespace
