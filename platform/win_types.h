// The handful of Windows integer and handle types that the program's
// interfaces are written in. They carry the same sizes as on Win32 so that
// wire formats (the VWIN32 blocks) and message parameters keep their layout;
// on Windows they are the very types of Windows' own header, so that a
// file may include both.
#pragma once

#include <cstdint>
#include <type_traits>

using BOOL = std::int32_t;  // 0 is false, anything else true
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
// Win32's DWORD is an unsigned long, 32 bits there; so where a long is 32
// bits it is that type, and the program's DWORDs meet Windows' own.
using DWORD = std::conditional_t<sizeof(unsigned long) == 4, unsigned long, std::uint32_t>;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;

#ifndef INVALID_HANDLE_VALUE  // Windows' own header has it
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
#endif
