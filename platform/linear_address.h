// 32-bit linear addresses for memory the DOS call must reach. A 64-bit
// pointer does not fit the 32-bit address fields of the VWIN32 blocks, so, as
// a DOS extender does, this hands out a 32-bit address for a block of memory
// and maps it back while the mapping lives. Thread-safe.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

class LinearMapping {
 public:
  // Maps [memory, memory + size). Address() is never 0 for a live mapping;
  // it is 0 (and nothing is mapped) when `memory` is null with a nonzero size
  // or the 32-bit address space has no room left for `size` bytes. While the
  // mapping lives no other live mapping shares any of its addresses.
  LinearMapping(void* memory, std::size_t size);
  ~LinearMapping();
  LinearMapping(const LinearMapping&) = delete;
  LinearMapping& operator=(const LinearMapping&) = delete;

  DWORD Address() const { return address_; }

 private:
  DWORD address_;
};

// The memory behind [address, address + size) if that range lies wholly inside
// one live mapping, else null.
void* ResolveLinearAddress(DWORD address, std::size_t size);

// The selector of the calling thread's stack segment, as a DOS caller passes it.
// This platform has one flat stack segment for every thread, so the value is
// the same everywhere: kFlatStackSelector.
WORD CurrentStackSelector();

// 0x013F: a ring-3 (RPL 3) selector of a flat 4 GB data segment, index 39 in
// the local descriptor table, the kind of value a Win32 program's SS holds.
inline constexpr WORD kFlatStackSelector = 0x013F;
