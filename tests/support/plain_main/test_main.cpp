// The main() of tests without a Qt application.
#include "support/test_environment.h"

#include <gmock/gmock.h>

int main(int argc, char* argv[]) {
    testsupport::setTestEnvironment();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
