# The sound step of the data builder encodes its music as Ogg Vorbis and
# decodes it back to check the levels.
pkg_check_modules(QUILLORY_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
target_link_libraries(quillory_content_lib PUBLIC PkgConfig::QUILLORY_VORBISENC)
# The synthesis is arithmetic-heavy: optimised even in a debug build, so the
# data build stays quick.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/builder/Sounds.cpp PROPERTIES COMPILE_OPTIONS "-O2")
