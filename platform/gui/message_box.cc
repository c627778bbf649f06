#include "platform/gui/message_box.h"

#include <memory>

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "platform/gui/ansi_text.h"

int MessageBoxA(wxWindow* owner, const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxUnicode(owner, AnsiToWx(text), AnsiToWx(caption), type);
}

int MessageBoxUnicode(wxWindow* owner, const wxString& text, const wxString& caption, UINT type) {
  long style = 0;
  switch (type & 0x0F) {
    case MB_OKCANCEL: style |= wxOK | wxCANCEL; break;
    case MB_YESNO: style |= wxYES_NO; break;
    default: style |= wxOK; break;
  }
  switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: style |= wxICON_EXCLAMATION; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  if ((type & MB_DEFBUTTON2) != 0) style |= (style & wxYES_NO) == wxYES_NO ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  // A box with an icon is drawn by wxWidgets itself: GTK 3's own message
  // box shows no icon any more, which is right only for a box without one.
  std::unique_ptr<wxMessageDialogBase> box;
  if ((style & wxICON_MASK) != 0) {
    box = std::make_unique<wxGenericMessageDialog>(owner, text, caption, style);
  } else {
    box = std::make_unique<wxMessageDialog>(owner, text, caption, style);
  }
  switch (box->ShowModal()) {
    case wxID_CANCEL: return 2;
    case wxID_YES: return IDYES_RESULT;
    case wxID_NO: return IDNO_RESULT;
    default: return 1;
  }
}
