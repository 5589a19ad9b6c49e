# The two commands of the README: `make run` and `make test`. `make bench` runs the benchmarks,
# `make package` builds the Debian package, `make install` installs from the tree.
SHELL := /bin/bash
# No program built here may reach anything but loopback.
export KV90MIX_LOOPBACK_ONLY := 1

BUILD ?= build
SAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
CTEST := ctest --output-on-failure --timeout 300 -j $(JOBS)

.PHONY: all deps build build-san test test-release test-san run bench clean package install

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Same suites under AddressSanitizer and UndefinedBehaviorSanitizer, in their own directory.
build-san: deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DKV90MIX_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

test-release: build
	cd $(BUILD) && $(CTEST)

test-san: build-san
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST)

test: test-release test-san fuzz-smoke

run: build
	@scripts/run-demo $(BUILD)

# The Debian package of the build: $(BUILD)/kv90mix_VERSION-1_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The programs, man pages, completion, udev rule and the editor's desktop files under PREFIX;
# DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKV90MIX_TESTS=OFF \
	  -DKV90MIX_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)

# libFuzzer targets built with clang in their own directory; each runs FUZZ_SECONDS and the
# executions and crashes are printed. fuzz-smoke is the short run of the same.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: fuzz fuzz-build fuzz-smoke
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKV90MIX_FUZZ=ON -DKV90MIX_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)
