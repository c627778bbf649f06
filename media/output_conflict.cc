#include "media/output_conflict.h"

#include "media/ddrescue_mapfile.h"
#include "media/drive_a.h"
#include "media/storage_stack.h"
#include "platform/system/file.h"

namespace {

std::string& SavedSettingsFile() {
  static std::string path;
  return path;
}

bool IsSavedSettings(const std::string& path) { return SameFile(path, SavedSettingsFile()); }

// Why the two paths may not be written, or empty.
std::string FindConflict(const std::string& outputPath, const std::string& writeMapfile) {
  switch (DriveAPartOverwrittenBy(outputPath)) {
    case DriveAPart::kSource:
      return "The output file '" + outputPath +
             "' is on the disk being recovered; nothing was written to it. Choose a file on another disk.";
    case DriveAPart::kMapfile:
      return "The output file '" + outputPath +
             "' is the mapfile of the disk being recovered; nothing was written to it. Choose another file.";
    case DriveAPart::kNone:
      break;
  }
  if (IsSavedSettings(outputPath)) {
    return "The output file '" + outputPath +
           "' is where Scrivlet's settings are saved; nothing was written to it. Choose another file.";
  }
  if (writeMapfile.empty()) return "";
  const std::string mapfile = "The mapfile to write, '" + writeMapfile + "', ";
  switch (DriveAPartOverwrittenBy(writeMapfile)) {
    case DriveAPart::kSource:
      return mapfile + "is on the disk being recovered; nothing was written. Choose a file on another disk.";
    case DriveAPart::kMapfile:
      return mapfile + "is the mapfile of the disk being recovered; nothing was written. Choose another file.";
    case DriveAPart::kNone:
      break;
  }
  if (IsSavedSettings(writeMapfile)) {
    return mapfile + "is where Scrivlet's settings are saved; nothing was written. Choose another file.";
  }
  if (SameFile(writeMapfile, outputPath)) {
    return mapfile + "is the output file; nothing was written. Choose another file.";
  }
  FileInfo info;
  const bool present = DescribePath(writeMapfile, info);
  if (present && info.kind != FileKind::kRegular) {
    // It is replaced as a whole when the scan ends, which a folder, a device
    // or a pipe cannot be.
    return mapfile + "is not a plain file; nothing was written. Choose a file.";
  }
  // Only a map of an earlier pass may be replaced unasked: never a document,
  // an image or a recovered text given there by mistake.
  if (present && info.size > 0 && !DdrescueMapfile::Load(writeMapfile, nullptr)) {
    return mapfile + "holds something other than a ddrescue mapfile; nothing was written. Choose another file.";
  }
  return "";
}

}  // namespace

void SetSavedSettingsFile(const std::string& path) { SavedSettingsFile() = path; }

bool CheckScanOutputs(const std::string& outputPath, const std::string& writeMapfile, std::string* error) {
  std::string conflict = FindConflict(outputPath, writeMapfile);
  if (conflict.empty()) return true;
  if (error != nullptr) *error = std::move(conflict);
  return false;
}
