# Fails unless the library exports exactly the nine card functions and the
# QuabelSim_ controls. Run as: cmake -DNM=... -DLIBRARY=... -P this file.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  # Code and data symbols; the linker's own markers start with "_".
  if(line MATCHES " [TtWwDdBbVvRr] ([A-Za-z][A-Za-z0-9_]*)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)
set(expected
  Buzzer CardErase GetCardTypeByCardDataStr GetDLLVersion
  GetGuestETimeByCardDataStr GetGuestLockNoByCardDataStr GuestCard
  QuabelSim_CardData QuabelSim_CardInField QuabelSim_CardName
  QuabelSim_DeckSize QuabelSim_PutCard QuabelSim_ReadFails QuabelSim_Reset
  QuabelSim_SetReadFails QuabelSim_StatusMeaning ReadCard initializeUSB)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exports as expected: ${exported}")
