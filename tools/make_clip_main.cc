// make-clip OUT.avi: draws the scan animation and writes it as an AVI clip.
//
// The picture: a bare floppy disk turns under a read head; letters rise from
// the head and fly onto a sheet of paper, where they make up words, while
// stray bytes drop away on the way. When the sheet is full it lifts off,
// leaving a blank one, and the loop starts again. 170 x 35 pixels, 82 frames
// at 30 frames per second, 236 colours, RLE8. Frame 0 is a key frame that
// paints every pixel; every later frame paints only what changed since the
// frame before.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/rle8_decoder.h"
#include "tools/pixel_font.h"
#include "tools/riff_writer.h"
#include "tools/rle8_encoder.h"

namespace {

constexpr int kWidth = 170;
constexpr int kHeight = 35;
constexpr int kFrames = 82;
constexpr int kFramesPerSecond = 30;
constexpr int kColors = 236;

struct Color {
  double r = 0, g = 0, b = 0;
};

Color Mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, double k) { return {c.r * k, c.g * k, c.b * k}; }

class Canvas {
 public:
  Canvas() : pixels_(kWidth * kHeight) {}
  void Set(int x, int y, Color c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[static_cast<std::size_t>(y * kWidth + x)] = c;
  }
  Color Get(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
  void Fill(int x0, int y0, int x1, int y1, Color c) {  // inclusive corners
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Glyph(const PixelGlyph& glyph, int left, int top, Color c) {
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
        if (glyph.Ink(x, y)) Set(left + x, top + y, c);
  }

 private:
  std::vector<Color> pixels_;
};

// ---- the scene ----

const Color kSkyTop{232, 238, 246};
const Color kSkyBottom{196, 208, 226};
const Color kInk{24, 34, 78};
const Color kPaper{253, 252, 246};
const Color kPaperEdge{150, 156, 172};
const Color kRuling{204, 220, 242};
const Color kStray{196, 48, 40};

constexpr double kDiskX = 152.5;
constexpr double kDiskY = 17.0;
constexpr double kDiskRadius = 15.4;
constexpr double kHubRadius = 5.3;
constexpr int kTurnsPerLoop = 3;

constexpr int kPageLeft = 3;
constexpr int kPageTop = 2;
constexpr int kPageRight = 48;
constexpr int kPageBottom = 32;
constexpr int kTextLeft = 7;
constexpr int kTextTop = 5;
constexpr int kLineHeight = 7;

constexpr int kSpawnEvery = 2;
constexpr int kFlight = 16;       // frames from the head to the sheet
constexpr int kStrayFlight = 16;  // frames until a stray byte has fallen out
constexpr int kLiftStart = 74;    // the full sheet starts to lift off

constexpr double kArcTop = 5.5;   // height of the flying letters' centre at the top of their arc
const std::array<std::string, 4> kText = {"IT WAS A", "DARK AND", "STORMY", "NIGHT."};

// What leaves the head, in order: letters of the text and stray bytes ('*').
struct Flyer {
  char letter;  // '*' for a stray byte
  int line = 0;
  int x = 0;  // of the letter's place on the sheet
  int spawn = 0;
};

std::vector<Flyer> Flyers() {
  std::vector<Flyer> flyers;
  int count = 0;
  for (int line = 0; line < static_cast<int>(kText.size()); ++line) {
    int x = kTextLeft;
    for (char letter : kText[static_cast<std::size_t>(line)]) {
      if (letter != ' ') {
        if (count % 5 == 3) flyers.push_back({'*', 0, 0, 0});
        flyers.push_back({letter, line, x, 0});
        ++count;
      }
      x += SmallGlyph(letter).width + 1;
    }
  }
  for (std::size_t i = 0; i < flyers.size(); ++i) flyers[i].spawn = static_cast<int>(i) * kSpawnEvery;
  return flyers;
}

// The head steps across the tracks and back once a loop; it sits left of
// the disk's centre.
double HeadRadius(int frame) {
  static constexpr std::array<double, 6> kTracks = {8, 10, 12, 13, 12, 10};
  return kTracks[static_cast<std::size_t>(frame * 6 / kFrames)];
}

double Angle(int frame) { return 2 * std::numbers::pi * kTurnsPerLoop * frame / kFrames; }

void DrawBackground(Canvas& c) {
  for (int y = 0; y < kHeight; ++y) {
    const Color row = Mix(kSkyTop, kSkyBottom, y / double(kHeight - 1));
    c.Fill(0, y, kWidth - 1, y, row);
  }
}

// The colour of the disk at a point (relative to its centre), or no colour.
bool DiskAt(double dx, double dy, double turn, Color& out) {
  const double d = std::hypot(dx, dy);
  if (d > kDiskRadius) return false;
  // Coordinates turned with the disk.
  const double ca = std::cos(-turn), sa = std::sin(-turn);
  const double u = dx * ca - dy * sa;
  const double v = dx * sa + dy * ca;
  // Light from the upper left.
  const double light = 1.0 + 0.18 * (-(dx + dy) / (std::sqrt(2.0) * kDiskRadius));
  if (d <= kHubRadius) {
    Color hub{198, 202, 212};
    if (d > kHubRadius - 0.9) hub = {128, 132, 144};
    if (std::fabs(u) < 1.4 && std::fabs(v) < 1.4) hub = {44, 46, 56};               // spindle hole
    if (u > 2.0 && u < 3.6 && std::fabs(v - 0.6) < 1.0) hub = {44, 46, 56};         // drive pin slot
    return out = Scale(hub, light), true;
  }
  Color medium{92, 60, 40};
  const double a = std::atan2(v, u);
  if (a > 0.0 && a < 0.9 && d > 6.5 && d < 14.2) medium = {150, 104, 62};  // a written sector
  for (double ring : {8.0, 10.5, 13.0})
    if (std::fabs(d - ring) < 0.35) medium = Mix(medium, Color{130, 92, 62}, 0.7);
  if (d > kDiskRadius - 1.0) medium = {58, 38, 26};
  out = Scale(medium, light);
  return true;
}

void DrawDisk(Canvas& c, int frame) {
  const double turn = Angle(frame);
  constexpr int kSamples = 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 134; x < kWidth; ++x) {
      Color sum;
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Color s;
          const double px = x + (sx + 0.5) / kSamples - kDiskX;
          const double py = y + (sy + 0.5) / kSamples - kDiskY;
          if (!DiskAt(px, py, turn, s)) s = c.Get(x, y);
          else ++hits;
          sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
        }
      }
      if (hits > 0) c.Set(x, y, Scale(sum, 1.0 / (kSamples * kSamples)));
    }
  }
}

void DrawHead(Canvas& c, int frame) {
  const int hx = static_cast<int>(std::lround(kDiskX - HeadRadius(frame)));
  const Color metal{168, 172, 184}, shade{104, 108, 122}, dark{62, 66, 80}, light{222, 226, 234};
  // The arm runs from the carriage on the left to the head.
  c.Fill(125, 16, hx - 2, 17, metal);
  c.Fill(125, 18, hx - 2, 18, shade);
  c.Fill(125, 15, hx - 2, 15, light);
  // The carriage.
  c.Fill(122, 10, 129, 24, metal);
  c.Fill(122, 10, 129, 10, light);
  c.Fill(122, 10, 122, 24, light);
  c.Fill(129, 11, 129, 24, shade);
  c.Fill(123, 24, 129, 24, shade);
  c.Fill(124, 13, 127, 14, shade);
  c.Fill(124, 20, 127, 21, shade);
  // The head itself, over the disk.
  c.Fill(hx - 2, 14, hx + 2, 19, dark);
  c.Fill(hx - 2, 14, hx + 2, 14, shade);
  c.Fill(hx - 1, 16, hx + 1, 17, Color{230, 160, 60});  // the gap glows while reading
}

bool Landed(const Flyer& f, int frame);

void DrawSheet(Canvas& c, int lift, const std::vector<Flyer>* written, int frame) {
  const int top = kPageTop - lift;
  const int bottom = kPageBottom - lift;
  // Shadow, paper, edge.
  c.Fill(kPageLeft + 2, top + 2, kPageRight + 2, bottom + 2, Color{170, 182, 204});
  c.Fill(kPageLeft, top, kPageRight, bottom, kPaper);
  c.Fill(kPageLeft, top, kPageRight, top, kPaperEdge);
  c.Fill(kPageLeft, bottom, kPageRight, bottom, kPaperEdge);
  c.Fill(kPageLeft, top, kPageLeft, bottom, kPaperEdge);
  c.Fill(kPageRight, top, kPageRight, bottom, kPaperEdge);
  for (int line = 0; line < 4; ++line) {
    const int y = kTextTop + line * kLineHeight + 5 - lift;
    c.Fill(kPageLeft + 2, y, kPageRight - 2, y, kRuling);
  }
  if (written == nullptr) return;
  for (const Flyer& f : *written) {
    if (!Landed(f, frame)) continue;
    c.Glyph(SmallGlyph(f.letter), f.x, kTextTop + f.line * kLineHeight - lift, kInk);
  }
}

// A stray byte: a block of checked dots, as a screen shows an unprintable byte.
void DrawStray(Canvas& c, int left, int top) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x)
      if ((x + y) % 2 == 0) c.Set(left + x, top + y, kStray);
}

// Where a flyer's big glyph is drawn in `frame` (its top left corner), or
// false when it has not left the head yet, has reached the sheet, or has
// fallen out of the picture.
bool FlyerAt(const Flyer& f, int frame, int& left, int& top) {
  const int age = frame - f.spawn;
  const bool stray = f.letter == '*';
  if (age < 0 || age >= (stray ? kStrayFlight : kFlight)) return false;
  const double t = (age + 1.0) / (kFlight + 1.0);
  // A rising arc from above the head to the letter's place on the sheet.
  const double x0 = kDiskX - HeadRadius(f.spawn), y0 = 10;
  const double x2 = stray ? 30 : f.x + SmallGlyph(f.letter).width / 2;
  const double y2 = stray ? 20 : kTextTop + f.line * kLineHeight + 2;
  // The middle point is chosen so that the arc tops out just under the edge.
  const double x1 = (x0 + x2) / 2, y1 = 2 * (kArcTop - 0.25 * y0 - 0.25 * y2);
  auto along = [&](double s, double& x, double& y) {
    x = (1 - s) * (1 - s) * x0 + 2 * (1 - s) * s * x1 + s * s * x2;
    y = (1 - s) * (1 - s) * y0 + 2 * (1 - s) * s * y1 + s * s * y2;
  };
  double x = 0, y = 0;
  if (!stray || t < 0.45) {
    along(t, x, y);
  } else {  // a stray byte is caught half way and falls out of the picture
    along(0.45, x, y);
    const double fall = t - 0.45;
    x -= fall * 30;
    y += 260 * fall * fall + 10 * fall;
  }
  left = static_cast<int>(std::lround(x)) - 2;
  top = static_cast<int>(std::lround(y)) - 3;
  if (top >= kHeight) return false;
  return stray || left > kPageRight + 2;  // a letter that touches the sheet has arrived
}

bool Landed(const Flyer& f, int frame) {
  int left = 0, top = 0;
  return f.letter != '*' && frame >= f.spawn && !FlyerAt(f, frame, left, top);
}

void DrawFlyers(Canvas& c, const std::vector<Flyer>& flyers, int frame) {
  for (const Flyer& f : flyers) {
    int left = 0, top = 0;
    if (!FlyerAt(f, frame, left, top)) continue;
    if (f.letter == '*') DrawStray(c, left, top);
    else c.Glyph(LargeGlyph(f.letter), left, top, kInk);
  }
}

Canvas DrawFrame(int frame, const std::vector<Flyer>& flyers) {
  Canvas c;
  DrawBackground(c);
  DrawDisk(c, frame);
  DrawHead(c, frame);
  if (frame >= kLiftStart) {
    DrawSheet(c, 0, nullptr, frame);  // the blank sheet underneath
    const int lift = (frame - kLiftStart + 1) * 5;
    DrawSheet(c, lift, &flyers, frame);
  } else {
    DrawSheet(c, 0, &flyers, frame);
  }
  DrawFlyers(c, flyers, frame);
  return c;
}

// ---- colours ----

using Rgb = std::array<int, 3>;

Rgb ToRgb(Color c) {
  auto q = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  return {q(c.r), q(c.g), q(c.b)};
}

// Chooses kColors palette colours for all frames (median cut when there are
// more distinct colours than that), the most used first.
std::vector<Rgb> ChoosePalette(const std::map<Rgb, long>& histogram) {
  struct Box {
    std::vector<std::pair<Rgb, long>> colors;
    long Weight() const {
      long w = 0;
      for (const auto& c : colors) w += c.second;
      return w;
    }
    int WidestChannel(int& range) const {
      int best = 0;
      range = -1;
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (const auto& c : colors) {
          lo = std::min(lo, c.first[static_cast<std::size_t>(ch)]);
          hi = std::max(hi, c.first[static_cast<std::size_t>(ch)]);
        }
        if (hi - lo > range) {
          range = hi - lo;
          best = ch;
        }
      }
      return best;
    }
  };
  std::vector<Box> boxes(1);
  for (const auto& entry : histogram) boxes[0].colors.push_back(entry);
  while (boxes.size() < static_cast<std::size_t>(kColors)) {
    int pick = -1;
    int pickRange = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colors.size() < 2) continue;
      int range = 0;
      boxes[i].WidestChannel(range);
      if (range > pickRange) {
        pickRange = range;
        pick = static_cast<int>(i);
      }
    }
    if (pick < 0) break;
    Box& box = boxes[static_cast<std::size_t>(pick)];
    int range = 0;
    const std::size_t ch = static_cast<std::size_t>(box.WidestChannel(range));
    std::sort(box.colors.begin(), box.colors.end(),
              [ch](const auto& a, const auto& b) { return a.first[ch] < b.first[ch]; });
    const long half = box.Weight() / 2;
    long seen = 0;
    std::size_t cut = 1;
    for (; cut < box.colors.size() - 1; ++cut) {
      seen += box.colors[cut - 1].second;
      if (seen >= half) break;
    }
    Box upper;
    upper.colors.assign(box.colors.begin() + static_cast<std::ptrdiff_t>(cut), box.colors.end());
    box.colors.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.Weight() > b.Weight(); });
  std::vector<Rgb> palette;
  for (const Box& box : boxes) {
    double r = 0, g = 0, b = 0, w = 0;
    for (const auto& [rgb, count] : box.colors) {
      r += rgb[0] * double(count);
      g += rgb[1] * double(count);
      b += rgb[2] * double(count);
      w += double(count);
    }
    palette.push_back(ToRgb(Color{r / w, g / w, b / w}));
  }
  for (int grey = 0; palette.size() < static_cast<std::size_t>(kColors); ++grey) {  // unused entries
    const int v = (grey * 37) % 256;
    palette.push_back({v, v, v});
  }
  return palette;
}

std::uint8_t Nearest(const std::vector<Rgb>& palette, const Rgb& c) {
  std::size_t best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long d = 0;
    for (std::size_t ch = 0; ch < 3; ++ch) {
      const long e = palette[i][ch] - c[ch];
      d += e * e;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// ---- the file ----

std::vector<std::uint8_t> WriteClip(const std::vector<Rgb>& palette,
                                    const std::vector<std::vector<std::uint8_t>>& chunks) {
  std::size_t largest = 0;
  for (const auto& chunk : chunks) largest = std::max(largest, chunk.size());
  const std::uint32_t stride = (kWidth + 3) & ~3;

  RiffWriter w;
  const std::size_t riff = w.BeginList("RIFF", "AVI ");
  const std::size_t hdrl = w.BeginList("LIST", "hdrl");
  const std::size_t avih = w.Begin("avih");
  w.U32(1000000 / kFramesPerSecond);                                  // microseconds per frame
  w.U32(static_cast<std::uint32_t>(largest * kFramesPerSecond));     // most bytes per second
  w.U32(0);                                                           // padding granularity
  w.U32(0x10);                                                        // has an index
  w.U32(kFrames);
  w.U32(0);                                                           // initial frames
  w.U32(1);                                                           // streams
  w.U32(static_cast<std::uint32_t>(largest));                         // suggested buffer size
  w.U32(kWidth);
  w.U32(kHeight);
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
  w.U32(1);  // scale
  w.U32(kFramesPerSecond);
  w.U32(0);  // start
  w.U32(kFrames);
  w.U32(static_cast<std::uint32_t>(largest));
  w.U32(0xFFFFFFFF);  // default quality
  w.U32(0);           // sample size: varies
  w.U16(0);
  w.U16(0);
  w.U16(kWidth);
  w.U16(kHeight);
  w.End(strh);
  const std::size_t strf = w.Begin("strf");
  w.U32(40);
  w.U32(kWidth);
  w.U32(kHeight);
  w.U16(1);  // planes
  w.U16(8);  // bits per pixel
  w.U32(1);  // run-length compressed, 8 bits
  w.U32(stride * kHeight);
  w.U32(0);
  w.U32(0);
  w.U32(kColors);
  w.U32(kColors);
  for (const Rgb& c : palette) {
    w.U8(static_cast<std::uint8_t>(c[2]));
    w.U8(static_cast<std::uint8_t>(c[1]));
    w.U8(static_cast<std::uint8_t>(c[0]));
    w.U8(0);
  }
  w.End(strf);
  w.End(strl);
  w.End(hdrl);

  const std::size_t movi = w.BeginList("LIST", "movi");
  const std::size_t moviType = movi + 4;
  std::vector<std::uint32_t> offsets;
  for (const auto& chunk : chunks) {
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
    w.U32(static_cast<std::uint32_t>(chunks[i].size()));
  }
  w.End(idx1);
  w.End(riff);
  return w.Data();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-clip OUT.avi\n");
    return 1;
  }
  const std::vector<Flyer> flyers = Flyers();
  std::vector<std::vector<Rgb>> frames;
  std::map<Rgb, long> histogram;
  for (int f = 0; f < kFrames; ++f) {
    const Canvas canvas = DrawFrame(f, flyers);
    std::vector<Rgb> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(ToRgb(canvas.Get(x, y)));
    for (const Rgb& p : pixels) ++histogram[p];
    frames.push_back(std::move(pixels));
  }
  const std::vector<Rgb> palette = ChoosePalette(histogram);
  std::map<Rgb, std::uint8_t> lookup;
  for (const auto& entry : histogram) lookup[entry.first] = Nearest(palette, entry.first);

  const Rle8Encoder encoder(kWidth, kHeight);
  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<std::uint8_t> previous;
  std::vector<std::uint8_t> check(kWidth * kHeight, 0);
  for (const auto& frame : frames) {
    std::vector<std::uint8_t> indices;
    for (const Rgb& p : frame) indices.push_back(lookup[p]);
    chunks.push_back(previous.empty() ? encoder.Key(indices) : encoder.Change(previous, indices));
    // Read the frame back as a player would before going on.
    if (previous.empty()) std::fill(check.begin(), check.end(), std::uint8_t{0});
    const Rle8Result result = DecodeRle8(chunks.back(), kWidth, kHeight, check);
    if (!result.reachedEnd || result.clipped || check != indices) {
      std::fprintf(stderr, "make-clip: frame %zu does not read back\n", chunks.size() - 1);
      return 1;
    }
    previous = std::move(indices);
  }

  RiffWriter out;
  out.Bytes(WriteClip(palette, chunks));
  if (!out.Save(argv[1])) {
    std::fprintf(stderr, "make-clip: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("make-clip: %s, %zu colours drawn, %zu bytes\n", argv[1], histogram.size(), out.Size());
  return 0;
}
