# Thin wrapper around CMake for a Debian 12 machine.
#   make run    installs what is missing, builds and starts Nestseek
#   make test   installs what is missing, builds and runs every test

BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES   := cmake ninja-build g++ make pkg-config qt6-base-dev libexpat1-dev \
              libsdl1.2-dev libsdl-image1.2-dev libgtest-dev googletest fonts-dejavu-core

.PHONY: deps configure build run run-server run-tunesift run-rowfall test test-sanitize clean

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

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
