// The main dialog's output file and drive A:: choosing the file, the checks
// before a scan writes to it, what the dialog shows of both, and how a scan
// that failed is reported.
#include <filesystem>
#include <string>

#include <wx/arrstr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/recovery_app.h"
#include "media/output_conflict.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/gui/string_table.h"
#include "platform/system/path.h"
#include "platform/writable_path.h"
#include "recovery/existing_output.h"
#include "res/resource.h"
#include "ui/main_dlg.h"

namespace {

constexpr const char* kOutputFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr const char* kCaption = "Scrivlet";
constexpr const char* kFirstOutputName = "recovered.txt";

wxString FromPath(const std::string& path) { return wxString::FromUTF8(path); }

// `path` from the root: a desktop program has no working folder the user knows.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? path : Utf8Path(absolute.lexically_normal());
}

// A file's name; a device keeps its whole path (/dev/fd0).
std::string NameOf(const std::string& path) {
  if (path.rfind("/dev/", 0) == 0) return path;
  const std::string name = Utf8Path(PathFromUtf8(path).filename());
  return name.empty() ? path : name;
}

int Box(wxWindow* owner, const wxString& text, UINT type) { return MessageBoxUnicode(owner, text, kCaption, type); }

}  // namespace

void CMainDlg::OnSelectOutput() {
  // Where the last choice was made (in this run or an earlier one), else a
  // name of its own in the working folder.
  std::string& last = GetRecoveryApp().Desktop().lastOutput;
  const std::filesystem::path previous = PathFromUtf8(!m_strOutputPath.empty() ? m_strOutputPath : last);
  const std::string previousName = Utf8Path(previous.filename());
  for (;;) {
    CFileDialog dlg(FALSE, ".txt", previous.empty() ? kFirstOutputName : previousName.c_str(), OFN_HIDEREADONLY,
                    kOutputFilter, this);
    if (!previous.empty()) dlg.SetInitialFolder(Utf8Path(previous.parent_path()));
    if (dlg.DoModal() != IDOK) return;
    const std::string chosen = dlg.GetPathName();
    if (!AcceptOutputPath(chosen)) continue;  // refused, or not to be replaced: choose again
    m_strOutputPath = chosen;
    last = chosen;
    ShowOutputFile();
    return;
  }
}

bool CMainDlg::AcceptOutputPath(const std::string& path) {
  std::string why;
  if (!CheckScanOutputs(path, MapfileToWrite(path), &why) || !CheckFileWritable(path, &why)) {
    Box(this, FromPath(why), MB_ICONERROR);
    return false;
  }
  if (path == m_strReplaceAgreed || MayReplaceUnasked(path)) return true;
  const wxString name = FromPath(Utf8Path(PathFromUtf8(path).filename()));
  if (Box(this, AfxFormatString(IDS_REPLACE_OUTPUT, {name}), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) !=
      IDYES_RESULT) {
    return false;
  }
  m_strReplaceAgreed = path;
  return true;
}

void CMainDlg::ShowOutputFile() {
  if (m_txtOutputFile == nullptr) return;
  const wxString text = m_strOutputPath.empty() ? AfxFormatString(IDS_OUTPUT_NONE, {}) : FromPath(m_strOutputPath);
  m_txtOutputFile->SetLabelText(text);
  m_txtOutputFile->SetToolTip(text);
}

void CMainDlg::ShowDriveA() {
  if (m_txtDriveA == nullptr) return;
  // The line names the files; the tip shows where they are.
  wxString text;
  wxString tip;
  if (m_driveA.path.empty() && m_driveA.error.empty()) {
    // A source the program was given in place of a drive (tests): nothing to tell.
  } else if (m_driveA.path.empty()) {
    text = AfxFormatString(IDS_DRIVE_A_NONE, {});
  } else if (!m_driveA.error.empty()) {
    text = AfxFormatString(IDS_DRIVE_A_UNREADABLE, {FromPath(m_driveA.error)});
  } else {
    const DiskGeometry& g = m_driveA.geometry;
    const wxString layout =
        wxString::Format("%u/%u/%u", unsigned{g.Cylinders}, unsigned{g.Heads}, unsigned{g.SectorsPerTrack});
    wxString about = layout;
    wxString aboutTip = layout;
    const std::string& mapfile = DriveAConfiguration().mapfile;
    if (!mapfile.empty()) {
      about += ", " + AfxFormatString(IDS_DRIVE_A_MAPFILE, {FromPath(NameOf(mapfile))});
      aboutTip += ", " + AfxFormatString(IDS_DRIVE_A_MAPFILE, {FromPath(Absolute(mapfile))});
    }
    // How scans read it, where that is not the classic way.
    wxString reading;
    if (m_scanOptions.keepDamaged) reading += ", " + AfxFormatString(IDS_READING_KEEP_DAMAGED, {});
    if (m_scanOptions.readEverySector) reading += ", " + AfxFormatString(IDS_READING_EVERY_SECTOR, {});
    if (!m_scanOptions.encoding.IsBytes()) reading += ", " + FromPath(TextEncodingName(m_scanOptions.encoding));
    about += reading;
    aboutTip += reading;
    text = AfxFormatString(IDS_DRIVE_A, {FromPath(NameOf(m_driveA.path)), FromPath(m_driveA.kind), about});
    tip = AfxFormatString(IDS_DRIVE_A, {FromPath(Absolute(m_driveA.path)), FromPath(m_driveA.kind), aboutTip});
  }
  m_txtDriveA->SetLabelText(text);
  m_txtDriveA->SetToolTip(tip.empty() ? text : tip);
}

bool CMainDlg::DriveAPresent() {
  if (!m_driveA.path.empty() || m_driveA.error.empty()) return true;
  // There was none when the dialog was made: a USB floppy drive may have
  // been plugged in since.
  m_driveA = DescribeDriveA();
  m_geometry = m_driveA.geometry;
  m_progress->SetRange(0, static_cast<int>(TrackCount(m_geometry)));
  ShowDriveA();
  if (!m_driveA.path.empty() || m_driveA.error.empty()) return true;
  Box(this, AfxFormatString(IDS_NO_DRIVE_A, {}), MB_ICONEXCLAMATION);
  return false;
}

void CMainDlg::ShowScanFailure() {
  const ScanResult& r = m_scanResult;
  const bool failed = r.end != ScanEnd::kFinished && r.end != ScanEnd::kStopped;
  wxArrayString lines;
  if (failed) lines.Add(FromPath(r.message));
  if (!r.mapfileMessage.empty()) lines.Add(FromPath(r.mapfileMessage));
  if (lines.empty()) return;
  // A disk that was not read has no summary worth showing: the panel says
  // why instead. After a read the summary stays, with the failure under it.
  const wxString panelLines = wxJoin(lines, '\n', '\0');
  wxString panel = panelLines;
  panel.Replace("\n", "\r\n");
  m_editOutput->ChangeValue(r.diskRead ? m_editOutput->GetValue() + "\r\n" + panel : panel);
  // Shown once the worker's last message has been handled, and only while
  // the dialog runs, not while it ends.
  const wxString box = wxJoin(lines, '\n', '\0');
  CallAfter([this, box, failed] {
    if (IsModal()) Box(this, box, failed ? MB_ICONERROR : MB_ICONEXCLAMATION);
  });
}
