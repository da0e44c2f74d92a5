# SPDX-License-Identifier: GPL-2.0-or-later
# Cross build of walsmith.exe for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WALSMITH_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model keeps std::thread and std::mutex available (statically linked).
find_program(CMAKE_CXX_COMPILER NAMES ${WALSMITH_MINGW_PREFIX}-g++-posix ${WALSMITH_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WALSMITH_MINGW_PREFIX}-windres)
find_program(CMAKE_STRIP NAMES ${WALSMITH_MINGW_PREFIX}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${WALSMITH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets `ctest` or a custom command run the built program where Wine is installed.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
