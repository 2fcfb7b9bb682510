# make run   build TALVO and start it on the shipped data
# make test  build everything and run the tests
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean deps-build deps-test

all: build

deps-build:
	@sh tools/ensure-deps build

deps-test:
	@sh tools/ensure-deps test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./talvo

test: deps-test $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
