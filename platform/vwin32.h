// The VWIN32 device of Windows 95/98 as this platform provides it: a device
// named "\\.\vwin32" that carries out one MS-DOS call for Win32 programs,
// the generic block-device IOCTL (AX 440Dh) with category 08h, minor code 61h
// (read track on logical drive) for drive 1 (A:). Everything else fails the
// DOS way, with the carry flag set in the returned register block.
//
// Drive A: is whatever DriveA (media/drive_a.h) is configured to serve, with
// its source's layout: a read outside it finds no sector. A request repeated
// at once is the next attempt at the same sectors (attempt 0, 1, 2, ... of
// SectorSource::ReadSector), as a drive reads again on the next turn of the
// disk. A sector whose data failed its CRC fails with the DOS data error and
// leaves that data in the buffer, as the BIOS does; one with no data fails
// with "sector not found".
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/win_types.h"

inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// Opens "\\.\vwin32" (the device name in any letter case; any other name
// fails with INVALID_HANDLE_VALUE). The device holds drive A:'s source open
// until CloseHandle. When drive A: has no source or it cannot be opened, the
// handle is still valid and every read on it fails, as with no disk in the
// drive.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Control code 1 (VWIN32_DIOC_DOS_IOCTL) with a 28-byte register block as
// input and output. Returns 0 for a handle that is not a VWIN32 handle, an
// unknown control code or a buffer of the wrong size; otherwise nonzero, with
// the DOS outcome in the carry flag of the returned reg_Flags and, on
// failure, a DOS error code in AX (kDosError...).
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, void* inBuffer, DWORD inBufferSize, void* outBuffer,
                     DWORD outBufferSize, DWORD* bytesReturned, void* overlapped);

// The size of a sector of the disk in drive A:, which a read's buffer holds
// per sector (as DOS knows it from the disk's boot sector): 512 for a PC
// disk, and for a handle with no disk or no valid handle.
DWORD Vwin32BytesPerSector(HANDLE device);

// True when `device` holds drive A:'s source, opened with the handle.
// False when its reads all fail for want of one (drive A: has none, or it
// would not open) or `device` is no VWIN32 handle; then `error` (if given)
// says why in one line.
bool Vwin32HasDisk(HANDLE device, std::string* error);

// Closes a handle from CreateFileA. FALSE for anything else, including a
// handle already closed.
BOOL CloseHandle(HANDLE handle);

// DOS error codes the device returns in AX with the carry flag set.
inline constexpr WORD kDosErrorInvalidFunction = 0x01;  // not AX 440Dh, CX 0861h
inline constexpr WORD kDosErrorBadAddress = 0x09;       // a block address that maps to no memory
inline constexpr WORD kDosErrorInvalidDrive = 0x0F;     // a drive other than A:
inline constexpr WORD kDosErrorNotReady = 0x15;         // no disk in drive A:
inline constexpr WORD kDosErrorCrc = 0x17;              // data error: the data failed its CRC (it is in the buffer)
inline constexpr WORD kDosErrorSectorNotFound = 0x1B;   // outside the disk's layout, or no data to read
inline constexpr WORD kDosErrorGeneralFailure = 0x1F;

// ---- Test seam
// One DeviceIoControl call as it reached the device: the 28-byte register
// block as received and, when its EDX maps 15 bytes, the parameter block.
struct Vwin32CallForTesting {
  std::array<BYTE, 28> registers{};
  bool hasBlock = false;
  std::array<BYTE, 15> block{};
};

// What the device does with a call the hook has seen.
enum class Vwin32HookAnswer {
  kCarryOut,  // as without a hook
  kFailCall,  // return 0, leaving the output register block untouched
  kSetCarry,  // return nonzero with carry set and AX kDosErrorGeneralFailure, reading nothing
};

// Calls `hook` for every DeviceIoControl on a valid VWIN32 handle with
// control code 1 and well-sized buffers, on the caller's thread while the
// caller's blocks are still mapped, and does what it answers. An empty
// function removes the hook.
void SetVwin32HookForTesting(std::function<Vwin32HookAnswer(const Vwin32CallForTesting&)> hook);
