# The names of the library's functions and of the simulator's controls, as
# the C interface lists them (QUABEL_FUNCTIONS, QUABEL_SIM_FUNCTIONS): read
# by the C preprocessor at configure time, so every export list below comes
# from that one list. LOCKCARD_QUABEL_FUNCTIONS, LOCKCARD_QUABEL_CONTROLS.
function(lockcard_read_quabel_names)
  set(abi ${PROJECT_SOURCE_DIR}/abi)
  set(source ${PROJECT_BINARY_DIR}/quabel_names.c)
  file(WRITE ${source}
    "#include \"quabel_sim.h\"\n"
    "#define LOCKCARD_FUNCTION(name) lockcard_function=name\n"
    "#define LOCKCARD_CONTROL(result, name, params) lockcard_control=name\n"
    "QUABEL_FUNCTIONS(LOCKCARD_FUNCTION)\n"
    "QUABEL_SIM_FUNCTIONS(LOCKCARD_CONTROL)\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -E -P -I${abi} ${source}
                  OUTPUT_VARIABLE expanded RESULT_VARIABLE result
                  ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read the function names of abi/quabel.h: ${error}")
  endif()
  foreach(list function control)
    string(REGEX MATCHALL "lockcard_${list}=[A-Za-z0-9_]+" found "${expanded}")
    list(TRANSFORM found REPLACE "^lockcard_${list}=" "")
    set(names_${list} ${found})
  endforeach()
  set(LOCKCARD_QUABEL_FUNCTIONS ${names_function} PARENT_SCOPE)
  set(LOCKCARD_QUABEL_CONTROLS ${names_control} PARENT_SCOPE)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
               CMAKE_CONFIGURE_DEPENDS ${abi}/quabel.h ${abi}/quabel_sim.h)
endfunction()
lockcard_read_quabel_names()

# A test double built with only some of the library's functions:
# TEST_DOUBLE_ROWS lists one TEST_DOUBLE_EXPORT(name) for each function
# after `target` that it has, for the double's source to expand.
function(lockcard_test_double_with target)
  list(TRANSFORM ARGN PREPEND "TEST_DOUBLE_EXPORT(")
  list(TRANSFORM ARGN APPEND ")")
  string(JOIN " " rows ${ARGN})
  target_compile_definitions(${target} PRIVATE "TEST_DOUBLE_ROWS=${rows}")
endfunction()

# The same, with every function but those named after `target`.
function(lockcard_test_double_without target)
  set(names ${LOCKCARD_QUABEL_FUNCTIONS})
  list(REMOVE_ITEM names ${ARGN})
  lockcard_test_double_with(${target} ${names})
endfunction()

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
# given after it (by default the library's functions and the simulator's
# controls), bare: the export table on Windows, the dynamic symbols
# elsewhere.
function(lockcard_add_exports_test name target)
  set(names ${ARGN})
  if(NOT names)
    set(names ${LOCKCARD_QUABEL_FUNCTIONS} ${LOCKCARD_QUABEL_CONTROLS})
  endif()
  # Commas: a ;-list would fall apart into arguments of its own.
  string(REPLACE ";" "," names "${names}")
  set(expected "-DEXPECTED=${names}")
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
