# Run as cmake -DDLLTOOL=... -DDEF=<linker's def> -DDLL=<file name>
#              -DIMPLIB=<import library to write> -P this file
# The linker's def names each export "GuestCard = GuestCard@40 @8"; dlltool
# wants the decorated name and drops the suffix from the import itself.
file(STRINGS ${DEF} lines)
set(decorated "LIBRARY \"${DLL}\"\nEXPORTS\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z_0-9]* = ([A-Za-z_][A-Za-z_0-9]*@[0-9]+)")
    string(APPEND decorated "  ${CMAKE_MATCH_1}\n")
    math(EXPR count "${count} + 1")
  elseif(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z_0-9]*)( |$)")
    string(APPEND decorated "  ${CMAKE_MATCH_1}\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no exports in ${DEF}")
endif()
set(decorated_def ${IMPLIB}.def)
file(WRITE ${decorated_def} "${decorated}")
execute_process(
  COMMAND ${DLLTOOL} --kill-at --def ${decorated_def} --dllname ${DLL}
          --output-lib ${IMPLIB}
  COMMAND_ERROR_IS_FATAL ANY)
