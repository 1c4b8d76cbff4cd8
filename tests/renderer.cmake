quillory_test(test_renderer SOURCES test_renderer.cpp LIBS quillory_render)
