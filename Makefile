# Thin wrappers over the CMake presets.
.PHONY: all build run test bench tidy map-picture clean

# The make that CMake runs inside is told nothing about directories, and the
# builds and tests use every core of the machine unless the environment says
# otherwise.
MAKEFLAGS += --no-print-directory
NPROC := $(shell nproc 2> /dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL ?= $(NPROC)
export CTEST_PARALLEL_LEVEL ?= $(NPROC)

# build, run and test work with the presets of PRESET: default, or
# without-gtest to build as a machine without GoogleTest does. They build in
# the preset's directory build/PRESET, or in BUILD_DIR where it is given (the
# test of the build without GoogleTest builds in a scratch directory so).
PRESET ?= default
BUILD_DIR ?= build/$(PRESET)
CONFIGURE := cmake --preset $(PRESET) -B $(BUILD_DIR)

all: build

build:
	$(CONFIGURE)
	cmake --build $(BUILD_DIR)

# Builds the tool and the example workfile (and the builder that makes it)
# and lists the example.
run:
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) --target QEBPLList sample_workfile
	$(BUILD_DIR)/QEBPLList $(BUILD_DIR)/examples/sample.wf

# Builds and runs every test. Without GoogleTest the configuration says why
# the tests are skipped (QEBPL_TESTS_SKIPPED in its cache), and so does this.
test:
	$(CONFIGURE)
	@skipped=$$(sed -n 's/^QEBPL_TESTS_SKIPPED:INTERNAL=//p' $(BUILD_DIR)/CMakeCache.txt); \
	  if [ -n "$$skipped" ]; then echo "$$skipped" >&2; exit 1; fi
	cmake --build $(BUILD_DIR)
	ctest --preset $(PRESET) --test-dir $(BUILD_DIR)

# Measures the tool against cat on the largest workfiles, and mkworkfile's
# describing and building them back, checking, salvaging and importing a
# listing, and mapping the largest (prints a table and the targets).
bench: build
	./bench/run_bench.sh build/default
	./bench/check_bench.sh build/default
	./bench/salvage_bench.sh build/default
	./bench/text_bench.sh build/default
	./bench/map_bench.sh build/default
	./bench/plovex_bench.sh build/default

# Runs clang-tidy (.clang-tidy) over every source of the default build. The
# link-time optimisation flags of GCC are unknown to clang and ignored.
tidy: build
	clang-tidy -p build/default --quiet --extra-arg=-Wno-ignored-optimization-argument \
	  $$(git ls-files '*.cpp')

# Draws doc/map_damaged.png, the README's picture of the map of a damaged
# copy of the example, with headless Chromium.
map-picture:
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) --target mkworkfile sample_workfile
	./tools/map_picture.sh $(BUILD_DIR) doc/map_damaged.png

clean:
	rm -rf build

# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
.PHONY: sanitize fuzz
sanitize:
	cmake --workflow --preset sanitize

# Builds the libFuzzer targets (clang) and fuzzes them from the seed corpus
# for FUZZ_SECONDS in all, in FUZZ_JOBS processes: half of the time the
# listing (fuzz_workfile), an eighth each the describer's round trip
# (fuzz_describe), the description language (fuzz_description), the import
# of text (fuzz_text) and the map (fuzz_map).
# FUZZ_OUT_DIR, where given, keeps the grown corpus, the logs and the failing
# inputs, and the next run there goes on from that corpus.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_OUT_DIR ?=
fuzz:
	cmake --workflow --preset fuzz
	./fuzz/run_fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_OUT_DIR)
