# The menu panel's widget layer and painter, and the menu script interpreter.
quillory_test(test_widgets SOURCES test_widgets.cpp test_widgets_paint.cpp LIBS quillory_widgets)
target_compile_definitions(test_widgets PRIVATE QUILLORY_WIDGET_ARTEFACTS="${CMAKE_CURRENT_BINARY_DIR}")
quillory_test(test_menuscript SOURCES test_menuscript.cpp LIBS quillory_menus JPEG::JPEG)
