/*
 * Loads the icon bundle once, at construction, by the control's own id, and paints from it on
 * demand.
 */
#include "platform/gui/static_icon.h"

#include <wx/dcclient.h>

#include "platform/gui/icon_resource.h"

CStaticIcon::CStaticIcon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), icons_(LoadIconResource(static_cast<UINT>(id))) {
  Bind(wxEVT_PAINT, &CStaticIcon::OnPaint, this);
  if (HasIcon()) SetSize(wxSize(32, 32));
}

void CStaticIcon::OnPaint(wxPaintEvent&) {
  // Created even when there is nothing to draw, because a paint handler must always create one.
  wxPaintDC dc(this);
  if (!HasIcon()) return;
  const wxIcon icon = icons_.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NEAREST_LARGER);
  if (icon.IsOk()) dc.DrawIcon(icon, 0, 0);
}
