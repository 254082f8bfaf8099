# Thin wrappers over the CMake presets.
.PHONY: all build run test bench tidy clean

all: build

build:
	cmake --preset default
	cmake --build --preset default

# Lists the bundled example workfile.
run: build
	./build/default/QEBPLList build/default/examples/sample.wf

# Builds and runs every test.
test:
	cmake --workflow --preset default

# Measures the tool against cat on the largest workfiles (prints a table).
bench: build
	./bench/run_bench.sh build/default

# Runs clang-tidy (.clang-tidy) over every source of the default build. The
# link-time optimisation flags of GCC are unknown to clang and ignored.
tidy: build
	clang-tidy -p build/default --quiet --extra-arg=-Wno-ignored-optimization-argument \
	  $$(git ls-files '*.cpp')

clean:
	rm -rf build

# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
.PHONY: sanitize fuzz
sanitize:
	cmake --workflow --preset sanitize

# Builds the libFuzzer target (clang) and fuzzes it on a copy of the seed
# corpus for FUZZ_SECONDS in FUZZ_JOBS processes.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz:
	cmake --workflow --preset fuzz
	./fuzz/run_fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)
