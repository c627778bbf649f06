/*
 * Moves values between a dialog's controls and variables, out of the controls when
 * m_bSaveAndValidate is set and into them otherwise. One CDataExchange passes through a run of DDX
 * and DDV calls, and the first failure makes the later ones do nothing. A whole number outside int
 * is not reported at once but flagged, so that a DDV_MinMaxInt right after it can name its own
 * limits; if none follows, the next PrepareCtrl or a call of FailUncheckedRange reports the limits
 * of int.
 */
#include "platform/gui/data_exchange.h"

#include <cctype>
#include <climits>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "platform/gui/ansi_text.h"
#include "platform/gui/message_box.h"

CDataExchange::CDataExchange(wxWindow* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

wxWindow* CDataExchange::PrepareCtrl(int nIDC) {
  // Settles a flagged number of the field before, while lastCtrl_ and lastId_ still name that
  // field, so the message and focus go to the right control.
  FailUncheckedRange();
  if (failed_) return nullptr;
  wxWindow* window = m_pDlgWnd != nullptr ? m_pDlgWnd->FindWindow(nIDC) : nullptr;
  if (window == nullptr) {
    FailSilently(nIDC);
    return nullptr;
  }
  lastCtrl_ = window;
  lastId_ = nIDC;
  return window;
}

void CDataExchange::FailSilently(int nIDC) {
  wxLogDebug("dialog data exchange: control %d is missing or of another kind", nIDC);
  failed_ = true;
  failedId_ = nIDC;
}

void CDataExchange::Fail(const std::string& message) { FailUnicode(AnsiToWx(message)); }

void CDataExchange::FailUnicode(const wxString& message) {
  failed_ = true;
  failedId_ = lastId_;
  // An empty message shows no box but still fails the exchange and moves the focus.
  if (!message.empty()) {
    MessageBoxUnicode(m_pDlgWnd, message, AnsiToWx(kValidationCaption), MB_ICONEXCLAMATION);
  }
  if (lastCtrl_ != nullptr) {
    lastCtrl_->SetFocus();
    if (auto* entry = dynamic_cast<wxTextEntry*>(lastCtrl_)) entry->SelectAll();
  }
}

bool CDataExchange::TakeBeyondRange() {
  const bool was = beyondRange_;
  // Cleared as it is read, so one number is reported once.
  beyondRange_ = false;
  return was;
}

void CDataExchange::FailUncheckedRange() {
  if (TakeBeyondRange()) Fail(RangeMessage(INT_MIN, INT_MAX));
}

std::string RangeMessage(int minVal, int maxVal) {
  return "Please enter a whole number from " + std::to_string(minVal) + " to " + std::to_string(maxVal) + ".";
}

wxString UnmappedCharacterMessage(char32_t c) {
  // Every character without a byte lies at U+0080 or above; those below
  // U+00A0 are invisible controls, named by their code alone.
  const wxString code = wxString::Format("U+%04X", static_cast<unsigned>(c));
  // U+0416 is shown as the letter in quotes with its code after it in brackets, U+0085 as its code
  // alone.
  const wxString named =
      c >= 0xA0 ? wxString::FromUTF8("\u201C") + wxUniChar(static_cast<wxUniChar::value_type>(c)) +
                      wxString::FromUTF8("\u201D (") + code + ")"
                : code;
  return "The character " + named + " cannot be used here: only characters of the Windows-1252 code page can.";
}

namespace {

enum class Number { kWhole, kBeyondInt, kNone };

// Reads `text` as the number boxes accept it (see ParseWholeNumber).
Number ReadWholeNumber(const std::string& text, int& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(text[i])) ++i;
  bool negative = false;
  // At most one sign, directly before the digits: "+-5" and "- 5" are no numbers.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long long magnitude = 0;
  bool beyond = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Stops adding once the limit is passed, so magnitude cannot overflow however long the text
    // is. The digits are still read to the end, because a letter after them makes the text no
    // number at all.
    if (!beyond) magnitude = magnitude * 10 + (text[i] - '0');
    beyond = beyond || magnitude > static_cast<long long>(INT_MAX) + 1;
    ++i;
  }
  if (i == digitsStart) return Number::kNone;
  while (i < n && blank(text[i])) ++i;
  if (i != n) return Number::kNone;
  const long long v = negative ? -magnitude : magnitude;
  // The loop lets INT_MAX + 1 through for the sake of INT_MIN: "-2147483648" is accepted, while
  // "2147483648" is caught here as beyond int.
  if (beyond || v > INT_MAX || v < INT_MIN) return Number::kBeyondInt;
  value = static_cast<int>(v);
  return Number::kWhole;
}

}  // namespace

bool ParseWholeNumber(const std::string& text, int& value) { return ReadWholeNumber(text, value) == Number::kWhole; }

bool IsWholeNumberBeyondInt(const std::string& text) {
  int ignored = 0;
  return ReadWholeNumber(text, ignored) == Number::kBeyondInt;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->Failed()) return;
  wxWindow* window = pDX->PrepareCtrl(nIDC);
  if (window == nullptr) return;
  auto* box = dynamic_cast<wxCheckBox*>(window);
  if (box == nullptr) return pDX->FailSilently(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = box->GetValue() ? 1 : 0;
  } else {
    box->SetValue(value != 0);
  }
}

namespace {

// A null result means the failure is already recorded, so callers just return.
wxTextEntry* PrepareText(CDataExchange* pDX, int nIDC) {
  if (pDX->Failed()) return nullptr;
  wxWindow* window = pDX->PrepareCtrl(nIDC);
  if (window == nullptr) return nullptr;
  auto* entry = dynamic_cast<wxTextEntry*>(window);
  if (entry == nullptr) pDX->FailSilently(nIDC);
  return entry;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  wxTextEntry* entry = PrepareText(pDX, nIDC);
  if (entry == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = WxToAnsi(entry->GetValue());
  } else {
    // ChangeValue, unlike SetValue, sends no text event, so filling the dialog does not set off
    // edit handlers.
    entry->ChangeValue(AnsiToWx(value));
  }
}

void DDX_TextBytes(CDataExchange* pDX, int nIDC, std::string& value) {
  wxTextEntry* entry = PrepareText(pDX, nIDC);
  if (entry == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    char32_t unmapped = 0;
    if (!WxToAnsiExact(entry->GetValue(), value, &unmapped)) return pDX->FailUnicode(UnmappedCharacterMessage(unmapped));
  } else {
    entry->ChangeValue(AnsiToWx(value));
  }
}

void DDX_FileName(CDataExchange* pDX, int nIDC, std::string& value) {
  wxTextEntry* entry = PrepareText(pDX, nIDC);
  if (entry == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    // Kept as UTF-8, so a name can hold characters that Windows-1252 lacks.
    value = entry->GetValue().utf8_string();
  } else {
    entry->ChangeValue(wxString::FromUTF8(value));
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->Failed()) return;
  wxWindow* window = pDX->PrepareCtrl(nIDC);
  if (window == nullptr) return;
  auto* list = dynamic_cast<wxChoice*>(window);
  if (list == nullptr) return pDX->FailSilently(nIDC);
  if (pDX->m_bSaveAndValidate) {
    index = list->GetSelection();
  } else {
    // An index outside the list clears the selection, which reads back as wxNOT_FOUND.
    list->SetSelection(index >= 0 && index < static_cast<int>(list->GetCount()) ? index : wxNOT_FOUND);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  wxTextEntry* entry = PrepareText(pDX, nIDC);
  if (entry == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    int parsed = 0;
    switch (ReadWholeNumber(WxToAnsi(entry->GetValue()), parsed)) {
      case Number::kWhole: value = parsed; break;
      case Number::kBeyondInt: pDX->MarkBeyondRange(); break;
      case Number::kNone: return pDX->Fail(kWholeNumberMessage);
    }
  } else {
    entry->ChangeValue(wxString::Format("%d", value));
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  // The flag has to be tested because value still holds the old number: with limits 1 to 10 and an
  // old 5, typing 99999999999 would otherwise be accepted.
  if (pDX->TakeBeyondRange() || value < minVal || value > maxVal) pDX->Fail(RangeMessage(minVal, maxVal));
}
