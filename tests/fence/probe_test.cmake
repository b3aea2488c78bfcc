# Builds one fence probe and checks that its header was reached, or stopped
# by the fence (not found, rather than failing for some other reason).
#   -DBUILD_DIR=<tree> -DPROBE=<target> -DHEADER=<folder/name.h>
#   -DEXPECTED=reached|stopped -DSOURCE_DIR=<source root>
cmake_policy(SET CMP0054 NEW)
# A header that moved away would be "stopped" without trying anything.
if(NOT EXISTS "${SOURCE_DIR}/${HEADER}")
  message(FATAL_ERROR "${HEADER} is not in the source tree: update the row")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${PROBE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# GCC: "x.h: No such file or directory"; clang: "'x.h' file not found".
string(REPLACE "." "\\." header_pattern "${HEADER}")
string(REGEX MATCH "${header_pattern}(: No such file|' file not found)"
       not_found "${output}")
if(EXPECTED STREQUAL "reached")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile in ${PROBE}:\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${PROBE} reached ${HEADER} past the fence")
elseif(NOT not_found)
  message(FATAL_ERROR
          "${PROBE} failed, but not for want of ${HEADER}:\n${output}")
endif()
message(STATUS "${HEADER} ${EXPECTED} in ${PROBE}")
