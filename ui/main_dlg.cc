#include "ui/main_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "media/drive_a.h"
#include "platform/gui/ansi_text.h"
#include "platform/gui/message_box.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/gui/string_table.h"
#include "recovery/scan_worker.h"
#include "res/resource.h"
#include "settings/app_access.h"
#include "ui/about_dlg.h"
#include "ui/recovery_app.h"
#include "ui/typed_characters.h"

namespace {

// Asks the dialog's thread for the show-advanced box's state (1 checked).
constexpr UINT WM_QUERY_SHOW_ADVANCED = WM_APP + 0x10;


}  // namespace

CMainDlg::CMainDlg(wxWindow* pParent)
    : CDialog("IDD_MAIN", IDD_MAIN, pParent),
      m_driveA(DescribeDriveA()),
      m_geometry(m_driveA.geometry),
      m_scanOptions(ScanConfiguration()),
      m_strWriteMapfile(m_scanOptions.writeMapfile),
      m_hIcon(GetRecoveryApp().LoadIcon(IDR_MAINFRAME)),
      m_wndMessages(*this, GetRecoveryApp().UiMessageThread()) {
  Bind(wxEVT_PAINT, &CMainDlg::OnPaint, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); }, IDC_START);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdvanced(); }, IDC_ADVANCED);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDriveA(); }, IDC_DRIVE_A);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectOutput(); }, IDC_SELECT_OUTPUT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHelpButton(); }, IDC_HELP_BUTTON);
}

CMainDlg::~CMainDlg() {
  // The worker reads members of this object: it must be gone before they are.
  StopWorkerAndWait();
  DestroyWindow();
}

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (m_editOutput != nullptr) FlushPanelText();
  DDX_Control(pDX, IDC_HELP_BUTTON, m_btnHelp);
  DDX_Control(pDX, IDC_OUTPUT, m_editOutput);
  DDX_Control(pDX, IDC_SELECT_OUTPUT, m_btnSelectOutput);
  DDX_Control(pDX, IDOK, m_btnClose);
  DDX_Control(pDX, IDC_SHOW_ADVANCED, m_chkShowAdvanced);
  DDX_Control(pDX, IDC_ANIMATION, m_animate);
  DDX_Control(pDX, IDC_ADVANCED, m_btnAdvanced);
  DDX_Control(pDX, IDC_START, m_btnStart);
  DDX_Control(pDX, IDC_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_OUTPUT_FILE, m_txtOutputFile);
  DDX_Control(pDX, IDC_DRIVE_A_TEXT, m_txtDriveA);
  DDX_Control(pDX, IDC_DRIVE_A, m_btnDriveA);
  DDX_Check(pDX, IDC_SHOW_ADVANCED, m_bShowAdvanced);
  DDX_Text(pDX, IDC_OUTPUT, m_strOutputText);
}

BOOL CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    AppendWindowMenuItems(*pSysMenu);
    const std::string strAboutMenu = LoadResString(IDS_ABOUTBOX);
    if (!strAboutMenu.empty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu.c_str());
    }
  }

  // The big icon, then the small one: the bundle holds both.
  if (m_hIcon.IsOk() && !m_hIcon.IsEmpty()) SetIcons(m_hIcon);

  m_progress->SetStep(1);
  m_progress->SetRange(0, static_cast<int>(TrackCount(m_geometry)));

  m_animate->Open(IDR_SCAN_ANIMATION);
  m_animate->Seek(kIdleAnimationFrame);

  ShowOutputFile();
  ShowDriveA();
  AcceptDroppedImages();
  return TRUE;
}

void CMainDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  switch (nID & 0xFFF0) {
    case IDM_ABOUTBOX: {
      CAboutDlg dlgAbout;
      dlgAbout.DoModal();
      break;
    }
    case IDM_SECTOR_MAP: OnSectorMap(); break;
    case IDM_OPEN_TEXT: OnOpenOutput(false); break;
    case IDM_OPEN_FOLDER: OnOpenOutput(true); break;
    case IDM_COPY_SUMMARY: OnCopySummary(); break;
    default: CDialog::OnSysCommand(nID, lParam); break;
  }
}

void CMainDlg::OnPaint(wxPaintEvent& event) {
  if (!IsIconized()) {
    event.Skip();
    return;
  }
  // Minimized: the icon in the middle of the client area.
  wxPaintDC dc(this);
  const wxIcon icon = m_hIcon.GetIcon(wxSize(32, 32));
  if (!icon.IsOk()) return;
  const wxSize client = GetClientSize();
  const int x = (client.x - icon.GetWidth() + 1) / 2;
  const int y = (client.y - icon.GetHeight() + 1) / 2;
  dc.DrawIcon(icon, x, y);
}

void CMainDlg::OnStart() {
  if (m_strOutputPath.empty()) {
    OnSelectOutput();
    if (m_strOutputPath.empty()) {
      // Not an error: the user cancelled the choice.
      MessageBoxA(this, "Please choose an output file first.", "Scrivlet", MB_ICONINFORMATION);
      return;
    }
  }
  if (m_pWorker != nullptr) {
    m_bStopScan = 1;
    return;
  }
  // The file may have changed since it was chosen.
  if (!AcceptOutputPath(m_strOutputPath) || !DriveAPresent()) return;
  m_btnStart->SetLabel("&Stop");
  EnableScanControls(false);
  m_panelPending.reset();
  m_editOutput->ChangeValue(wxString());
  m_bStopScan = 0;
  m_scanResult = ScanResult{};
  m_scanOptions.writeMapfile = MapfileToWrite(m_strOutputPath);
  m_sectorMap.Reset(m_geometry);
  if (const RecoverySettings* app = AfxGetApp()) {
    m_scanSettings = m_scanOptions.encoding.codePage ? TypedCharactersIn(*app, *m_scanOptions.encoding.codePage) : *app;
  }
  g_pMainDlg = this;
  m_pWorker = BeginWorker();
  if (m_pWorker == nullptr) {
    // No thread: nothing would ever end the scan, so go back to Idle at once.
    ShowIdle();
    MessageBoxA(this, "The scan could not be started.", "Notice", MB_ICONERROR);
    return;
  }
  m_animate->Play(0, static_cast<UINT>(-1), CAnimateCtrl::kForever);
}

std::unique_ptr<CWinThread> CMainDlg::BeginWorker() { return AfxBeginThread(ScanThreadProc, nullptr); }

LRESULT CMainDlg::OnScanStep(WPARAM, LPARAM) {
  m_progress->StepIt();
  return 0;
}

LRESULT CMainDlg::OnScanDone(WPARAM, LPARAM) {
  WaitForWorkerEnd();
  m_pWorker.reset();
  m_bStopScan = 0;
  FlushPanelText();
  if (m_scanResult.damagedSkipped > 0) {
    // What keeping them would have added.
    wxString hint = AfxFormatString(IDS_DAMAGED_SKIPPED, {wxString::Format("%d", m_scanResult.damagedSkipped)});
    hint.Replace("\n", "\r\n");
    m_editOutput->ChangeValue(m_editOutput->GetValue() + "\r\n" + hint);
  }
  ShowIdle();
  ShowScanFailure();
  return 0;
}

void CMainDlg::ShowIdle() {
  m_animate->Stop();
  m_animate->Seek(kIdleAnimationFrame);
  m_progress->SetPos(0);
  m_btnStart->SetLabel("&Start");
  EnableScanControls(true);
}

void CMainDlg::EnableScanControls(bool enable) {
  // A focused control that is disabled takes the keyboard focus with it,
  // and with no focus the dialog would hear no key at all (Escape, Shift+F10)
  // until the user clicks into it: the focus goes to Start/Stop first. When
  // the file chooser has just closed, the dialog is not active yet and
  // nothing here has the focus; the control it goes back to is not known.
  if (!enable) {
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr || focus == m_btnAdvanced || focus == m_chkShowAdvanced || focus == m_btnClose ||
        focus == m_btnSelectOutput || focus == m_btnDriveA) {
      m_btnStart->SetFocus();
    }
  }
  m_btnAdvanced->Enable(enable);
  m_chkShowAdvanced->Enable(enable);
  m_btnClose->Enable(enable);
  m_btnSelectOutput->Enable(enable);
  m_btnDriveA->Enable(enable);
}

LRESULT CMainDlg::OnScanStatus(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return 1;
  const wxString text = AnsiToWx(*reinterpret_cast<const std::string*>(lParam));
  SetPanelText(wParam == 1 ? GetPanelText() + text : text);
  return 0;
}

wxString CMainDlg::GetPanelText() const { return m_panelPending ? *m_panelPending : m_editOutput->GetValue(); }

void CMainDlg::SetPanelText(const wxString& text) {
  // Status texts can come thousands of times a second, far more often than
  // a window can show them: the panel takes the last one each time the
  // toolkit's event loop comes round, before it paints.
  const bool flushQueued = m_panelPending.has_value();
  m_panelPending = text;
  if (!flushQueued) CallAfter([this] { FlushPanelText(); });
}

void CMainDlg::FlushPanelText() {
  if (!m_panelPending) return;
  m_editOutput->ChangeValue(*m_panelPending);
  m_panelPending.reset();
}


void CMainDlg::OnHelpButton() { GetRecoveryApp().WinHelp(0, HELP_CONTENTS); }

int CMainDlg::GetShowAdvancedCheck() {
  return static_cast<int>(SendMessageA(&m_wndMessages, WM_QUERY_SHOW_ADVANCED, 0, 0));
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SCAN_STEP: return OnScanStep(wParam, lParam);
    case WM_SCAN_DONE: return OnScanDone(wParam, lParam);
    case WM_SCAN_STATUS: return OnScanStatus(wParam, lParam);
    case WM_QUERY_SHOW_ADVANCED: return m_chkShowAdvanced != nullptr && m_chkShowAdvanced->GetValue() ? 1 : 0;
    default: return 0;
  }
}

void CMainDlg::StopWorkerAndWait() {
  if (m_pWorker == nullptr) return;
  m_bStopScan = 1;
  WaitForWorkerEnd();
}

void CMainDlg::WaitForWorkerEnd() {
  if (m_pWorker == nullptr) return;
  CWinThread* worker = m_pWorker.get();
  GetRecoveryApp().UiMessageThread().WaitHandlingSends([worker] { return worker->HasEnded(); });
  worker->Wait();
}

void CMainDlg::EndModal(int retCode) {
  StopWorkerAndWait();
  CDialog::EndModal(retCode);
}

void CMainDlg::OnDestroy() {
  StopWorkerAndWait();
  if (m_dlgSectorMap != nullptr) m_dlgSectorMap->Hide();  // it goes with the main window
  CDialog::OnDestroy();
}
