# Starts the program where it cannot run, or only to answer an option, and
# checks its exit status and what it says, without a window staying up.
#   -DMODE=<mode> -DPROGRAM=<lockcard_demo> [-DDIR=<incomplete dir>]
cmake_policy(SET CMP0054 NEW)
set(on_offscreen "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen)
set(without_display "${CMAKE_COMMAND}" -E env --unset=DISPLAY
                    --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
set(expected_stream err)
if(MODE STREQUAL "missing_function")
  # A copy beside the incomplete library: it looks beside itself first.
  file(COPY "${PROGRAM}" DESTINATION "${DIR}")
  get_filename_component(name "${PROGRAM}" NAME)
  set(run ${on_offscreen} "${DIR}/${name}")
  set(expected_status 1)
  set(expected_text "GetGuestETimeByCardDataStr")
elseif(MODE STREQUAL "library_option")
  # The program in bin/ has the whole simulated encoder beside it; the
  # option alone brings it to the incomplete library.
  set(run ${on_offscreen} "${PROGRAM}" --library "${DIR}/libQuabel.so")
  set(expected_status 1)
  set(expected_text
      "The lock-card library ${DIR}/libQuabel.so has no function GetGuestETimeByCardDataStr")
elseif(MODE STREQUAL "library_missing")
  set(run ${on_offscreen} "${PROGRAM}" --library=/nonexistent/libQuabel.so)
  set(expected_status 1)
  set(expected_text
      "Cannot load the lock-card library /nonexistent/libQuabel.so: ")
elseif(MODE STREQUAL "unknown_argument")
  set(run ${on_offscreen} "${PROGRAM}" -style Windows --libary x)
  set(expected_status 2)
  set(expected_text "unknown argument '--libary'; see lockcard_demo --help")
elseif(MODE STREQUAL "no_display")
  set(run ${without_display} "${PROGRAM}")
  set(expected_status 2)
  set(expected_text "xvfb-run")
elseif(MODE STREQUAL "unknown_without_display")
  # A mistake in the command line is named before the missing display.
  set(run ${without_display} "${PROGRAM}" --bogus)
  set(expected_status 2)
  set(expected_text "unknown argument '--bogus'; see lockcard_demo --help")
elseif(MODE STREQUAL "toolkit_options_without_display")
  # Qt's own options, in each of the forms Qt takes, are no mistake.
  set(run ${without_display} "${PROGRAM}" -style Windows --reverse
          -stylesheet=none.qss --library /nonexistent/libQuabel.so)
  set(expected_status 2)
  set(expected_text "xvfb-run")
elseif(MODE STREQUAL "help")
  # Answered without a display and without the library.
  set(run ${without_display} "${PROGRAM}" --help)
  set(expected_status 0)
  set(expected_stream out)
  set(expected_text "Usage: lockcard_demo [--library PATH]")
elseif(MODE STREQUAL "version")
  set(run ${without_display} "${PROGRAM}" --version)
  set(expected_status 0)
  set(expected_stream out)
  set(expected_text "lockcard_demo ${VERSION}\n")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

execute_process(COMMAND ${run}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
message(STATUS "exit status: ${status}\nstdout: ${out}\nstderr: ${err}")
if(NOT status STREQUAL "${expected_status}")
  message(FATAL_ERROR "expected exit status ${expected_status}, got '${status}'")
endif()
string(FIND "${${expected_stream}}" "${expected_text}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "std${expected_stream} does not hold '${expected_text}'")
endif()
if(MODE MATCHES "without_display$|^no_display$")
  # Nothing of Qt runs before this check, so the hint is all there is.
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines line_count)
  if(NOT line_count EQUAL 1)
    message(FATAL_ERROR "expected one line on stderr, got ${line_count}")
  endif()
endif()
