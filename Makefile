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

test: build web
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

# --- The reader for web browsers ------------------------------------------------
# make web     the static site in $(BUILD)/web (Emscripten; libopenmpt for the
#              web is built once into $(WEB_BUILD)/libopenmpt)
# make serve   serves the site on http://127.0.0.1:$(WEB_PORT)/ only
WEB_BUILD ?= $(BUILD)-web
WEB_PORT ?= 8714
# CI keeps libopenmpt's web build between runs: KT11_WEB_CACHE=folder.
KT11_WEB_CACHE ?= $(WEB_BUILD)/libopenmpt
# command:package; a command already there (node and npm from another source)
# is taken as it is.
WEB_PACKAGES := emcc:emscripten node:nodejs npm:npm chromium:chromium dpkg-source:dpkg-dev
EMENV := NODE_PATH=/usr/share/nodejs

.PHONY: web web-deps serve

web-deps:
	@missing=""; \
	for p in $(WEB_PACKAGES); do \
	  command -v $${p%%:*} >/dev/null 2>&1 || missing="$$missing $${p#*:}"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get -o DPkg::Lock::Timeout=600 update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $$missing; \
	fi
	@# playwright-core for the browser tests, into the build folder; the browser is the system's.
	@mkdir -p $(BUILD)/npm
	@if ! cmp -s tests/web/package-lock.json $(BUILD)/npm/package-lock.json || [ ! -d $(BUILD)/npm/node_modules/playwright-core ]; then \
	  cp tests/web/package.json tests/web/package-lock.json $(BUILD)/npm/ && \
	  (cd $(BUILD)/npm && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund); \
	fi

web: build web-deps
	JOBS=$(JOBS) tools/web-libopenmpt.sh $(KT11_WEB_CACHE)
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKT11_NATIVE_BUILD=$(abspath $(BUILD)) -DKT11_OPENMPT_PREFIX=$(abspath $(KT11_WEB_CACHE))/prefix
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node tools/serve-web.js $(BUILD)/web $(WEB_PORT)
