# SPDX-License-Identifier: GPL-2.0-or-later
cmake_minimum_required(VERSION 3.25)
# The build's layer check (cmake/check_layers.cmake), in one of two modes:
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<folder> -P check_layers_test.cmake
#     writes a source tree into WORK with each form of include that breaks the layers, one
#     per file, and requires the check to name each of them and no file that keeps them;
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build> -DTARGETS=<a;b> -P check_layers_test.cmake
#     requires the check among the commands that build each target alone.

if(DEFINED NINJA)
  foreach(target IN LISTS TARGETS)
    execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t commands "${target}"
                    OUTPUT_VARIABLE commands RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT commands MATCHES "check_layers\\.cmake")
      message(FATAL_ERROR "building ${target} alone does not run the layer check")
    endif()
  endforeach()
  return()
endif()

set(tree "${WORK}/src")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${tree}/runs/run.h" "#pragma once\n")
file(WRITE "${tree}/common/plain.h" "#pragma once\n")
file(WRITE "${tree}/programs/two/two.h" "#pragma once\n")
# What must be caught, a file of core/ each, below a header of the system's.
set(breaking "")
function(write_breaking name line)
  file(WRITE "${tree}/core/${name}" "#include <vector>\n${line}\n")
  set(breaking ${breaking} ${name} PARENT_SCOPE)
endfunction()
write_breaking(plain.cpp "#include \"runs/run.h\"")
write_breaking(indented.cpp "    #include \"runs/run.h\"")
write_breaking(spaced.cpp "#  include \"runs/run.h\"")
write_breaking(tabbed.cpp "\t#\tinclude \"runs/run.h\"")
write_breaking(unspaced.cpp "#include\"runs/run.h\"")
write_breaking(angled.cpp "#include <runs/run.h>")
write_breaking(angled_spaced.cpp " # include <runs/run.h> // the run's")
write_breaking(unranked.cpp "#include <elsewhere.h>")
write_breaking(macro.cpp "#include WALSMITH_HEADER")
# core/'s folders are ranked too: the palette sits below the conversion that uses it.
write_breaking(palette/up.cpp "#include \"core/conversion/plan.h\"")
file(WRITE "${tree}/elsewhere.h" "#pragma once\n")
file(WRITE "${tree}/programs/one/one.cpp" "# include <programs/two/two.h>\n")
# What must pass: headers of the system and of lower layers in either form, and lines that
# only look like includes.
file(WRITE "${tree}/core/keeps.cpp"
  "#include <vector>\n  #  include <common/plain.h>\n#include \"common/plain.h\"\n"
  "// #include \"runs/run.h\"\n#define RUN_HEADER \"runs/run.h\"\n#include_next <vector>\n")
file(WRITE "${tree}/core/palette/colours.h" "#pragma once\n")
file(WRITE "${tree}/core/conversion/plan.h" "#pragma once\n#include \"core/palette/colours.h\"\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                ERROR_VARIABLE found RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layers")
endif()
foreach(name IN LISTS breaking)
  if(NOT found MATCHES "src/core/${name}: ")
    message(FATAL_ERROR "the check missed core/${name}:\n${found}")
  endif()
endforeach()
if(NOT found MATCHES "src/programs/one/one.cpp: # include <programs/two/two.h> is another program's")
  message(FATAL_ERROR "the check missed another program's header:\n${found}")
endif()
if(found MATCHES "keeps\\.cpp|src/core/conversion/plan\\.h: ")
  message(FATAL_ERROR "the check refused an include that keeps the layers:\n${found}")
endif()

# Without the breaking files the same tree passes.
foreach(name IN LISTS breaking)
  file(REMOVE "${tree}/core/${name}")
endforeach()
file(REMOVE "${tree}/programs/one/one.cpp" "${tree}/elsewhere.h")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                ERROR_VARIABLE found RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the check refused a tree that keeps the layers:\n${found}")
endif()
file(REMOVE_RECURSE "${WORK}")
