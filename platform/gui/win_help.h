// The program's help: a help book of HTML pages (a wxHtmlHelp project: .hhp
// with contents .hhc and index .hhk) shown in the toolkit's help viewer, a
// window of its own: showing it returns at once, and the program's dialogs,
// modal or not, keep taking input while it is open, as it does. It opens
// beside the program's window, and closes by its close box, the window
// manager's close command, Escape or Ctrl+W, whatever dialog is open.
// Windows programs asked WinHelp for the contents or for a numbered context;
// this keeps that calling convention and maps each context to a page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/win_types.h"

// Windows' own header makes this name a macro for its own call: the header
// comes first, so that here and after it the name is the help book's.
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#undef WinHelp
#endif


#ifndef HELP_CONTEXT  // Windows' own header has them, with these values
inline constexpr UINT HELP_CONTEXT = 0x0001;   // data: a help context number
inline constexpr UINT HELP_QUIT = 0x0002;      // closes the help viewer
inline constexpr UINT HELP_CONTENTS = 0x0003;  // data: not used
#endif

class HelpBook {
 public:
  // `projectPath` is the book's .hhp file; it is opened at the first request.
  explicit HelpBook(std::string projectPath);
  ~HelpBook();
  HelpBook(const HelpBook&) = delete;
  HelpBook& operator=(const HelpBook&) = delete;

  // Makes context number `context` show `page` (a page file of the book).
  void MapContext(DWORD context, const std::string& page);

  // HELP_CONTENTS shows the contents page; HELP_CONTEXT shows the page of
  // context `data` (the contents page for an unknown context); HELP_QUIT
  // closes the viewer. False when the book cannot be opened or the command
  // is unknown.
  bool WinHelp(DWORD data, UINT command);

  // The page the viewer shows (its file name, e.g. "main.html"); empty when
  // the viewer is not open.
  std::string CurrentPage() const;

 private:
  class Viewer;
  bool EnsureOpen();

  std::string projectPath_;
  std::map<DWORD, std::string> pages_;
  std::unique_ptr<Viewer> controller_;
  bool opened_ = false;
};
