# The play screen around the board: the frame timer, the dirty-tile redraw,
# the status display, the transitions, the message screens, the panels.
quillory_test(test_play_timer SOURCES test_play_timer.cpp LIBS quillory_services)
quillory_test(test_play_screen SOURCES test_play_dirty.cpp test_play_status.cpp test_play_transitions.cpp
              test_play_messages.cpp test_play_panels.cpp LIBS quillory_pictures quillory_render quillory_content_lib)
