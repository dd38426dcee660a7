# The two commands of the README. Both install what is missing first.
.PHONY: run test bench format format-check setup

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
	cmake --build build-bench -j $(JOBS) --target tolvarn-bench
	./build-bench/tolvarn-bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Every tracked source as clang-format writes it; lists the files that differ.
format-check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
