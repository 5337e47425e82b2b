# Shared helpers for the folders' CMake files.

set(WKP_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${WKP_TEST_HOME})

# Test sources whose file-local names clash with another test file of the
# same program: each builds as a unit of its own (paths from the top).
set(WKP_TESTS_ON_THEIR_OWN
  game/commands/tests/gs_building_message_test.cpp
  game/commands/tests/gs_commandmessages_test.cpp
  gplprocessor/tests/gplinterpreter_test.cpp
  gplprocessor/tests/gplscalar_test.cpp
  gplprocessor/tests/gpltapemachine_test.cpp
  kitc/tests/kitpal_test.cpp
  kitc/tests/kitshape_test.cpp
  kitc/tests/kittext_test.cpp
  setup/tests/archives_test.cpp
  setup/tests/cdrom_test.cpp
  setup/tests/dialog_layout_test.cpp
  setup/tests/dialog_ui_test.cpp
  setup/tests/dialog_widgets_test.cpp
  setup/tests/install_stream_test.cpp
  vqlib/data/tests/zvxml_test.cpp
  vqlib/data/tests/zvxmlparser_test.cpp
  vqlib/gfx/tests/urectlist_test.cpp
  vqlib/gfx/tests/zvblitters_test.cpp
  vqlib/gfx/tests/zvcolor_test.cpp
  vqlib/gfx/tests/zvcursor_test.cpp
  vqlib/gfx/tests/zvfont_test.cpp
  vqlib/gfx/tests/zvfontstate_test.cpp
  vqlib/gfx/tests/zvimage_test.cpp
  vqlib/gfx/tests/zvimagedraw_test.cpp
  vqlib/gfx/tests/zvimageframe_test.cpp
  vqlib/gfx/tests/zvoffport_test.cpp
  vqlib/renderer/tests/zv3dobj_test.cpp
  vqlib/renderer/tests/zv3dspline_test.cpp
  vqlib/renderer/tests/zv3dsplinemanager_test.cpp
  vqlib/renderer/tests/zv3dview_test.cpp
  vqlib/renderer/tests/zvrenderdevice_test.cpp
  vqlib/renderer/tests/zvshader_test.cpp
  vqlib/resources/tests/zvlibmanager_test.cpp
  vqlib/resources/tests/zvlibtranslator_test.cpp
  vqlib/resources/tests/zvstrtbl_test.cpp
  vqlib/sound/tests/zvwave_test.cpp
  zvengine/images/tests/isounitimg_test.cpp
  zvengine/units/tests/obj_container_test.cpp
  zvengine/units/tests/unitplacement_test.cpp
  zvengine/units/tests/unitstate_test.cpp)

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
  # Most of a clean build's time went into the test sources: they build as
  # a few larger units, with the light optimisation and debug info of
  # WKP_TEST_OPTIONS (the code under test keeps the build's own flags). A
  # precompiled header cost more than it saved once the units were few, and
  # it kept the compiler cache from taking them.
  set_target_properties(${T_NAME} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12 WKP_TEST_PROGRAM ON)
  foreach(f ${WKP_TESTS_ON_THEIR_OWN})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} TARGET_DIRECTORY ${T_NAME}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_compile_options(${T_NAME} PRIVATE ${WKP_TEST_OPTIONS})
  # A unity batch includes the test sources, so GCC takes a fixture of a
  # file's anonymous namespace for one of a header and warns; it is not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${T_NAME} PRIVATE -Wno-subobject-linkage)
  endif()
  if(WKP_TEST_SHARDS GREATER 0)
    wkp_add_test_shards(${T_NAME} ${WKP_TEST_SHARDS} "${T_PROPERTIES}")
  elseif(T_PROPERTIES)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# The program as COUNT ctest tests <name>/<i>, each running every COUNT-th
# case (the shared test entry reads WKP_TEST_SHARDS and WKP_TEST_SHARD). Each writes its results to
# WKP_TEST_RESULTS/<name>-<i>.xml, from which tools/test-all counts the
# cases run, so a build in shards can be checked to run every case.
set(WKP_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
function(wkp_add_test_shards name count properties)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${i} PROPERTIES ENVIRONMENT
      "WKP_TEST_SHARDS=${count};WKP_TEST_SHARD=${i};GTEST_OUTPUT=xml:${WKP_TEST_RESULTS}/${name}-${i}.xml")
    if(properties)
      set_tests_properties(${name}/${i} PROPERTIES ${properties})
    endif()
  endforeach()
endfunction()

# A libFuzzer target: fuzz/fuzz_<name>.cpp with its seed corpus in fuzz/corpus/<name>/.
function(wkp_add_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
