# Shared helpers for the folders' CMake files.

set(WKP_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${WKP_TEST_HOME})

# One GoogleTest executable per test source; every test runs in its own
# process. The shared test entry (testsupport/) points HOME into the build
# tree and selects the dummy SDL drivers, so no test can reach the real home
# folder or a display.
function(wkp_add_tests)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT WKP_TESTS)
    return()
  endif()
  foreach(src ${T_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${T_LIBS} wkp_testmain GTest::gtest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endforeach()
endfunction()

# A libFuzzer target: fuzz/fuzz_<name>.cpp with its seed corpus in fuzz/corpus/<name>/.
function(wkp_add_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
