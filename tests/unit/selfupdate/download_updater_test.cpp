#include "app/download_updater.h"
#include "app/program_update.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/static_counter.h"
#include "controls/ui/text_progress_ctrl.h"
#include "e2e/firmware/update_server.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QByteArray kUpdater = QByteArray("MZ updater image ") + QByteArray(200000, 'u');
const QString kServerFailure = QStringLiteral("You can not access the file server.");

TEST(UpdaterAddress, OnlyVerifiedHttpsOrTheLoopbackTestServer) {
    struct Case {
        const char* url;
        bool testBaseSet;
        bool allowed;
    };
    const Case cases[] = {
        {"https://update.tolvarn.example/FW_SW_Download/x.exe", false, true},
        {"https://update.tolvarn.example/FW_SW_Download/x.exe", true, true},
        {"http://update.tolvarn.example/FW_SW_Download/x.exe", false, false},
        {"http://update.tolvarn.example/FW_SW_Download/x.exe", true, false},
        {"http://127.0.0.1:8080/x.exe", true, true},
        {"http://localhost:8080/x.exe", true, true},
        {"http://[::1]:8080/x.exe", true, true},
        {"http://127.9.8.7:8080/x.exe", true, true},
        {"http://[::ffff:127.0.0.1]:8080/x.exe", true, true},
        {"http://10.0.0.1:8080/x.exe", true, false},
        {"http://[::2]:8080/x.exe", true, false},
        {"http://127.0.0.1:8080/x.exe", false, false}, // loopback from the setting alone
        {"http://127.0.0.1.example.com/x.exe", true, false},
        {"ftp://127.0.0.1/x.exe", true, false},
        {"https:///x.exe", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        if (c.testBaseSet)
            qputenv("TOLVARN_UPDATE_BASE", "http://127.0.0.1:1");
        else
            qunsetenv("TOLVARN_UPDATE_BASE");
        EXPECT_EQ(UpdaterUrlProblem(QString::fromLatin1(c.url)).isEmpty(), c.allowed)
            << c.url << (c.testBaseSet ? " with" : " without") << " the test base";
    }
    qunsetenv("TOLVARN_UPDATE_BASE");
}

// The dialog against a loopback update server, with the data folder under a temporary
// home and the test clock.
class UpdaterDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("TOLVARN_UPDATE_BASE", m_server.base().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::Clock::setScaleForTesting(0.01); // the 60 s deadline becomes 600 ms
    }
    void TearDown() override {
        platform::Clock::setScaleForTesting(1.0);
        qunsetenv("TOLVARN_UPDATE_BASE");
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_oldHome);
    }

    QString updaterPath() const {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return documents + QStringLiteral("/TOLVARNCONTROLCENTER/") + QLatin1String(kUpdaterFileName);
    }

    // Runs the dialog modally; ends it from outside when it has not ended in time.
    int runModal(CDownloadUpdater& dialog) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] {
            ADD_FAILURE() << "the dialog did not end by itself";
            dialog.EndDialog(-1);
        });
        guard.start(30000);
        return dialog.DoModal();
    }

    bool waitForPrompts(int count) {
        return QTest::qWaitFor([&] { return m_prompts->texts().size() >= count; }, 30000);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    firmwaretest::UpdateServer m_server;
    testsupport::ScopedScriptedPrompts m_prompts;
};

TEST_F(UpdaterDialog, CompleteDownloadClosesTheDialogAndKeepsTheFileUnrun) {
    m_server.serve(kUpdaterPath, kUpdater);
    CDownloadUpdater dialog;
    EXPECT_EQ(runModal(dialog), static_cast<int>(IDOK));

    EXPECT_EQ(dialog.LocalPath(), updaterPath());
    EXPECT_TRUE(dialog.LocalPath().startsWith(m_home.path()));
    QFile file(dialog.LocalPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kUpdater);
    // Stored as data: nobody can run it by accident.
    EXPECT_FALSE(QFileInfo(dialog.LocalPath()).isExecutable());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                    .match(dialog.Counter()->Text())
                    .hasMatch())
        << dialog.Counter()->Text().toStdString();
    // The bar is shown but stays at the start of its range.
    EXPECT_EQ(dialog.Progress()->GetPos(), 0);
    EXPECT_EQ(dialog.Progress()->GetRange(false), 100);
    EXPECT_TRUE(m_prompts->texts().isEmpty());
}

TEST_F(UpdaterDialog, FailureShowsTheServerTextAndLeavesTheDialogOpen) {
    // An updater of an earlier run goes before the new download, which then fails (404).
    QDir().mkpath(QFileInfo(updaterPath()).absolutePath());
    QFile old(updaterPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old updater");
    old.close();
    m_prompts->expectMessage(kServerFailure);

    CDownloadUpdater dialog;
    dialog.Create(CDownloadUpdater::IDD, nullptr);
    dialog.show();
    ASSERT_TRUE(waitForPrompts(1));
    EXPECT_TRUE(m_prompts->texts().at(0).contains(QStringLiteral("404")));
    EXPECT_FALSE(QFile::exists(updaterPath()));

    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_FALSE(dialog.IsDownloading());
    EXPECT_TRUE(dialog.Timers().IsRunning(CDownloadUpdater::TIMER_ELAPSED));
    // Enter after a failure is a cancel: nothing was downloaded.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
    EXPECT_FALSE(dialog.Timers().IsRunning(CDownloadUpdater::TIMER_ELAPSED));
}

// The borderless dialog shows no button while it works; after a failure its Cancel button
// is the way out.
TEST_F(UpdaterDialog, AfterAFailureItsCancelButtonClosesIt) {
    m_prompts->expectMessage(kServerFailure);
    CDownloadUpdater dialog;
    dialog.Create(CDownloadUpdater::IDD, nullptr);
    EXPECT_TRUE(dialog.CancelButton()->isHidden());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(waitForPrompts(1));
    EXPECT_FALSE(dialog.IsEnded());
    ASSERT_FALSE(dialog.CancelButton()->isHidden());
    // Inside the dialog, clear of the counter and the bar.
    const QRect button = dialog.CancelButton()->geometry();
    EXPECT_TRUE(dialog.rect().contains(button));
    EXPECT_FALSE(button.intersects(dialog.Counter()->geometry()));
    EXPECT_FALSE(button.intersects(dialog.Progress()->geometry()));
    const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_TRUE(dialog.grab().save(pictures + QStringLiteral("/updater_failed.png")));

    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
    EXPECT_FALSE(dialog.Timers().IsRunning(CDownloadUpdater::TIMER_ELAPSED));
}

TEST_F(UpdaterDialog, StalledServerIsAbortedByTheDeadline) {
    m_server.serve(kUpdaterPath, kUpdater);
    m_server.stallAfter(kUpdaterPath, 1000);
    m_prompts->expectMessage(kServerFailure);

    CDownloadUpdater dialog;
    dialog.Create(CDownloadUpdater::IDD, nullptr);
    ASSERT_TRUE(waitForPrompts(1));
    EXPECT_TRUE(m_prompts->texts().at(0).contains(QStringLiteral("stalled")));
    EXPECT_FALSE(QFile::exists(updaterPath())); // no half file
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
}

// A byte every few milliseconds moves the deadline at every byte; the download still fails
// soon after a minute (600 ms here) with less than 1 KiB, and says so as any failure.
TEST_F(UpdaterDialog, ATricklingServerFailsAtTheLowSpeedLimit) {
    m_server.serve(kUpdaterPath, kUpdater);
    m_server.trickle(kUpdaterPath, 1, 5ms);
    m_prompts->expectMessage(kServerFailure);

    CDownloadUpdater dialog;
    dialog.Create(CDownloadUpdater::IDD, nullptr);
    ASSERT_TRUE(waitForPrompts(1));
    EXPECT_TRUE(m_prompts->texts().at(0).contains(QStringLiteral("stalled")));
    EXPECT_FALSE(QFile::exists(updaterPath()));
    EXPECT_TRUE(QDir(QFileInfo(updaterPath()).absolutePath())
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
}

TEST_F(UpdaterDialog, DialogDoesNotEndWhileItsDownloadRunsAndOneRunsAtATime) {
    m_server.serve(kUpdaterPath, kUpdater);
    m_server.stallAfter(kUpdaterPath, 1000);
    platform::Clock::setScaleForTesting(1.0); // the download stays stalled

    CDownloadUpdater first;
    first.Create(CDownloadUpdater::IDD, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.IsDownloading(); }, 10000));
    EXPECT_TRUE(first.CancelButton()->isHidden());

    m_prompts->expectMessage(QStringLiteral("이미 실행중입니다."));
    CDownloadUpdater second;
    second.Create(CDownloadUpdater::IDD, nullptr);
    ASSERT_TRUE(waitForPrompts(1));
    EXPECT_FALSE(second.IsDownloading());

    // Stop only resets the display.
    first.OnCommand(CDownloadUpdater::IDC_UPDATER_STOP);
    EXPECT_EQ(first.Counter()->Text(), QStringLiteral("00:00:00.000"));
    EXPECT_FALSE(first.Timers().IsRunning(CDownloadUpdater::TIMER_ELAPSED));
    // A click on the counter is the dialog's: the time shown stays.
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    const QPoint onCounter = first.Counter()->mapTo(&first, QPoint(20, 10));
    QTest::mouseClick(first.windowHandle(), Qt::LeftButton, Qt::NoModifier, onCounter);
    QTest::mouseClick(first.windowHandle(), Qt::RightButton, Qt::NoModifier, onCounter);
    EXPECT_EQ(first.Counter()->Text(), QStringLiteral("00:00:00.000"));
    EXPECT_TRUE(first.IsDownloading());

    // Enter does nothing while the download runs; Escape stops it, and the dialog ends
    // once its worker has given up, without a failure message.
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_FALSE(first.IsEnded());
    QTest::keyClick(&first, Qt::Key_Escape);
    EXPECT_FALSE(first.IsEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.IsEnded(); }, 10000));
    EXPECT_EQ(first.Result(), static_cast<int>(IDCANCEL));
    EXPECT_EQ(m_prompts->texts().size(), 1);
    EXPECT_FALSE(QFile::exists(updaterPath()));
}

// The start runs under the wait cursor, also while it tells that a download runs already;
// the cursor is the user's again afterwards.
TEST_F(UpdaterDialog, StartRunsUnderTheWaitCursor) {
    m_server.serve(kUpdaterPath, kUpdater);
    m_server.stallAfter(kUpdaterPath, 1000);
    platform::Clock::setScaleForTesting(1.0); // the download stays stalled

    CDownloadUpdater dialog;
    dialog.Create(CDownloadUpdater::IDD, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsDownloading(); }, 10000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Records the cursor each message is shown under.
    struct CursorAtMessage final : platform::Prompts {
        platform::PromptAnswer message(const QString& text, platform::PromptButtons,
                                       platform::PromptIcon) override {
            texts << text;
            const QCursor* cursor = QApplication::overrideCursor();
            shapes.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
            return platform::PromptAnswer::Ok;
        }
        QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
        QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
        bool openUrl(const QString&) override { return false; }
        QStringList texts;
        std::vector<Qt::CursorShape> shapes;
    };
    const auto recording = std::make_shared<CursorAtMessage>();
    platform::setPrompts(recording);
    dialog.OnCommand(CDownloadUpdater::IDC_UPDATER_START);
    ASSERT_EQ(recording->texts, QStringList{QStringLiteral("이미 실행중입니다.")});
    EXPECT_EQ(recording->shapes.at(0), Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsEnded(); }, 10000));
    EXPECT_EQ(recording->texts.size(), 1);
}

} // namespace
