/*
 * Passes the digit filter to the base text control as a validator.
 */
#include "platform/gui/number_edit.h"

#include <wx/valtext.h>


CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxBORDER_SUNKEN, wxTextValidator(wxFILTER_DIGITS)) {}
