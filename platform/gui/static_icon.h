// CStaticIcon: a picture control showing the icon resource its id names
// (a template's icon control named IDR_MAINFRAME shows the application's
// icon) at its natural size, 32 x 32 pixels: like an icon control on
// Windows, it takes the icon's size whatever size it was given. Blank (and
// of the size it was given) when the icon is missing.
#pragma once

#include <wx/control.h>
#include <wx/iconbndl.h>

class CStaticIcon : public wxControl {
 public:
  CStaticIcon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  bool HasIcon() const { return icons_.IsOk() && !icons_.IsEmpty(); }

 private:
  void OnPaint(wxPaintEvent& event);
  wxIconBundle icons_;
};
