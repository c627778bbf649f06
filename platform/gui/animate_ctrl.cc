#include "platform/gui/animate_ctrl.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

namespace {

// Decoded frames are kept as bitmaps while all of them together stay below this.
constexpr std::size_t kCacheBytes = 64u << 20;

}  // namespace

CAnimateCtrl::CAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_timer(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CAnimateCtrl::OnPaint, this);
  Bind(wxEVT_TIMER, &CAnimateCtrl::OnTimer, this, m_timer.GetId());
}

CAnimateCtrl::~CAnimateCtrl() { m_timer.Stop(); }

bool CAnimateCtrl::Open(const std::string& path) {
  m_timer.Stop();
  m_frames.clear();
  m_current = wxBitmap();
  m_nFrame = 0;
  const bool opened = m_clip.Open(path);
  if (opened) {
    const std::size_t frameBytes =
        static_cast<std::size_t>(m_clip.Width()) * static_cast<std::size_t>(m_clip.Height()) * 4;
    m_bCacheAll = frameBytes * m_clip.FrameCount() <= kCacheBytes;
    if (m_bCacheAll) m_frames.resize(m_clip.FrameCount());
    InvalidateBestSize();
    SetClientSize(m_clip.Width(), m_clip.Height());
    ShowFrame(0);
  }
  Refresh();
  return opened;
}

bool CAnimateCtrl::ResolveFrame(UINT frame, UINT& resolved) const {
  if (!m_clip.IsOpen()) return false;
  resolved = (frame == kLastFrame || frame == static_cast<UINT>(-1)) ? m_clip.FrameCount() - 1 : frame;
  return resolved < m_clip.FrameCount();
}

bool CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  UINT last = 0;
  if (!ResolveFrame(to, last) || from > last) return false;
  m_timer.Stop();
  m_nFrom = from;
  m_nTo = last;
  m_nRepeat = repeat;
  m_nPasses = 0;
  ShowFrame(from);
  if (repeat == 0) return true;
  const UINT micros = std::max<UINT>(m_clip.MicroSecPerFrame(), 1000);
  m_timer.Start(static_cast<int>(std::min<UINT>((micros + 500) / 1000, 60000)));
  return true;
}

bool CAnimateCtrl::Stop() {
  if (!m_clip.IsOpen()) return false;
  m_timer.Stop();
  return true;
}

bool CAnimateCtrl::Seek(UINT frame) {
  UINT resolved = 0;
  if (!ResolveFrame(frame, resolved)) return false;
  m_timer.Stop();
  ShowFrame(resolved);
  return true;
}

void CAnimateCtrl::OnTimer(wxTimerEvent&) {
  if (m_nFrame < m_nTo) {
    ShowFrame(m_nFrame + 1);
    return;
  }
  ++m_nPasses;
  if (m_nRepeat != kForever && m_nPasses >= m_nRepeat) {
    m_timer.Stop();
    return;
  }
  ShowFrame(m_nFrom);
}

void CAnimateCtrl::ShowFrame(UINT frame) {
  m_nFrame = frame;
  if (!m_bCacheAll) m_current = wxBitmap();
  Refresh(false);
}

const wxBitmap* CAnimateCtrl::FrameBitmap(UINT frame) {
  if (!m_clip.IsOpen() || frame >= m_clip.FrameCount()) return nullptr;
  wxBitmap& slot = m_bCacheAll ? m_frames[frame] : m_current;
  if (!slot.IsOk()) {
    std::vector<std::uint8_t> rgb;
    if (!m_clip.DecodeFrameRgb(frame, rgb)) return nullptr;
    wxImage image(m_clip.Width(), m_clip.Height(), false);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    slot = wxBitmap(image);
  }
  return &slot;
}

void CAnimateCtrl::Draw(wxDC& dc) {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (const wxBitmap* bitmap = FrameBitmap(m_nFrame)) dc.DrawBitmap(*bitmap, 0, 0, false);
}

void CAnimateCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Draw(dc);
}

wxSize CAnimateCtrl::DoGetBestClientSize() const {
  if (m_clip.IsOpen()) return wxSize(m_clip.Width(), m_clip.Height());
  return wxControl::DoGetBestClientSize();
}
