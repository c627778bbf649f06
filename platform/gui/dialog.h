// CDialog: a dialog built from a template in the resource folder, with dialog
// data exchange, a window menu and the keyboard of a Windows dialog:
//   - Create() builds the window from the template and binds the controls
//     (a first exchange toward them); DoModal() creates the window if needed,
//     runs it modally, calls OnDestroy() and returns how it ended;
//   - when the dialog is first shown, OnInitDialog() runs (by default: the
//     template's initialisation data fills its lists, then the exchange
//     toward the controls); when it returns TRUE the keyboard focus goes to
//     the first tab stop of the template;
//   - the IDOK button calls OnOK() (exchange from the controls, then end with
//     IDOK when it succeeded), the IDCANCEL button, Escape and the close box
//     call OnCancel() (end with IDCANCEL);
//   - the window menu (GetSystemMenu) opens on a right click on the dialog's
//     background, on Shift+F10, on the Menu key and on Alt+Space (on Windows
//     Alt+Space opens the system's own, below); a command
//     chosen from it goes to OnSysCommand(), whose default handling
//     minimizes (SC_MINIMIZE) or closes as the close box does (SC_CLOSE).
//     On Windows the system's own window menu (the title bar's icon) also
//     shows the items the program added, below its own, and their commands
//     go to OnSysCommand() too (dialog_system_menu_win32.cc);
//   - Enter in a read-only text box or a closed drop-down list presses the
//     default button, as it does in the dialog's other controls that take
//     no Enter of their own (an open list takes it to choose an entry);
//   - Alt and the mnemonic letter of a label or group box moves the focus
//     to the first tab stop after it in template order, changing nothing
//     (the mnemonics of buttons and check boxes press them, as usual);
//   - a window destroyed from outside (a window manager, a lost display
//     connection) ends the dialog as the close box does, once the dialogs
//     open above it are cancelled;
//   - F1 sends the command ID_HELP, which the application object handles by
//     showing the help for HelpContext() (when the dialog does not handle it).
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/gui/data_exchange.h"
#include "platform/gui/system_menu.h"
#include "platform/win_types.h"

// The standard buttons and the Help command, as on Windows.
#ifndef IDOK  // Windows' own header has them, with these values
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
#endif
inline constexpr UINT ID_HELP = 0xE146;

// Help contexts of dialogs: this base plus the template's number.
inline constexpr UINT HID_BASE_RESOURCE = 0x00020000;

class CDialog : public wxDialog {
 public:
  // `templateName` names the template ("IDD_MAIN"), `nIDTemplate` is its
  // number; `pParent` may be null.
  CDialog(const char* templateName, UINT nIDTemplate, wxWindow* pParent);
  ~CDialog() override;

  // Builds the window from the template and binds the controls. False when
  // the template cannot be loaded or lacks a control that the exchange binds.
  bool Create();
  bool IsCreated() const { return created_; }
  // Runs the dialog modally and returns the code it ended with (1 for IDOK,
  // 2 for IDCANCEL, ...), or -1 when its window could not be created.
  virtual int DoModal();
  // Runs DoDataExchange in one direction; false when a value failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Ends the dialog with `nResult`: ends the modal run, or hides a dialog
  // shown without one.
  void EndDialog(int nResult);
  // Calls OnDestroy() once; DoModal does so after the modal run, the
  // destructor if nobody did. A derived class whose OnDestroy matters calls
  // it from its own destructor.
  void DestroyWindow();

  wxWindow* GetDlgItem(int nID) const { return FindWindow(nID); }
  UINT TemplateId() const { return templateId_; }
  UINT HelpContext() const { return HID_BASE_RESOURCE + templateId_; }

  // The window menu; null when the template gives the dialog none. With
  // bRevert it is first reset to its default items (Minimize when the dialog
  // has a minimize box, and Close).
  CMenu* GetSystemMenu(BOOL bRevert);
  // Pops the window menu up at `pos` (client coordinates) and carries out
  // the command chosen.
  void ShowSystemMenu(const wxPoint& pos);
  // Carries out a window-menu command as if it had been chosen.
  void SendSysCommand(UINT nID) { OnSysCommand(nID, 0); }

  bool TransferDataToWindow() override { return UpdateData(FALSE) != 0; }
  bool TransferDataFromWindow() override { return UpdateData(TRUE) != 0; }

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  // Just before the window menu opens, with it (to gray items that cannot
  // be chosen now). The default does nothing.
  virtual void OnInitMenuPopup(CMenu* /*pPopupMenu*/) {}
  virtual void OnDestroy() {}

 private:
  void ResetSystemMenu();
  void HandleInitDialog(wxInitDialogEvent& event);
  void FocusFirstTabStop();
  // Whether the keyboard focus is in a read-only text box of this dialog.
  bool InReadOnlyText() const;
  // Whether the keyboard focus is on a drop-down list of this dialog.
  bool InDropDownList() const;
  // Clicks the default button, when it is enabled.
  void PressDefaultButton();
  // Focuses the first tab stop after the label or group box whose mnemonic
  // is `mnemonic`; false when no label has it.
  bool FocusAfterLabel(char mnemonic);
  void HandleCharHook(wxKeyEvent& event);
  void HandleContextMenu(wxContextMenuEvent& event);
  void HandleClose(wxCloseEvent& event);
#ifdef __WXMSW__
  WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
  // Puts the items of systemMenu_ that are the program's own (every one
  // but the system's commands) at the end of the system's window menu, in
  // place of those put there before.
  void MirrorSystemMenu();
#endif
  void OnWindowLost();
  void SendHelpCommand();

  std::string templateName_;
  UINT templateId_;
  wxWindow* parent_;
  bool created_ = false;
  bool destroyed_ = false;
  bool initialised_ = false;
  bool hasSystemMenu_ = false;
  CMenu systemMenu_;
  unsigned long destroyWatch_ = 0;
};
