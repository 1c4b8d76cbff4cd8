# The mode options and description the menus show (the game model's face to
# the menus; no widgets).
target_sources(quillory_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/u_MahJonggOptions.cpp)
