// The main() of tests without a Qt application. The data folder and the settings go to a
// private home, so that tests never touch the user's (block writes leave records there).
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>

int main(int argc, char* argv[]) {
    testsupport::setTestEnvironment();
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                          "/tolvarn-test-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
