# Thin wrapper around CMake for a Debian 12 machine.
#   make run    installs what is missing, builds and starts Nestseek
#   make test   installs what is missing, builds and runs every test

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 30
BENCH_SECONDS ?= 300
JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES   := cmake ninja-build g++ make pkg-config qt6-base-dev libexpat1-dev \
              libsdl1.2-dev libsdl-image1.2-dev libgtest-dev googletest fonts-dejavu-core

.PHONY: deps fuzz-deps configure build run run-server run-tunesift run-rowfall test test-sanitize check-maps bench-short fuzz clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/client/Nestseek

run-server: build
	./$(BUILD)/server/nestlink_server

run-tunesift: build
	./$(BUILD)/mp3sort/Tunesift

# Rowfall reads ./data/ relative to its working directory: connect/.
run-rowfall: build
	cd connect && ../$(BUILD)/connect/Rowfall

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests under AddressSanitizer, LeakSanitizer and UBSan.
test-sanitize: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 900

# The shipped maps through the real loader.
check-maps: build
	./$(BUILD)/tools/loadmap/loadmap data/harbor_little_city.xml data/harbor_big_city.xml

# Every benchmark the build lists, once each in its short run under a
# time limit: a hang, a crash or a failed run fails, a missed goal does not.
bench-short: build
	bench/run_short $(BUILD)/bench/benchmarks.txt $(BENCH_SECONDS)

fuzz-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) clang libclang-rt-14-dev"

# The map loader and the message stream reader under libFuzzer (clang), a
# short run each on a scratch copy of the committed corpus. Stream inputs
# go up to a little past the reader's limit of 1 MiB, so that they hold
# several blocks of up to 256 KiB and reach the limit.
fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON -DSUITE_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target maploader_fuzz stream_reader_fuzz
	rm -rf $(BUILD_FUZZ)/corpus && mkdir -p $(BUILD_FUZZ)/corpus/maploader $(BUILD_FUZZ)/corpus/stream
	./$(BUILD_FUZZ)/maploader/fuzz/maploader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	    -dict=maploader/fuzz/map.dict $(BUILD_FUZZ)/corpus/maploader maploader/fuzz/corpus
	./$(BUILD_FUZZ)/protocol/fuzz/stream_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=1049600 \
	    $(BUILD_FUZZ)/corpus/stream protocol/fuzz/corpus

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
