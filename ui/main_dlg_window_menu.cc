// The main dialog's window menu beyond Minimize, Close and About: the
// Sector Map window, opening the recovered text or its folder with the
// desktop's programs, and copying the panel's text.
#include <filesystem>
#include <string>

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include "platform/gui/desktop_open.h"
#include "platform/gui/message_box.h"
#include "platform/gui/string_table.h"
#include "platform/system/path.h"
#include "res/resource.h"
#include "ui/main_dlg.h"

// An item whose string is missing is skipped. The separator is added just before the first item
// that has a text, so with no strings at all the menu does not end in a stray line.
void CMainDlg::AppendWindowMenuItems(CMenu& menu) {
  const struct {
    UINT id;
    UINT text;
  } items[] = {
      {IDM_SECTOR_MAP, IDS_SECTOR_MAP},
      {IDM_OPEN_TEXT, IDS_OPEN_TEXT},
      {IDM_OPEN_FOLDER, IDS_OPEN_FOLDER},
      {IDM_COPY_SUMMARY, IDS_COPY_SUMMARY},
  };
  bool first = true;
  for (const auto& item : items) {
    const std::string text = LoadResString(item.text);
    if (text.empty()) continue;
    if (first) menu.AppendMenu(MF_SEPARATOR);
    first = false;
    menu.AppendMenu(MF_STRING, item.id, text.c_str());
  }
}

void CMainDlg::OnInitMenuPopup(CMenu* pPopupMenu) {
  std::error_code ec;
  // The error_code overload returns false on a failed lookup instead of throwing. Only existence
  // counts, so a file from an earlier run enables the items too.
  const bool written = !m_strOutputPath.empty() && std::filesystem::exists(PathFromUtf8(m_strOutputPath), ec);
  pPopupMenu->EnableMenuItem(IDM_OPEN_TEXT, written ? MF_ENABLED : MF_GRAYED);
  pPopupMenu->EnableMenuItem(IDM_OPEN_FOLDER, written ? MF_ENABLED : MF_GRAYED);
  pPopupMenu->EnableMenuItem(IDM_COPY_SUMMARY, GetPanelText().empty() ? MF_GRAYED : MF_ENABLED);
}

void CMainDlg::OnSectorMap() {
  // Created on first use and then kept, so later calls reuse the same window and hand it the map
  // again.
  if (m_dlgSectorMap == nullptr) m_dlgSectorMap = std::make_unique<CSectorMapDlg>();
  m_dlgSectorMap->ShowMap(m_sectorMap);
}

void CMainDlg::OnOpenOutput(bool folder) {
  if (m_strOutputPath.empty()) return;
  const std::filesystem::path output = PathFromUtf8(m_strOutputPath);
  // For "/tmp/a/out.txt" the folder command opens "/tmp/a".
  const std::string target = folder ? Utf8Path(output.parent_path()) : m_strOutputPath;
  if (!OpenWithDesktop(target)) {
    MessageBoxUnicode(this, AfxFormatString(IDS_CANNOT_OPEN, {wxString::FromUTF8(target)}), "Scrivlet",
                      MB_ICONEXCLAMATION);
  }
}

void CMainDlg::OnCopySummary() {
  wxString text = GetPanelText();
  text.Replace("\r\n", "\n");
  // An empty text returns before the clipboard is opened; once Open succeeds, the code runs
  // straight through to Close.
  if (text.empty() || !wxTheClipboard->Open()) return;
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(text));
  wxTheClipboard->Flush();  // the text stays when the program ends
  wxTheClipboard->Close();
}
