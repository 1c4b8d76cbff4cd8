quillory_bench(bench_rules SOURCES bench_rules.cpp LIBS quillory_game)
