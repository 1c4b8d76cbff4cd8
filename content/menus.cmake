# The menu step's sources (content/menus/): a change rebuilds the builder's
# menu step and so the data folder.
file(GLOB QUILLORY_MENU_CONTENT CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/menus/*)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/builder/Menus.cpp APPEND PROPERTY OBJECT_DEPENDS ${QUILLORY_MENU_CONTENT})
