#include "media/archive/archive_opener.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/archive/archive_sector_source.h"

bool ReadArchiveFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::string quoted = "'" + path + "'";
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = quoted + " is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + quoted + ": " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read " + quoted;
    return false;
  }
  if (static_cast<std::uintmax_t>(size) > kMaxArchiveFileBytes) {
    error = quoted + " is " + std::to_string(size >> 20) + " MB, too large for an archive of a floppy disk";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.gcount() != size) {
    error = "cannot read " + quoted;
    return false;
  }
  return true;
}

std::unique_ptr<SectorSource> OpenArchive(const std::string& path, ArchiveParser parse, std::string* error,
                                          std::string* warning) {
  std::vector<std::uint8_t> bytes;
  std::string line;
  if (!ReadArchiveFile(path, bytes, line)) {
    if (error) *error = line;
    return nullptr;
  }
  std::string problem;
  RecordedDisk disk;
  std::unique_ptr<ArchiveSectorSource> source;
  if (parse(bytes, disk, problem)) source = ArchiveSectorSource::Create(std::move(disk), &problem);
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
