# The two commands of the README: `make run` and `make test`. `make bench` runs the benchmarks,
# `make package` builds the Debian package, `make install` installs from the tree.
SHELL := /bin/bash
# No program built here may reach anything but loopback.
export KV90MIX_LOOPBACK_ONLY := 1
# One compiler cache for every clone and folder of the tree: paths are hashed relative to it,
# so a fresh clone (CI's among them) reuses what any other clone compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

BUILD ?= build
SAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
CTEST := ctest --output-on-failure --timeout 300 -j $(JOBS)

.PHONY: all deps configure build build-run build-shipped build-san build-tsan test test-release test-san test-tsan soak run bench clean \
  package install

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What `make run` opens: the editor and the simulator, nothing else.
RUN_TARGETS := kv90mix-editor kv90mix-sim
# What the package and `make install` ship: the programs, man pages, completion, icons.
SHIPPED_TARGETS := kv90mix-editor kv90mix-sim kv90mix kv90mixd linux_integration
build-run: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
build-shipped: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(SHIPPED_TARGETS)

# Same suites under AddressSanitizer and UndefinedBehaviorSanitizer, in their own directory.
build-san: deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
	  -DKV90MIX_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

# CTEST_ARGS picks suites, e.g. CTEST_ARGS="-L timing".
CTEST_ARGS ?=
test-release: build
	cd $(BUILD) && $(CTEST) $(CTEST_ARGS)

test-san: build-san
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST) $(CTEST_ARGS)

# The transports' threads under ThreadSanitizer (clang): only the link and link-manager
# suites are configured and built there.
TSAN_BUILD ?= build-tsan
TSAN_TESTS := link_assembler_test link_queue_test link_late_reply_test link_sim_test link_timing_test \
  link_close_test link_safety_test link_manager_test link_sequences_test link_transport_test
build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKV90MIX_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)

test-tsan: build-tsan
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  $(CTEST) $(CTEST_ARGS)

# Every stage: release suites (with the package check and the soak), ASan+UBSan, the race
# detector on the link suites, fuzz smoke. scripts/test-all compiles the other trees while the
# release suites run and prints one line per stage with its time.
test: deps
	@MAKE="$(MAKE)" BUILD="$(BUILD)" SAN_BUILD="$(SAN_BUILD)" TSAN_BUILD="$(TSAN_BUILD)" scripts/test-all

# The fault soak alone, as long as SOAK_SECONDS says (make test runs it for a minute).
SOAK_SECONDS ?= 600
soak: build
	cd $(BUILD) && SOAK_SECONDS=$(SOAK_SECONDS) ctest --output-on-failure -L soak \
	  --timeout $$(( $(SOAK_SECONDS) + 300 ))

run: build-run
	@scripts/run-demo $(BUILD)

# The Debian package of the build: $(BUILD)/kv90mix_VERSION-1_ARCH.deb.
package: build-shipped
	cd $(BUILD) && cpack -G DEB

# The programs, man pages, completion, udev rule and the editor's desktop files under PREFIX;
# DESTDIR is honoured.
PREFIX ?= /usr/local
install: build-shipped
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKV90MIX_TESTS=OFF \
	  -DKV90MIX_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) build-logs

# libFuzzer targets built with clang in their own directory, run side by side on the cores;
# each runs FUZZ_RUNS executions (at most FUZZ_SECONDS) and the executions, time and crashes
# are printed. fuzz-smoke is a short run of each.
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 3600
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: fuzz fuzz-build fuzz-smoke
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKV90MIX_FUZZ=ON -DKV90MIX_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_RUNS) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@fuzz/run-fuzz.sh $(FUZZ_BUILD) -1 $(FUZZ_SMOKE_SECONDS)
