# The two commands of the README. Both install what is missing first.
.PHONY: run test test-build bench fuzz format format-check setup

JOBS ?= $(shell nproc)

setup:
	@scripts/setup

build/build.ninja: | setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVARN_BUILD_TESTS=OFF

# The whole build: the program, the simulator and what `cmake --install build` puts in place.
run: setup build/build.ninja
	cmake --build build -j $(JOBS)
	./build/tolvarn-control-center $(ARGS)

build-test/build.ninja: | setup
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVARN_SANITIZE=ON -DTOLVARN_BUILD_TESTS=ON

test-build: setup build-test/build.ninja
	cmake --build build-test -j $(JOBS)

test: test-build
	cd build-test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

build-bench/build.ninja: | setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVARN_BUILD_TESTS=OFF -DTOLVARN_BUILD_BENCH=ON

bench: setup build-bench/build.ninja
	@scripts/setup bench
	cmake --build build-bench -j $(JOBS) --target tolvarn-bench
	./build-bench/tolvarn-bench

# Every fuzz target, built with clang and libFuzzer under ASan and UBSan, runs for FUZZ_SECONDS
# each, starting from its corpus in the repository; new inputs go to build-fuzz/corpus/<name>,
# crashes to build-fuzz/findings/<name>. FUZZ_JOBS targets run at once (CI runs all at once);
# with more than one, each target's output is shown when it ends.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS = suf_file kram_table device_reply update_info settings_store led_switches socket_name \
  bare_file_name download qxk_file qxd_file qxn_file macro_file mcr_import

.PHONY: fuzz-build $(addprefix fuzz-run-,$(FUZZ_TARGETS))

build-fuzz/build.ninja: | setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVARN_SANITIZE=ON \
	  -DTOLVARN_BUILD_TESTS=OFF -DTOLVARN_BUILD_FUZZ=ON

fuzz-build: setup build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@$(MAKE) --no-print-directory -j $(FUZZ_JOBS) $(if $(filter-out 1,$(FUZZ_JOBS)),--output-sync=target) \
	  $(addprefix fuzz-run-,$(FUZZ_TARGETS))

$(addprefix fuzz-run-,$(FUZZ_TARGETS)): fuzz-run-%:
	@mkdir -p build-fuzz/corpus/$* build-fuzz/findings/$*
	@echo "fuzz: $* for $(FUZZ_SECONDS) s"
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
	  ./build-fuzz/tests/fuzz/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=build-fuzz/findings/$*/ build-fuzz/corpus/$* tests/fuzz/corpus/$*

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every tracked source as clang-format writes it; lists the files that differ.
format-check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
