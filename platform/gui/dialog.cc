/*
 * Runs a template dialog from creation to its end. The constructor only binds events; Create loads
 * the window and makes the first exchange, and OnInitDialog follows when the window is first
 * shown. Buttons, keys, the window menu and the close box all lead to the virtual OnOK, OnCancel
 * or OnSysCommand, so a derived class changes the behaviour by overriding those. The flags
 * created_, initialised_ and destroyed_ make each of the three stages happen once per object.
 */
#include "platform/gui/dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/gui/dialog_init.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/modal_dialogs.h"
#include "platform/gui/native_window.h"

namespace {

// Whether the system opens the window menu on Alt+Space itself (Windows,
// whose window menu shows the program's items too).
#ifdef __WXMSW__
constexpr bool kSystemOpensWindowMenu = true;
#else
constexpr bool kSystemOpensWindowMenu = false;
#endif

}  // namespace

CDialog::CDialog(const char* templateName, UINT nIDTemplate, wxWindow* pParent)
    : templateName_(templateName), templateId_(nIDTemplate), parent_(pParent) {
  Bind(wxEVT_INIT_DIALOG, &CDialog::HandleInitDialog, this);
  Bind(wxEVT_CHAR_HOOK, &CDialog::HandleCharHook, this);
  Bind(wxEVT_CONTEXT_MENU, &CDialog::HandleContextMenu, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDialog::HandleClose, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDOK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IDCANCEL);
}

// The derived part is already gone here, so DestroyWindow reaches only the empty OnDestroy of this
// class. The watch is stopped first, so that its callback cannot outlive the dialog.
CDialog::~CDialog() {
  StopWatchingForeignDestroy(this, destroyWatch_);
  DestroyWindow();
}

bool CDialog::Create() {
  if (created_) return true;
  if (!LoadDialogTemplate(this, parent_, templateName_.c_str())) return false;
  created_ = true;
  // Escape is handled here, not by the toolkit's button emulation.
  SetEscapeId(wxID_NONE);
  hasSystemMenu_ = HasFlag(wxSYSTEM_MENU);
  ResetSystemMenu();
  // CallAfter puts the closing off to the event loop, so it does not run inside the notification
  // itself.
  destroyWatch_ = WatchForeignDestroy(this, [this] { CallAfter([this] { OnWindowLost(); }); });
  return UpdateData(FALSE) != 0;
}

int CDialog::DoModal() {
  if (!created_ && !Create()) return -1;
  const int result = ShowModal();
  DestroyWindow();
  return result;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  // Catches a number beyond int in the last field exchanged. With 99999999999 there and no range
  // check after it, the pass would otherwise succeed while the member kept its old value.
  dx.FailUncheckedRange();
  return dx.Failed() ? 0 : 1;
}

void CDialog::EndDialog(int nResult) {
  // EndModal is valid only during a modal run; a dialog shown without one is just hidden, with its
  // result kept as the return code.
  if (IsModal()) {
    EndModal(nResult);
  } else {
    SetReturnCode(nResult);
    Hide();
  }
}

void CDialog::DestroyWindow() {
  if (destroyed_ || !created_) return;
  // Set before the call, so that an OnDestroy that leads back here does not run twice. The window
  // object itself lives on until the destructor.
  destroyed_ = true;
  OnDestroy();
  if (wxTheApp != nullptr && wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  // The lists are filled before the exchange, because an index can only select an entry that
  // already exists.
  ExecuteDlgInit(this, templateName_.c_str());
  UpdateData(FALSE);
  return 1;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnSysCommand(UINT nID, LPARAM) {
  // Windows keeps the low four bits of a system command for itself, so they are masked off: 0xF063
  // becomes 0xF060, which is SC_CLOSE.
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE: Iconize(true); break;
    case SC_CLOSE: Close(); break;
    default: break;
  }
}

CMenu* CDialog::GetSystemMenu(BOOL bRevert) {
  if (!hasSystemMenu_) return nullptr;
  if (bRevert) ResetSystemMenu();
  return &systemMenu_;
}

void CDialog::ResetSystemMenu() {
  systemMenu_.RemoveAll();
  if (!hasSystemMenu_) return;
  if (HasFlag(wxMINIMIZE_BOX)) systemMenu_.AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
  systemMenu_.AppendMenu(MF_STRING, SC_CLOSE, "&Close");
}

void CDialog::ShowSystemMenu(const wxPoint& pos) {
  if (!hasSystemMenu_) return;
  OnInitMenuPopup(&systemMenu_);
  const UINT command = systemMenu_.TrackPopupMenu(this, pos);
  if (command != 0) OnSysCommand(command, 0);
}

void CDialog::HandleInitDialog(wxInitDialogEvent&) {
  // Once per window, however often it is shown.
  if (initialised_) return;
  initialised_ = true;
  // An OnInitDialog that has placed the focus itself returns 0 to keep it there. The event is not
  // skipped, so the toolkit's own handler does not transfer the data a second time.
  if (OnInitDialog()) FocusFirstTabStop();
}

void CDialog::FocusFirstTabStop() {
  for (wxWindow* child : GetChildren()) {
    if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocusFromKeyboard()) {
      child->SetFocus();
      return;
    }
  }
}

// The dialog sees each key here before the focused control does. A branch that handles the key
// consumes it, and only the last one passes it on with Skip. Enter is taken over just for
// read-only texts and drop-down lists; elsewhere it goes its usual way.
void CDialog::HandleCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int mods = event.GetModifiers();
  if (key == WXK_ESCAPE && mods == wxMOD_NONE) {
    OnCancel();
  } else if (key == WXK_F1 && mods == wxMOD_NONE) {
    SendHelpCommand();
  } else if ((key == WXK_F10 && mods == wxMOD_SHIFT) || key == WXK_MENU || key == WXK_WINDOWS_MENU ||
             (key == WXK_SPACE && mods == wxMOD_ALT && !kSystemOpensWindowMenu)) {
    ShowSystemMenu(wxPoint(0, 0));
  } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && mods == wxMOD_NONE &&
             (InReadOnlyText() || InDropDownList())) {
    // Once this key's own messages are handled: a dialog the button opens
    // must not receive the rest of this press (Windows' file dialog takes
    // it as its own Save).
    CallAfter([this] { PressDefaultButton(); });
  } else if (mods == wxMOD_ALT && key > 0 && key < 128 && FocusAfterLabel(static_cast<char>(key))) {
    // Handled: the toolkit would otherwise activate the control after the label.
  } else {
    event.Skip();
  }
}

bool CDialog::InReadOnlyText() const {
  const auto* text = dynamic_cast<const wxTextCtrl*>(wxWindow::FindFocus());
  return text != nullptr && text->GetParent() == this && !text->IsEditable();
}

bool CDialog::InDropDownList() const {
  const auto* list = dynamic_cast<const wxChoice*>(wxWindow::FindFocus());
  return list != nullptr && list->GetParent() == this;
}

void CDialog::PressDefaultButton() {
  auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
  if (button == nullptr || !button->IsEnabled() || !button->IsShown()) return;
  // Sent through the button's own handler, so it travels like a real click: with IDOK as the
  // default button it rises to the dialog and ends in OnOK.
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// One walk over the children in template order does both steps: it looks for the label, then takes
// the first usable control after it. For Alt+W and the label "&Width:", the stripped text is
// "Width:" with index 0, so 'W' matches and the next control that accepts the keyboard gets the
// focus.
bool CDialog::FocusAfterLabel(char mnemonic) {
  const wxChar wanted = static_cast<wxChar>(wxToupper(mnemonic));
  bool labelFound = false;
  for (wxWindow* child : GetChildren()) {
    if (labelFound) {
      if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocusFromKeyboard()) {
        child->SetFocus();
        return true;
      }
      continue;
    }
    const bool isLabel = dynamic_cast<wxStaticText*>(child) != nullptr || dynamic_cast<wxStaticBox*>(child) != nullptr;
    if (!isLabel) continue;
    wxString text;  // the label without its '&'; the index counts in it
    const int at = wxControl::FindAccelIndex(child->GetLabel(), &text);
    labelFound = at != wxNOT_FOUND && static_cast<wxChar>(wxToupper(text[static_cast<std::size_t>(at)])) == wanted;
  }
  return labelFound;  // a label with nothing after it: nothing to focus, and nothing else to do
}

void CDialog::HandleContextMenu(wxContextMenuEvent& event) {
  // Only a click on the dialog itself; controls keep their own menus.
  if (event.GetEventObject() != this) {
    event.Skip();
    return;
  }
  // A context menu asked for by keyboard has no position and opens at the client area's corner.
  const wxPoint at = event.GetPosition() == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(event.GetPosition());
  ShowSystemMenu(at);
}

void CDialog::HandleClose(wxCloseEvent&) { OnCancel(); }

void CDialog::OnWindowLost() {
  // As the close box, once the dialogs open above this one are gone.
  ModalDialogs::Get().EndAllAbove(this, [this] { Close(); });
}

void CDialog::SendHelpCommand() {
  wxCommandEvent help(wxEVT_MENU, ID_HELP);
  help.SetEventObject(this);
  ProcessWindowEvent(help);
}
