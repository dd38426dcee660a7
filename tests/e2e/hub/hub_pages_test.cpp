/*
 * Tests of how the hub opens, hides, reuses and destroys its device pages, run against simulated
 * devices through the HubTest fixture. Each case plugs devices, starts the hub and drives it with
 * posted or sent commands, clicks and keys. Most actions settle the event queue before checking,
 * because commands queue further commands. The checks cover which pages exist, which are visible,
 * and whether the hub has ended and its tray icon is gone. Two parameterized suites repeat one
 * check over each way of ending the hub and over each page's buttons.
 */
#include "app/hub_tables.h"
#include "controls/ui/gdip_button.h"
#include "devicepage/ui/device_page.h"
#include "hub_fixture.h"
#include "keyboards/ui/full_keyboard_page.h"
#include "mouse/ui/harvex_dlg.h"

#include <ostream>

#include <QKeyEvent>
#include <QTest>

namespace hubtest {
namespace {

using devsim::Product;
using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(HubTest, ShowReopensTheLastPageAfterEverythingWentToTheTray) {
    plug(Product::NumPad);
    plug(Product::Zephyk);
    startHub();
    // Several devices and no page opened yet: a show request changes nothing.
    post(ID_TRAY_SHOW);
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_TRUE(hub().isVisible());

    // Clicking the tile opens the NumPad page and hides the hub. The hub remembers this page for
    // the later show request.
    QTest::mouseClick(hub().Tile(IDC_HUB_NUMPAD), Qt::LeftButton);
    settle();
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_NUMPAD));
    EXPECT_FALSE(hub().isVisible());

    // The page sends everything to the tray through the hub.
    platform::SendCommand(pageSlot(PAGE_INDEX_NUMPAD), IDCANCEL);
    settle();
    EXPECT_THAT(visiblePages(), IsEmpty());
    EXPECT_FALSE(hub().isVisible());

    // The show request now brings back the page that went to the tray. createdPages still holds
    // only that index, so no other page was made.
    post(ID_TRAY_SHOW);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_NUMPAD));
    EXPECT_THAT(createdPages(), ElementsAre(PAGE_INDEX_NUMPAD));
}

// A hub tile and a tray command open pages alike. Both pages stay created, only the last one
// opened is visible, and LastPage follows the most recent opening.
TEST_F(HubTest, OpeningAPageHidesTheOthers) {
    startHub();
    post(IDC_HUB_ZEPHYK);
    post(ID_TRAY_HARVEX3389);
    EXPECT_THAT(createdPages(), ElementsAre(PAGE_INDEX_ZEPHYK, PAGE_INDEX_HARVEX3389));
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_HARVEX3389));
    post(IDC_HUB_ZEPHYK);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_ZEPHYK));
    EXPECT_EQ(hub().LastPage(), PAGE_INDEX_ZEPHYK);
}

TEST_F(HubTest, EveryTrayDeviceCommandOpensItsPage) {
    startHub();
    // Each tray command paired with the page it must open. ID_TRAY_SPLITKEYBOARD leads to
    // PAGE_INDEX_DORLANITE, and ID_TRAY_MARROWIN to PAGE_INDEX_AMBREL_FULL.
    const std::pair<UINT, int> commands[] = {
        {ID_TRAY_NUMPAD, PAGE_INDEX_NUMPAD},         {ID_TRAY_SPLITKEYBOARD, PAGE_INDEX_DORLANITE},
        {ID_TRAY_MARROWIN, PAGE_INDEX_AMBREL_FULL},  {ID_TRAY_JOSTREL, PAGE_INDEX_JOSTREL},
        {ID_TRAY_HARVEX, PAGE_INDEX_HARVEX},         {ID_TRAY_HARVEXPRO, PAGE_INDEX_HARVEXPRO},
        {ID_TRAY_HARVEX3389, PAGE_INDEX_HARVEX3389}, {ID_TRAY_ZEPHYK, PAGE_INDEX_ZEPHYK},
    };
    for (const auto& [command, page] : commands) {
        SCOPED_TRACE(command);
        post(command);
        // Only the page just opened may be visible, so each command also hides the page the
        // previous one opened.
        EXPECT_THAT(visiblePages(), ElementsAre(page));
    }
}

// ProbeRuns counts the dialog's boot-loader checks. After a trip to the tray and a reopen it must
// still be 1, so reopening reuses the dialog without checking again.
TEST_F(HubTest, AMouseDialogChecksForItsBootLoaderOnlyWhenFirstMade) {
    plug(Product::Harvex);
    plug(Product::NumPad);
    startHub();
    post(IDC_HUB_HARVEX);
    auto* harvex = pageSlotAs<CHarvexDlg>(PAGE_INDEX_HARVEX);
    ASSERT_NE(harvex, nullptr);
    EXPECT_EQ(harvex->ProbeRuns(), 1);
    EXPECT_TRUE(harvex->IsConnected());

    post(IDC_HUB_TO_TRAY);
    post(IDC_HUB_HARVEX);
    EXPECT_EQ(harvex->ProbeRuns(), 1);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_HARVEX));
}

// With one Zephyk at start the hub opens its page, which reads the keyboard and follows it
// alone: other devices do not reach it.
TEST_F(HubTest, APageShowsItsOwnDevice) {
    devsim::Device& zephyk = plug(Product::Zephyk);
    zephyk.setFirmwareVersion(0x010209);
    startHub();
    auto* page = pageSlotAs<FullKeyboardPage>(PAGE_INDEX_ZEPHYK);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->IsLoaded(); }, 10000));
    EXPECT_EQ(page->FirmwareText(), QStringLiteral("FW Ver 1.29"));
    std::size_t mapPieces = 0;
    for (const auto& entry : bus.simulator().transcript()) {
        // The read address is little-endian in report bytes 5 to 7. For example, bytes 0x00, 0x10,
        // 0x02 give 0x021000.
        const DWORD address = entry.report[5] | entry.report[6] << 8 | entry.report[7] << 16;
        if (entry.toDevice && entry.report[1] == HIDCMD_READ && address >= KEYMAP_BLOCK_ADDR &&
            address < KEYMAP_BLOCK_ADDR + FULL_REPROGRAM_BLOCK_SIZE)
            ++mapPieces;
    }
    // Counts the host's read requests that fall inside the key-map block. One page load must read
    // that block in exactly 75 pieces.
    EXPECT_EQ(mapPieces, 75U);
    // A NumPad coming and going must leave the page's firmware text as it was. This shows the page
    // follows only its own keyboard.
    devsim::Device& numPad = plug(Product::NumPad);
    numPad.unplug();
    QTest::qWait(50);
    EXPECT_EQ(page->FirmwareText(), QStringLiteral("FW Ver 1.29"));
    // Losing its own device must turn the page's text to DISCONNECTED!.
    zephyk.unplug();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page->FirmwareText() == QStringLiteral("DISCONNECTED!"); }, 10000));
}

TEST_F(HubTest, ExitDestroysThePagesInTheHubsOrder) {
    startHub();
    // Opened in an order of their own, so the exit's order shows.
    for (const UINT tile :
         {IDC_HUB_HARVEX3389, IDC_HUB_NUMPAD, IDC_HUB_JOSTREL, IDC_HUB_SPLITKEYBOARD, IDC_HUB_HARVEXPRO,
          IDC_HUB_ZEPHYK, IDC_HUB_BLE_NUMPAD, IDC_HUB_HARVEX, IDC_HUB_MARROWIN})
        post(tile);
    ASSERT_EQ(createdPages().size(), 9U);

    // Records the index of each page as it is destroyed. The expected list differs from the
    // opening order, so it shows the hub's own order.
    std::vector<int> destroyed;
    for (int index = PAGE_INDEX_FIRST; index <= PAGE_INDEX_LAST; ++index)
        QObject::connect(pageSlot(index), &QObject::destroyed,
                         [&destroyed, index] { destroyed.push_back(index); });

    // The page's own exit asks the hub to end the program.
    platform::SendCommand(pageSlot(PAGE_INDEX_ZEPHYK), IDOK);
    settle();
    // Destruction starts with the Zephyk page, whose OK began the exit, then follows the hub's
    // fixed order.
    EXPECT_THAT(destroyed, ElementsAre(PAGE_INDEX_ZEPHYK, PAGE_INDEX_DORLANITE, PAGE_INDEX_NUMPAD,
                                       PAGE_INDEX_QUILLET, PAGE_INDEX_AMBREL_FULL, PAGE_INDEX_JOSTREL,
                                       PAGE_INDEX_HARVEX, PAGE_INDEX_HARVEXPRO, PAGE_INDEX_HARVEX3389));
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_FALSE(hub().TrayIcon().IsAdded());
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(hub().Result(), static_cast<int>(IDOK));
}

// With no page ever opened, the tray's exit alone must still remove the icon and end the hub.
TEST_F(HubTest, ExitWithoutPagesRemovesTheTrayIconAndEnds) {
    startHub();
    post(ID_TRAY_EXIT);
    EXPECT_FALSE(hub().TrayIcon().IsAdded());
    EXPECT_TRUE(hub().IsEnded());
}

// Every way a dialog can be told to end leads through the exit's clean-up.
enum class Ending { Ok, Cancel, EnterKey, WindowClose, SystemClose };

class HubEnding : public HubTest, public testing::WithParamInterface<Ending> {};

// Two pages are opened and the hub is shown again first. Each ending must then also destroy both
// pages, not just end the hub.
TEST_P(HubEnding, CleansUpAsTheExitDoes) {
    startHub();
    post(IDC_HUB_NUMPAD);
    post(IDC_HUB_ZEPHYK);
    hub().show();
    switch (GetParam()) {
    case Ending::Ok:
        post(IDOK);
        break;
    case Ending::Cancel:
        post(IDCANCEL);
        break;
    case Ending::EnterKey:
        QTest::keyClick(&hub(), Qt::Key_Return);
        break;
    case Ending::WindowClose:
        hub().close();
        break;
    case Ending::SystemClose:
        // A system close is driven through reject().
        hub().reject();
        break;
    }
    settle();
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_FALSE(hub().TrayIcon().IsAdded());
    EXPECT_THAT(createdPages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, HubEnding,
                         testing::Values(Ending::Ok, Ending::Cancel, Ending::EnterKey, Ending::WindowClose,
                                         Ending::SystemClose));

// Escape, unlike Enter, must leave the hub running, visible and in the tray.
TEST_F(HubTest, EscapeNeverEndsTheHub) {
    startHub();
    QTest::keyClick(&hub(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(hub().IsEnded());
    EXPECT_TRUE(hub().isVisible());
    EXPECT_TRUE(hub().TrayIcon().IsAdded());
}

// Closing the page's window only sends everything to the tray. After the show request brings the
// page back, its OK ends the program and destroys every page.
TEST_F(HubTest, ClosingAPageSendsEverythingToTheTrayAndItsOkEndsTheProgram) {
    plug(Product::NumPad);
    startHub();
    ASSERT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_NUMPAD));
    pageSlot(PAGE_INDEX_NUMPAD)->close();
    settle();
    EXPECT_THAT(visiblePages(), IsEmpty());
    EXPECT_FALSE(hub().IsEnded());

    post(ID_TRAY_SHOW);
    platform::SendCommand(pageSlot(PAGE_INDEX_NUMPAD), IDOK);
    settle();
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_THAT(createdPages(), IsEmpty());
}

// One case: the tile that opens the page, the page's index, the command sent to it, and whether
// the hub must end.
struct PageEnding {
    UINT tile;
    int pageIndex;
    UINT command;
    bool endsProgram;
};

// Lets gtest name a failing case by page and command.
void PrintTo(const PageEnding& ending, std::ostream* out) {
    *out << "page " << ending.pageIndex << " command " << ending.command;
}

class PageButtons : public HubTest, public testing::WithParamInterface<PageEnding> {};

// OK and Cancel of the keyboard pages end the program, the keypads' OK does, a mouse
// dialog's OK and Cancel only send everything to the tray.
TEST_P(PageButtons, PostToTheHubAsTheModelAsks) {
    startHub();
    post(GetParam().tile);
    ASSERT_THAT(visiblePages(), ElementsAre(GetParam().pageIndex));
    platform::SendCommand(pageSlot(GetParam().pageIndex), GetParam().command);
    settle();
    EXPECT_EQ(hub().IsEnded(), GetParam().endsProgram);
    // An ending command leaves no page at all. Otherwise the page stays created but hidden.
    if (GetParam().endsProgram) {
        EXPECT_THAT(createdPages(), IsEmpty());
    } else {
        EXPECT_THAT(visiblePages(), IsEmpty());
        EXPECT_THAT(createdPages(), ElementsAre(GetParam().pageIndex));
    }
}

// Jostrel's Cancel and Harvex's OK only go to the tray. Harvex3389 uses the exit command from its
// model parameters, and that command ends the program.
INSTANTIATE_TEST_SUITE_P(
    Models, PageButtons,
    testing::Values(PageEnding{IDC_HUB_ZEPHYK, PAGE_INDEX_ZEPHYK, IDOK, true},
                    PageEnding{IDC_HUB_ZEPHYK, PAGE_INDEX_ZEPHYK, IDCANCEL, true},
                    PageEnding{IDC_HUB_MARROWIN, PAGE_INDEX_AMBREL_FULL, IDCANCEL, true},
                    PageEnding{IDC_HUB_SPLITKEYBOARD, PAGE_INDEX_DORLANITE, IDCANCEL, true},
                    PageEnding{IDC_HUB_BLE_NUMPAD, PAGE_INDEX_QUILLET, IDOK, true},
                    PageEnding{IDC_HUB_HARVEX, PAGE_INDEX_HARVEX, IDOK, false},
                    PageEnding{IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL, IDCANCEL, false},
                    PageEnding{IDC_HUB_HARVEX3389, PAGE_INDEX_HARVEX3389,
                               mouseModelParams(MouseModel::Harvex3389).commands.exit, true}));

TEST_F(HubTest, APageAsksTheHubForTheProgramUpdateCheck) {
    plug(Product::Jostrel);
    startHub();
    ASSERT_EQ(updateChecks, 0);
    // The request reaches the callback startHub installed, which counts update checks.
    pageSlotAs<DevicePage>(PAGE_INDEX_JOSTREL)->PostToHub(ID_TRAY_SWINFO);
    settle();
    EXPECT_EQ(updateChecks, 1);
}

TEST_F(HubTest, TheHubIsMovedByDraggingIt) {
    startHub();
    const QPoint before = hub().pos();
    // Press at (400, 30), move to (440, 50) with the left button held, then release there. The hub
    // must move by the difference, (40, 20).
    QTest::mousePress(&hub(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 30));
    // The move event is built by hand so its global position matches the local one through
    // mapToGlobal.
    QMouseEvent move(QEvent::MouseMove, QPointF(440, 50), hub().mapToGlobal(QPointF(440, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&hub(), &move);
    QTest::mouseRelease(&hub(), Qt::LeftButton, Qt::NoModifier, QPoint(440, 50));
    EXPECT_EQ(hub().pos(), before + QPoint(40, 20));
}

} // namespace
} // namespace hubtest
