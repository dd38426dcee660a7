# The two commands of the README. Both install what is missing first.
.PHONY: run test bench fuzz format format-check setup

JOBS ?= $(shell nproc)

setup:
	@scripts/setup

build/build.ninja: | setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVARN_BUILD_TESTS=OFF

run: setup build/build.ninja
	cmake --build build -j $(JOBS) --target tolvarn-control-center tolvarn-devsim
	./build/tolvarn-control-center $(ARGS)

build-test/build.ninja: | setup
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVARN_SANITIZE=ON -DTOLVARN_BUILD_TESTS=ON

test: setup build-test/build.ninja
	cmake --build build-test -j $(JOBS)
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
# crashes to build-fuzz/findings/<name>.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = suf_file kram_table device_reply update_info settings_store led_switches socket_name \
  bare_file_name download qxk_file qxd_file qxn_file macro_file mcr_import

build-fuzz/build.ninja: | setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVARN_SANITIZE=ON \
	  -DTOLVARN_BUILD_TESTS=OFF -DTOLVARN_BUILD_FUZZ=ON

fuzz: setup build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for target in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$target build-fuzz/findings/$$target; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
	    ./build-fuzz/tests/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$target/ build-fuzz/corpus/$$target tests/fuzz/corpus/$$target; \
	done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every tracked source as clang-format writes it; lists the files that differ.
format-check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
