// CComboBox: a drop-down list: the user picks one of its entries and cannot
// type. Entries keep the order they were added in (never sorted). In a
// template its height is the height with the list dropped down; closed, it
// is as high as the toolkit draws a one-line list, and the list itself
// drops as far as its entries need.
#pragma once

#include <string>

#include <wx/choice.h>

// No entry is selected, or no entry has that index.
#ifndef CB_ERR  // Windows' own header has it, with this value
inline constexpr int CB_ERR = -1;
#endif

class CComboBox : public wxChoice {
 public:
  CComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& droppedSize);

  // Adds `text` (Windows-1252) as the last entry. Returns its index.
  int AddString(const std::string& text);
  // Selects entry `index`; CB_ERR (or any index that is not an entry)
  // clears the selection and returns CB_ERR. Otherwise returns `index`.
  int SetCurSel(int index);
  // The selected entry's index, CB_ERR when none is selected.
  int GetCurSel() const;
  int GetEntryCount() const { return static_cast<int>(GetCount()); }
  // The text of entry `index` (Windows-1252); empty when there is none.
  std::string GetLBText(int index) const;

  // The template's height: the list dropped down.
  int DroppedHeight() const { return droppedHeight_; }

 private:
  int droppedHeight_;
};
