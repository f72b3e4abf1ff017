# Two entry points: `make run` builds and starts the program, `make test` builds and runs every
# test. Both install missing Debian packages first; a second run rebuilds only what changed.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMULIX_WERROR=ON
# The checked build: the core, the command-line program, their tests and the fuzz harnesses,
# built by clang with AddressSanitizer and UndefinedBehaviorSanitizer (warnings stay warnings
# there: -Werror is held to the g++ build above).
SAN_BUILD ?= build-san
SAN_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMULIX_SANITIZE=ON -DRAMULIX_CORE_ONLY=ON \
	-DRAMULIX_FUZZ=ON -DRAMULIX_WERROR=OFF
CCACHE = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# `make fuzz`: each harness runs FUZZ_SECONDS on a copy of its seed corpus (new inputs are kept
# in $(SAN_BUILD)/fuzz-corpus, findings in $(SAN_BUILD)/fuzz-findings).
# `make fuzz FUZZ_FAST=1` runs them in a build with UndefinedBehaviorSanitizer only (in
# build-fuzz), several times faster than under AddressSanitizer, for long runs.
FUZZERS = syntax_file syntax_text scan handoff image
FUZZ_BUILD = $(if $(FUZZ_FAST),build-fuzz,$(SAN_BUILD))
FAST_FUZZ_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMULIX_CORE_ONLY=ON -DRAMULIX_FUZZ=ON \
	-DRAMULIX_WERROR=OFF "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=all" \
	-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 16384

.PHONY: all deps configure build run demo test sanitize fuzz bench realcheck deb clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(CCACHE)

$(SAN_BUILD)/build.ninja: | deps
	CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja $(SAN_FLAGS) $(CCACHE)

build-fuzz/build.ninja: | deps
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja $(FAST_FUZZ_FLAGS) $(CCACHE)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/ramulix $(RUN_ARGS)

# The demo: a shipped syntax and a sample written for it (DEMO=pascal, json, lisp, xml, html, sql, sh,
# lua, go or rust for the others). The outline is printed first, then the program starts with both files.
DEMO ?= c
DEMO_SOURCE = $(firstword $(wildcard syntaxes/samples/*.$(DEMO_EXT_$(DEMO))))
DEMO_EXT_c = c
DEMO_EXT_pascal = pas
DEMO_EXT_json = json
DEMO_EXT_lisp = scm
DEMO_EXT_xml = xml
DEMO_EXT_html = html
DEMO_EXT_sql = sql
DEMO_EXT_sh = sh
DEMO_EXT_lua = lua
DEMO_EXT_go = go
DEMO_EXT_rust = rs

demo: build
	$(BUILD)/ramulix-cli outline -s $(BUILD)/syntaxes/$(DEMO).sss $(DEMO_SOURCE)
	$(BUILD)/ramulix $(abspath $(BUILD)/syntaxes/$(DEMO).sss) $(abspath $(DEMO_SOURCE))

# Every test (the benchmarks are compiled, so that they cannot rot, but not run), then the core
# and command-line tests once more in the checked build, which also runs every fuzz harness once
# on each input of its corpus.
test: build
	cmake --build $(BUILD) --target benchmarks
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
	$(MAKE) sanitize

sanitize: $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j2
	cd $(SAN_BUILD) && ctest --output-on-failure -j2

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j2 --target fuzzers
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/fuzz-corpus/$$f $(FUZZ_BUILD)/fuzz-findings; \
	  echo "== $$f: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/$${f}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) \
	    -dict=fuzz/$$f.dict -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/fuzz-findings/$$f- \
	    $(FUZZ_BUILD)/fuzz-corpus/$$f fuzz/corpus/$$f > $(FUZZ_BUILD)/fuzz-findings/$$f.log 2>&1; \
	  rc=$$?; \
	  grep -E '^(stat::number_of_executed_units|SUMMARY|Test unit written)' \
	    $(FUZZ_BUILD)/fuzz-findings/$$f.log; \
	  [ $$rc -eq 0 ] || { echo "$$f failed: see $(FUZZ_BUILD)/fuzz-findings/$$f.log"; exit 1; }; \
	done
bench: build
	cmake --build $(BUILD) --target benchmarks

# `make realcheck`: real files of every shipped language (LANGS="c go" for some) written back
# by ramulix-cli and their meaning compared with the language's own tools; it installs the
# Debian packages it needs. Not part of `make test` (scripts/realcheck/README.md).
LANGS ?=
REALCHECK_ARGS ?=
realcheck: deps configure
	cmake --build $(BUILD) --target ramulix-cli syntaxes
	python3 scripts/realcheck/realcheck.py --selftest
	python3 scripts/realcheck/realcheck.py --build $(BUILD) $(REALCHECK_ARGS) $(LANGS)

# `make deb`: the Debian package, built by dpkg-buildpackage in build-deb/ramulix from a copy of
# the files git knows (committed or not, ignored ones left out), so that nothing of a local
# build goes in; the .deb lands in build-deb/ and is checked by lintian. The tests run in
# `make test`, so the package build leaves them out unless DEB_BUILD_OPTIONS says otherwise
# (DEB_BUILD_OPTIONS= runs them); DEB_JOBS compiles in parallel.
DEB_BUILD_OPTIONS ?= nocheck
DEB_JOBS ?= 2
deb:
	@scripts/install-deps.sh deb
	rm -rf build-deb
	mkdir -p build-deb/ramulix
	git ls-files -z --cached --others --exclude-standard | \
	  xargs -0 sh -c 'for f; do [ -e "$$f" ] && printf "%s\0" "$$f"; done' sh | \
	  tar --null -T - -cf - | tar -xf - -C build-deb/ramulix
	cd build-deb/ramulix && DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS)" \
	  $(if $(shell command -v ccache),CMAKE_CXX_COMPILER_LAUNCHER=ccache) \
	  dpkg-buildpackage -us -uc -b -j$(DEB_JOBS)
	lintian --fail-on error build-deb/ramulix_*.deb
	@ls build-deb/*.deb

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz build-deb
