// Tests of windows and event loops need an application object; the autostart entry, the
// data folder and the settings go to a private home so that tests never touch the user's.
#include "platform/data_folder.h"
#include "support/missing_pictures.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

// Every test starts with the data folder a new process finds, empty: block-write records,
// kept maps and stores, profile tables or a macro file that an earlier test in the same
// process left would make its device's blocks read as damaged or fill its lists.
class FreshDataFolder : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(QDir::Files | QDir::System | QDir::Hidden))
            data.remove(name);
    }
};

} // namespace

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
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    testsupport::failOnMissingPictures();
    return RUN_ALL_TESTS();
}
