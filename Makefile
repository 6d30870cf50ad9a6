# Two commands on a fresh Debian machine:
#   make run    installs what the reader needs, builds it and the issue, and starts it
#   make test   installs what is missing, builds everything, and runs every test through CTest
BUILD ?= build
JOBS ?= $(shell nproc)
# What the reader, ktbuild and the issue need; the tests and benchmarks need the rest.
RUN_PACKAGES := build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev \
                libopenmpt-dev
PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth \
            imagemagick xdotool libclang-rt-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps run-deps build run test install fuzz clean

all: build

# $(call install-missing,PACKAGES)
define install-missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

run-deps:
	$(call install-missing,$(RUN_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DKT11_TESTS=ON -DKT11_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# --- the reader as a program: make run, make install ---
# A first configure leaves the tests and benchmarks out (their packages may be
# missing); a build folder configured by make test keeps them, unbuilt here.
run: run-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja -DKT11_TESTS=OFF -DKT11_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target kt11-launch
	$(BUILD)/kt11-launch

# PREFIX (default /usr/local) and DESTDIR as usual.
install: run-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja -DKT11_TESTS=OFF -DKT11_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target kt11-launch
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")
# --- end of make run, make install ---

# Every fuzz target for FUZZ_SECONDS (ten minutes), FUZZ_PARALLEL at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 4
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKT11_FUZZ=ON -DKT11_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD)
