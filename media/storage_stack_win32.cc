// Windows: a file is known by its volume's serial number and its file
// index; a raw volume (\\.\A:) by its drive letter. Writing a file reaches
// a raw volume when the file lies on that volume, and reaches another file
// only when both are the same file.
#include "media/storage_stack.h"

#include <windows.h>

#include <cwctype>
#include <optional>

#include "platform/system/device_name_win32.h"
#include "platform/system/win32_text.h"

namespace {

struct FileIdentity {
  DWORD volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool Exists(const std::string& path) { return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

std::wstring FullPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

// The volume a path lies on, such as L"A:\"; a raw volume's name gives its
// own. Empty when the system cannot tell.
std::wstring VolumeOf(const std::string& path) {
  if (IsDiskDeviceName(path)) {
    const std::wstring name = WideFromUtf8(path.substr(4));
    return name.size() == 2 ? Upper(name) + L"\\" : std::wstring();
  }
  wchar_t volume[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(FullPath(path).c_str(), volume, MAX_PATH)) return {};
  return Upper(volume);
}

// The folder a new file at `path` would be created in.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

}  // namespace

bool StorageStack::WriteReaches(const std::string& target, const std::string& source) const {
  if (target.empty() || source.empty() || !Exists(source)) return false;
  const bool targetIsVolume = IsDiskDeviceName(target);
  const bool sourceIsVolume = IsDiskDeviceName(source);
  if (!targetIsVolume && !Exists(target)) {
    // A new file: it lands on the volume of the folder it goes into.
    const std::string folder = FolderOf(target);
    if (!Exists(folder)) return false;  // it cannot be created at all
    return sourceIsVolume && VolumeOf(folder) == VolumeOf(source);
  }
  if (targetIsVolume || sourceIsVolume) {
    const std::wstring volume = VolumeOf(target);
    return !volume.empty() && volume == VolumeOf(source);
  }
  const std::optional<FileIdentity> written = IdentityOf(target);
  return written && written == IdentityOf(source);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const bool aExists = Exists(a);
  const bool bExists = Exists(b);
  if (aExists || bExists) {
    if (!aExists || !bExists) return false;
    const std::optional<FileIdentity> identityA = IdentityOf(a);
    return identityA && identityA == IdentityOf(b);
  }
  return Upper(FullPath(a)) == Upper(FullPath(b));
}
