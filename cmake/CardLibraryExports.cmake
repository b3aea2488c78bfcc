# A library that stands where the maker's Quabel.DLL stands (ours, or a test
# double) must look like it to GetProcAddress: on 32-bit Windows the bare
# names (GuestCard, not the linker's GuestCard@40), and no "lib" prefix.
function(lockcard_card_library_exports target)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()

# For a library that programs also link against (the simulated encoder and
# its tests): an import library that matches the bare names.
function(lockcard_card_library_import_library target)
  if(WIN32)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    target_link_options(${target} PRIVATE -Wl,--output-def,${def})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${CMAKE_DLLTOOL} -DDEF=${def}
              -DDLL_NAME=$<TARGET_FILE_NAME:${target}>
              -DIMPORT_LIBRARY=$<TARGET_LINKER_FILE:${target}>
              -P ${PROJECT_SOURCE_DIR}/cmake/stdcall_import_library.cmake
      VERBATIM)
  endif()
endfunction()

# A test named `name` that fails unless `target` exports exactly the names
# given after it (by default the nine functions and the simulator's
# controls), bare: the export table on Windows, the dynamic symbols
# elsewhere.
function(lockcard_add_exports_test name target)
  set(expected "")
  if(ARGN)
    # Commas: a ;-list would fall apart into arguments of its own.
    string(REPLACE ";" "," names "${ARGN}")
    set(expected "-DEXPECTED=${names}")
  endif()
  if(WIN32)
    set(tool -DOBJDUMP=${CMAKE_OBJDUMP})
  else()
    set(tool -DNM=${CMAKE_NM})
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} ${tool} -DLIBRARY=$<TARGET_FILE:${target}>
                   ${expected}
                   -P ${PROJECT_SOURCE_DIR}/tests/simulator/check_exports.cmake)
endfunction()
