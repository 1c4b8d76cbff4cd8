# The menus played as a player under Xvfb (tests/xvfb_menus.sh): the name at a
# first start, choosing a game, information, settings in both languages and
# quitting; the settings the game keeps are read back by
# quillory-settings-info with the game's own readers. The screenshots of every
# screen stay in the build folder (tests/menus_xvfb/).
add_executable(quillory-settings-info settings_info.cpp ${PROJECT_SOURCE_DIR}/menus/u_Global.cpp)
target_include_directories(quillory-settings-info PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quillory-settings-info PRIVATE quillory_game quillory_globals quillory_options)
if(TARGET quillory)
  add_test(NAME menus_xvfb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_menus.sh $<TARGET_FILE:quillory>
                   $<TARGET_FILE:quillory-settings-info> ${CMAKE_CURRENT_BINARY_DIR}/menus_xvfb)
  set_tests_properties(menus_xvfb PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
endif()
