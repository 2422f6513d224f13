# The two commands of the project: `make run` and `make test`. Both install what is
# missing first (tools/bootstrap.sh), then configure and build with CMake and Ninja.

JOBS      ?= $(shell nproc)
RELEASE   := build/release
SANITIZE  := build/sanitize
FUZZ      := build/fuzz
# Looked up when a recipe runs, after the bootstrap may have installed clang.
CLANGXX    = $(shell command -v clang++ 2>/dev/null)

.PHONY: run test setup build build-sanitize build-fuzz fuzz bench clean

run: build
	$(RELEASE)/tandrel

test: build build-sanitize build-fuzz
	if [ -n "$(CLANGXX)" ]; then ctest --test-dir $(FUZZ) -L fuzz -j $(JOBS) --output-on-failure; fi
	ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure
	ctest --test-dir $(SANITIZE) -L unit -j $(JOBS) --output-on-failure

setup:
	@tools/bootstrap.sh

build: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RELEASE) -j $(JOBS)

build-sanitize: setup
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=ON -DTANDREL_BENCH=OFF
	cmake --build $(SANITIZE) -j $(JOBS) --target unit-tests

build-fuzz: setup
	@if [ -z "$(CLANGXX)" ]; then echo "clang++ not found: the fuzz targets are not built"; else \
	  set -e; \
	  CC=$(dir $(CLANGXX))clang CXX=$(CLANGXX) cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_FUZZ=ON; \
	  cmake --build $(FUZZ) -j $(JOBS) --target fuzz-targets; \
	fi

# Longer fuzzing by hand: make fuzz TARGET=format_text_fuzz SECONDS=300
fuzz: build-fuzz
	$(FUZZ)/fuzz/$(TARGET) -max_total_time=$(or $(SECONDS),60)

bench: build
	for b in $(RELEASE)/bench/*_bench; do $$b; done

clean:
	rm -rf build
