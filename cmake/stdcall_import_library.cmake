# Rewrites a DLL's import library so that callers linked against it reach
# the bare export names. With --kill-at the DLL exports GuestCard, but a
# __stdcall caller asks for _imp__GuestCard@40, which the linker's own
# import library lacks; dlltool -k makes one that maps the latter to the
# former. Run as:
#   cmake -DDLLTOOL=... -DDEF=... -DDLL_NAME=... -DIMPORT_LIBRARY=... -P this
file(STRINGS ${DEF} lines)
set(decorated "LIBRARY \"${DLL_NAME}\"\nEXPORTS\n")
foreach(line IN LISTS lines)
  # The linker writes "GuestCard = GuestCard@40 @7" for a killed name and
  # "GuestCard @7" for one that had nothing to kill (64-bit).
  if(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_]* = ([^ ]+)")
    string(APPEND decorated "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_@]*)")
    string(APPEND decorated "  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
set(decorated_def ${DEF}.decorated)
file(WRITE ${decorated_def} "${decorated}")
execute_process(COMMAND ${DLLTOOL} -k -d ${decorated_def} -l ${IMPORT_LIBRARY}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dlltool could not write ${IMPORT_LIBRARY}")
endif()
