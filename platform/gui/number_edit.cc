#include "platform/gui/number_edit.h"

#include <wx/valtext.h>

#include "platform/gui/dialog_template.h"

CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxBORDER_SUNKEN, wxTextValidator(wxFILTER_DIGITS)) {}

void RegisterNumberEditControl() {
  RegisterTemplateControl("CNumberEdit", [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    return new CNumberEdit(parent, id, pos, size);
  });
}
