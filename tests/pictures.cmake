# The bitmap layer, the render module's pictures, tile sets and boards.
quillory_test(test_bitmap SOURCES test_bitmap.cpp LIBS quillory_bitmap)
quillory_test(test_pictures SOURCES test_pictures.cpp test_pictures_sets.cpp LIBS quillory_pictures JPEG::JPEG)
