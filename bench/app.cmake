# The main window's figures: GameClock against real time over the real loop
# (quillory-clock-drift, run by bench/clock_drift.sh) and the CPU share of the
# running game (bench/cpu_idle.sh). Not Google Benchmark programs: each runs
# for a minute of real time.
if(TARGET quillory_app AND TARGET quillory_display_sdl)
  add_executable(quillory-clock-drift clock_drift.cpp)
  target_include_directories(quillory-clock-drift PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(quillory-clock-drift PRIVATE quillory_app quillory_display_sdl quillory_options)
  target_compile_definitions(quillory-clock-drift PRIVATE QUILLORY_DATA_DIR="${QUILLORY_DATA_DIR}")
endif()
