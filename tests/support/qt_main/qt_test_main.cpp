// Tests of windows and event loops need an application object; the autostart entry, the
// data folder and the settings go to a private home so that tests never touch the user's.
#include "support/missing_pictures.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char* argv[]) {
    testsupport::setTestEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testsupport::failOnMissingPictures();
    return RUN_ALL_TESTS();
}
