// Dialog data exchange: moving values between a dialog's members and its
// controls, with validation. A dialog's DoDataExchange calls the DDX_ and
// DDV_ functions below in order, with one CDataExchange for the whole pass:
//   - toward the controls (m_bSaveAndValidate false): each value is shown;
//   - from the controls (m_bSaveAndValidate true): each value is read back and
//     checked. The first value that fails shows its message (owned by the
//     dialog), puts the keyboard focus back into its control (selecting the
//     text of an edit field) and fails the pass: every later DDX_/DDV_ call
//     of the pass does nothing, and members after it keep their old values.
// Controls are found by id among the dialog's descendants.
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/win_types.h"

class wxWindow;

class CDataExchange {
 public:
  CDataExchange(wxWindow* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // true: from the controls into the members
  wxWindow* m_pDlgWnd;      // the dialog whose controls are exchanged

  // Finds control `nIDC` and remembers it as the one the values that follow
  // belong to. Null (and the pass failed, without a message) when the dialog
  // has no such control.
  wxWindow* PrepareCtrl(int nIDC);
  // Shows `message` (Windows-1252) about the last prepared control, then
  // fails the pass as described above.
  void Fail(const std::string& message);
  // The same with a message in Unicode.
  void FailUnicode(const wxString& message);
  // Fails the pass without a message or focus change (a control is missing).
  void FailSilently(int nIDC);

  bool Failed() const { return failed_; }
  // Id of the control that failed the pass; 0 while none has.
  int FailedControl() const { return failedId_; }

  // The whole number just read lies beyond int: the DDV_MinMaxInt that
  // follows fails naming its range, whatever the value says; a pass that
  // goes on to another control, or ends, without one fails naming int's.
  void MarkBeyondRange() { beyondRange_ = true; }
  // Whether a number was marked beyond range and not checked yet (clears it).
  bool TakeBeyondRange();
  // Fails for a number marked beyond range that no DDV_MinMaxInt checked.
  void FailUncheckedRange();

 private:
  wxWindow* lastCtrl_ = nullptr;
  int lastId_ = 0;
  bool failed_ = false;
  int failedId_ = 0;
  bool beyondRange_ = false;
};

// The captions and texts of the validation messages.
inline constexpr const char* kValidationCaption = "Scrivlet";
inline constexpr const char* kWholeNumberMessage = "Please enter a whole number.";
// "Please enter a whole number from <min> to <max>."
std::string RangeMessage(int minVal, int maxVal);
// Names character `c` (as itself and as U+XXXX) and says it cannot be used
// because it has no Windows-1252 byte.
wxString UnmappedCharacterMessage(char32_t c);

// Parses a whole number as the number boxes accept it: optional blanks, an
// optional sign, decimal digits, optional blanks, within the range of int.
bool ParseWholeNumber(const std::string& text, int& value);
// Whether `text` is written as a whole number (as above) but lies beyond
// the range of int.
bool IsWholeNumberBeyondInt(const std::string& text);

// Binds `rControl` to control `nIDC` of the dialog the first time (later
// passes leave it bound). The control must be a T.
template <class T>
void DDX_Control(CDataExchange* pDX, int nIDC, T*& rControl);

// A check box and an integer used as a flag: toward the control, nonzero
// checks the box; from it, checked is 1 and unchecked 0.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A text field (an edit field or a combo box's text) and a Windows-1252 string.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
// A text field and a Windows-1252 byte string, kept exact: toward the
// control every byte shows as its character; from it, a character that has
// no Windows-1252 byte fails with UnmappedCharacterMessage (the member keeps
// its old value). So a value shown and read back unedited keeps every byte.
void DDX_TextBytes(CDataExchange* pDX, int nIDC, std::string& value);
// A text field and a file name (UTF-8, as the system names files).
void DDX_FileName(CDataExchange* pDX, int nIDC, std::string& value);
// A drop-down list and the index of its selected entry (-1: none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A text field and an integer, shown in decimal; from the control, text that
// is not a whole number fails with kWholeNumberMessage, and a whole number
// beyond int is marked beyond range for the DDV_MinMaxInt that follows (the
// member then keeps its old value).
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// From the controls only: a value outside minVal..maxVal (both allowed), or
// one marked beyond range, fails with RangeMessage, about the control
// exchanged just before.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// ---------------------------------------------------------------------------

template <class T>
void DDX_Control(CDataExchange* pDX, int nIDC, T*& rControl) {
  if (pDX->Failed() || rControl != nullptr) return;
  wxWindow* window = pDX->PrepareCtrl(nIDC);
  if (window == nullptr) return;
  rControl = dynamic_cast<T*>(window);
  if (rControl == nullptr) pDX->FailSilently(nIDC);
}
