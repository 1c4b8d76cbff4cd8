# Fixes found in play: the status column through the start fade, the manual's
# margin, the name-entry caret, the refused offscreen video driver, and the
# frame loop's damage tracking.
quillory_test(test_polish_render SOURCES test_polish_render.cpp LIBS quillory_pictures quillory_render quillory_content_lib)
quillory_test(test_polish_widgets SOURCES test_polish_widgets.cpp LIBS quillory_widgets)
quillory_test(test_polish_display SOURCES test_polish_display.cpp LIBS quillory_display_sdl)
quillory_test(test_polish_app SOURCES test_polish_app.cpp LIBS quillory_app)
