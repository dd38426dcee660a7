# libFuzzer builds (clang only): every library gets the coverage instrumentation, and the
# targets under tests/fuzz link the fuzzer's own main. Without the option the same targets
# are plain executables that replay their corpora, which any compiler builds.
option(TOLVARN_BUILD_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)

if(TOLVARN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLVARN_BUILD_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
