# Tile sets and boards: content files that need the renderer's pictures. The
# game model (quillory_game) stays free of drawing; this library sits on both.
add_library(quillory_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/u_MahJonggPictures.cpp
)
target_include_directories(quillory_pictures PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quillory_pictures PUBLIC quillory_render quillory_game)
