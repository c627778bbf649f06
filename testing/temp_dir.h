// Test helpers: a fresh folder removed with everything in it at the end of
// the scope, whole-file reads and writes, an environment variable set for a
// scope and restored afterwards, and the system's words for a missing file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/system/environment.h"
#include "platform/system/file.h"
#include "platform/system/path.h"

class ScopedTempDir {
 public:
  ScopedTempDir() {
    // A new name under the system's folder for temporary files ($TMPDIR or
    // /tmp; %TEMP% on Windows), taken by creating it.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("scrivlet-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, ec)) path_ = Utf8Path(candidate);
    }
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(PathFromUtf8(path_), ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  // `name` in the folder, joined with the system's separator.
  std::string operator/(const std::string& name) const {
    return path_ + static_cast<char>(std::filesystem::path::preferred_separator) + name;
  }

  // The names of the folder's entries, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(PathFromUtf8(path_))) {
      names.push_back(Utf8Path(e.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ScopedEnv {
 public:
  // Sets `name` to `value`, or unsets it when `value` is nullopt.
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    SetEnvironmentValue(name_, value);
  }
  ~ScopedEnv() { SetEnvironmentValue(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The system's words for a path where nothing is ("No such file or
// directory"), as errors quote them.
inline std::string MissingFileReason(const std::string& path) {
  FileInfo info;
  std::string reason;
  return DescribePath(path, info, &reason) ? std::string() : reason;
}
