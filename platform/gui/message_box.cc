#include "platform/gui/message_box.h"

#include <memory>

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/arrstr.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "platform/gui/ansi_text.h"

namespace {

// The widest a line of a box's text grows before it wraps at a space, as
// Windows' message boxes do: a sentence naming a long path stays readable
// instead of making the box as wide as the screen.
constexpr int kWidestLine = 440;

// `text` with a line break in place of each space after which the line, in
// the boxes' font, would be wider than kWidestLine. A word wider than that
// (a long path) keeps a line of its own.
wxString Wrapped(const wxString& text) {
  wxScreenDC dc;
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const int widest = wxWindow::FromDIP(kWidestLine, nullptr);
  wxString wrapped;
  wxString line;
  const auto endLine = [&] {
    wrapped += line;
    line.clear();
  };
  for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
    if (!wrapped.empty() || !line.empty()) {
      endLine();
      wrapped += '\n';
    }
    for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
      if (!line.empty() && dc.GetTextExtent(line + ' ' + word).x > widest) {
        endLine();
        wrapped += '\n';
      } else if (!line.empty()) {
        line += ' ';
      }
      line += word;
    }
  }
  endLine();
  return wrapped;
}

// A box that keeps the text it was given beside the wrapped one it shows.
class WrappedBox : public wxGenericMessageDialog {
 public:
  WrappedBox(wxWindow* owner, const wxString& text, const wxString& caption, long style)
      : wxGenericMessageDialog(owner, Wrapped(text), caption, style), text_(text) {}
  const wxString& Text() const { return text_; }

 private:
  wxString text_;
};

}  // namespace

wxString MessageBoxText(const wxMessageDialogBase& box) {
  const auto* wrapped = dynamic_cast<const WrappedBox*>(&box);
  return wrapped != nullptr ? wrapped->Text() : box.GetMessage();
}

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
    // GTK's own box wraps its text itself; this one does not.
    box = std::make_unique<WrappedBox>(owner, text, caption, style);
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
