// Raw sector access to drive A: through the VWIN32 device, below any file
// system: the register block and read-track parameter block sent with
// DeviceIoControl, exactly as the DOS generic IOCTL 440Dh/0861h expects them.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/vwin32.h"  // CloseHandle, which closes the device
#include "platform/win_types.h"

#pragma pack(push, 1)
// VWIN32's register block: loaded into the processor registers for the DOS
// call and written back afterwards. 28 bytes, little-endian.
struct DIOC_REGISTERS {
  DWORD reg_EBX;
  DWORD reg_EDX;
  DWORD reg_ECX;
  DWORD reg_EAX;
  DWORD reg_EDI;
  DWORD reg_ESI;
  DWORD reg_Flags;  // bit 0: carry, set when the DOS call failed
};

// The read-track parameter block of minor code 61h, then the caller's stack
// selector. 15 bytes; head comes before cylinder.
struct ReadTrackBlock {
  BYTE SpecialFunctions;
  WORD Head;
  WORD Cylinder;
  WORD FirstSector;  // zero-based within the track
  WORD SectorCount;
  DWORD BufferAddress;  // 32-bit linear address of the caller's buffer
  WORD SegmentSelector;
};
#pragma pack(pop)

static_assert(sizeof(DIOC_REGISTERS) == 28);
static_assert(sizeof(ReadTrackBlock) == 15);
// The blocks are filled field by field, so the host must store integers
// little-endian as the wire format does.
static_assert(std::endian::native == std::endian::little);

inline constexpr DWORD VWIN32_DIOC_DOS_IOCTL = 1;

// Opens the VWIN32 device. Returns what CreateFileA returns, unchecked: an
// unusable handle makes every ReadSectors on it fail. The caller closes it
// with CloseHandle.
HANDLE OpenVwin32();

// Reads `count` sectors of drive A: starting at zero-based `firstSector` of
// the track (cylinder, head) into `buffer` (count * 512 bytes on a PC disk;
// count * the disk's sector size in general). True only when the call
// succeeded and the DOS carry flag came back clear; on false the buffer's
// content is undefined.
bool ReadSectors(HANDLE device, BYTE* buffer, WORD cylinder, WORD head, WORD firstSector, WORD count);

// How a read came back, for a caller that keeps the data of damaged sectors.
enum class SectorReadResult {
  kRead,     // as ReadSectors returning true
  kDamaged,  // carry set with the DOS data error (CRC): the damaged bytes are in the buffer
  kFailed,   // any other failure: the buffer's content is undefined
};

// The same call as ReadSectors, telling a sector whose data failed its CRC
// apart from one that could not be read at all.
SectorReadResult ReadSectorsKeepingDamage(HANDLE device, BYTE* buffer, WORD cylinder, WORD head, WORD firstSector,
                                          WORD count);
