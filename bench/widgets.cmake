# Building a menu screen from its script, and one frame's panel repaint.
quillory_bench(bench_widgets SOURCES bench_widgets.cpp LIBS quillory_menus)
