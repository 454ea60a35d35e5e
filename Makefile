# Two entry points: `make run` and `make test`. Both install what is missing,
# configure and build first. `make test` runs every test the way a
# stranger's machine would (scripts/check-test-hygiene): HOME, TMPDIR and
# the XDG folders fresh and deep, each case in an empty working folder, and
# it fails on anything a test leaves behind. `make test-sanitize` builds the
# tests again in a folder of their own under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them there the same way; it is a
# RelWithDebInfo build, so that a build type besides Release is built
# (warnings as errors) wherever the tests run, and it leaves out the
# build's own checks, which the Release build has made on the same sources.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
RWDI_DIR ?= build-rwdi
JOBS ?= $(shell nproc)

# `make compile-rwdi` compiles every source of the program, the tests and
# the benchmarks as RelWithDebInfo (-O2 -g, what a distribution builds) in
# a folder of its own, warnings as errors, and links and runs nothing: GCC
# warns of array bounds, overflows and uninitialised reads after inlining,
# so -O2 sees warnings the Release build's -O3 does not, nor the sanitizer
# build at any level: its instrumentation hides them. Only the objects are
# built (the warnings are the compiler's), without the headers alone or the
# build's other checks, which the Release build makes, and without the
# debug information (-g), which changes neither a warning nor the code GCC
# makes and costs a third of the compile; ccache answers it for every
# unchanged file.

# `make fuzz` builds the fuzz targets of the program's own parsers (fuzz/)
# with clang, libFuzzer and the address and undefined-behaviour sanitizers
# in a folder of their own, and runs each target for FUZZ_SECONDS,
# FUZZ_JOBS of them at once (FUZZ_TARGETS names some to run alone). What a
# run finds lands in fuzz/found/<target>/, which `make test` replays, so it
# fails until the parser is put right; commit the file with the fix.
# FUZZ_OPTIONS go to libFuzzer as they are (FUZZ_OPTIONS="-max_len=4096");
# FUZZ_BUDGET_MB is the picture budget the decodes are judged by, and sets
# the memory a run may take (scripts/run-fuzz says how).
# `make fuzz-seeds` writes the seeds in fuzz/corpus anew.
# `make fuzz-replay` builds the fuzz program and replays every target's
# seeds, kept inputs and findings through it once (what .ci/run does).
# `make fuzz-coverage` builds it again with clang's source-based coverage
# and says, per target, what of its parser no input reaches
# (scripts/fuzz-coverage; FUZZ_TARGETS names some).
FUZZ_DIR ?= build-fuzz
FUZZ_COVERAGE_DIR ?= build-fuzz-coverage
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell n=$$(( $$(nproc) / 2 )); echo $$(( n > 0 ? n : 1 )))
FUZZ_TARGETS ?=
FUZZ_OPTIONS ?=

# UBSan stops the program at its first report, so a report fails its test.
# LeakSanitizer stays on; the picture libraries' own leaks are suppressed.
# An allocation that cannot be met fails as it does in the program (the
# out-of-memory tests rely on it) instead of stopping the run.
# A report exits with 86, not the default 1, which the end-to-end driver
# uses for a failed step that its tests expect.
SANITIZER_ENV = \
  ASAN_OPTIONS=detect_leaks=1:exitcode=86:allocator_may_return_null=1:suppressions=$(CURDIR)/tests/asan-suppressions.txt \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0

# `make deb` makes the Debian package of the Release build with CPack
# (packaging/CMakeLists.txt): $(BUILD_DIR)/talvex-quarlend_<version>_<arch>.deb,
# its dependencies found from the libraries its executables link. It builds
# what the install takes first (tq_install_parts: the icons are drawn only
# for the install and the package).

.PHONY: all deps configure build run test test-sanitize compile-rwdi fuzz fuzz-build fuzz-replay fuzz-coverage fuzz-seeds bench deb clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release; \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/talvex-quarlend

test: build
	JOBS=$(JOBS) bash scripts/check-test-hygiene $(BUILD_DIR)

test-sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTQ_SANITIZE=ON -DTQ_BUILD_BENCHMARKS=OFF; \
	fi
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZER_ENV) JOBS=$(JOBS) bash scripts/check-test-hygiene $(SANITIZE_DIR)

compile-rwdi: deps
	@if [ ! -f $(RWDI_DIR)/build.ninja ]; then \
	  cmake -S . -B $(RWDI_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
	    -DTQ_CHECK_HEADERS=OFF -DTQ_BUILD_CHECKS=OFF; \
	fi
	ninja -C $(RWDI_DIR) -j $(JOBS) $$(ninja -C $(RWDI_DIR) -t targets all | sed -n 's/\.o: .*/.o/p')

fuzz-build: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_FUZZ=ON; \
	fi
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target tq-fuzz

fuzz: fuzz-build
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS) -- $(FUZZ_OPTIONS)

fuzz-replay: fuzz-build
	bash scripts/run-fuzz $(FUZZ_DIR) 0 $(JOBS) $(FUZZ_TARGETS)

fuzz-coverage: deps
	@if [ ! -f $(FUZZ_COVERAGE_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_COVERAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_FUZZ=ON \
	    -DTQ_FUZZ_COVERAGE=ON; \
	fi
	cmake --build $(FUZZ_COVERAGE_DIR) -j $(JOBS) --target tq-fuzz
	bash scripts/fuzz-coverage $(FUZZ_COVERAGE_DIR) $(FUZZ_DIR) $(FUZZ_TARGETS)

fuzz-seeds: build
	./$(BUILD_DIR)/tests/tq-fuzz-seeds fuzz

deb: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tq_install_parts
	cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x $$b ] && [ -f $$b ] && $$b; done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(FUZZ_COVERAGE_DIR)
