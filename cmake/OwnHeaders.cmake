# A header is included as "<folder>/<name>.h" (for instance
# "cardlib/card_calls.h"), and only where the target it belongs to is
# linked. So the source root is never an include path, where every folder's
# headers would be in reach. Each target gets an include directory of its
# own in the build tree, holding links to its own headers and nothing else:
#   <build>/fence/cardlib/cardlib/card_calls.h -> <source>/cardlib/card_calls.h
#   <build>/fence/desk_client/desk/client.h -> <source>/desk/client.h
# so desk_host, which links desk_client, reaches desk/client.h, and
# desk_protocol, of the same folder, does not.
#
# The tests are the exception: a test folder's helpers serve every test
# program of the folder, so a test folder's fence is the folder, linked
# whole:
#   <build>/include/tests-fixtures/tests/fixtures -> <source>/tests/fixtures
# The builds for Windows are made on Linux too, so a symbolic link serves all.

# Gives `target` its own headers, and passes them on to whatever links it (a
# program keeps them to itself). A target's headers are the headers among its
# sources, each x.h beside one of its sources x.cpp or x.c, and the headers
# named after `target` here (for a target of headers only, or a header that
# serves several sources of other names).
function(lockcard_own_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^tests(/|$)")
    string(REPLACE "/" "-" fence_name ${folder})
    set(fence ${PROJECT_BINARY_DIR}/include/${fence_name})
    lockcard_fence_link(${CMAKE_CURRENT_SOURCE_DIR} ${fence}/${folder})
  else()
    set(fence ${PROJECT_BINARY_DIR}/fence/${target})
    # Sources may still be added after this call: the links are made once
    # the folder's CMakeLists.txt has been read whole.
    cmake_language(EVAL CODE "
      cmake_language(DEFER CALL lockcard_link_own_headers [[${target}]]
                     [[${folder}]] [[${fence}]] [[${ARGN}]])")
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

function(lockcard_link_own_headers target folder fence named)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  set(headers ${named})
  foreach(source IN LISTS sources)
    get_filename_component(dir ${source} DIRECTORY)
    if(dir AND NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      continue()  # another folder's file, compiled here
    endif()
    get_filename_component(name ${source} NAME)
    get_filename_component(stem ${source} NAME_WLE)
    if(name MATCHES "\\.h$")
      list(APPEND headers ${name})
    elseif(name MATCHES "\\.(cpp|c)$" AND
           EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.h)
      list(APPEND headers ${stem}.h)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  # A header given to another target since the last run must not stay here.
  file(REMOVE_RECURSE ${fence})
  foreach(header IN LISTS headers)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${target}: no header ${folder}/${header}")
    endif()
    lockcard_fence_link(${CMAKE_CURRENT_SOURCE_DIR}/${header}
                        ${fence}/${folder}/${header})
  endforeach()
endfunction()

function(lockcard_fence_link original link)
  get_filename_component(link_parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${original} ${link} RESULT link_error SYMBOLIC)
  if(link_error)
    message(FATAL_ERROR "cannot link ${link} to ${original}: ${link_error}")
  endif()
endfunction()
