# Thin wrappers over the CMake presets.
.PHONY: all build run test clean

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

clean:
	rm -rf build
