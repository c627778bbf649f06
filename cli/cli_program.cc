#include "cli/cli_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "cli/cli_options.h"
#include "cli/console_scan.h"
#include "recovery/existing_output.h"
#include "cli/stop_signals.h"
#include "media/drive_a.h"
#include "media/output_conflict.h"
#include "media/storage_stack.h"
#include "platform/system/console.h"
#include "recovery/scan_result.h"
#include "settings/version.h"

namespace {

// "-" for OUTPUT: the text goes to standard output, through the name the
// output file takes for the descriptor already open. (As SOURCE it is
// refused: a disk is read at random, not as a stream.)
constexpr char kStandardStreamName[] = "-";
constexpr char kStandardOutputPath[] = "/dev/stdout";

void DrawProgress(int done, int total) {
  constexpr int kWidth = 40;
  int filled = total > 0 ? done * kWidth / total : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "\r[%s] %3d/%d tracks", bar.c_str(), done, total);
  std::fflush(stderr);
}

// The text with its CR LF line breaks as LF.
std::string WithUnixLineBreaks(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// One run of scrivlet-cli, read top-down; each early end names its reason.
class CliRun {
 public:
  CliRun(const std::vector<std::string>& args, ProfileLoader loadProfile)
      : args_(args), loadProfile_(loadProfile) {}

  int Run() {
    const bool stdoutOpen = PrepareStandardStreams();
    std::string error;
    if (!ParseCliOptions(args_, options_, &error, loadProfile_)) {
      std::fprintf(stderr, "scrivlet-cli: %s\nTry 'scrivlet-cli --help' for more information.\n", error.c_str());
      return kExitUsage;
    }
    if (options_.help) {
      std::fputs(CliUsage().c_str(), stdout);
      return kExitDone;
    }
    if (options_.version) {
      std::printf("scrivlet-cli (%s)\n", kVersionText);
      return kExitDone;
    }
    if (!options_.profileRefusal.empty()) {
      return Fail(kExitProfile,
                  "--profile: " + options_.profileRefusal + "; leave out --profile to start from the defaults");
    }
    toStdout_ = options_.output == kStandardStreamName;
    if (toStdout_ && !stdoutOpen) return Fail(kExitOutput, "standard output is closed: give OUTPUT a file name");
    outputPath_ = toStdout_ ? kStandardOutputPath : options_.output;
    outputName_ = toStdout_ ? "standard output" : "'" + options_.output + "'";
    // Also "/dev/stdout", or a file that standard output is redirected to.
    textOnStdout_ = toStdout_ || SameFile(outputPath_, kStandardOutputPath);

    ConfigureDriveA(options_.source.drive);
    std::string warning;
    const std::unique_ptr<SectorSource> source = OpenDriveA(&error, &warning);
    if (source == nullptr) return Fail(kExitSource, SourceError(error));
    if (!warning.empty()) std::fprintf(stderr, "scrivlet-cli: warning: %s\n", warning.c_str());

    // The scan checks this too; asked here first, so that "would overwrite the
    // disk" is what the user hears rather than the --overwrite refusal below.
    std::string conflict;
    if (!CheckScanOutputs(outputPath_, options_.source.scan.writeMapfile, &conflict)) {
      return Fail(kExitOutput, conflict);
    }
    if (!toStdout_ && !options_.overwrite && !MayReplaceUnasked(outputPath_)) {
      return Fail(kExitOutput, outputName_ +
                                   " holds something other than text recovered by Scrivlet (are SOURCE and "
                                   "OUTPUT the right way round?); nothing was written to it. Give --overwrite to "
                                   "replace it.");
    }
    return Scan(source->Geometry());
  }

 private:
  int Fail(int status, const std::string& why) {
    std::fprintf(stderr, "scrivlet-cli: %s\n", why.c_str());
    return status;
  }

  std::string SourceError(const std::string& error) const {
    if (options_.source.drive.path != kStandardStreamName) return error;
    return "SOURCE '-': a disk cannot be read from standard input; save the image to a file first";
  }

  int Scan(const DiskGeometry& geometry) {
    // The bar would be drawn over the text when that goes to a terminal or
    // a pager; into a file it is out of the way.
    showProgress_ = !options_.quiet && isatty(STDERR_FILENO) && (!textOnStdout_ || IsRegularFile(STDOUT_FILENO));
    ConsoleScan scan(outputPath_, geometry, options_.source.scan,
                     showProgress_ ? DrawProgress : std::function<void(int, int)>());
    InstallStopSignals();
    scan.SetInterruptCheck([this] { return StopAsked(); });
    if (showProgress_) DrawProgress(0, static_cast<int>(TrackCount(geometry)));
    const bool ran = scan.Run(options_.settings);
    if (showProgress_) std::fputs("\n", stderr);
    if (!ran) return Fail(kExitNoScan, "could not start the scan: the system would not start another thread");
    return Report(scan.Result());
  }

  // Polled during the scan: true once a stop signal came, which the user
  // is told of once.
  bool StopAsked() {
    const int signal = StopSignalReceived();
    if (signal != 0 && !stopNoticed_) {
      stopNoticed_ = true;
      if (showProgress_) std::fputs("\n", stderr);
      std::fprintf(stderr, "scrivlet-cli: %s: stopping after the sector being read (a second one ends at once)\n",
                   StopSignalName(signal).c_str());
    }
    return signal != 0;
  }

  int Report(const ScanResult& result) {
    // A reader that closed the text early (`| head`) took all it wanted: the
    // end is a quiet one, as for other tools, unless the mapfile failed.
    if (result.end == ScanEnd::kReaderGone) {
      if (!result.mapfileMessage.empty()) std::fprintf(stderr, "scrivlet-cli: %s\n", result.mapfileMessage.c_str());
      return ExitStatusForScan(result, StopSignalReceived());
    }
    // A scan that never read the disk has no summary worth printing.
    if (result.diskRead) {
      std::FILE* summary = textOnStdout_ ? stderr : stdout;  // the text stream stays clean
      std::fprintf(summary, "%s\n", WithUnixLineBreaks(FormatScanSummary(result.counts, result.stoppedAt)).c_str());
      std::fflush(summary);  // the summary before anything said on standard error
    }
    for (const std::string* failure : {&result.message, &result.mapfileMessage}) {
      if (!failure->empty()) std::fprintf(stderr, "scrivlet-cli: %s\n", failure->c_str());
    }
    const int signal = StopSignalReceived();
    if (result.end == ScanEnd::kStopped && signal != 0) {
      std::fprintf(stderr, "scrivlet-cli: stopped by %s; the text recovered so far %s %s\n",
                   StopSignalName(signal).c_str(), toStdout_ ? "went to" : "is in", outputName_.c_str());
    }
    const int status = ExitStatusForScan(result, signal);
    if (status == kExitDone && !options_.quiet && !toStdout_) {
      std::fprintf(stderr, "Recovered text written to %s\n", options_.output.c_str());
    }
    return status;
  }

  const std::vector<std::string>& args_;
  ProfileLoader loadProfile_;
  CliOptions options_;
  bool toStdout_ = false;     // OUTPUT "-"
  bool textOnStdout_ = false;  // the text goes where standard output goes, by any name
  std::string outputPath_;  // what the scan opens
  std::string outputName_;  // how messages name it
  bool showProgress_ = false;
  bool stopNoticed_ = false;
};

}  // namespace

int RunScrivletCli(const std::vector<std::string>& args, ProfileLoader loadProfile) {
  return CliRun(args, loadProfile).Run();
}
