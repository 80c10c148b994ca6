# Runs the cross-built programs under Wine with the build's private prefix.
set(ZEB2_WINE_RUN "${CMAKE_SOURCE_DIR}/tools/wine-run.sh")
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZEB2_WINE_RUN}")

# A GoogleTest program ends with 0 when its filter selects no test, and a test that skips
# itself passes. Every entry that runs a test program fails when the program runs no test;
# with EVERY_TEST_RUNS, also when one of the tests it selects skips itself: so are marked
# the entries that exist to run tests that need the entry's own environment and skip
# themselves anywhere else.
set(ZEB2_GTEST_RAN_NO_TEST "\\[==========\\] Running 0 tests")
set(ZEB2_GTEST_SKIPPED "\\[  SKIPPED \\]")
function(zeb2_gtest_entries)
  cmake_parse_arguments(PARSE_ARGV 0 entry "EVERY_TEST_RUNS" "" "")
  set(patterns "${ZEB2_GTEST_RAN_NO_TEST}")
  if(entry_EVERY_TEST_RUNS)
    list(APPEND patterns "${ZEB2_GTEST_SKIPPED}")
  endif()
  set_tests_properties(${entry_UNPARSED_ARGUMENTS} PROPERTIES FAIL_REGULAR_EXPRESSION "${patterns}")
endfunction()

# The tests never see the home folder of whoever runs them: Wine keeps the recycle bin in
# XDG_DATA_HOME (else in HOME/.local/share), font caches in XDG_CACHE_HOME and user folder
# settings in XDG_CONFIG_HOME. tools/test.sh uses the same folders for the Wine server and
# desktop it starts (zeb2_test_home in tools/wine-env.sh).
set(ZEB2_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(ZEB2_TEST_DATA_HOME "${CMAKE_BINARY_DIR}/xdg-data")
set(ZEB2_TEST_ENVIRONMENT
  "HOME=${ZEB2_TEST_HOME}"
  "XDG_DATA_HOME=${ZEB2_TEST_DATA_HOME}"
  "XDG_CONFIG_HOME=${ZEB2_TEST_HOME}/.config"
  "XDG_CACHE_HOME=${ZEB2_TEST_HOME}/.cache")

# Sets the folders above in the environment of ctest itself, for every ctest run in the
# build tree: ctest reads CTestCustom.cmake from the folder it runs in. A test's own
# ENVIRONMENT property is applied on top, so a test may still set any of them itself.
# Called once every test folder has been added.
function(zeb2_isolate_tests_from_home)
  file(MAKE_DIRECTORY "${ZEB2_TEST_HOME}" "${ZEB2_TEST_DATA_HOME}")
  set(script "# Written by cmake/Wine.cmake: the tests' home folders.\n")
  foreach(entry ${ZEB2_TEST_ENVIRONMENT})
    string(REGEX MATCH "^[^=]+" name "${entry}")
    string(LENGTH "${name}=" skip)
    string(SUBSTRING "${entry}" ${skip} -1 value)
    string(APPEND script "set(ENV{${name}} \"${value}\")\n")
  endforeach()
  set(dirs "${CMAKE_BINARY_DIR}")
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
      get_property(binary DIRECTORY "${sub}" PROPERTY BINARY_DIR)
      list(APPEND dirs "${binary}")
    endforeach()
    list(APPEND pending ${subdirs})
  endwhile()
  foreach(dir ${dirs})
    file(CONFIGURE OUTPUT "${dir}/CTestCustom.cmake" CONTENT "${script}")
  endforeach()
endfunction()
