# make run    builds the game and its data folder and starts it
# make test   installs what is missing, builds with the sanitizers and runs every test
# make bench  builds an optimised tree and runs the benchmarks

JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release

.PHONY: all deps test release run bench clean

all: run

deps:
	@tools/install-deps.sh

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILLORY_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@if [ -x $(RELEASE_DIR)/bin/quillory ]; then \
	  $(RELEASE_DIR)/bin/quillory; \
	else \
	  echo "The game cannot be played yet: its window does not exist. The data folder was built in $(RELEASE_DIR)/bin/DATAS."; \
	fi

bench: release
	@for b in $(RELEASE_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
