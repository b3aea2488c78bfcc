# On 32-bit Windows the library's functions are __stdcall and exported under
# their bare names (--kill-at). The linker's own import library then lists
# the bare names too, while a caller compiled against quabel.h asks for
# _GuestCard@40: it cannot link. This rebuilds the import library from the
# linker's export list so that the decorated names lead to the bare exports
# (dlltool --kill-at), which is what mingw and MSVC callers link against.
function(lockcard_stdcall_import_library target)
  if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.linker.def)
  target_link_options(${target} PRIVATE -Wl,--output-def,${def})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDLLTOOL=${CMAKE_DLLTOOL} -DDEF=${def}
            -DDLL=$<TARGET_FILE_NAME:${target}>
            -DIMPLIB=$<TARGET_LINKER_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/make_stdcall_import_library.cmake
    VERBATIM)
endfunction()
