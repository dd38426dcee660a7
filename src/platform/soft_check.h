#pragma once

namespace platform {

// A check of something that must hold but that the program can live without: a broken one
// is logged and the program goes on. With TOLVARN_SOFT_CHECKS=stop (the tests set it) a
// broken check ends the process instead, so the test that reached it fails.
// Returns condition, so it can guard the way out: if (!softCheck(x, "...")) return;
// The place comes from the compiler builtins rather than std::source_location, which clang
// with libstdc++ 12 lacks.
bool softCheck(bool condition, const char* what, const char* file = __builtin_FILE(),
               int line = __builtin_LINE(), const char* function = __builtin_FUNCTION());

// Tests that break a check on purpose turn the stop off while they do.
void setSoftChecksStop(bool stop);
bool softChecksStop();

} // namespace platform
