/*
 * Shows clip frames on a timer and decodes them only when they are painted. Open, Seek, Play and
 * OnTimer pick a frame through ShowFrame, which records the number and asks for a repaint; OnPaint
 * then goes through Draw to FrameBitmap, which decodes the frame unless its bitmap is already
 * held.
 */
#include "platform/gui/animate_ctrl.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

#include "platform/gui/dialog_template.h"

namespace {

// Decoded frames are kept as bitmaps while all of them together stay below this.
constexpr std::size_t kCacheBytes = 64u << 20;

}  // namespace

CAnimateCtrl::CAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), timer_(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CAnimateCtrl::OnPaint, this);
  Bind(wxEVT_TIMER, &CAnimateCtrl::OnTimer, this, timer_.GetId());
}

CAnimateCtrl::~CAnimateCtrl() { timer_.Stop(); }

bool CAnimateCtrl::Open(const std::string& path) {
  timer_.Stop();
  frames_.clear();
  current_ = wxBitmap();
  frame_ = 0;
  const bool opened = clip_.Open(path);
  if (opened) {
    const std::size_t frameBytes =
        static_cast<std::size_t>(clip_.Width()) * static_cast<std::size_t>(clip_.Height()) * 4;
    // Counts four bytes a pixel. A 170 x 35 clip of 82 frames takes 23800 * 82 = 1951600 bytes,
    // far below the limit of 67108864, so it is cached whole.
    cacheAll_ = frameBytes * clip_.FrameCount() <= kCacheBytes;
    if (cacheAll_) frames_.resize(clip_.FrameCount());
    InvalidateBestSize();
    SetClientSize(clip_.Width(), clip_.Height());
    ShowFrame(0);
  }
  Refresh();
  return opened;
}

bool CAnimateCtrl::Open(UINT nID) { return Open(ResourceFilePath(nID)); }

bool CAnimateCtrl::ResolveFrame(UINT frame, UINT& resolved) const {
  if (!clip_.IsOpen()) return false;
  // With no frames the subtraction wraps to the largest UINT, which the next line rejects.
  resolved = (frame == kLastFrame || frame == static_cast<UINT>(-1)) ? clip_.FrameCount() - 1 : frame;
  return resolved < clip_.FrameCount();
}

bool CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  UINT last = 0;
  if (!ResolveFrame(to, last) || from > last) return false;
  timer_.Stop();
  from_ = from;
  to_ = last;
  repeat_ = repeat;
  passes_ = 0;
  ShowFrame(from);
  if (repeat == 0) return true;
  const UINT micros = std::max<UINT>(clip_.MicroSecPerFrame(), 1000);
  // Rounds to the nearest millisecond, so 66667 microseconds become 67 ms, and caps at a minute.
  timer_.Start(static_cast<int>(std::min<UINT>((micros + 500) / 1000, 60000)));
  return true;
}

bool CAnimateCtrl::Stop() {
  if (!clip_.IsOpen()) return false;
  timer_.Stop();
  return true;
}

bool CAnimateCtrl::Seek(UINT frame) {
  UINT resolved = 0;
  if (!ResolveFrame(frame, resolved)) return false;
  timer_.Stop();
  ShowFrame(resolved);
  return true;
}

void CAnimateCtrl::OnTimer(wxTimerEvent&) {
  if (frame_ < to_) {
    ShowFrame(frame_ + 1);
    return;
  }
  // The last frame has had its own timer interval by now. Frames 78 to 81 played twice go back to
  // 78 after the first pass and stop on 81 after the second.
  ++passes_;
  if (repeat_ != kForever && passes_ >= repeat_) {
    timer_.Stop();
    return;
  }
  ShowFrame(from_);
}

void CAnimateCtrl::ShowFrame(UINT frame) {
  frame_ = frame;
  // current_ may hold the pixels of the frame shown before, and FrameBitmap would reuse them.
  if (!cacheAll_) current_ = wxBitmap();
  Refresh(false);
}

const wxBitmap* CAnimateCtrl::FrameBitmap(UINT frame) {
  if (!clip_.IsOpen() || frame >= clip_.FrameCount()) return nullptr;
  wxBitmap& slot = cacheAll_ ? frames_[frame] : current_;
  if (!slot.IsOk()) {
    std::vector<std::uint8_t> rgb;
    // A frame that fails to decode leaves the slot empty, so Draw shows only background and the
    // next paint tries again.
    if (!clip_.DecodeFrameRgb(frame, rgb)) return nullptr;
    wxImage image(clip_.Width(), clip_.Height(), false);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    slot = wxBitmap(image);
  }
  return &slot;
}

void CAnimateCtrl::Draw(wxDC& dc) {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (const wxBitmap* bitmap = FrameBitmap(frame_)) dc.DrawBitmap(*bitmap, 0, 0, false);
}

void CAnimateCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Draw(dc);
}

wxSize CAnimateCtrl::DoGetBestClientSize() const {
  if (clip_.IsOpen()) return wxSize(clip_.Width(), clip_.Height());
  return wxControl::DoGetBestClientSize();
}
