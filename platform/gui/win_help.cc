#include "platform/gui/win_help.h"

#include <algorithm>
#include <utility>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/splitter.h>

#include "platform/gui/native_window.h"
#include "platform/gui/window_placement.h"


// The toolkit's help controller, with its window independent of the
// program's dialogs: the toolkit would make it take an input grab (and run
// a loop of its own until it closes) whenever a modal dialog is open.
// Its window closes by its close box, the window manager's Alt+F4, Escape
// and Ctrl+W, modal dialogs open or not, and opens beside the program's
// window rather than over it.
class HelpBook::Viewer : public wxHtmlHelpController {
 public:
  Viewer() : wxHtmlHelpController((wxHF_DEFAULT_STYLE & ~wxHF_BOOKMARKS) | wxHF_FRAME) {}

  bool ShowContents() { return Window()->DisplayContents(); }
  bool ShowPage(const wxString& page) { return Window()->Display(page); }

 protected:
  wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    DetachFromProgramWindows(frame);
    // The toolkit ignores a close request to a frame while a modal dialog
    // runs, unless the frame is marked as a dialog.
    frame->SetExtraStyle(frame->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& key) {
      const bool escape = key.GetKeyCode() == WXK_ESCAPE && key.GetModifiers() == wxMOD_NONE;
      const bool ctrlW = (key.GetKeyCode() == 'W' || key.GetKeyCode() == 'w') && key.GetModifiers() == wxMOD_CONTROL;
      if (escape || ctrlW) {
        frame->Close();
      } else {
        key.Skip();
      }
    });
    PlaceBesideMainWindow(frame);
    // The contents take two fifths of the width, no more than their three tabs
    // need, and the page the rest, once the frame has its size (narrowed to
    // fit beside the main window, or not).
    frame->CallAfter([frame] {
      wxSplitterWindow* split = frame->GetHelpWindow()->GetSplitterWindow();
      if (split != nullptr && split->IsSplit()) {
        constexpr int kContentsWidest = 270;
        split->SetSashPosition(std::min(frame->FromDIP(kContentsWidest), frame->GetClientSize().x * 2 / 5));
      }
    });
    // Its window destroyed from outside: closed as by its close box.
    WatchForeignDestroy(frame, [this] { wxTheApp->CallAfter([this] { Quit(); }); });
    return frame;
  }

 private:
  // Creates the window, or raises it when it is open.
  wxHtmlHelpWindow* Window() {
    CreateHelpWindow();
    return m_helpWindow;
  }
};

HelpBook::HelpBook(std::string projectPath) : projectPath_(std::move(projectPath)) {}

HelpBook::~HelpBook() = default;

void HelpBook::MapContext(DWORD context, const std::string& page) { pages_[context] = page; }

bool HelpBook::EnsureOpen() {
  if (opened_) return true;
  if (projectPath_.empty() || !wxFileName::FileExists(wxString::FromUTF8(projectPath_))) return false;
  controller_ = std::make_unique<Viewer>();
  if (!controller_->AddBook(wxFileName(wxString::FromUTF8(projectPath_)), false)) {
    controller_.reset();
    return false;
  }
  opened_ = true;
  return true;
}

bool HelpBook::WinHelp(DWORD data, UINT command) {
  if (command == HELP_QUIT) {
    if (controller_ != nullptr) controller_->Quit();
    return true;
  }
  if (command != HELP_CONTENTS && command != HELP_CONTEXT) return false;
  if (!EnsureOpen()) return false;
  if (command == HELP_CONTEXT) {
    const auto it = pages_.find(data);
    if (it != pages_.end()) return controller_->ShowPage(wxString::FromUTF8(it->second));
  }
  return controller_->ShowContents();
}

std::string HelpBook::CurrentPage() const {
  if (controller_ == nullptr || controller_->GetHelpWindow() == nullptr) return {};
  wxHtmlWindow* html = controller_->GetHelpWindow()->GetHtmlWindow();
  if (html == nullptr) return {};
  wxString page = html->GetOpenedPage();
  // "file:/.../help/main.html" or "main.html#anchor": keep the file name.
  page = page.BeforeFirst('#').AfterLast('/').AfterLast(':');
  return page.ToStdString();
}
