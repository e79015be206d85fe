# Front door. `make test` and `make demo` do all the setup on a fresh Debian machine.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
# Our own builds treat warnings as errors; a plain cmake build (a packager's) does not.
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
DEBIAN_SOURCES ?= $(HOME)/.cache/orvo/debian-sources

.PHONY: all deps configure build test win32 win32-test win64 win64-test win-drawing-stack fuzz bench waves screenshots demo audit install clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if command -v i686-w64-mingw32-g++-posix > /dev/null; then $(MAKE) --no-print-directory win32-test; \
	else echo "make test: no 32-bit mingw-w64 cross compiler, Orvo_Win32.dll is not built"; fi
	@if command -v x86_64-w64-mingw32-g++-posix > /dev/null; then $(MAKE) --no-print-directory win64-test; \
	else echo "make test: no 64-bit mingw-w64 cross compiler, Orvo_Win64.dll is not built"; fi

# The Windows modules are built with the resource generators' outputs of the native build.
# ORVO_WINDOWS_EDITOR=ON links them with the drawing stack, cross-built first (minutes, once per
# machine and source package version, niced) into ~/.cache/orvo/TARGET/.
ORVO_WINDOWS_EDITOR ?= OFF
WINDOWS_FLAGS = $(CMAKE_FLAGS) -DORVO_HOST_BUILD_DIR=$(abspath $(BUILD)) -DORVO_DEBIAN_SOURCES=$(DEBIAN_SOURCES) \
	-DORVO_WINDOWS_EDITOR=$(ORVO_WINDOWS_EDITOR)
STACK_JOBS ?= 2
build_stack = ORVO_DEBIAN_SOURCES=$(DEBIAN_SOURCES) ORVO_STACK_JOBS=$(STACK_JOBS) nice -n 19 bash scripts/build-windows-stack.sh

win-drawing-stack: deps
	@$(build_stack) i686-w64-mingw32
	@$(build_stack) x86_64-w64-mingw32

win32: build
	@$(if $(filter ON,$(ORVO_WINDOWS_EDITOR)),$(build_stack) i686-w64-mingw32)
	@cmake -S . -B $(WIN32_BUILD) $(WINDOWS_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake > /dev/null
	@cmake --build $(WIN32_BUILD) -j $(JOBS)

win32-test: win32
	@cd $(WIN32_BUILD) && ctest --output-on-failure -j $(JOBS)

win64: build
	@$(if $(filter ON,$(ORVO_WINDOWS_EDITOR)),$(build_stack) x86_64-w64-mingw32)
	@cmake -S . -B $(WIN64_BUILD) $(WINDOWS_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake > /dev/null
	@cmake --build $(WIN64_BUILD) -j $(JOBS)

win64-test: win64
	@cd $(WIN64_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target orvo-bench orvo-realtime-bench -j $(JOBS)
	@$(BUILD)/bench/orvo-bench
	@$(BUILD)/bench/orvo-realtime-bench
	@bash bench/side-by-side.sh $(BUILD)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DORVO_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) --target orvo-fuzzers -j $(JOBS)
	@bash fuzz/run-all.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

waves: build
	@cmake --build $(BUILD) --target orvo-waves-listen -j $(JOBS)

screenshots: build
	@cmake --build $(BUILD) --target orvo-gui-screenshots -j $(JOBS)
	@echo "The editor pictures are in $(CURDIR)/$(BUILD)/screenshots"

demo: build
	@$(BUILD)/orvo-render --demo -o demo.wav
	@echo "The demo is in $(CURDIR)/demo.wav"

# The listening audit: every factory program through the module; minutes, both cores, niced.
audit: build
	@cmake --build $(BUILD) --target orvo-audit -j $(JOBS)
	@mkdir -p $(BUILD)/audit
	@nice $(BUILD)/orvo-audit $(BUILD)/Orvo.so $(BUILD)/audit > $(BUILD)/audit/module-log.txt
	@for wav in $(BUILD)/audit/bank*.wav; do \
		nice sox "$$wav" -n remix 1 spectrogram -x 1600 -y 400 -z 100 -t "$$(basename $$wav .wav)" -o "$${wav%.wav}.png"; \
	done
	@echo "The audit is in $(CURDIR)/$(BUILD)/audit/report.md"

# The module for hosts into ~/.vst; orvo with its own copy of the module into PREFIX/lib/orvo
# (it loads the Orvo.so beside it), started through PREFIX/bin/orvo, with its desktop entry
# and icons.
PREFIX ?= $(HOME)/.local
install: build
	@mkdir -p $(HOME)/.vst
	@cp $(BUILD)/Orvo.so $(HOME)/.vst/Orvo.so
	@echo "Installed $(HOME)/.vst/Orvo.so"
	@mkdir -p $(PREFIX)/lib/orvo $(PREFIX)/bin $(PREFIX)/share/applications
	@install -m 755 $(BUILD)/orvo $(PREFIX)/lib/orvo/orvo
	@install -m 644 $(BUILD)/Orvo.so $(PREFIX)/lib/orvo/Orvo.so
	@ln -sf ../lib/orvo/orvo $(PREFIX)/bin/orvo
	@sed 's|^Exec=orvo$$|Exec=$(PREFIX)/bin/orvo|' tools/orvo/orvo.desktop > $(PREFIX)/share/applications/orvo.desktop
	@for size in 48 128 256; do \
		mkdir -p $(PREFIX)/share/icons/hicolor/$${size}x$${size}/apps; \
		install -m 644 $(BUILD)/resources/icons/orvo-$$size.png $(PREFIX)/share/icons/hicolor/$${size}x$${size}/apps/orvo.png; \
	done
	@-update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null || true
	@echo "Installed $(PREFIX)/bin/orvo with its desktop entry and icon"

clean:
	@rm -rf $(BUILD) $(WIN32_BUILD) $(WIN64_BUILD) $(FUZZ_BUILD)
