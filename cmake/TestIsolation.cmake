# No test may touch the desk of whoever runs it, nor another test's: a test
# that loads the simulated encoder would otherwise join a host that runs on
# the desk (a person's `quabel serve` or monitor, or another test's) and
# change what it serves. So every test starts on an encoder of its own
# (QUABEL_ENCODER=private) with a runtime folder of its own. A test that
# needs a host gives it a name of its own in its own ENVIRONMENT, which
# comes after these entries and so wins.

# The environment a test starts from; `name` picks its runtime folder.
function(lockcard_test_environment out name)
  string(MAKE_C_IDENTIFIER "${name}" folder)
  set(runtime ${PROJECT_BINARY_DIR}/test-runtime/${folder})
  file(MAKE_DIRECTORY ${runtime})
  # As a session's runtime folder: the user's alone, or the desk's client
  # and Qt refuse it.
  file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} "QUABEL_ENCODER=private;XDG_RUNTIME_DIR=${runtime}" PARENT_SCOPE)
endfunction()

# gtest_discover_tests for `target` with the tree's discovery time limit
# and the isolated environment, followed by ENVIRONMENT's entries.
#   lockcard_discover_tests(TARGET [TEST_PREFIX prefix]
#                           [ENVIRONMENT VAR=value...] [PROPERTIES ...])
# The discovered tests' properties pass through generated scripts that
# split a list at every semicolon, escaped or not, so an ENVIRONMENT
# property would keep only its first entry. The environment goes in front
# of the test's command instead (`cmake -E env`), before any emulator.
function(lockcard_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX"
                        "ENVIRONMENT;PROPERTIES")
  lockcard_test_environment(environment ${target})
  list(APPEND environment ${arg_ENVIRONMENT})
  get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
  if(NOT emulator)
    set(emulator)
  endif()
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
               ${CMAKE_COMMAND} -E env ${environment} ${emulator})
  set(prefix)
  if(DEFINED arg_TEST_PREFIX)
    set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  set(properties)
  if(arg_PROPERTIES)
    set(properties PROPERTIES ${arg_PROPERTIES})
  endif()
  gtest_discover_tests(${target} ${prefix}
    DISCOVERY_TIMEOUT ${LOCKCARD_DISCOVERY_TIMEOUT} ${properties})
endfunction()

# Puts the isolated environment before the ENVIRONMENT of every test that
# add_test registers in the calling folder, once the folder is read whole.
# Every folder that registers tests calls it, at its top.
macro(lockcard_isolate_folder_tests)
  cmake_language(DEFER CALL lockcard_isolate_tests_here_)
endmacro()

function(lockcard_isolate_tests_here_)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    lockcard_test_environment(environment ${test})
    get_test_property(${test} ENVIRONMENT own)
    if(own)
      list(APPEND environment ${own})
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
  set_property(DIRECTORY PROPERTY LOCKCARD_TESTS_ISOLATED TRUE)
endfunction()

# Fails the configuration where `folder`, or a folder below it, registers a
# test without lockcard_isolate_folder_tests().
function(lockcard_check_tests_isolated folder)
  get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
  get_property(isolated DIRECTORY ${folder} PROPERTY LOCKCARD_TESTS_ISOLATED)
  if(tests AND NOT isolated)
    message(FATAL_ERROR "${folder} registers tests (${tests}) without "
                        "lockcard_isolate_folder_tests()")
  endif()
  get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS below)
    lockcard_check_tests_isolated(${subfolder})
  endforeach()
endfunction()
