#include "platform/gui/static_icon.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "platform/gui/app_icon.h"

CStaticIcon::CStaticIcon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), icons_(LoadAppIcon()) {
  Bind(wxEVT_PAINT, &CStaticIcon::OnPaint, this);
}

void CStaticIcon::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!HasIcon()) return;
  const wxSize client = GetClientSize();
  const int side = std::min({client.x, client.y, 32}) >= 32 ? 32 : 16;
  const wxIcon icon = icons_.GetIcon(wxSize(side, side), wxIconBundle::FALLBACK_NEAREST_LARGER);
  if (icon.IsOk()) dc.DrawIcon(icon, 0, 0);
}
