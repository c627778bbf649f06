// 32-bit linear addresses for memory the DOS call must reach. A 64-bit
// pointer does not fit the 32-bit address fields of the VWIN32 blocks, so, as
// a DOS extender does, this hands out a 32-bit address for a block of memory
// and maps it back while the mapping lives. Thread-safe.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

class LinearMapping {
 public:
  // Maps [memory, memory + size). Address() is never 0 for a live mapping.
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
WORD CurrentStackSelector();
