# make run   build TALVO and start it on the shipped data
# make test  build everything and run the tests
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test clean configure deps-build deps-test

all: deps-build configure
	cmake --build $(BUILD) -j $(JOBS)

deps-build:
	@sh tools/ensure-deps build

deps-test:
	@sh tools/ensure-deps test

# Configuring again is cheap and picks up packages installed since the last time.
configure:
	cmake -S . -B $(BUILD)

run: deps-build configure
	cmake --build $(BUILD) -j $(JOBS) --target talvo talvo-data-file
	cd $(BUILD) && ./talvo

test: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
