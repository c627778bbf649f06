// scrivlet: the desktop program. Reads its options, then hands over to the
// application object.
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/recovery_app.h"
#include "app/recovery_app_options.h"
#include "app/version.h"
#include "media/drive_a.h"
#include "recovery/scan_options.h"

int main(int argc, char** argv) {
  AppOptions options;
  std::string error;
  if (!ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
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
  OpenDriveA(nullptr, &warning);
  if (!warning.empty()) std::fprintf(stderr, "scrivlet: warning: %s\n", warning.c_str());

  wxApp::SetInstance(new CRecoveryApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  return wxEntry(wxArgc, wxArgv);
}
