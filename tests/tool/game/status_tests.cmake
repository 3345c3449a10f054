# Included by CMakeLists.txt, after install_tests.cmake (the stand-in game).
# tamrix status on game folders made from the stand-in game, by tamrix.exe
# under Wine and by the native tamrix; and tamrix.exe double-clicked, on a
# Wine console made on a terminal.
if(WIN32)
  tamrix_game_tool_test(status ${CMAKE_CURRENT_LIST_DIR}/status_end_to_end.sh)
  set(_run_dir ${CMAKE_BINARY_DIR}/test-runs/double-click)
  file(MAKE_DIRECTORY ${_run_dir})
  add_test(NAME win32.tool.double_click
           COMMAND ${CMAKE_COMMAND} -E env ${TAMRIX_WINE_ENV}
                   sh ${CMAKE_CURRENT_LIST_DIR}/double_click_end_to_end.sh $<TARGET_FILE:stand_in_game>
                      $<TARGET_FILE:Tamrix> $<TARGET_FILE:tamrix>)
  set_tests_properties(win32.tool.double_click PROPERTIES FIXTURES_REQUIRED wine WORKING_DIRECTORY ${_run_dir}
                       SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
# The commands status prints, pasted into cmd (tamrix.exe, on a Wine
# console made on a terminal) and into sh (the native tamrix), and run.
if(WIN32)
  tamrix_game_tool_test(pasted_commands ${CMAKE_CURRENT_LIST_DIR}/pasted_commands.sh)
  set_tests_properties(win32.tool.pasted_commands PROPERTIES SKIP_RETURN_CODE 77)
endif()
