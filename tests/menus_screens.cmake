# The menu screens, their actions, controls, favourites and record texts, the
# mode options and description, the previews, and the lint over every
# shipped menu script.
quillory_test(test_menu_screens
  SOURCES test_menu_scripts.cpp test_menu_fills.cpp test_menu_actions.cpp test_menu_options.cpp
          test_menu_previews.cpp
  LIBS quillory_menus)
target_compile_definitions(test_menu_screens PRIVATE QUILLORY_MENU_ARTEFACTS="${CMAKE_CURRENT_BINARY_DIR}")
quillory_test(test_menu_generator SOURCES test_menu_generator.cpp LIBS quillory_content_lib)
