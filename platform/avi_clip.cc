/*
 * Turns the bytes of a RIFF/AVI file into a list of video frames and decodes them to palette
 * indices or RGB. Opening loads the bytes and runs Parse, which walks the chunks: the header list
 * gives the stream number, picture format and palette, then the index, or failing that a walk of
 * the movie list, gives each frame's place in bytes_. Helpers report trouble by setting error_ and
 * returning false, and Fail then resets the clip but keeps the message. Decoding keeps one running
 * picture, since a frame that is not a key frame changes the picture before it.
 */
#include "platform/avi_clip.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/rle8_decoder.h"

namespace {

// Packs the characters first byte lowest, the same order as U32, so a code compares directly with
// four bytes of the file: "RIFF" gives 0x46464952. The array bound of 5 counts the closing NUL and
// rejects literals of another length.
constexpr std::uint32_t Code(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}

constexpr std::uint32_t kRiff = Code("RIFF");
constexpr std::uint32_t kAvi = Code("AVI ");
constexpr std::uint32_t kList = Code("LIST");
constexpr std::uint32_t kHdrl = Code("hdrl");
constexpr std::uint32_t kAvih = Code("avih");
constexpr std::uint32_t kStrl = Code("strl");
constexpr std::uint32_t kStrh = Code("strh");
constexpr std::uint32_t kStrf = Code("strf");
constexpr std::uint32_t kMovi = Code("movi");
constexpr std::uint32_t kRec = Code("rec ");
constexpr std::uint32_t kIdx1 = Code("idx1");
constexpr std::uint32_t kVids = Code("vids");
constexpr std::uint32_t kAuds = Code("auds");
constexpr std::uint32_t kKeyFrameFlag = 0x10;
constexpr std::uint32_t kDefaultMicroSecPerFrame = 66667;
constexpr int kMaxListDepth = 4;

// This and the two readers below check no bounds; callers must first know that the bytes from `at`
// on are there.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

std::string CodeText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

// Calls visit(id, dataOffset, dataSize) for each chunk in [begin, end).
// False, with a message, when a chunk does not fit or visit refuses.
template <class Visit>
bool ForEachChunk(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end,
                  std::string& error, Visit visit) {
  // Needs end <= b.size(). `at` never passes end, so the subtractions below cannot wrap, and the
  // size is compared with the room left instead of being added to an offset first.
  std::size_t at = begin;
  while (at < end) {
    if (end - at < 8) {
      error = "a chunk header is cut off";
      return false;
    }
    const std::uint32_t id = U32(b, at);
    const std::size_t size = U32(b, at + 4);
    const std::size_t data = at + 8;
    if (size > end - data) {
      error = "chunk '" + CodeText(id) + "' runs past the end of its list";
      return false;
    }
    if (!visit(id, data, size)) return false;
    at = data + size;
    // A chunk at 12 with 5 data bytes ends at 25, so the next starts at 26. A missing pad byte at
    // the very end of the list is accepted.
    if ((size & 1) != 0 && at < end) ++at;  // chunks start on even offsets
  }
  return true;
}

}  // namespace

bool AviClip::Open(const std::string& path) {
  Close();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path);
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) return Fail("cannot read " + path);
  // Checked before the resize, so that an oversized file costs no memory.
  if (static_cast<std::uint64_t>(length) > kMaxFileBytes) return Fail("the file is too large for a clip");
  in.seekg(0, std::ios::beg);
  bytes_.resize(static_cast<std::size_t>(length));
  if (!in.read(reinterpret_cast<char*>(bytes_.data()), length)) return Fail("cannot read " + path);
  if (!Parse()) return false;
  // Set last: DecodeFrame refuses to work until Parse has accepted the whole structure.
  open_ = true;
  return true;
}

bool AviClip::OpenBytes(std::span<const std::uint8_t> bytes) {
  Close();
  if (bytes.size() > kMaxFileBytes) return Fail("the file is too large for a clip");
  bytes_.assign(bytes.begin(), bytes.end());
  if (!Parse()) return false;
  open_ = true;
  return true;
}

// Assigning a new object resets every field at once, including error_ and pictureFrame_, so
// nothing of an earlier clip reaches the next one.
void AviClip::Close() { *this = AviClip(); }

// The message is taken by value because Parse passes error_ itself, which Close would empty before
// it could be stored again.
bool AviClip::Fail(std::string message) {
  const bool keepError = !message.empty();
  Close();
  if (keepError) error_ = std::move(message);
  return false;
}

bool AviClip::Parse() {
  if (bytes_.size() < 12 || U32(bytes_, 0) != kRiff || U32(bytes_, 8) != kAvi) {
    return Fail("not an AVI file");
  }
  // The RIFF size counts from offset 8 and so includes the 4-byte form type, hence the minimum of
  // 4. Bytes after 8 + riffSize are ignored.
  const std::size_t riffSize = U32(bytes_, 4);
  if (riffSize < 4) return Fail("the RIFF size is too small");
  if (riffSize > bytes_.size() - 8) return Fail("the file is truncated");
  const std::size_t end = 8 + riffSize;

  bool sawHeaders = false;
  bool sawMovie = false;
  std::size_t indexBegin = 0;
  std::size_t indexEnd = 0;
  bool sawIndex = false;
  // The first list or index of each kind counts and repeats are skipped. The index range is only
  // noted here, because reading it needs the video stream number and the movie list's bounds,
  // whatever order the chunks come in.
  const bool ok = ForEachChunk(bytes_, 12, end, error_, [&](std::uint32_t id, std::size_t data, std::size_t size) {
    if (id == kList) {
      if (size < 4) {
        error_ = "a list is too short to hold its type";
        return false;
      }
      const std::uint32_t type = U32(bytes_, data);
      if (type == kHdrl && !sawHeaders) {
        sawHeaders = true;
        return ParseHeaderList(data + 4, data + size);
      }
      if (type == kMovi && !sawMovie) {
        sawMovie = true;
        // Points at the 'movi' type itself, not at the first chunk 4 bytes later, because index
        // offsets may count from the type.
        moviBegin_ = data;
        moviEnd_ = data + size;
      }
    } else if (id == kIdx1 && !sawIndex) {
      sawIndex = true;
      indexBegin = data;
      indexEnd = data + size;
    }
    return true;
  });
  if (!ok) return Fail(error_);
  if (!sawHeaders) return Fail("the header list is missing");
  if (!sawAvih_) return Fail("the main header is missing");
  if (videoStream_ < 0) return Fail("the file has no video stream");
  if (!sawMovie) return Fail("the movie list is missing");

  // An index that is absent or does not match is no error: ReadIndex leaves error_ empty and the
  // frames are collected from the movie list instead.
  if (!sawIndex || !ReadIndex(indexBegin, indexEnd)) {
    frames_.clear();
    WalkMovie(moviBegin_ + 4, moviEnd_, 0);
    if (!error_.empty()) return Fail(error_);
  }
  if (frames_.empty()) return Fail("the clip has no video frames");
  // The first frame has nothing before it to build on, so it must be a key frame; this also gives
  // every lastKey below a valid target. With key frames 0 and 5, frame 7 gets lastKey 5. Frames
  // found by WalkMovie carry no key marks, so all of them build from frame 0.
  frames_.front().key = true;
  std::uint32_t lastKey = 0;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (frames_[i].key) lastKey = static_cast<std::uint32_t>(i);
    frames_[i].lastKey = lastKey;
  }

  if (microSecPerFrame_ == 0) {
    if (rate_ != 0 && scale_ != 0) {
      // Scale 1 and rate 10 give 100000 microseconds. The product needs 64 bits, and a quotient
      // that rounds down to 0 falls through to the default below.
      const std::uint64_t micros = std::uint64_t{scale_} * 1000000u / rate_;
      microSecPerFrame_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(micros, 0xFFFFFFFFu));
    }
    if (microSecPerFrame_ == 0) microSecPerFrame_ = kDefaultMicroSecPerFrame;
  }
  return true;
}

bool AviClip::ParseHeaderList(std::size_t begin, std::size_t end) {
  return ForEachChunk(bytes_, begin, end, error_, [&](std::uint32_t id, std::size_t data, std::size_t size) {
    if (id == kAvih && !sawAvih_) {
      if (size < 56) {
        error_ = "the main header is too short";
        return false;
      }
      sawAvih_ = true;
      microSecPerFrame_ = U32(bytes_, data);
    } else if (id == kList && size >= 4 && U32(bytes_, data) == kStrl) {
      const bool streamOk = ParseStreamList(data + 4, data + size);
      // Counted after the stream is parsed, so that ParseStreamList sees streamCount_ as this
      // stream's number, starting from 0. Streams that are not video count too.
      ++streamCount_;
      return streamOk;
    }
    return true;
  });
}

bool AviClip::ParseStreamList(std::size_t begin, std::size_t end) {
  // The two chunks are located first and interpreted after the walk, so their order in the list
  // does not matter.
  std::size_t header = 0;
  std::size_t headerSize = 0;
  std::size_t format = 0;
  std::size_t formatSize = 0;
  bool sawHeader = false;
  bool sawFormat = false;
  const bool ok = ForEachChunk(bytes_, begin, end, error_, [&](std::uint32_t id, std::size_t data, std::size_t size) {
    if (id == kStrh && !sawHeader) {
      sawHeader = true;
      header = data;
      headerSize = size;
    } else if (id == kStrf && !sawFormat) {
      sawFormat = true;
      format = data;
      formatSize = size;
    }
    return true;
  });
  if (!ok) return false;
  if (!sawHeader || headerSize < 48) {
    error_ = "a stream header is missing or too short";
    return false;
  }
  const std::uint32_t type = U32(bytes_, header);
  if (type == kAuds) hasAudio_ = true;
  // Other kinds of stream, and video streams after the first, are passed over without checking
  // their format.
  if (type != kVids || videoStream_ >= 0) return true;
  // Chunk ids carry the stream number as two decimal digits, so 99 is the highest that
  // IsVideoChunk can match.
  if (streamCount_ > 99) {
    error_ = "the video stream number is too large";
    return false;
  }
  if (!sawFormat) {
    error_ = "the video stream has no format";
    return false;
  }
  videoStream_ = static_cast<int>(streamCount_);
  handler_ = U32(bytes_, header + 4);
  scale_ = U32(bytes_, header + 20);
  rate_ = U32(bytes_, header + 24);
  declaredLength_ = U32(bytes_, header + 32);
  return ParseVideoFormat(format, formatSize);
}

bool AviClip::ParseVideoFormat(std::size_t begin, std::size_t size) {
  if (size < 40) {
    error_ = "the video format is too short";
    return false;
  }
  const std::size_t headerSize = U32(bytes_, begin);
  // The palette starts right after the header, whose stated size may exceed 40. Keeping it within
  // the chunk also keeps size - headerSize below from wrapping.
  if (headerSize < 40 || headerSize > size) {
    error_ = "the video format has a bad header size";
    return false;
  }
  const std::int32_t width = I32(bytes_, begin + 4);
  const std::int32_t height = I32(bytes_, begin + 8);
  bitCount_ = U16(bytes_, begin + 14);
  compression_ = U32(bytes_, begin + 16);
  const std::uint32_t colorsUsed = U32(bytes_, begin + 32);
  // The lower bound on height comes before the negation below, which would overflow for the
  // smallest 32-bit value.
  if (width < 1 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide) {
    error_ = "the picture size is out of range";
    return false;
  }
  width_ = width;
  topDown_ = height < 0;
  height_ = topDown_ ? -height : height;
  if (bitCount_ != 8) {
    error_ = "only 8-bit frames are supported";
    return false;
  }
  if (compression_ != kRgb && compression_ != kRle8) {
    error_ = "the frame compression is not supported";
    return false;
  }
  if (compression_ == kRle8 && topDown_) {
    error_ = "a run-length picture cannot run top to bottom";
    return false;
  }
  // A count of 0 stands for the full 256 colours. With a 40-byte header that takes a chunk of at
  // least 40 + 1024 = 1064 bytes.
  const std::size_t colors = colorsUsed == 0 ? 256 : colorsUsed;
  if (colors > 256) {
    error_ = "the palette has more than 256 colours";
    return false;
  }
  if (colors * 4 > size - headerSize) {
    error_ = "the palette is cut off";
    return false;
  }
  palette_.resize(colors);
  for (std::size_t i = 0; i < colors; ++i) {
    const std::size_t at = begin + headerSize + 4 * i;
    // Each entry is stored as blue, green, red and an unused byte.
    palette_[i] = Rgb{bytes_[at + 2], bytes_[at + 1], bytes_[at]};
  }
  return true;
}

// The id's first character is in its lowest byte. For stream 1, "01dc" and "01db" match: '0' and
// '1' give 1, and the upper half holds the last two letters.
bool AviClip::IsVideoChunk(std::uint32_t id) const {
  const auto digit = [](std::uint32_t c) { return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1; };
  const int tens = digit(id & 0xFF);
  const int ones = digit((id >> 8) & 0xFF);
  const std::uint32_t kind = id >> 16;
  if (tens < 0 || ones < 0 || 10 * tens + ones != videoStream_) return false;
  return kind == ('d' | 'c' << 8) || kind == ('d' | 'b' << 8);
}

// The index gives each entry's offset either from the movie list's type or
// from the start of the file; the first video entry tells which. An index
// with any entry that does not match its chunk is not used.
bool AviClip::ReadIndex(std::size_t begin, std::size_t end) {
  std::vector<Frame> frames;
  std::size_t base = 0;
  bool baseKnown = false;
  const auto chunkAt = [&](std::size_t base0, std::uint32_t id, std::uint32_t offset, std::uint32_t size,
                           Frame& frame) {
    // The offset must land on a chunk header inside the movie list whose id and size repeat those
    // of the entry. The range tests come first because U32 reads unchecked.
    const std::size_t at = base0 + offset;
    if (at < moviBegin_ + 4 || at > moviEnd_ || moviEnd_ - at < 8) return false;
    if (U32(bytes_, at) != id || U32(bytes_, at + 4) != size || size > moviEnd_ - at - 8) return false;
    frame.offset = at + 8;
    frame.size = size;
    return true;
  };
  for (std::size_t entry = begin; end - entry >= 16 && entry < end; entry += 16) {
    const std::uint32_t id = U32(bytes_, entry);
    // Entries of other streams are skipped without comparing them with their chunks.
    if (!IsVideoChunk(id)) continue;
    const std::uint32_t flags = U32(bytes_, entry + 4);
    const std::uint32_t offset = U32(bytes_, entry + 8);
    const std::uint32_t size = U32(bytes_, entry + 12);
    Frame frame;
    frame.key = (flags & kKeyFrameFlag) != 0;
    if (!baseKnown) {
      // If the type is at 2000 and the first chunk at 2004, the entry says 4 when counted from the
      // type and 2004 when counted from the file's start. The base found here then holds for all
      // later entries.
      if (chunkAt(moviBegin_, id, offset, size, frame)) {
        base = moviBegin_;
      } else if (chunkAt(0, id, offset, size, frame)) {
        base = 0;
      } else {
        return false;
      }
      baseKnown = true;
    } else if (!chunkAt(base, id, offset, size, frame)) {
      return false;
    }
    frames.push_back(frame);
  }
  if (frames.empty()) return false;
  // Frames are gathered locally and stored only once all video entries match, so a refused index
  // leaves no partial list.
  frames_ = std::move(frames);
  return true;
}

void AviClip::WalkMovie(std::size_t begin, std::size_t end, int depth) {
  ForEachChunk(bytes_, begin, end, error_, [&](std::uint32_t id, std::size_t data, std::size_t size) {
    // 'rec ' lists group chunks within the movie. The depth limit bounds the recursion; a list
    // nested deeper is skipped along with its frames.
    if (id == kList && size >= 4 && U32(bytes_, data) == kRec && depth < kMaxListDepth) {
      WalkMovie(data + 4, data + size, depth + 1);
      // The nested walk returns nothing, so error_ tells whether it failed and the outer walk must
      // stop.
      return error_.empty();
    }
    if (IsVideoChunk(id)) frames_.push_back(Frame{data, size, false, 0});
    return true;
  });
}

bool AviClip::IsKeyFrame(std::uint32_t frame) const {
  return frame < frames_.size() && frames_[frame].key;
}

void AviClip::ApplyFrame(const Frame& frame) {
  if (frame.key) std::fill(picture_.begin(), picture_.end(), std::uint8_t{0});
  const std::span<const std::uint8_t> data(bytes_.data() + frame.offset, frame.size);
  if (compression_ == kRle8) {
    DecodeRle8(data, width_, height_, picture_);
    return;
  }
  const std::size_t width = static_cast<std::size_t>(width_);
  // Stored rows are padded to a multiple of 4 bytes: width 5 takes 8. The loop asks for a row's
  // pixels but not its padding, so three such rows need 21 bytes. Rows that the data does not
  // reach keep what the picture held.
  const std::size_t stride = (width + 3) & ~std::size_t{3};
  const std::size_t rows = static_cast<std::size_t>(height_);
  for (std::size_t row = 0; row < rows && row * stride + width <= data.size(); ++row) {
    // Unless the height was negative, the first stored row is the bottom one.
    const std::size_t target = topDown_ ? row : rows - 1 - row;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(row * stride), width,
                picture_.begin() + static_cast<std::ptrdiff_t>(target * width));
  }
}

bool AviClip::DecodeFrame(std::uint32_t frame, std::vector<std::uint8_t>& indices) {
  if (!open_ || frame >= frames_.size()) return false;
  // Start from the last key frame unless the frame decoded last is nearer.
  std::uint32_t next = frames_[frame].lastKey;
  // With key frames 0 and 5 and frame 6 in picture_, asking for 8 applies 7 and 8, asking for 6
  // applies nothing, and asking for 4 starts again from 0. The initial -1 is below any key frame,
  // so the first call always takes the branch that sizes picture_.
  if (pictureFrame_ >= next && pictureFrame_ <= frame) {
    next = static_cast<std::uint32_t>(pictureFrame_) + 1;
  } else {
    picture_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  for (; next <= frame; ++next) ApplyFrame(frames_[next]);
  pictureFrame_ = frame;
  indices = picture_;
  return true;
}

bool AviClip::DecodeFrameRgb(std::uint32_t frame, std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> indices;
  if (!DecodeFrame(frame, indices)) return false;
  rgb.resize(indices.size() * 3);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Rgb color = indices[i] < palette_.size() ? palette_[indices[i]] : Rgb{};
    rgb[3 * i] = color.red;
    rgb[3 * i + 1] = color.green;
    rgb[3 * i + 2] = color.blue;
  }
  return true;
}
