#pragma once

#include <cstdlib>

namespace testsupport {

// What every test process, and every program a test starts, runs under: a broken soft check
// ends it, so the test fails. Set here rather than in ctest's environment so a test run by
// hand behaves the same.
inline void setTestEnvironment() {
    ::setenv("TOLVARN_SOFT_CHECKS", "stop", 0);
}

} // namespace testsupport
