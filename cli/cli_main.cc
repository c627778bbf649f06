// scrivlet-cli: recovers the text of a floppy image or device from a terminal.
#include <string>
#include <vector>

#include "app/recovery_settings.h"
#include "cli/cli_program.h"
#include "platform/registry_profile.h"

namespace {

void LoadSavedProfile(RecoverySettings& settings) {
  RegistryProfile profile;
  profile.SetRegistryKey(kProfileCompany);
  profile.SetProfileName(kProfileName);
  profile.SetNoticeHandler([](const std::string&) {});  // said below, as a refusal
  LoadRecoverySettings(profile, settings);
  const std::string path = profile.FilePath();
  switch (profile.FileState()) {
    case ProfileFileState::kRead:
      g_profileRefusal.clear();
      break;
    case ProfileFileState::kAbsent:
      g_profileRefusal = path.empty() ? "there is no home folder to find the saved settings in"
                                      : "no settings have been saved: " + path + " does not exist or is empty";
      break;
    default:
      g_profileRefusal = "cannot read the saved settings in " + path + " (" + profile.FileProblem() + ")";
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunScrivletCli(std::vector<std::string>(argv + 1, argv + argc), LoadSavedProfile);
}
