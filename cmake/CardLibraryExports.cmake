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
