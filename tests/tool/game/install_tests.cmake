# Included by CMakeLists.txt.
# Getting the module into a game and out again: a stand-in game executable
# with the host's import slots, installed, run and uninstalled under Wine by
# tamrix.exe and by the native tamrix (TAMRIX_NATIVE_TOOL, built by the
# native configuration), with refusals on fixtures made from it.
if(WIN32)
  set(_game_lds ${CMAKE_BINARY_DIR}/stand_in_game.ld)
  tamrix_linker_script(${_game_lds} "${TAMRIX_DEFAULT_LDS_TEXT_LINE}" ".gamecode __image_base__ + 0x1000 : { KEEP(*(.gamecode)) }\n  .gameiat __image_base__ + 0x497000 : { KEEP(*(.gameiat)) }\n  .text ALIGN(__section_alignment__) :")
  add_executable(stand_in_game ${CMAKE_CURRENT_LIST_DIR}/stand_in_game/stand_in_game.cpp ${CMAKE_CURRENT_LIST_DIR}/stand_in_game/imports.S)
  target_include_directories(stand_in_game PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_options(stand_in_game PRIVATE ${TAMRIX_TEST_LINK} -s
    -Wl,--image-base=0x400000 -Wl,--disable-dynamicbase -Wl,-T,${_game_lds})
  set_property(TARGET stand_in_game APPEND PROPERTY LINK_DEPENDS ${_game_lds})
  add_library(other_plugin SHARED ${CMAKE_CURRENT_LIST_DIR}/stand_in_game/other_plugin.cpp)
  target_link_options(other_plugin PRIVATE ${TAMRIX_TEST_LINK})
endif()
if(WIN32)
  set(TAMRIX_NATIVE_TOOL ${PROJECT_SOURCE_DIR}/build/native/tools/tamrix/tamrix CACHE FILEPATH
      "The native tamrix, whose install the Wine tests check too")
  # tamrix_game_tool_test(WHAT SCRIPT): win32.tool.WHAT with tamrix.exe and
  # win32.tool.WHAT.native with the native tamrix, each running
  #   SCRIPT STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
  # in a run directory of its own (KIND: exe or native).
  function(tamrix_game_tool_test what script)
    foreach(_kind exe native)
      set(_run_dir ${CMAKE_BINARY_DIR}/test-runs/${what}-${_kind})
      file(MAKE_DIRECTORY ${_run_dir})
      if(_kind STREQUAL exe)
        set(_tool wine $<TARGET_FILE:tamrix>)
        set(_name win32.tool.${what})
      else()
        set(_tool ${TAMRIX_NATIVE_TOOL})
        set(_name win32.tool.${what}.native)
      endif()
      add_test(NAME ${_name}
               COMMAND ${CMAKE_COMMAND} -E env ${TAMRIX_WINE_ENV}
                       sh ${script} $<TARGET_FILE:stand_in_game> $<TARGET_FILE:Tamrix>
                          $<TARGET_FILE:other_plugin> ${_kind} ${_tool})
      set_tests_properties(${_name} PROPERTIES FIXTURES_REQUIRED wine WORKING_DIRECTORY ${_run_dir}
                           TIMEOUT 600)
    endforeach()
  endfunction()
  tamrix_game_tool_test(install ${CMAKE_CURRENT_LIST_DIR}/install_end_to_end.sh)
  # The timeline on the Tamrix.log the module writes with Log=2.
  tamrix_game_tool_test(timeline_log ${CMAKE_CURRENT_LIST_DIR}/timeline_log_end_to_end.sh)
  # The same in folders and under names of letters outside ASCII.
  tamrix_game_tool_test(folder_names ${CMAKE_CURRENT_LIST_DIR}/folder_names_end_to_end.sh)
  # The game's folders named in any language, started by run, and status,
  # again on XP's paths (TAMRIX_TEST_OLDER_WINDOWS=1: no CompareStringOrdinal,
  # the listing's newer options refused), for the same answers; the scripts
  # lay out their folders in the prefix under names of their own then.
  foreach(_what folder_names status)
    set(_run_dir ${CMAKE_BINARY_DIR}/test-runs/${_what}-exe-older-windows)
    file(MAKE_DIRECTORY ${_run_dir})
    add_test(NAME win32.tool.${_what}.older_windows
             COMMAND ${CMAKE_COMMAND} -E env ${TAMRIX_WINE_ENV} TAMRIX_TEST_OLDER_WINDOWS=1
                     sh ${CMAKE_CURRENT_LIST_DIR}/${_what}_end_to_end.sh $<TARGET_FILE:stand_in_game>
                        $<TARGET_FILE:Tamrix> $<TARGET_FILE:other_plugin> exe wine $<TARGET_FILE:tamrix>)
    set_tests_properties(win32.tool.${_what}.older_windows PROPERTIES FIXTURES_REQUIRED wine
                         WORKING_DIRECTORY ${_run_dir} TIMEOUT 600)
  endforeach()
endif()
