// ChooseOutput: while it lives, every file chooser the program opens is
// answered at once with one path, unseen. For the programs that drive the
// main window without a person (the screenshot tool, the dialog benchmark).
#pragma once

#include <string>
#include <utility>

#include <wx/filedlg.h>
#include <wx/modalhook.h>

class ChooseOutput : public wxModalDialogHook {
 public:
  explicit ChooseOutput(std::string path) : path_(std::move(path)) { Register(); }

 protected:
  int Enter(wxDialog* dialog) override {
    auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
    if (chooser == nullptr) return wxID_NONE;
    chooser->SetPath(wxString::FromUTF8(path_));
    return wxID_OK;
  }

 private:
  std::string path_;
};
