# Every quoted include of our sources names the folder of the header
# ("cardlib/card_calls.h") and never climbs out of one ("../x.h"): a path
# relative to the including file would be found beside it, past the fence
# that the include directories make.
#   -DSOURCE_DIR=<tree to read> -DEXPECTED=clean|refused
# Left alone: what Qt generates (x.moc), and abi/, whose headers are
# installed side by side and include each other so.
cmake_policy(SET CMP0054 NEW)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(files "")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder} OR folder MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()

set(refused "")
foreach(file IN LISTS files)
  if(file MATCHES "^abi/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" path "${include}")
    if(path MATCHES "\\.moc$")
      continue()
    endif()
    if(NOT path MATCHES "^[A-Za-z0-9_]+/" OR path MATCHES "(^|/)\\.\\.?/")
      string(APPEND refused "  ${file}: \"${path}\"\n")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
if(EXPECTED STREQUAL "refused")
  if(refused STREQUAL "")
    message(FATAL_ERROR "every include in ${SOURCE_DIR} passed")
  endif()
  message(STATUS "refused as it should be:\n${refused}")
elseif(NOT refused STREQUAL "")
  message(FATAL_ERROR "includes past the fence:\n${refused}")
else()
  message(STATUS "${count} files include by folder")
endif()
