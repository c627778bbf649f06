// The VWIN32 device of Windows 95/98 as this platform provides it: a device
// named "\\.\vwin32" that carries out one MS-DOS call for Win32 programs,
// the generic block-device IOCTL (AX 440Dh) with category 08h, minor code 61h
// (read track on logical drive) for drive 1 (A:). Everything else fails the
// DOS way, with the carry flag set in the returned register block.
//
// Drive A: is whatever DriveA (platform/drive_a.h) is configured to serve.
#pragma once

#include "platform/win_types.h"

inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// Opens "\\.\vwin32" (any other name fails with INVALID_HANDLE_VALUE). The
// device holds drive A:'s source open until CloseHandle.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Control code 1 (VWIN32_DIOC_DOS_IOCTL) with a 28-byte register block as
// input and output. Returns 0 for a handle that is not a VWIN32 handle, an
// unknown control code or a buffer of the wrong size; otherwise nonzero, with
// the DOS outcome in the carry flag of the returned reg_Flags.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, void* inBuffer, DWORD inBufferSize, void* outBuffer,
                     DWORD outBufferSize, DWORD* bytesReturned, void* overlapped);

BOOL CloseHandle(HANDLE handle);
