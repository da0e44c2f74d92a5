# SPDX-License-Identifier: GPL-2.0-or-later
cmake_minimum_required(VERSION 3.25)
# Fails when a file includes a program's header from outside that program's folder: the
# programs (src/cli, src/preview, src/export, src/check) sit on top, and arrows point down.
# Run by the build (see CMakeLists.txt): cmake -DSOURCE_DIR=<src> -P check_layers.cmake
set(programs cli preview export check)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target "${line}")
    if(target IN_LIST programs AND NOT target STREQUAL layer)
      string(APPEND violations "\n  src/${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "A lower layer includes a program's header:${violations}")
endif()
