# Included by CMakeLists.txt, after install_tests.cmake (the stand-in game).
# tamrix status on game folders made from the stand-in game, by tamrix.exe
# under Wine and by the native tamrix; and tamrix.exe double-clicked, on a
# Wine console made on a terminal.
if(WIN32)
  foreach(_kind exe native)
    set(_run_dir ${CMAKE_BINARY_DIR}/test-runs/status-${_kind})
    file(MAKE_DIRECTORY ${_run_dir})
    if(_kind STREQUAL exe)
      set(_tool wine $<TARGET_FILE:tamrix>)
      set(_name win32.tool.status)
    else()
      set(_tool ${TAMRIX_NATIVE_TOOL})
      set(_name win32.tool.status.native)
    endif()
    add_test(NAME ${_name}
             COMMAND ${CMAKE_COMMAND} -E env ${TAMRIX_WINE_ENV}
                     sh ${CMAKE_CURRENT_LIST_DIR}/status_end_to_end.sh $<TARGET_FILE:stand_in_game> $<TARGET_FILE:Tamrix>
                        $<TARGET_FILE:other_plugin> ${_tool})
    set_tests_properties(${_name} PROPERTIES FIXTURES_REQUIRED wine WORKING_DIRECTORY ${_run_dir} TIMEOUT 600)
  endforeach()
endif()
if(WIN32)
  set(_run_dir ${CMAKE_BINARY_DIR}/test-runs/double-click)
  file(MAKE_DIRECTORY ${_run_dir})
  add_test(NAME win32.tool.double_click
           COMMAND ${CMAKE_COMMAND} -E env ${TAMRIX_WINE_ENV}
                   sh ${CMAKE_CURRENT_LIST_DIR}/double_click_end_to_end.sh $<TARGET_FILE:stand_in_game>
                      $<TARGET_FILE:Tamrix> $<TARGET_FILE:tamrix>)
  set_tests_properties(win32.tool.double_click PROPERTIES FIXTURES_REQUIRED wine WORKING_DIRECTORY ${_run_dir}
                       SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
