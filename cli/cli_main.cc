// scrivlet-cli: recovers the text of a floppy image or device from a terminal.
#include <string>
#include <vector>

#include "cli/cli_program.h"
#include "media/output_conflict.h"
#include "platform/registry_profile.h"
#include "settings/recovery_settings.h"

namespace {

// Loads the desktop program's settings. A profile that is missing or cannot
// be read is not quietly replaced by the defaults: the run stops instead.
bool LoadSavedProfile(RecoverySettings& settings, std::string* error) {
  RegistryProfile profile;
  profile.SetRegistryKey(kProfileCompany);
  profile.SetProfileName(kProfileName);
  profile.SetNoticeHandler([](const std::string&) {});  // said by the caller, as a refusal
  LoadRecoverySettings(profile, settings);
  const std::string path = profile.Location();
  std::string why;
  switch (profile.FileState()) {
    case ProfileFileState::kRead:
      return true;
    case ProfileFileState::kAbsent:
      why = path.empty() ? "there is no home folder to find the saved settings in"
                         : "no settings have been saved: " + path + " does not exist or is empty";
      break;
    default:
      why = "cannot read the saved settings in " + path + " (" + profile.FileProblem() + ")";
      break;
  }
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The settings the desktop program saves (and --profile reads) are never
  // written over by a scan, whether or not this run reads them.
  RegistryProfile profile;
  profile.SetRegistryKey(kProfileCompany);
  profile.SetProfileName(kProfileName);
  SetSavedSettingsFile(profile.FilePath());
  return RunScrivletCli(std::vector<std::string>(argv + 1, argv + argc), LoadSavedProfile);
}
