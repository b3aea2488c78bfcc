# Starts the program where it cannot run and checks that it says why and
# exits instead of showing a window.
#   -DMODE=missing_function -DPROGRAM=<lockcard_demo> -DDIR=<incomplete dir>
#   -DMODE=no_display -DPROGRAM=<lockcard_demo>
if(MODE STREQUAL "missing_function")
  # A copy beside the incomplete library: its $ORIGIN run path finds that
  # library first.
  file(COPY "${PROGRAM}" DESTINATION "${DIR}")
  get_filename_component(name "${PROGRAM}" NAME)
  set(run "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${DIR}/${name}")
  set(expected_status 1)
  set(expected_text "GetGuestETimeByCardDataStr")
elseif(MODE STREQUAL "no_display")
  set(run "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
          --unset=QT_QPA_PLATFORM "${PROGRAM}")
  set(expected_status 2)
  set(expected_text "xvfb-run")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

execute_process(COMMAND ${run}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
message(STATUS "exit status: ${status}\nstderr: ${err}")
if(NOT status STREQUAL "${expected_status}")
  message(FATAL_ERROR "expected exit status ${expected_status}, got '${status}'")
endif()
string(FIND "${err}" "${expected_text}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr does not mention '${expected_text}'")
endif()
if(MODE STREQUAL "no_display")
  # Nothing of Qt runs before this check, so the hint is all there is.
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines line_count)
  if(NOT line_count EQUAL 1)
    message(FATAL_ERROR "expected one line on stderr, got ${line_count}")
  endif()
endif()
