# Shared helpers for the folders' CMake files.

set(WKP_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${WKP_TEST_HOME})

# Sources that build as units of their own, not batched with others (paths
# from the top): their file-local names clash with another file of the
# same target.
set(WKP_UNITY_ALONE
  game/commands/gs_figurecost.cpp
  game/commands/gs_guild_message.cpp
  game/commands/tests/gs_building_message_test.cpp
  game/commands/tests/gs_commandmessages_test.cpp
  game/interface/buildingpanel_guild.cpp
  game/interface/chatcontroller.cpp
  game/interface/gs_messageboxes.cpp
  game/interface/gs_questmenus.cpp
  game/interface/gs_startmenus.cpp
  game/interface/guildpanels.cpp
  game/interface/guildpanels_war.cpp
  game/interface/henchmanpanels.cpp
  game/interface/herocontrollers.cpp
  game/interface/mainframecontroller.cpp
  game/interface/rewardcontrollers.cpp
  game/interface/smallpanels.cpp
  game/interface/spellcastingrange.cpp
  game/interface/spellfastbook.cpp
  game/interface/spellscontroller.cpp
  game/interface/statswindowcontroller.cpp
  game/interface/unitlistcontroller.cpp
  game/interface/vehiclepanels.cpp
  game/mapgen/rgsmobjectchart.cpp
  game/mapgen/rgsregionchart.cpp
  game/mapgen/rgsseed.cpp
  game/objects/gs_descparts.cpp
  game/objects/gs_unitkinds.cpp
  game/objects/gs_unitops.cpp
  game/shell/gamecontroller_frame.cpp
  game/shell/gamecontroller_select.cpp
  game/shell/gamecontroller_tooltip.cpp
  game/shell/gs_cursor.cpp
  game/shell/gs_cursor_select.cpp
  game/shell/gs_gameview.cpp
  game/shell/gs_isogameview.cpp
  game/shell/gs_overheadgameview.cpp
  game/shell/gs_spellcursor.cpp
  gplprocessor/gplparameters.cpp
  gplprocessor/tests/gplinterpreter_test.cpp
  gplprocessor/tests/gplscalar_test.cpp
  gplprocessor/tests/gpltapemachine_test.cpp
  kitc/kitdesc.cpp
  kitc/kitdlg.cpp
  kitc/kitimage.cpp
  kitc/kitpal.cpp
  kitc/kitrgs.cpp
  kitc/kitstr.cpp
  kitc/kittone.cpp
  kitc/kitxml.cpp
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
  vqlib/dialogs/zvdialoginfo.cpp
  vqlib/dialogs/zvdialoglist.cpp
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
  vqlib/gfx/zvcolor.cpp
  vqlib/gfx/zvfontstate.cpp
  vqlib/gfx/zvimage.cpp
  vqlib/gfx/zvimageframelist.cpp
  vqlib/gfx/zvpict.cpp
  vqlib/gfx/zvpixsprite.cpp
  vqlib/renderer/tests/zv3dobj_test.cpp
  vqlib/renderer/tests/zv3dspline_test.cpp
  vqlib/renderer/tests/zv3dsplinemanager_test.cpp
  vqlib/renderer/tests/zv3dview_test.cpp
  vqlib/renderer/tests/zvrenderdevice_test.cpp
  vqlib/renderer/tests/zvshader_test.cpp
  vqlib/renderer/zv3dobjdesc.cpp
  vqlib/renderer/zv3dspline.cpp
  vqlib/renderer/zv3dview.cpp
  vqlib/resources/tests/zvlibmanager_test.cpp
  vqlib/resources/tests/zvlibtranslator_test.cpp
  vqlib/resources/tests/zvstrtbl_test.cpp
  vqlib/resources/zvlib.cpp
  vqlib/sound/tests/zvwave_test.cpp
  vqlib/sound/zvsndwave.cpp
  vqlib/sound/zvwave.cpp
  zvengine/desc/particledesc.cpp
  zvengine/desc/sounddesc.cpp
  zvengine/desc/terraindesc.cpp
  zvengine/desc/unitdesc.cpp
  zvengine/images/isounitimg.cpp
  zvengine/images/tests/isounitimg_test.cpp
  zvengine/io/ge_levelblocks.cpp
  zvengine/orders/order_path.cpp
  zvengine/orders/order_turn.cpp
  zvengine/units/tests/obj_container_test.cpp
  zvengine/units/tests/unitplacement_test.cpp
  zvengine/units/tests/unitstate_test.cpp
  zvengine/views/overheadlandscape.cpp)

# wkp_unity(TARGET BATCH): the target's C++ sources compiled as units of
# BATCH files each, which parse the shared headers once instead of once a
# file. CMake's own unity files include the sources by absolute paths, so a
# clone in another folder made other units and found nothing in the
# compiler cache; these include them by paths relative to the build tree,
# the same in every clone. Files with the same compile options share units;
# a file in WKP_UNITY_ALONE, or one that defines a macro (it would reach the
# files after it), builds alone. Call it after the sources' options are set.
function(wkp_unity target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.units)
  set(keys)
  foreach(s ${sources})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT abs MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH top_rel ${CMAKE_SOURCE_DIR} ${abs})
    if(top_rel IN_LIST WKP_UNITY_ALONE)
      continue()
    endif()
    file(STRINGS ${abs} defines REGEX "^[ \t]*#[ \t]*define[ \t]")
    if(defines)
      continue()
    endif()
    get_source_file_property(options ${abs} COMPILE_OPTIONS)
    get_source_file_property(definitions ${abs} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${abs} COMPILE_FLAGS)
    string(MD5 key "${options}|${definitions}|${flags}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(options_${key} ${options})
      set(definitions_${key} ${definitions})
      set(flags_${key} ${flags})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${abs})
  endforeach()
  set(n 0)
  foreach(key ${keys})
    set(group)
    set(files ${files_${key}})
    list(LENGTH files count)
    set(i 0)
    foreach(f ${files})
      list(APPEND group ${f})
      math(EXPR i "${i} + 1")
      list(LENGTH group size)
      if(size EQUAL batch OR i EQUAL count)
        set(content "/* generated by wkp_unity */\n")
        foreach(g ${group})
          file(RELATIVE_PATH rel ${dir} ${g})
          string(APPEND content "#include \"${rel}\"\n")
        endforeach()
        set(unit ${dir}/unit_${n}.cpp)
        # Written only when it changes: a new date would build it again.
        file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
        set_source_files_properties(${group} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${unit})
        foreach(p options definitions flags)
          string(TOUPPER ${p} P)
          if(P STREQUAL "OPTIONS")
            set(P COMPILE_OPTIONS)
          elseif(P STREQUAL "DEFINITIONS")
            set(P COMPILE_DEFINITIONS)
          else()
            set(P COMPILE_FLAGS)
          endif()
          if(${p}_${key})
            set_source_files_properties(${unit} PROPERTIES ${P} "${${p}_${key}}")
          endif()
        endforeach()
        set(group)
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
  endforeach()
  # The sources are included, not compiled as the main file: GCC takes a
  # type of a source's anonymous namespace for one of a header and warns.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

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
  set_target_properties(${T_NAME} PROPERTIES WKP_TEST_PROGRAM ON)
  wkp_unity(${T_NAME} 12)
  target_compile_options(${T_NAME} PRIVATE ${WKP_TEST_OPTIONS})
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
