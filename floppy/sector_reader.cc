/*
 * Reads sectors of drive A: by sending a DOS read-track request through VWIN32. The registers
 * point to a parameter block, which in turn points to the caller's buffer.
 * ReadSectorsKeepingDamage makes the call and sorts the outcome three ways; ReadSectors reduces
 * that to success or not, so damaged data counts as a failure.
 */
#include "floppy/sector_reader.h"

#include <cstddef>
#include <cstring>

#include "platform/linear_address.h"
#include "platform/vwin32.h"

namespace {

constexpr DWORD kGenericIoctl = 0x440D;  // AX: generic IOCTL for block devices
constexpr DWORD kDriveA = 1;             // BL: DOS drive 1
constexpr DWORD kReadTrack = 0x0861;     // CH 08h disk drive, CL 61h read track
constexpr DWORD kCarryFlag = 1;
constexpr DWORD kDosErrorMask = 0xFFFF;  // AX after a failed DOS call

}  // namespace

HANDLE OpenVwin32() {
  return CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

SectorReadResult ReadSectorsKeepingDamage(HANDLE device, BYTE* buffer, WORD cylinder, WORD head, WORD firstSector,
                                          WORD count) {
  // The DOS call sees memory through 32-bit addresses, valid while mapped.
  const LinearMapping bufferMapping(buffer, std::size_t{count} * Vwin32BytesPerSector(device));

  ReadTrackBlock block;
  block.SpecialFunctions = 0;
  block.Head = head;
  block.Cylinder = cylinder;
  block.FirstSector = firstSector;
  block.SectorCount = count;
  block.BufferAddress = bufferMapping.Address();
  block.SegmentSelector = CurrentStackSelector();
  // Declared in the function's scope, like the buffer's mapping, so both addresses stay valid
  // through the call.
  const LinearMapping blockMapping(&block, sizeof block);

  DIOC_REGISTERS regs;
  std::memset(&regs, 0, sizeof regs);
  regs.reg_EAX = kGenericIoctl;
  regs.reg_EBX = kDriveA;
  regs.reg_ECX = kReadTrack;
  regs.reg_EDX = blockMapping.Address();

  DWORD bytesReturned = 0;
  // The same block is input and output: afterwards regs holds what DOS returned, not the request.
  const BOOL ok = DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &regs, sizeof regs, &regs, sizeof regs,
                                  &bytesReturned, nullptr);
  // Tested first, because the registers carry a DOS result only if the device call itself worked.
  if (ok == 0) return SectorReadResult::kFailed;
  if ((regs.reg_Flags & kCarryFlag) == 0) return SectorReadResult::kRead;
  // With carry set, AX holds the error code; the mask drops EAX's upper half, so 0x00050017
  // compares as 0x0017.
  return (regs.reg_EAX & kDosErrorMask) == kDosErrorCrc ? SectorReadResult::kDamaged : SectorReadResult::kFailed;
}

bool ReadSectors(HANDLE device, BYTE* buffer, WORD cylinder, WORD head, WORD firstSector, WORD count) {
  return ReadSectorsKeepingDamage(device, buffer, cylinder, head, firstSector, count) == SectorReadResult::kRead;
}
