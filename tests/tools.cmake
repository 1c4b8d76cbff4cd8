# The developer tool quillory-board-png on the data folder's names
# (tests/board_png.sh).
if(TARGET quillory-board-png)
  add_test(NAME board_png_names COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/board_png.sh $<TARGET_FILE:quillory-board-png>)
  set_tests_properties(board_png_names PROPERTIES TIMEOUT 120)
endif()
