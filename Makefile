# make run  : install what is missing, build, open the app
# make test : install what is missing, build, run every test
# make package : the Debian package of a release build
BUILD ?= build
RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

# The test build talks to loopback stand-ins (https://api.localhost:PORT) and
# accepts --automation for WebDriver; the build `make run` makes does neither.
STAND_IN_FLAGS = -DVE_AUTOMATION=ON -DVE_COURIER_DOMAIN=localhost -DVE_PRODUCT_DOMAIN=localhost
TEST_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DVE_BUILD_TESTS=ON $(STAND_IN_FLAGS)
RUN_FLAGS  = -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps page build build-asan build-fuzz build-release package run test bench clean

all: build

deps:
	scripts/install-deps

page: deps
	cd ui && npm run build

build: page
	cmake -S . -B $(BUILD) $(TEST_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# The bridge's tests once more, under AddressSanitizer, in a small build of their own.
build-asan: page
	cmake -S . -B $(ASAN_BUILD) $(TEST_FLAGS) -DVE_SANITIZE=address
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target ve_bridge_tests

# The libFuzzer targets of the readers of outside input (tests/fuzz/), with clang,
# in a build of their own that needs neither the page nor GTK.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DVE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

build-release: page
	cmake -S . -B $(RELEASE_BUILD) $(RUN_FLAGS)
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target verudoraz-evoruduz

package: build-release
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target ve-write-icons
	scripts/make-package $(RELEASE_BUILD)

run: build-release
	scripts/run-app $(RELEASE_BUILD)/verudoraz-evoruduz

test: build build-asan build-fuzz
	scripts/run-tests $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Release builds of the app and the benchmarks, measured against their peers; for the
# benchmarks that drive the window, a Release build of the app that talks to the
# loopback stand-ins and accepts --automation.
BENCH_TARGETS = verudoraz-evoruduz prime_import legacy_import legacy_lines poll_pass
bench: page
	bench/install-peers
	cmake -S . -B $(RELEASE_BUILD) $(RUN_FLAGS)
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target $(BENCH_TARGETS)
	cmake -S . -B $(BENCH_BUILD) $(RUN_FLAGS) $(STAND_IN_FLAGS)
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target verudoraz-evoruduz
	bench/run $(RELEASE_BUILD) $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) ui/dist
