// scrivlet: the desktop program. Reads its options, refuses a drive A: it
// names that cannot be read (exit 2) and a missing display (exit 1), then
// hands over to the application object.
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>

#include "app/recovery_app_options.h"
#include "media/drive_a.h"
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

}  // namespace

int main(int argc, char** argv) {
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
    std::fprintf(stderr, "scrivlet: %s\n", error.c_str());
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
