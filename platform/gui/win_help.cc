#include "platform/gui/win_help.h"

#include <utility>

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

HelpBook::HelpBook(std::string projectPath) : projectPath_(std::move(projectPath)) {}

HelpBook::~HelpBook() = default;

void HelpBook::MapContext(DWORD context, const std::string& page) { pages_[context] = page; }

bool HelpBook::EnsureOpen() {
  if (opened_) return true;
  if (projectPath_.empty() || !wxFileName::FileExists(wxString::FromUTF8(projectPath_))) return false;
  controller_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE);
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
    if (it != pages_.end()) return controller_->Display(wxString::FromUTF8(it->second));
  }
  return controller_->DisplayContents();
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
