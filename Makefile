# make run    builds the game and its data folder and starts it
# make test   installs what is missing, builds with the sanitizers and runs every test
#             and replays the fuzz corpora (with CI set, a replay that cannot run fails it)
# make bench  builds an optimised tree and runs the benchmarks
# make fuzz   builds the fuzz targets with clang and runs each for FUZZ_SECONDS
# make long-play  the seeded bot's 10,000 games over every layout and mode
# make monkey     100,000 frames of random input through the real event loop, and long sessions

JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release

.PHONY: all deps test release run bench clean fuzz fuzz-build fuzz-check fuzz-seed long-play monkey

all: run

deps:
	@tools/install-deps.sh

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	@if command -v clang++ >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory fuzz-check; \
	elif [ -n "$$CI" ]; then \
	  echo "clang++ is missing: the fuzz corpora cannot be replayed, and CI must replay them"; \
	  exit 1; \
	else \
	  echo "clang++ is missing: the fuzz corpora were not replayed"; \
	fi

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILLORY_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@if [ -x $(RELEASE_DIR)/bin/quillory ]; then \
	  $(RELEASE_DIR)/bin/quillory; \
	else \
	  echo "The game was not built: $(RELEASE_DIR)/bin/quillory is missing (its SDL display needs libsdl2-dev; see tools/install-deps.sh)."; \
	fi

bench: release
	@for b in $(RELEASE_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build

# ---- Fuzzing (clang++, libFuzzer, AddressSanitizer, UBSan) ----
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_CHECK_SECONDS ?= 5

fuzz-build:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLORY_FUZZ=ON -DQUILLORY_TESTS=OFF -DQUILLORY_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# Every target for FUZZ_SECONDS (4 at a time): runs, coverage at the end and
# at nine tenths, crashes and hangs per target.
fuzz: deps fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run_fuzz.sh $(FUZZ_DIR)

# The step of `make test`: every corpus file replayed, then each target briefly.
fuzz-check: fuzz-build
	FUZZ_CHECK=1 FUZZ_SECONDS=$(FUZZ_CHECK_SECONDS) fuzz/run_fuzz.sh $(FUZZ_DIR)

# Seeds the corpora again from the shipped data folder (then merge by hand
# with FUZZ_MERGE=1 make fuzz).
fuzz-seed: fuzz-build
	$(FUZZ_DIR)/bin/quillory-fuzz-seed $(FUZZ_DIR)/bin/DATAS fuzz/corpus

long-play:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target test_long_play
	QUILLORY_LONG_PLAY_GAMES=10000 $(TEST_DIR)/bin/test_long_play

# 100,000 frames of random mouse and key input through the real event loop,
# every layout in every mode, under the sanitizers with the leak checker.
monkey:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target test_monkey
	QUILLORY_MONKEY_FRAMES=100000 QUILLORY_MONKEY_LONG_FRAMES=100000 $(TEST_DIR)/bin/test_monkey
