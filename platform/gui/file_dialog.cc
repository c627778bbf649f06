#include "platform/gui/file_dialog.h"

#include <filesystem>

#include <wx/filedlg.h>

#include "platform/system/path.h"

namespace {

// "A|a|B|b||" -> "A|a|B|b": the toolkit does not want the closing bars.
wxString ToolkitFilter(const std::string& filter) {
  std::string f = filter;
  while (!f.empty() && f.back() == '|') f.pop_back();
  return wxString::FromUTF8(f);
}

// The toolkit's chooser, remembering a path set on it: GTK reports a path
// only once the user has chosen one, so a chooser answered without being
// shown (by a modal-dialog hook) reports the path the hook set.
class Chooser : public wxFileDialog {
 public:
  using wxFileDialog::wxFileDialog;
  void SetPath(const wxString& path) override {
    wxFileDialog::SetPath(path);
    setPath_ = path;
  }
  wxString GetPath() const override {
    const wxString chosen = wxFileDialog::GetPath();
    return chosen.empty() ? setPath_ : chosen;
  }

 private:
  wxString setPath_;
};

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, wxWindow* pParent)
    : open_(bOpenFileDialog),
      defExt_(defExt != nullptr ? defExt : ""),
      fileName_(fileName != nullptr ? fileName : ""),
      flags_(flags),
      filter_(filter != nullptr ? filter : ""),
      parent_(pParent) {
  if (!defExt_.empty() && defExt_[0] == '.') defExt_.erase(0, 1);
}

int CFileDialog::DoModal() {
  long style = 0;
  if (open_ && (flags_ & OFN_FILEMUSTEXIST)) {
    style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  } else if (open_) {
    style = wxFD_SAVE;
  } else {
    style = wxFD_SAVE | ((flags_ & OFN_OVERWRITEPROMPT) ? wxFD_OVERWRITE_PROMPT : 0);
  }
  Chooser chooser(parent_, Title(), wxString::FromUTF8(folder_), wxString::FromUTF8(fileName_), ToolkitFilter(filter_),
                  style);
  if (chooser.ShowModal() != wxID_OK) return 2;
  std::filesystem::path chosen = PathFromUtf8(chooser.GetPath().utf8_string());
  std::error_code ec;
  if (!defExt_.empty() && !chosen.has_extension() && !chosen.filename().empty() &&
      !std::filesystem::exists(chosen, ec)) {
    chosen += "." + defExt_;
  }
  path_ = Utf8Path(chosen);
  return path_.empty() ? 2 : 1;
}
