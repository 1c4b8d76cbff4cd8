# The window layer's measures: the plain SDL program the start-up time is
# compared with (bench/startup_time.sh runs it), and the cost of presenting
# and scaling the scene.
pkg_check_modules(QUILLORY_PLAIN_SDL REQUIRED IMPORTED_TARGET sdl2)
add_executable(plain_window plain_window.cpp)
target_link_libraries(plain_window PRIVATE PkgConfig::QUILLORY_PLAIN_SDL)

quillory_bench(bench_display SOURCES bench_display.cpp LIBS quillory_display_sdl quillory_game)
