// scrivlet-cli: recovers the text of a floppy image or device from a terminal.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/recovery_settings.h"
#include "app/version.h"
#include "cli/cli_options.h"
#include "cli/console_scan.h"
#include "media/drive_a.h"
#include "platform/registry_profile.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitSource = 2;
constexpr int kExitOutput = 3;
constexpr int kExitProfile = 4;
constexpr int kExitInterrupted = 130;

// Set by the first Ctrl+C; a second one ends the program at once.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

void CatchFirstInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Why --profile cannot be honoured; empty when it can or was not given.
std::string g_profileRefusal;

// Loads the desktop program's settings. A profile that is missing or cannot
// be read is not quietly replaced by the defaults: the run stops instead.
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

void DrawProgress(int done, int total) {
  constexpr int kWidth = 40;
  int filled = total > 0 ? done * kWidth / total : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "\r[%s] %3d/%d tracks", bar.c_str(), done, total);
  std::fflush(stderr);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, options, error, LoadSavedProfile)) {
    std::fprintf(stderr, "scrivlet-cli: %s\nTry 'scrivlet-cli --help' for more information.\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(CliUsage().c_str(), stdout);
    return kExitDone;
  }
  if (options.version) {
    std::printf("scrivlet-cli (%s)\n", kVersionText);
    return kExitDone;
  }

  if (!g_profileRefusal.empty()) {
    std::fprintf(stderr, "scrivlet-cli: --profile: %s; leave out --profile to start from the defaults\n",
                 g_profileRefusal.c_str());
    return kExitProfile;
  }

  ConfigureDriveA(options.source.drive);
  std::string warning;
  const std::unique_ptr<SectorSource> source = OpenDriveA(&error, &warning);
  if (source == nullptr) {
    std::fprintf(stderr, "scrivlet-cli: %s\n", error.c_str());
    return kExitSource;
  }
  if (!warning.empty()) std::fprintf(stderr, "scrivlet-cli: warning: %s\n", warning.c_str());
  const DiskGeometry geometry = source->Geometry();

  const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
  ConsoleScan scan(options.output, geometry, options.source.scan,
                   showProgress ? DrawProgress : std::function<void(int, int)>());
  CatchFirstInterrupt();
  scan.SetInterruptCheck([] { return g_interrupted != 0; });
  if (showProgress) DrawProgress(0, static_cast<int>(TrackCount(geometry)));
  bool ran = scan.Run(options.settings);
  if (showProgress) std::fputs("\n", stderr);
  if (!ran) {
    std::fputs("scrivlet-cli: could not start the scan\n", stderr);
    return kExitOutput;
  }

  // The summary has five lines; anything after them names an output failure.
  std::vector<std::string> lines = SplitLines(scan.LastStatus());
  constexpr std::size_t kSummaryLines = 5;
  for (std::size_t i = 0; i < lines.size() && i < kSummaryLines; ++i) std::puts(lines[i].c_str());
  std::fflush(stdout);  // the summary before anything said on standard error
  if (lines.size() > kSummaryLines) {
    for (std::size_t i = kSummaryLines; i < lines.size(); ++i) {
      std::fprintf(stderr, "scrivlet-cli: %s\n", lines[i].c_str());
    }
    return kExitOutput;
  }
  if (g_interrupted != 0) {
    std::fprintf(stderr, "scrivlet-cli: interrupted; the text recovered so far is in %s\n", options.output.c_str());
    return kExitInterrupted;
  }
  if (!options.quiet) std::fprintf(stderr, "Recovered text written to %s\n", options.output.c_str());
  return kExitDone;
}
