# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers
# (g++-mingw-w64-x86-64-posix): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers, since the win32 ones have no std::thread or
# std::mutex. Programs link statically, so that they need no MinGW DLL
# beside them, and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCRIVLET_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCRIVLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCRIVLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SCRIVLET_MINGW_TRIPLE}-windres)

# Libraries built for Windows (GoogleTest, wxWidgets) are found in the
# compiler's own sysroot and in the install prefixes listed in
# SCRIVLET_WINDOWS_PREFIXES, never among the build machine's libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${SCRIVLET_MINGW_TRIPLE} ${SCRIVLET_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine, without its notes on the terminal.
find_program(SCRIVLET_WINE wine)
if(SCRIVLET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${SCRIVLET_WINE})
endif()
