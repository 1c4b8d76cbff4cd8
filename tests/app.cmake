# The main window: the form, the frame loop and the input handlers without
# data files (recording hooks, a fake display and frame timer); the form's
# creation and exit and a whole game through the real loop with the shipped
# data folder; and the real game under Xvfb (tests/xvfb_game.sh).
quillory_test(test_app SOURCES test_app.cpp test_app_commands.cpp LIBS quillory_app)
quillory_test(test_app_game SOURCES test_app_game.cpp LIBS quillory_app)
# The start with bad per-user files and broken assets in a copy of the data folder
# (with the real mixer where a row has a sound output).
quillory_test(test_app_start SOURCES test_app_start.cpp LIBS quillory_app quillory_sound_mixer)
add_executable(quillory-savegame-info savegame_info.cpp)
target_link_libraries(quillory-savegame-info PRIVATE quillory_game quillory_options)
if(TARGET quillory)
  add_test(NAME app_xvfb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_game.sh $<TARGET_FILE:quillory> $<TARGET_FILE:quillory-savegame-info>)
  set_tests_properties(app_xvfb PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
endif()
# The ways out of the menu screens and the play screen behind the menu, in the
# real game with the shipped data folder.
quillory_test(test_app_menus SOURCES test_app_menus.cpp LIBS quillory_app)
