// The handful of Windows integer and handle types that the program's
// interfaces are written in. They carry the same sizes as on Win32 so that
// wire formats (the VWIN32 blocks) and message parameters keep their layout.
#pragma once

#include <cstdint>

using BOOL = std::int32_t;  // 0 is false, anything else true
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
