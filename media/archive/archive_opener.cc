/*
 * Loads an archive file into memory, runs the format's parser over it and wraps the recorded disk
 * in an ArchiveSectorSource. ReadArchiveFile reports failures as complete lines, while the parser
 * and Create report only the words that follow the file's name, so OpenArchive adds the quoted
 * path to those.
 */
#include "media/archive/archive_opener.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/archive/archive_sector_source.h"
#include "platform/system/path.h"

namespace {

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

}  // namespace

bool ReadArchiveFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  const std::string quoted = "'" + path + "'";
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path);
  // Tested before opening, since some platforms let a directory open as a stream. With `ec` a
  // missing path does not throw; it counts as no directory and fails at the open below.
  if (std::filesystem::is_directory(file, ec)) return Fail(error, quoted + " is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + quoted + ": " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return Fail(error, "cannot read " + quoted);
  // Checked before the resize, so an oversized file is never allocated. A file of exactly the
  // limit is accepted.
  if (static_cast<std::uintmax_t>(size) > kMaxArchiveFileBytes) {
    return Fail(error, quoted + " is " + std::to_string(size >> 20) + " MB, too large for an archive of a floppy disk");
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Catches a file that gave fewer bytes than its measured size. An empty file passes with 0 of 0
  // bytes, and the parser decides about it.
  if (in.gcount() != size) return Fail(error, "cannot read " + quoted);
  return true;
}

std::unique_ptr<SectorSource> OpenArchive(const std::string& path, ArchiveParser parse, std::string* error,
                                          std::string* warning) {
  std::vector<std::uint8_t> bytes;
  std::string line;
  if (!ReadArchiveFile(path, bytes, &line)) {
    if (error) *error = line;
    return nullptr;
  }
  std::string problem;
  RecordedDisk disk;
  std::unique_ptr<ArchiveSectorSource> source;
  // Either step may fail, and both write to `problem`; `source` stays null in both cases.
  if (parse(bytes, disk, &problem)) source = ArchiveSectorSource::Create(std::move(disk), &problem);
  if (!source) {
    if (error) *error = "'" + path + "' " + problem;
    return nullptr;
  }
  if (warning && !source->Notes().empty()) {
    line = "'" + path + "':";
    const char* separator = " ";
    for (const std::string& note : source->Notes()) {
      line += separator + note;
      separator = "; ";
    }
    *warning = line;
  }
  return source;
}
