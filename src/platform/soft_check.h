#pragma once

#include <source_location>

namespace platform {

// A check of something that must hold but that the program can live without: a broken one
// is logged and the program goes on. With TOLVARN_SOFT_CHECKS=stop (the tests set it) a
// broken check ends the process instead, so the test that reached it fails.
// Returns condition, so it can guard the way out: if (!softCheck(x, "...")) return;
bool softCheck(bool condition, const char* what,
               std::source_location where = std::source_location::current());

// Tests that break a check on purpose turn the stop off while they do.
void setSoftChecksStop(bool stop);
bool softChecksStop();

} // namespace platform
