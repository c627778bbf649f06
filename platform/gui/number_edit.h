// CNumberEdit: a one-line edit field with a border that takes typed digits
// only (every other typed character is refused with a beep; editing keys
// and shortcuts such as paste still work). Pasted or programmatically set
// text is not filtered: whoever reads the number checks it.
#pragma once

#include <wx/textctrl.h>

class CNumberEdit : public wxTextCtrl {
 public:
  CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
};
