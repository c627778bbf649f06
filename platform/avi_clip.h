// A silent video clip in an AVI file, as the animation control plays it: the
// first video stream, 8 bits per pixel with a palette, either RLE8-compressed
// or uncompressed. Reads the whole file into memory and checks its structure
// on opening; after a successful Open every frame can be decoded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class AviClip {
 public:
  // Compression codes of the frame format.
  static constexpr std::uint32_t kRgb = 0;   // uncompressed rows
  static constexpr std::uint32_t kRle8 = 1;  // 8-bit run-length codes
  // The largest picture side and file accepted; larger ones are refused.
  static constexpr int kMaxSide = 4096;
  static constexpr std::uint64_t kMaxFileBytes = 64u << 20;

  struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
  };

  // Reads and checks a clip. On malformed or unsupported input returns false,
  // leaves the clip closed and says why in Error(). Never reads outside the
  // input and never allocates more than the input's size plus one frame.
  bool Open(const std::string& path);
  bool OpenBytes(std::span<const std::uint8_t> bytes);
  void Close();

  bool IsOpen() const { return open_; }
  const std::string& Error() const { return error_; }

  // Header values of the open clip.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }
  std::uint32_t Compression() const { return compression_; }
  std::uint32_t HandlerCode() const { return handler_; }  // strh handler, as 4 bytes little-endian
  std::uint32_t StreamCount() const { return streamCount_; }
  bool HasAudio() const { return hasAudio_; }
  // Time between frames: the main header's value, or the stream's rate when
  // that is zero, or 1/15 s when both are missing.
  std::uint32_t MicroSecPerFrame() const { return microSecPerFrame_; }
  std::uint32_t Rate() const { return rate_; }
  std::uint32_t Scale() const { return scale_; }
  // The stream header's length in frames, as written (not checked).
  std::uint32_t DeclaredLength() const { return declaredLength_; }
  const std::vector<Rgb>& Palette() const { return palette_; }

  // The number of video frames present in the file.
  std::uint32_t FrameCount() const { return static_cast<std::uint32_t>(frames_.size()); }
  bool IsKeyFrame(std::uint32_t frame) const;

  // Decodes frame `frame` into width * height palette indices, top row
  // first. A key frame (the first frame, and those the index marks) is drawn
  // onto a picture of index 0; any other frame onto the frame before it, so
  // the pixels it skips keep their values and an empty frame repeats the one
  // before. Decoding frames in order is cheap. False for a frame number past
  // the end or a closed clip.
  bool DecodeFrame(std::uint32_t frame, std::vector<std::uint8_t>& indices);
  // The same frame as red, green, blue bytes per pixel, top row first. An
  // index past the palette shows black.
  bool DecodeFrameRgb(std::uint32_t frame, std::vector<std::uint8_t>& rgb);

 private:
  struct Frame {
    std::size_t offset = 0;  // of the frame data in bytes_
    std::size_t size = 0;
    bool key = false;
    std::uint32_t lastKey = 0;  // the key frame this frame is built from
  };

  bool Fail(std::string message);
  bool Parse();
  bool ParseHeaderList(std::size_t begin, std::size_t end);
  bool ParseStreamList(std::size_t begin, std::size_t end);
  bool ParseVideoFormat(std::size_t begin, std::size_t size);
  bool ReadIndex(std::size_t begin, std::size_t end);
  void WalkMovie(std::size_t begin, std::size_t end, int depth);
  bool IsVideoChunk(std::uint32_t id) const;
  void ApplyFrame(const Frame& frame);

  std::vector<std::uint8_t> bytes_;
  std::string error_;
  bool open_ = false;

  int width_ = 0;
  int height_ = 0;
  bool topDown_ = false;
  int bitCount_ = 0;
  std::uint32_t compression_ = 0;
  std::uint32_t handler_ = 0;
  std::uint32_t streamCount_ = 0;
  bool hasAudio_ = false;
  int videoStream_ = -1;
  bool sawAvih_ = false;
  std::uint32_t microSecPerFrame_ = 0;
  std::uint32_t rate_ = 0;
  std::uint32_t scale_ = 0;
  std::uint32_t declaredLength_ = 0;
  std::vector<Rgb> palette_;

  std::size_t moviBegin_ = 0;  // where the 'movi' list type sits
  std::size_t moviEnd_ = 0;
  std::vector<Frame> frames_;

  std::vector<std::uint8_t> picture_;  // the last decoded frame
  std::int64_t pictureFrame_ = -1;
};
