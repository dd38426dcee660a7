# Warnings are errors everywhere; hardening as the distributions build it. GCC and Clang
# share most flags; the few that only one of them knows are added for that one alone, since
# an unknown warning flag is itself an error under -Werror.
add_compile_options(
  -Wall -Wextra -Werror -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
  -fstack-protector-strong -fstack-clash-protection -fcf-protection)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Clang has no counterpart (its -Wshadow also takes in members and globals): the GCC
  # build, which CI runs, keeps locals from shadowing each other.
  add_compile_options(-Wshadow=local)
  # GCC 12 at -O2/-O3 reports false -Wrestrict hits inside std::string (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
  endif()
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,--as-needed)

if(TOLVARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
