// Set before main(): downloads run in the helper (see platform/downloader.h), which lies in
// the build folder rather than beside a test's executable. A helper named from outside wins.
#include <cstdlib>

namespace {

[[maybe_unused]] const int kHelperNamed = setenv("TOLVARN_DOWNLOAD_HELPER", TOLVARN_DOWNLOAD_HELPER_PATH, 0);

} // namespace
