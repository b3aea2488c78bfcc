# No file is compiled with the source root as an include path: it would let
# that file reach every folder's headers.
#   -DBUILD_DIR=<tree> -DSOURCE_DIR=<source root>
file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(REPLACE "." "\\." root_pattern "${SOURCE_DIR}")
string(REGEX MATCH "-(I|iquote|isystem|idirafter) ?${root_pattern}/?[ \"]"
       found "${commands}")
if(found)
  message(FATAL_ERROR "a file is compiled with ${found}as include path")
endif()
message(STATUS "no compile command has ${SOURCE_DIR} as include path")
