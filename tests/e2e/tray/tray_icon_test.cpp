// The tray icon as desktops report it: some with single activations only, some without a
// notification area until their panel has started.
#include "app/tray_icon.h"
#include "e2e/hub/hub_fixture.h"
#include "platform/clock.h"

#include <memory>

#include <QDeadlineTimer>
#include <QThread>

namespace hubtest {
namespace {

using devsim::Product;
using testing::ElementsAre;
using testing::IsEmpty;

// Runs the event loop until done() holds or a long deadline passes: long enough for any
// timer of the test's scaled clock on a loaded machine.
template <class Done>
bool waitFor(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        settle();
        QThread::msleep(5);
    }
    return done();
}

// Runs the event loop for a while, for things that must not happen.
void idle() {
    const QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) {
        settle();
        QThread::msleep(5);
    }
}

class TrayTest : public HubTest {
protected:
    ~TrayTest() override { CTrayIcon::SetHostCheckForTesting({}); }

    // A hub of the test's own, made (OnInitDialog) and not yet shown.
    static std::unique_ptr<CSplitKeyboardWare> madeHub() {
        auto hub = std::make_unique<CSplitKeyboardWare>(QString());
        hub->SetProgramUpdateCheck([] {});
        hub->Create();
        return hub;
    }
};

TEST_F(TrayTest, ASingleActivationWithoutADoubleClickOpensWhatTheDoubleClickOpens) {
    plug(Product::Jostrel);
    startHub(QStringLiteral("/hide"));
    ASSERT_THAT(createdPages(), IsEmpty());

    hub().TrayIcon().OnActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(waitFor([] { return !visiblePages().empty(); }));
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_JOSTREL));
}

TEST_F(TrayTest, WhereDoubleClicksComeEachOneActsOnceAndSingleClicksDoNothing) {
    startHub(QStringLiteral("/hide")); // no device: each show starts the update check
    ASSERT_EQ(updateChecks, 0);

    // A double click arrives as a single activation followed by the double click.
    hub().TrayIcon().OnActivated(QSystemTrayIcon::Trigger);
    hub().TrayIcon().OnActivated(QSystemTrayIcon::DoubleClick);
    settle();
    EXPECT_EQ(updateChecks, 1);
    idle();
    EXPECT_EQ(updateChecks, 1);

    // This desktop reports double clicks, so a single click is only the start of one.
    hub().TrayIcon().OnActivated(QSystemTrayIcon::Trigger);
    idle();
    EXPECT_EQ(updateChecks, 1);
}

TEST_F(TrayTest, TheIconAppearsWhenANotificationAreaTurnsUpAfterStart) {
    bool areaThere = false;
    CTrayIcon::SetHostCheckForTesting([&areaThere] { return areaThere; });
    CSplitKeyboardWare::AssumeTrayHostForTesting(false);
    plug(Product::NumPad);
    plug(Product::Zephyk);
    startHub(QStringLiteral("/hide"));
    EXPECT_TRUE(hub().TrayIcon().IsAdded());
    EXPECT_FALSE(hub().TrayIcon().HasHost());
    EXPECT_TRUE(hub().isMinimized()); // reachable from the task bar meanwhile

    areaThere = true;
    EXPECT_TRUE(waitFor([this] { return hub().TrayIcon().HasHost(); }));
    // Now the tray holds it, as the switch asked.
    EXPECT_FALSE(hub().isVisible());
}

TEST_F(TrayTest, AnIconRemovedBeforeTheAreaTurnsUpNeverAppears) {
    bool areaThere = false;
    CTrayIcon::SetHostCheckForTesting([&areaThere] { return areaThere; });
    CTrayIcon icon;
    icon.Add(QIcon(), QString::fromLatin1(CTrayIcon::kTip));
    icon.Remove();
    areaThere = true;
    idle();
    EXPECT_FALSE(icon.HasHost());
}

// The hub is put on screen first; the icon follows its first paint.
TEST_F(TrayTest, AShownHubGetsItsIconAfterItsFirstPaint) {
    const std::unique_ptr<CSplitKeyboardWare> hub = madeHub();
    EXPECT_FALSE(hub->TrayIcon().IsAdded());
    hub->show();
    EXPECT_TRUE(waitFor([&hub] { return hub->TrayIcon().IsAdded(); }));
}

TEST_F(TrayTest, AShownHubsIconAppearsWhenANotificationAreaTurnsUpLater) {
    bool areaThere = false;
    CTrayIcon::SetHostCheckForTesting([&areaThere] { return areaThere; });
    CSplitKeyboardWare::AssumeTrayHostForTesting(false);
    startHub();
    EXPECT_TRUE(waitFor([this] { return hub().TrayIcon().IsAdded(); }));
    EXPECT_FALSE(hub().TrayIcon().HasHost());
    areaThere = true;
    EXPECT_TRUE(waitFor([this] { return hub().TrayIcon().HasHost(); }));
    EXPECT_TRUE(hub().isVisible());
}

// One device: its page comes up in place of the hub, and the icon follows it.
TEST_F(TrayTest, TheIconFollowsThePageOpenedInPlaceOfTheHub) {
    plug(Product::NumPad);
    startHub();
    EXPECT_TRUE(waitFor([] { return !visiblePages().empty(); }));
    EXPECT_TRUE(waitFor([this] { return hub().TrayIcon().IsAdded(); }));
}

// Sent to the tray before it was painted, the hub adds its icon at once, so that it can hide.
TEST_F(TrayTest, AHubSentToTheTrayBeforeItsFirstPaintAddsItsIconFirst) {
    const std::unique_ptr<CSplitKeyboardWare> hub = madeHub();
    hub->show();
    hub->OnHideAll();
    EXPECT_TRUE(hub->TrayIcon().IsAdded());
    EXPECT_FALSE(hub->isVisible());
    EXPECT_FALSE(hub->isMinimized());
}

TEST_F(TrayTest, AHubEndedBeforeItsFirstPaintNeverAddsItsIcon) {
    const std::unique_ptr<CSplitKeyboardWare> hub = madeHub();
    hub->show();
    hub->RemoveTrayIconAndPages();
    hub->hide();
    platform::Clock::sleep(CSplitKeyboardWare::kTrayIconLatest);
    idle();
    EXPECT_FALSE(hub->TrayIcon().IsAdded());
}

} // namespace
} // namespace hubtest
