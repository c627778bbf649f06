// scrivlet: the desktop program. Reads its options, refuses a drive A: it
// names that cannot be read (exit 2, said in a message box too where there
// is a display) and a missing display (exit 1), then hands over to the
// application object.
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/recovery_app_options.h"
#include "media/drive_a.h"
#include "platform/gui/message_box.h"
#include "platform/system/console.h"
#include "recovery/scan_options.h"
#include "settings/version.h"
#include "ui/recovery_app.h"

namespace {

// Takes what the toolkit logs before the application object installs its
// own log target, and drops it.
class DropToolkitStartMessages : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

// Tells that drive A: cannot be read: on standard error, and in a message
// box when a display can be opened, since a program started from a file
// manager (an image opened with it) has no terminal to read.
void ReportUnreadableDriveA(const std::string& error) {
  std::fprintf(stderr, "scrivlet: %s\n", error.c_str());
  delete wxLog::SetActiveTarget(new DropToolkitStartMessages);
  wxApp::SetInstance(new wxApp);
  int argc = 1;
  char name[] = "scrivlet";
  char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) return;  // no display: the line above is all
  wxString text = wxString::FromUTF8(error);
  if (!text.empty()) text[0] = wxToupper(text[0]);
  MessageBoxUnicode(nullptr, text, "Scrivlet", MB_ICONERROR);
  wxEntryCleanup();
}

}  // namespace

int main(int argc, char** argv) {
  UseParentConsole();
  AppOptions options;
  std::string error;
  if (!ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
    std::fprintf(stderr, "scrivlet: %s\nTry 'scrivlet --help' for more information.\n", error.c_str());
    return 1;
  }
  if (options.help) {
    std::fputs(AppUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts(kVersionText);
    return 0;
  }
  ConfigureDriveA(options.source.drive);
  ConfigureScan(options.source.scan);
  std::string warning;
  if (!CheckDriveAOptions(options, &error, &warning)) {
    ReportUnreadableDriveA(error);
    return 2;
  }
  if (!warning.empty()) std::fprintf(stderr, "scrivlet: warning: %s\n", warning.c_str());

  // The toolkit's complaint when it cannot start (no display) would need a
  // window to be shown in: it is dropped, and said here in one line. The
  // application object's run always ends with 0, so anything else is that.
  delete wxLog::SetActiveTarget(new DropToolkitStartMessages);
  auto* app = new CRecoveryApp;
  app->SetGivenOptions(options.given);
  wxApp::SetInstance(app);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  const int status = wxEntry(wxArgc, wxArgv);
  if (status != 0) {
    std::fputs("scrivlet: needs a graphical display, and none can be opened here; "
               "scrivlet-cli recovers a disk from a terminal\n",
               stderr);
    return 1;
  }
  return status;
}
