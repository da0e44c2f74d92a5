# SPDX-License-Identifier: GPL-2.0-or-later
cmake_minimum_required(VERSION 3.25)
# Fails when a file under src/ includes a header of a higher rank than its own folder's, or of
# another program, or when a file or an include lies in no folder of the table below, or names
# its header through a macro.
# Run by the build (see CMakeLists.txt): cmake -DSOURCE_DIR=<src> -P check_layers.cmake
#
# The ranks, bottom up. A folder's rank is that of the longest entry it lies in; arrows point
# down or sideways (a run may use another run's header), never up. The programs share only
# what programs/command_line holds. core/ is what a texture becomes and what is wrong with
# one; each of its folders has a rank of its own, so that no two include each other.
set(ranks
  common                0  # the platform and file edge
  formats               1  # bytes in, records out
  core/texture          2  # names, the files beside a source, textureinfo.ini's sections
  core/game             3  # where the game folder and the output folder lie
  core/loading          4  # a file read no further than its header says
  core/palette          5  # the palette, its choice and matching by RGB distance
  core/perceptual       6  # colours as the eye sees them, matching and figures by them
  core/mips             7  # the mip levels, gamma-correct
  core/source           8  # the kinds of source, each read into the one source picture
  core/quantise         9  # a picture's colours become palette indices
  core/conversion       10 # one texture's decisions and plan
  core/findings         11 # what the checker finds wrong
  core                  12 # a folder of core/ not ranked above: over all of them
  runs                  13 # walk, load, call the core, write, print
  programs/command_line 14 # the argument loop every program shares
  programs              15 # one folder per program: options, help, main
)

# Sets `out_rank` to the rank of `path` (relative to src/) and `out_folder` to the table entry
# it lies in, or both to "" when it lies in none.
function(rank_of path out_rank out_folder)
  set(best_rank "")
  set(best_folder "")
  list(LENGTH ranks count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ranks ${i} folder)
    list(GET ranks ${j} rank)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best_folder}" best_length)
    if(path MATCHES "^${folder}/" AND length GREATER best_length)
      set(best_rank ${rank})
      set(best_folder ${folder})
    endif()
  endforeach()
  set(${out_rank} "${best_rank}" PARENT_SCOPE)
  set(${out_folder} "${best_folder}" PARENT_SCOPE)
endfunction()

# The program a path below programs/ belongs to ("" for any other path).
function(program_of path out)
  set(program "")
  if(path MATCHES "^programs/([^/]+)/")
    set(program ${CMAKE_MATCH_1})
  endif()
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
  rank_of("${source}" source_rank source_folder)
  if(source_rank STREQUAL "")
    string(APPEND violations "\n  src/${source}: lies in no folder of the rank table")
    continue()
  endif()
  program_of("${source}" source_program)
  # Every include directive, however it is spaced: `#include`, `  #include`, `#  include`.
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include([^_A-Za-z0-9]|$)")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      # A macro naming the header: no rank can be read from it.
      string(APPEND violations "\n  src/${source}: ${line} names no header this check can read")
      continue()
    endif()
    set(opening "${CMAKE_MATCH_1}")
    set(target "${CMAKE_MATCH_2}")
    rank_of("${target}" target_rank target_folder)
    # The include path is src/, so <runs/...> is as much ours as "runs/..."; other angled
    # headers are the system's and the libraries'.
    if(opening STREQUAL "<" AND target_rank STREQUAL ""
       AND NOT EXISTS "${SOURCE_DIR}/${target}")
      continue()
    endif()
    program_of("${target}" target_program)
    if(target_rank STREQUAL "")
      string(APPEND violations "\n  src/${source}: ${line} lies in no folder of the rank table")
    elseif(target_rank GREATER source_rank)
      string(APPEND violations
             "\n  src/${source}: ${line} is ${target_folder} (rank ${target_rank}), above ${source_folder} (rank ${source_rank})")
    elseif(source_folder STREQUAL "programs" AND target_folder STREQUAL "programs"
           AND NOT source_program STREQUAL target_program)
      string(APPEND violations "\n  src/${source}: ${line} is another program's")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "An include breaks the layers:${violations}")
endif()
