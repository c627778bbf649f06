/*
 * Writes the header field by field, so the order of the calls is the file layout, then each colour
 * from index 2 down to 0 with a zero byte after it.
 */
#include "tools/bitmap_info.h"

void WriteBitmapInfo(RiffWriter& w, const BitmapInfo& info, const std::vector<Rgb>& palette) {
  w.U32(40);  // the header's size
  w.U32(info.width);
  w.U32(info.height);
  w.U16(1);  // planes
  w.U16(info.bitCount);
  w.U32(info.compression);
  w.U32(info.imageSize);
  w.U32(0);  // pixels per metre, across
  w.U32(0);  // and down
  w.U32(static_cast<std::uint32_t>(palette.size()));
  w.U32(info.colorsImportant);
  for (const Rgb& c : palette) {
    w.U8(static_cast<std::uint8_t>(c[2]));
    w.U8(static_cast<std::uint8_t>(c[1]));
    w.U8(static_cast<std::uint8_t>(c[0]));
    w.U8(0);
  }
}
