/*
 * Answers DOS read-track requests from a sector source behind a Win32-style handle. CreateFileA
 * enters a Device in the handle table; DeviceIoControl finds it there, copies the register block,
 * asks the test hook, lets ReadTrack fetch the sectors and returns the registers with the outcome
 * in the carry flag. The handle table, the hook and each Device have a mutex of their own, and no
 * code here holds two of these at once.
 */
#include "platform/vwin32.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/drive_a.h"
#include "media/sector_source.h"
#include "platform/linear_address.h"

namespace {

constexpr DWORD kDiocDosIoctl = 1;
constexpr std::size_t kRegisterBytes = 28;
// The buffer address takes offsets 9 to 12. The two bytes after it must be mapped as well, though
// ReadTrack does not look at them.
constexpr std::size_t kBlockBytes = 15;
constexpr DWORD kCarry = 1;

// Register block offsets (little-endian 32-bit fields).
constexpr std::size_t kEbx = 0, kEdx = 4, kEcx = 8, kEax = 12, kFlags = 24;
// Read-track parameter block offsets.
constexpr std::size_t kSpecial = 0, kHead = 1, kCylinder = 3, kFirstSector = 5, kCount = 7, kBuffer = 9;

// Assembling the value from bytes works at any alignment, which the buffer address at odd offset 9
// needs. Widening to DWORD first keeps a top byte of 0x80 or more from being shifted into the sign
// bit of an int.
DWORD Get32(const BYTE* p) {
  return DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24;
}
WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// One open "\\.\vwin32": drive A:'s source, or none (no disk).
struct Device {
  std::mutex mutex;  // one DOS call at a time per handle
  std::unique_ptr<SectorSource> source;
  std::string openError;  // with no source: why drive A:'s did not open
  DiskGeometry geometry;  // the source's
  // The request read last and how many times in a row it has been asked:
  // a repeated request is the next attempt, as a drive rereads a sector on
  // the next turn of the disk.
  std::array<unsigned, 4> lastRequest{~0u, ~0u, ~0u, ~0u};
  int attempt = 0;

  // Call with the mutex held. The fields of a request are 16 bits wide, so the first one cannot
  // equal the all-ones start value and gets attempt 0. Requests A, A, B, A give 0, 1, 0, 0: only
  // an immediate repeat counts up.
  int NextAttempt(const std::array<unsigned, 4>& request) {
    attempt = request == lastRequest ? attempt + 1 : 0;
    lastRequest = request;
    return attempt;
  }
};

// Open handles. A handle is the address of its Device; only addresses in
// this table are handles, so garbage and closed handles are told apart.
std::mutex g_handlesMutex;
// Hold g_handlesMutex for as long as the returned reference or an iterator into it is in use. The
// table shares ownership of each Device with the calls in progress, so erasing an entry does not
// end a running read.
std::unordered_map<HANDLE, std::shared_ptr<Device>>& Handles() {
  static std::unordered_map<HANDLE, std::shared_ptr<Device>> handles;
  return handles;
}

std::shared_ptr<Device> FindDevice(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

std::mutex g_hookMutex;
std::shared_ptr<const std::function<Vwin32HookAnswer(const Vwin32CallForTesting&)>> g_hook;

// Copies the pointer under the lock but runs the hook after releasing it, so a hook may call
// SetVwin32HookForTesting without deadlock, and a replaced hook lives until its call returns. An
// EDX that maps nothing is no error here; hasBlock stays false.
Vwin32HookAnswer AskHook(const BYTE* registers) {
  std::shared_ptr<const std::function<Vwin32HookAnswer(const Vwin32CallForTesting&)>> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_hook;
  }
  if (hook == nullptr) return Vwin32HookAnswer::kCarryOut;
  Vwin32CallForTesting call;
  std::memcpy(call.registers.data(), registers, kRegisterBytes);
  if (const void* block = ResolveLinearAddress(Get32(registers + kEdx), kBlockBytes)) {
    call.hasBlock = true;
    std::memcpy(call.block.data(), block, kBlockBytes);
  }
  return (*hook)(call);
}

// Carries out the DOS call in `regs`; 0 on success, else the DOS error code.
WORD ReadTrack(Device& device, const BYTE* regs) {
  const DWORD eax = Get32(regs + kEax), ebx = Get32(regs + kEbx), ecx = Get32(regs + kEcx);
  if ((eax & 0xFFFF) != 0x440D || (ecx & 0xFFFF) != 0x0861) return kDosErrorInvalidFunction;
  if ((ebx & 0xFF) != 1) return kDosErrorInvalidDrive;

  const auto* block = static_cast<const BYTE*>(ResolveLinearAddress(Get32(regs + kEdx), kBlockBytes));
  if (block == nullptr) return kDosErrorBadAddress;
  if (block[kSpecial] != 0) return kDosErrorInvalidFunction;
  const unsigned head = Get16(block + kHead), cylinder = Get16(block + kCylinder);
  const unsigned first = Get16(block + kFirstSector), count = Get16(block + kCount);

  std::lock_guard<std::mutex> lock(device.mutex);
  if (device.source == nullptr) return kDosErrorNotReady;
  const DiskGeometry& g = device.geometry;
  // Sectors count from 0, so first + count is one past the last sector read. With 18 sectors per
  // track, first 17 and count 1 give 18 and pass; first 7 and count 12 give 19 and fail. Both come
  // from 16-bit fields, so the unsigned sum cannot wrap.
  if (count == 0 || head >= g.Heads || cylinder >= g.Cylinders || first + count > g.SectorsPerTrack) {
    return kDosErrorSectorNotFound;
  }
  // Resolved for the whole transfer before any sector is read: 18 sectors of 512 bytes need 9216
  // mapped bytes, and a shorter mapping fails the request up front.
  auto* buffer = static_cast<BYTE*>(ResolveLinearAddress(Get32(block + kBuffer), std::size_t{count} * g.BytesPerSector));
  if (buffer == nullptr) return kDosErrorBadAddress;

  // Only a request that passed all the checks gets here, so a refused one neither counts as an
  // attempt nor resets the count. All sectors of the request share the number.
  const int attempt = device.NextAttempt({cylinder, head, first, count});
  // Stops at the first bad sector. If the second of three fails, the third is not read, and a
  // repeated request starts again from the first.
  for (unsigned i = 0; i < count; ++i) {
    switch (device.source->ReadSector(static_cast<std::uint16_t>(cylinder), static_cast<std::uint16_t>(head),
                                      static_cast<std::uint16_t>(first + i), attempt,
                                      buffer + std::size_t{i} * g.BytesPerSector)) {
      case SectorStatus::kGood: break;
      case SectorStatus::kCrcError: return kDosErrorCrc;  // the damaged data is in the buffer
      case SectorStatus::kNoData: return kDosErrorSectorNotFound;
    }
  }
  return 0;
}

bool IsVwin32Name(const char* fileName) {
  if (fileName == nullptr) return false;
  const std::string_view name(fileName);
  constexpr std::string_view kName = "\\\\.\\vwin32";
  if (name.size() != kName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

}  // namespace

HANDLE CreateFileA(const char* fileName, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  if (!IsVwin32Name(fileName)) return INVALID_HANDLE_VALUE;
  auto device = std::make_shared<Device>();
  device->source = OpenDriveA(&device->openError);  // none: every read fails as with no disk
  if (device->source != nullptr) device->geometry = device->source->Geometry();
  // Taken before the move below, which leaves `device` null. The object itself stays where it is
  // on the heap, so the address remains valid as the table key.
  HANDLE handle = device.get();
  std::lock_guard<std::mutex> lock(g_handlesMutex);
  Handles().emplace(handle, std::move(device));
  return handle;
}

BOOL DeviceIoControl(HANDLE handle, DWORD ioControlCode, void* inBuffer, DWORD inBufferSize, void* outBuffer,
                     DWORD outBufferSize, DWORD* bytesReturned, void*) {
  // This share lasts for the whole call, so a CloseHandle on another thread cannot destroy the
  // Device during the read.
  const std::shared_ptr<Device> device = FindDevice(handle);
  if (device == nullptr || ioControlCode != kDiocDosIoctl) return 0;
  if (inBuffer == nullptr || outBuffer == nullptr || inBufferSize != kRegisterBytes ||
      outBufferSize != kRegisterBytes) {
    return 0;
  }
  BYTE regs[kRegisterBytes];
  std::memcpy(regs, inBuffer, kRegisterBytes);

  WORD error = 0;
  switch (AskHook(regs)) {
    case Vwin32HookAnswer::kFailCall:
      return 0;
    case Vwin32HookAnswer::kSetCarry:
      error = kDosErrorGeneralFailure;
      break;
    case Vwin32HookAnswer::kCarryOut:
      error = ReadTrack(*device, regs);
      break;
  }
  DWORD flags = Get32(regs + kFlags);
  if (error == 0) {
    flags &= ~kCarry;
  } else {
    flags |= kCarry;
    // Only AX takes the error code: EAX 0xABCD440D with error 0x1B becomes 0xABCD001B.
    Put32(regs + kEax, (Get32(regs + kEax) & 0xFFFF0000u) | error);
  }
  Put32(regs + kFlags, flags);
  std::memcpy(outBuffer, regs, kRegisterBytes);
  if (bytesReturned != nullptr) *bytesReturned = kRegisterBytes;
  return 1;
}

DWORD Vwin32BytesPerSector(HANDLE handle) {
  const std::shared_ptr<Device> device = FindDevice(handle);
  if (device == nullptr) return kHighDensity1440.BytesPerSector;
  // ReadTrack holds this mutex while it reads, so this waits for a read in progress on the same
  // handle.
  std::lock_guard<std::mutex> lock(device->mutex);
  return device->geometry.BytesPerSector;
}

bool Vwin32HasDisk(HANDLE handle, std::string* error) {
  const std::shared_ptr<Device> device = FindDevice(handle);
  std::string why = "the VWIN32 device is not open";
  if (device != nullptr) {
    std::lock_guard<std::mutex> lock(device->mutex);
    if (device->source != nullptr) return true;
    why = device->openError.empty() ? "drive A: could not be opened" : device->openError;
  }
  if (error != nullptr) *error = why;
  return false;
}

BOOL CloseHandle(HANDLE handle) {
  // Declared outside the locked block so that, when this is the last share, the source is closed
  // after the table lock is released and does not hold up calls on other handles.
  std::shared_ptr<Device> device;
  {
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    auto it = Handles().find(handle);
    if (it == Handles().end()) return 0;
    device = std::move(it->second);
    Handles().erase(it);
  }
  return 1;  // the source closes once no call is using it any more
}

void SetVwin32HookForTesting(std::function<Vwin32HookAnswer(const Vwin32CallForTesting&)> hook) {
  // An empty function becomes a null pointer because AskHook tests only the pointer, and calling
  // an empty std::function throws.
  auto shared = hook ? std::make_shared<const std::function<Vwin32HookAnswer(const Vwin32CallForTesting&)>>(
                           std::move(hook))
                     : nullptr;
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(shared);
}
