# The shipped default look: the data folder's tile set and board load through
# the real loaders and match the builder's geometry.
quillory_test(test_art SOURCES test_art.cpp LIBS quillory_pictures quillory_content_lib)
target_compile_definitions(test_art PRIVATE QUILLORY_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
