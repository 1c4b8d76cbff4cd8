# The menu module: settings files, language texts and asset lists, the display
# mode switch, the menu script interpreter and the menu screens (u_Global*.cpp),
# above the renderer and the content loaders.
file(GLOB QUILLORY_MENU_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/u_Global*.cpp)
list(REMOVE_ITEM QUILLORY_MENU_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/u_GlobalState.cpp)
# The menu panel's widgets: a model free of SDL and its painter.
file(GLOB QUILLORY_WIDGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp)
if(QUILLORY_WIDGET_SOURCES)
  pkg_check_modules(QUILLORY_WIDGET_DEPS REQUIRED IMPORTED_TARGET pangocairo cairo)
  add_library(quillory_widgets STATIC ${QUILLORY_WIDGET_SOURCES})
  target_include_directories(quillory_widgets PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quillory_widgets PUBLIC quillory_bitmap quillory_keymap quillory_platform PkgConfig::QUILLORY_WIDGET_DEPS quillory_options)
endif()
if(QUILLORY_MENU_SOURCES)
  add_library(quillory_menus STATIC ${QUILLORY_MENU_SOURCES})
  target_include_directories(quillory_menus PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quillory_menus PUBLIC quillory_render quillory_pictures quillory_game quillory_globals quillory_options)
  if(QUILLORY_WIDGET_SOURCES)
    target_link_libraries(quillory_menus PUBLIC quillory_widgets)
  endif()
endif()
