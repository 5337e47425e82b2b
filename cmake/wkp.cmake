# Shared helpers for the folders' CMake files.

set(WKP_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${WKP_TEST_HOME})

# One GoogleTest program per concern, built from all of its test sources, so
# a growing tree links a handful of programs instead of one per topic; every
# test still runs in its own process. The shared test entry (testsupport/)
# points HOME into the build tree and selects the dummy SDL drivers, so no
# test can reach the real home folder or a display.
function(wkp_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;INCLUDES;PROPERTIES" ${ARGN})
  if(NOT WKP_TESTS OR NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} wkp_testmain GTest::gtest)
  if(T_INCLUDES)
    target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  target_precompile_headers(${T_NAME} PRIVATE
    <gtest/gtest.h> <string> <vector> <cstdint> <cstring> <memory>)
  if(T_PROPERTIES)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# A libFuzzer target: fuzz/fuzz_<name>.cpp with its seed corpus in fuzz/corpus/<name>/.
function(wkp_add_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
