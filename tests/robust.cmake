# Regression tests of the faults the fuzz targets found (fuzz/), and the
# seeded bot's long play over every shipped layout and mode.
quillory_test(test_robust SOURCES test_robust.cpp LIBS quillory_game quillory_sound_mixer)
quillory_test(test_long_play SOURCES test_long_play.cpp LIBS quillory_game quillory_content_lib)

# The real game killed while it saves (SIGTERM, then SIGKILL at a random
# moment of the exit): every per-user file reads back whole and the next start
# succeeds. 50 kills here; tests/kill_during_save.sh ... 1000 for the full run.
if(TARGET quillory)
  add_executable(quillory-user-check user_files_check.cpp ${PROJECT_SOURCE_DIR}/menus/u_Global.cpp)
  target_include_directories(quillory-user-check PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(quillory-user-check PRIVATE quillory_game quillory_globals quillory_options)
  add_test(NAME kill_during_save
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kill_during_save.sh $<TARGET_FILE:quillory>
                   $<TARGET_FILE:quillory-user-check> 50)
  set_tests_properties(kill_during_save PROPERTIES TIMEOUT 600)
endif()
