# The README's commands. Each installs what is missing, then builds with CMake + Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
BUILD_TYPE ?= RelWithDebInfo
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_RUNS  ?=
FUZZ_RSS_MB ?= 512
FUZZ_TIMEOUT ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja

.PHONY: run test tsan deps build install package bench fuzz clean format windows

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found. Start the editor under a virtual display with:"; \
	  echo "  xvfb-run -a $(BUILD)/src/KQ_Workshop"; \
	else \
	  $(BUILD)/src/KQ_Workshop; \
	fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKQ_CORE_ONLY=ON -DKQ_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The core and kqtool tests under ThreadSanitizer (clang), on several threads: the frame
# loops of saving, exporting and importing must be free of data races.
# oneTBB is built with the sanitizer too (scripts/tsan-tbb.sh, once per build folder).
tsan: deps
	bash scripts/tsan-tbb.sh $(TSAN_BUILD)/tbb
	CXX=clang++ cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_CORE_ONLY=ON -DKQ_TSAN=ON \
	  -DTBB_DIR=$(CURDIR)/$(TSAN_BUILD)/tbb/install/lib/cmake/TBB
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	KQ_THREADS=4 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)

# make install PREFIX=/opt/kq DESTDIR=/tmp/stage: the programs and their data, laid out
# under PREFIX (GNU install dirs), staged under DESTDIR when given.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package (Release build, installed under /usr) in $(PACKAGE_BUILD).
package: deps
	cmake -S . -B $(PACKAGE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKQ_BUILD_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	@ls -1 $(PACKAGE_BUILD)/*.deb

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKQ_CORE_ONLY=ON -DKQ_BUILD_TESTS=OFF -DKQ_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Every libFuzzer target on its seeds (fuzz/seeds/<target>; none is an empty corpus) and
# what it found before (in $(FUZZ_BUILD)/corpus), each for FUZZ_SECONDS, or with FUZZ_RUNS=N
# for N inputs (CI). Any crash, leak, slow input or memory past FUZZ_RSS_MB stops the run;
# the input that did it is left in $(FUZZ_BUILD)/crashes.
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_CORE_ONLY=ON -DKQ_BUILD_TESTS=OFF -DKQ_BUILD_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/crashes
	@ran=0; for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -f $$f ] && [ -x $$f ] || continue; ran=$$((ran + 1)); \
	  name=$$(basename $$f); corpus=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$corpus; \
	  seeds=fuzz/seeds/$$name; [ -d $$seeds ] || seeds=; \
	  if [ -n "$(FUZZ_RUNS)" ]; then limit="-runs=$(FUZZ_RUNS) -seed=1"; what="$(FUZZ_RUNS) runs"; \
	  else limit="-max_total_time=$(FUZZ_SECONDS)"; what="$(FUZZ_SECONDS) s"; fi; \
	  echo "== $$name for $$what"; \
	  $$f $$limit -rss_limit_mb=$(FUZZ_RSS_MB) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$name- $$corpus $$seeds || exit 1; \
	done; \
	if [ $$ran -eq 0 ]; then echo "make fuzz: no fuzz target was built in $(FUZZ_BUILD)/fuzz" >&2; exit 1; fi; \
	echo "== $$ran fuzz targets ran clean"

# kqcore, kqtool and their tests cross-built for 64-bit Windows with MinGW-w64 (the
# libraries from Debian's source packages), the tests run under Wine, and
# dist/kqtool-<version>-win64.zip. The outputs are compared with the main build's kqtool
# when $(BUILD) is configured (else one is built in $(WINDOWS_BUILD)/native).
windows:
	@bash scripts/install-deps.sh --windows
	@if [ -f $(BUILD)/build.ninja ]; then cmake --build $(BUILD) --target kqtool; fi
	cmake -S cmake/windows -B $(WINDOWS_BUILD) $(CMAKE_GEN) \
	  -DKQW_NATIVE_KQTOOL=$$(if [ -x $(BUILD)/src/kqtool ]; then echo $(abspath $(BUILD))/src/kqtool; fi)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD) dist
