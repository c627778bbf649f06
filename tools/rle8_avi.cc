/*
 * Lays out a whole AVI file in memory, front to back, through one RiffWriter. Each Begin returns a
 * mark that End uses to fill in the size from the current end of the buffer, so nested chunks must
 * be closed innermost first. The frame streams are copied unchanged, and the offsets noted while
 * writing them feed the index that follows.
 */
#include "tools/rle8_avi.h"

#include <algorithm>
#include <cstddef>

#include "tools/bitmap_info.h"
#include "tools/riff_writer.h"

std::vector<std::uint8_t> Rle8AviFile(const Rle8Video& video) {
  const std::vector<std::vector<std::uint8_t>>& chunks = video.frames;
  const auto frames = static_cast<std::uint32_t>(chunks.size());
  std::size_t largest = 0;
  for (const auto& chunk : chunks) largest = std::max(largest, chunk.size());
  // Rows of the unpacked bitmap are padded to four bytes: width 5 gives 8.
  const std::uint32_t stride = (video.width + 3) & ~3u;

  RiffWriter w;
  const std::size_t riff = w.BeginList("RIFF", "AVI ");
  const std::size_t hdrl = w.BeginList("LIST", "hdrl");
  const std::size_t avih = w.Begin("avih");
  // Integer division, so the rate must not be zero; 30 frames per second gives 33333.
  w.U32(1000000 / video.framesPerSecond);                              // microseconds per frame
  w.U32(static_cast<std::uint32_t>(largest * video.framesPerSecond));  // most bytes per second
  w.U32(0);                                                            // padding granularity
  w.U32(0x10);                                                         // has an index
  w.U32(frames);
  w.U32(0);                                            // initial frames
  w.U32(1);                                            // streams
  w.U32(static_cast<std::uint32_t>(largest));          // suggested buffer size
  w.U32(video.width);
  w.U32(video.height);
  for (int i = 0; i < 4; ++i) w.U32(0);
  w.End(avih);
  const std::size_t strl = w.BeginList("LIST", "strl");
  const std::size_t strh = w.Begin("strh");
  w.Code("vids");
  w.Code("RLE ");
  w.U32(0);  // flags
  w.U16(0);  // priority
  w.U16(0);  // language
  w.U32(0);  // initial frames
  // The frame rate is the next field divided by this one.
  w.U32(1);  // scale
  w.U32(video.framesPerSecond);
  w.U32(0);  // start
  w.U32(frames);
  w.U32(static_cast<std::uint32_t>(largest));
  w.U32(0xFFFFFFFF);  // default quality
  w.U32(0);           // sample size: varies
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<std::uint16_t>(video.width));
  w.U16(static_cast<std::uint16_t>(video.height));
  w.End(strh);
  const std::size_t strf = w.Begin("strf");
  BitmapInfo format;
  format.width = video.width;
  format.height = video.height;
  format.bitCount = 8;
  format.compression = BitmapInfo::kRle8;
  // The size of the unpacked picture, not of any RLE8 stream.
  format.imageSize = stride * video.height;
  format.colorsImportant = static_cast<std::uint32_t>(video.palette.size());
  WriteBitmapInfo(w, format, video.palette);
  w.End(strf);
  w.End(strl);
  w.End(hdrl);

  const std::size_t movi = w.BeginList("LIST", "movi");
  // The mark points at the size field, and the list type follows four bytes later. Index offsets
  // count from that type, so the first frame's is 4.
  const std::size_t moviType = movi + 4;
  std::vector<std::uint32_t> offsets;
  for (const auto& chunk : chunks) {
    // Taken before Begin, so it points at the chunk's code rather than its data.
    offsets.push_back(static_cast<std::uint32_t>(w.Size() - moviType));
    const std::size_t mark = w.Begin("00dc");
    w.Bytes(chunk);
    w.End(mark);
  }
  w.End(movi);

  const std::size_t idx1 = w.Begin("idx1");
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    w.Code("00dc");
    w.U32(i == 0 ? 0x10 : 0);  // only the first frame stands alone
    w.U32(offsets[i]);
    // The size without the padding byte End adds after an odd-sized chunk.
    w.U32(static_cast<std::uint32_t>(chunks[i].size()));
  }
  w.End(idx1);
  w.End(riff);
  return w.Data();
}
