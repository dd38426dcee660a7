#include <QCoreApplication>
#include <gmock/gmock.h>

// The update check reports back through the event loop of a Qt application.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
