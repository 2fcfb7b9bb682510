# make run   build TALVO and start it on the shipped data
# make test  build everything and run the tests
# make deb   build the Debian package talvo_<version>_<arch>.deb in the build folder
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

# The Debian package: what is installed, packed by CPack, its Depends found by
# dpkg-shlibdeps.  Install it with  apt install ./$(BUILD)/talvo_*.deb
.PHONY: deb deps-deb
deb: deps-deb configure
	cmake --build $(BUILD) -j $(JOBS) --target talvo talvo-dat chartx talvo-data-file talvo-docs
	cd $(BUILD) && cpack -G DEB

deps-deb:
	@sh tools/ensure-deps deb

clean:
	rm -rf $(BUILD)
