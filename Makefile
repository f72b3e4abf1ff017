# Two entry points: `make run` builds and starts the program, `make test` builds and runs every
# test. Both install missing Debian packages first; a second run rebuilds only what changed.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run demo test bench clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/ramulix $(RUN_ARGS)

# The demo: a shipped syntax and a sample written for it (DEMO=pascal, json, lisp, xml, sql, sh,
# lua, go or rust for the others). The outline is printed first, then the program starts with both files.
DEMO ?= c
DEMO_SOURCE = $(firstword $(wildcard syntaxes/samples/*.$(DEMO_EXT_$(DEMO))))
DEMO_EXT_c = c
DEMO_EXT_pascal = pas
DEMO_EXT_json = json
DEMO_EXT_lisp = scm
DEMO_EXT_xml = html
DEMO_EXT_sql = sql
DEMO_EXT_sh = sh
DEMO_EXT_lua = lua
DEMO_EXT_go = go
DEMO_EXT_rust = rs

demo: build
	$(BUILD)/ramulix-cli outline -s $(BUILD)/syntaxes/$(DEMO).sss $(DEMO_SOURCE)
	$(BUILD)/ramulix $(abspath $(BUILD)/syntaxes/$(DEMO).sss) $(abspath $(DEMO_SOURCE))

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

bench: build
	cmake --build $(BUILD) --target benchmarks

clean:
	rm -rf $(BUILD)
