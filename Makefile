# Top-level commands. Every target runs the set-up script first.
BUILD ?= build
JOBS  ?= $(shell nproc)
HOME_DIR ?= ./verdan-home/
# Extra options of the first configure, e.g. CMAKE_ARGS=-DVERDAN_WERROR=ON (CI).
CMAKE_ARGS ?=

.PHONY: all setup build run test bench clean fuzz

all: build

setup:
	@./scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/verdan --home $(HOME_DIR) run

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done

# libFuzzer targets in their own clang build folder, FUZZ_SECONDS (default 60) each.
fuzz: setup
	./scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
