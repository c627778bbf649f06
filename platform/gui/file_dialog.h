// CFileDialog: the file chooser in the form the program asks for it: an
// "open" or "save" kind, a default extension, flags and a filter
// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
//
// An open-kind chooser without OFN_FILEMUSTEXIST lets the user pick an
// existing file without any question or type the name of a new one. GTK's
// open chooser accepts existing files only, so that case uses GTK's save
// chooser, titled "Open" and without overwrite confirmation. When the chosen
// name has no extension and no file of that name exists, the default
// extension is appended.
#pragma once

#include <string>
#include <utility>

#include "platform/win_types.h"

class wxWindow;

#ifndef OFN_OVERWRITEPROMPT  // Windows' own header has them, with these values
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
#endif

class CFileDialog {
 public:
  // `defExt` without the dot ("txt") or with it (".txt"); may be null, as may
  // `fileName`.
  CFileDialog(BOOL bOpenFileDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
              wxWindow* pParent);

  // The folder the chooser opens in (the working folder when none is set).
  void SetInitialFolder(std::string folder) { folder_ = std::move(folder); }

  // Runs the chooser modally. Returns 1 (IDOK) when a file was chosen, 2
  // (IDCANCEL) otherwise.
  int DoModal();
  // The chosen file's full path (empty before a successful DoModal).
  std::string GetPathName() const { return path_; }

  // The window kind and title used, for tests: "Open" or "Save As".
  const char* Title() const { return open_ ? "Open" : "Save As"; }

 private:
  BOOL open_;
  std::string defExt_;
  std::string fileName_;
  DWORD flags_;
  std::string filter_;
  std::string folder_;
  wxWindow* parent_;
  std::string path_;
};
