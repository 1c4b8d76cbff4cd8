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

  # Per-user files of another HOME (garbage under this folder's key): the
  # game starts on its defaults to a playable screen, reports them, and its
  # exit writes them whole.
  # The favourites are checked loosely until the start-up checks them.
  add_test(NAME foreign_home
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/foreign_home.sh $<TARGET_FILE:quillory>
                   $<TARGET_FILE:quillory-user-check>)
  set_tests_properties(foreign_home PROPERTIES TIMEOUT 120)

  # A per-user folder that cannot be written (file-size limit, read-only
  # mount, read-only modes for another user, read-only files for root, a file
  # in the folder's place): a playable start, exit code 0 and every file as it
  # was, modes included.
  add_test(NAME readonly_home
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/readonly_home.sh $<TARGET_FILE:quillory>
                   $<TARGET_FILE:quillory-user-check>)
  set_tests_properties(readonly_home PROPERTIES TIMEOUT 120)

  # Data folders with one shipped file missing (with and without its line in
  # FILELIST.TXT), and settings naming an asset that cannot load: a playable
  # start on a fallback (frames presented, the menu built) or the
  # installation message, never a crash or a dead window.
  add_test(NAME broken_datas
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/broken_datas.sh $<TARGET_FILE:quillory>
                   $<TARGET_FILE:quillory-user-check>)
  set_tests_properties(broken_datas PROPERTIES TIMEOUT 900)
endif()

# The monkey: random input through the real event loop over every layout and
# mode (20,000 frames here; `make monkey` runs 100,000).
quillory_test(test_monkey SOURCES test_monkey.cpp LIBS quillory_app)
