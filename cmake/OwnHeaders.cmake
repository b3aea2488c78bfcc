# A folder's headers are included as "<folder>/<name>.h" (for instance
# "cardlib/card_calls.h"), and only where a target of that folder is linked.
# So the source root is never an include path, where every folder's headers
# would be in reach: each folder gets an include directory of its own in the
# build tree, holding nothing but a link named after the folder, e.g.
#   <build>/include/cardlib/cardlib -> <source>/cardlib
#   <build>/include/tests-fixtures/tests/fixtures -> <source>/tests/fixtures
# The builds for Windows are made on Linux too, so a symbolic link serves all.

# Gives `target` its own folder's headers, and passes them on to whatever
# links it (a program keeps them to itself).
function(lockcard_own_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "-" fence_name ${folder})
  set(fence ${PROJECT_BINARY_DIR}/include/${fence_name})
  get_filename_component(link_parent ${fence}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${fence}/${folder}
       RESULT link_error SYMBOLIC)
  if(link_error)
    message(FATAL_ERROR
            "cannot link ${fence}/${folder} to the folder: ${link_error}")
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${fence})
endfunction()
