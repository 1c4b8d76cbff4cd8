# The system checks, the settings files, the language texts and the asset
# lists. The module sources are built into the test programs directly, so
# they do not wait for the rest of the window and menu libraries.
quillory_test(test_checksystem
  SOURCES test_checksystem.cpp ${PROJECT_SOURCE_DIR}/app/u_CheckSystem2D.cpp
  LIBS quillory_services quillory_platform quillory_display_sdl)
quillory_test(test_settings
  SOURCES test_settings.cpp test_settings_texts.cpp ${PROJECT_SOURCE_DIR}/menus/u_Global.cpp
  LIBS quillory_game quillory_globals)
# The data builder's text step, from copies of content/texts.
quillory_test(test_text_sources SOURCES test_text_sources.cpp LIBS quillory_content_lib)
target_compile_definitions(test_text_sources PRIVATE QUILLORY_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
