# make run   build TALVO and start it on the shipped data
# make test  build everything and run the tests
# make deb   build the Debian package talvo_<version>_<arch>.deb in the build folder
# make test SANITIZE=1  the same under ASan and UBSan, in build-asan/
# make fuzz  build the fuzz targets with clang and run each FUZZ_SECONDS
# make bench build the release build in build-bench/ and run the benchmarks
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The sanitizer build has a folder of its own.  Any sanitizer report fails the
# test that caused it; the random-key sessions run a tenth of their number, and
# the fresh-clone build of make run is left to the plain run.
ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CONFIGURE_FLAGS += -DTALVO_SANITIZE=ON
TEST_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	TALVO_RANDOM_KEY_RUNS=100
CTEST_FLAGS += -LE fresh-clone
endif
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all run test clean configure deps-build deps-test deps-fuzz fuzz

all: deps-build configure
	cmake --build $(BUILD) -j $(JOBS)

deps-build:
	@sh tools/ensure-deps build

deps-test:
	@sh tools/ensure-deps test

deps-fuzz:
	@sh tools/ensure-deps fuzz

# Configuring again is cheap and picks up packages installed since the last time.
configure:
	cmake -S . -B $(BUILD) $(CONFIGURE_FLAGS)

run: deps-build configure
	cmake --build $(BUILD) -j $(JOBS) --target talvo talvo-data-file chartx
	cd $(BUILD) && ./talvo

test: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# Fails on any crash, hang (over 10 s for one input) or sanitizer report.
fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -DTALVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Debian package: what is installed, packed by CPack, its Depends found by
# dpkg-shlibdeps.  Install it with  apt install ./$(BUILD)/talvo_*.deb
.PHONY: deb deps-deb
deb: deps-deb configure
	cmake --build $(BUILD) -j $(JOBS) --target talvo talvo-dat chartx talvo-fax talvo-data-file talvo-docs
	cd $(BUILD) && cpack -G DEB

deps-deb:
	@sh tools/ensure-deps deb

# The benchmarks (bench/CMakeLists.txt lists them) on the build Debian ships:
# the default RelWithDebInfo, shared libstdc++.
BENCH_BUILD ?= build-bench
.PHONY: bench deps-bench
bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -DTALVO_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	sh bench/run.sh $(BENCH_BUILD) .

deps-bench:
	@sh tools/ensure-deps bench

clean:
	rm -rf $(BUILD)
