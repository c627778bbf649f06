#include "platform/gui/message_box.h"

#include <wx/msgdlg.h>

#include "platform/gui/ansi_text.h"

int MessageBoxA(wxWindow* owner, const std::string& text, const std::string& caption, UINT type) {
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
  wxMessageDialog box(owner, AnsiToWx(text), AnsiToWx(caption), style);
  switch (box.ShowModal()) {
    case wxID_CANCEL: return 2;
    case wxID_YES: return IDYES_RESULT;
    case wxID_NO: return IDNO_RESULT;
    default: return 1;
  }
}
