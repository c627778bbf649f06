/*
 * Holds a position within a range and paints it as a row of segments. SetRange, StepIt and SetPos
 * all hand the position to SetPosAndRefresh, which clamps and stores it. A changed position queues
 * a repaint, and OnPaint draws the bar from the stored range and position.
 */
#include "platform/gui/progress_ctrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CProgressCtrl::CProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
  // wxAutoBufferedPaintDC needs this style, under which OnPaint must cover the whole client area
  // itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CProgressCtrl::OnPaint, this);
}

void CProgressCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  // std::clamp needs lower <= upper, so a reversed range such as 10 to 5 becomes 10 to 10.
  upper_ = std::max(lower, upper);
  SetPosAndRefresh(pos_);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  lower = lower_;
  upper = upper_;
}

int CProgressCtrl::SetStep(int step) {
  const int old = step_;
  step_ = step;
  return old;
}

int CProgressCtrl::StepIt() {
  const int old = pos_;
  SetPosAndRefresh(pos_ + step_);
  return old;
}

int CProgressCtrl::SetPos(int pos) {
  const int old = pos_;
  SetPosAndRefresh(pos);
  return old;
}

int CProgressCtrl::Clamp(int pos) const { return std::clamp(pos, lower_, upper_); }

void CProgressCtrl::SetPosAndRefresh(int pos) {
  const int clamped = Clamp(pos);
  if (clamped == pos_) return;
  pos_ = clamped;
  Refresh(false);
}

wxSize CProgressCtrl::DoGetBestSize() const { return FromDIP(wxSize(100, 16)); }

void CProgressCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour bar = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(face));
  dc.DrawRectangle(0, 0, size.x, size.y);
  // A one-pixel frame in the shadow colour on all four sides: the light
  // edges of a sunken border vanish on the light faces of current themes.
  dc.SetPen(wxPen(shadow));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, size.x, size.y);

  const int span = upper_ - lower_;
  const int inner = size.x - 4;
  const int height = size.y - 4;
  if (span <= 0 || inner <= 0 || height <= 0) return;
  // The product is computed as long long so that it does not overflow an int. At 100 x 16 pixels,
  // position 50 of 0 to 100 fills 96 * 50 / 100 = 48.
  const int filled = static_cast<int>(static_cast<long long>(inner) * (pos_ - lower_) / span);
  const int segment = std::max(2, height * 2 / 3);
  const int gap = 2;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(bar));
  // Segments are drawn whole: with segment 8 and gap 2, a filled of 41 still draws the one from 40
  // to 48. Only the inner edge cuts one short.
  for (int x = 0; x < filled; x += segment + gap) {
    dc.DrawRectangle(2 + x, 2, std::min(segment, inner - x), height);
  }
}
