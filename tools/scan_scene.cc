#include "tools/scan_scene.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/pixel_font.h"
#include "tools/pixel_grid.h"

namespace {

// A colour while it is drawn: red, green and blue from 0 to 255 as real
// numbers, rounded only when the frame is finished.
struct Color {
  double r = 0, g = 0, b = 0;
};

Color Mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, double k) { return {c.r * k, c.g * k, c.b * k}; }

using Canvas = PixelGrid<Color>;  // black until drawn on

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
  return kTracks[static_cast<std::size_t>(frame * 6 / kScanFrames)];
}

double Angle(int frame) { return 2 * std::numbers::pi * kTurnsPerLoop * frame / kScanFrames; }

void DrawBackground(Canvas& c) {
  for (int y = 0; y < kScanHeight; ++y) {
    const Color row = Mix(kSkyTop, kSkyBottom, y / double(kScanHeight - 1));
    c.Fill(0, y, kScanWidth - 1, y, row);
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
  for (int y = 0; y < kScanHeight; ++y) {
    for (int x = 134; x < kScanWidth; ++x) {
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
  c.Outline(kPageLeft, top, kPageRight, bottom, kPaperEdge);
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
  if (top >= kScanHeight) return false;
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
  Canvas c(kScanWidth, kScanHeight);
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

}  // namespace

std::vector<Rgb> DrawScanFrame(int frame) {
  const Canvas canvas = DrawFrame(frame, Flyers());
  std::vector<Rgb> pixels;
  pixels.reserve(static_cast<std::size_t>(kScanWidth * kScanHeight));
  for (int y = 0; y < kScanHeight; ++y) {
    for (int x = 0; x < kScanWidth; ++x) {
      const Color c = canvas.Get(x, y);
      pixels.push_back(RoundedRgb(c.r, c.g, c.b));
    }
  }
  return pixels;
}
