# Front door. `make test` and `make demo` do all the setup on a fresh Debian machine.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build test fuzz bench waves screenshots demo audit install clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target orvo-bench -j $(JOBS)
	@$(BUILD)/bench/orvo-bench

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_FUZZ=ON > /dev/null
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

install: build
	@mkdir -p $(HOME)/.vst
	@cp $(BUILD)/Orvo.so $(HOME)/.vst/Orvo.so
	@echo "Installed $(HOME)/.vst/Orvo.so"

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD)
