/*
 * Wraps wxChoice for text kept in Windows-1252, converting it on the way in and out and turning
 * wxNOT_FOUND into CB_ERR.
 */
#include "platform/gui/combo_box.h"

#include "platform/gui/ansi_text.h"

CComboBox::CComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& droppedSize)
    : wxChoice(parent, id, pos, wxSize(droppedSize.x, -1)), droppedHeight_(droppedSize.y) {
  // An empty list asks for almost no height: measure it showing one line.
  Append("Xg");
  SetSelection(0);
  // The best size is cached, so it must be dropped or the height could still be that of the empty
  // list.
  InvalidateBestSize();
  const int closedHeight = GetBestSize().y;
  // The measuring line must not stay as an entry.
  Clear();
  SetSize(wxSize(droppedSize.x, closedHeight));
}

int CComboBox::AddString(const std::string& text) { return Append(AnsiToWx(text)); }

int CComboBox::SetCurSel(int index) {
  if (index < 0 || index >= GetEntryCount()) {
    SetSelection(wxNOT_FOUND);
    return CB_ERR;
  }
  SetSelection(index);
  return index;
}

int CComboBox::GetCurSel() const {
  const int selected = GetSelection();
  return selected == wxNOT_FOUND ? CB_ERR : selected;
}

std::string CComboBox::GetLBText(int index) const {
  if (index < 0 || index >= GetEntryCount()) return {};
  return WxToAnsi(GetString(static_cast<unsigned>(index)));
}
