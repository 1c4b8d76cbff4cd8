# The window layer: the key map and text conversion without SDL, the SDL
# display under the dummy video driver, and the real window under Xvfb.
quillory_test(test_keymap SOURCES test_keymap.cpp LIBS quillory_keymap)
quillory_test(test_sdl_display SOURCES test_sdl_display.cpp LIBS quillory_display_sdl)
# Starts an Xvfb of its own (skipped only when Xvfb is not installed).
quillory_test(test_display_xvfb SOURCES test_display_xvfb.cpp LIBS quillory_display_sdl)
# The data folder's cursors and icon through the game's picture loader.
quillory_test(test_display_resources SOURCES test_display_resources.cpp LIBS quillory_display_sdl quillory_render)
