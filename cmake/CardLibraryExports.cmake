# A library that stands where the maker's Quabel.DLL stands (ours, or a test
# double) must look like it to GetProcAddress: on 32-bit Windows the bare
# names (GuestCard, not the linker's GuestCard@40), and no "lib" prefix.
function(lockcard_card_library_exports target)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()
