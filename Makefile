# Thin wrappers over the CMake presets.
.PHONY: all build run test bench clean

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

clean:
	rm -rf build
