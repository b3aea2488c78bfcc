# Fails unless the library exports exactly the nine card functions and the
# QuabelSim_ controls (or the names in EXPECTED, comma-separated), under
# their bare names. Run as
#   cmake -DNM=... -DLIBRARY=... -P this file        (ELF: the dynamic symbols)
#   cmake -DOBJDUMP=... -DLIBRARY=... -P this file   (DLL: the export table)
set(exported "")
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
                  OUTPUT_VARIABLE table RESULT_VARIABLE tool_result)
  if(NOT tool_result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${table}")
  set(in_names OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_names ON)
    elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
      # Taken whole, so that a decorated name (GuestCard@40, _GuestCard)
      # shows up as itself and fails the comparison.
      list(APPEND exported ${CMAKE_MATCH_1})
    elseif(in_names)
      set(in_names OFF)
    endif()
  endforeach()
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE tool_result)
  if(NOT tool_result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  foreach(line IN LISTS lines)
    # Code and data symbols; the linker's own markers start with "_".
    if(line MATCHES " [TtWwDdBbVvRr] ([A-Za-z][A-Za-z0-9_]*)$")
      list(APPEND exported ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
list(SORT exported)
if(DEFINED EXPECTED)
  string(REPLACE "," ";" expected "${EXPECTED}")
else()
  set(expected
    Buzzer CardErase GetCardTypeByCardDataStr GetDLLVersion
    GetGuestETimeByCardDataStr GetGuestLockNoByCardDataStr GuestCard
    QuabelSim_CardData QuabelSim_CardInField QuabelSim_CardName
    QuabelSim_DeckSize QuabelSim_FailNext QuabelSim_PutCard QuabelSim_PutData
    QuabelSim_ReadFails QuabelSim_Reset
    QuabelSim_SetReadFails QuabelSim_StatusMeaning ReadCard initializeUSB
    QuabelSim_SetSlow QuabelSim_Slow QuabelSim_SetNoAnswer QuabelSim_NoAnswer
    QuabelSim_PendingFailures)
endif()
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exports as expected: ${exported}")
