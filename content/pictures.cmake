# The drawing libraries of the builder's picture step: cairo for the shapes
# and the text, fontconfig to find the fonts, libjpeg for the ".KQG" files.
find_package(PkgConfig REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(QUILLORY_ART REQUIRED IMPORTED_TARGET cairo fontconfig)
target_link_libraries(quillory_content_lib PUBLIC PkgConfig::QUILLORY_ART JPEG::JPEG)
