#include "app/hub_tables.h"
#include "controls/skin_faces.h"
#include "devicepage/ui/device_page.h"
#include "hub_fixture.h"
#include "keyboards/ui/full_keyboard_page.h"
#include "mouse/ui/mouse_model_dlg.h"

#include <QImage>
#include <QTest>

namespace hubtest {
namespace {

using devsim::Product;

QImage shotOf(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window as it stands once it has read its device and stopped changing. A slow read
// can leave two shots alike while it runs, so its workers are waited for first.
QImage settledShot(QWidget& window) {
    if (const auto* page = dynamic_cast<const DevicePage*>(&window)) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->AnyWorkerRunning(); }, 20000));
    }
    QImage shot = shotOf(window);
    for (int tries = 0; tries < 40; ++tries) {
        QTest::qWait(100);
        QImage again = shotOf(window);
        if (again == shot)
            break;
        shot = std::move(again);
    }
    return shot;
}

// The pages kept in the tray hold no decoded picture (backgrounds, faces, the faces'
// backgrounds, key pictures); shown again they decode them anew and look as they did.
TEST_F(HubTest, PagesInTheTrayHoldNoPictureAndLookTheSameWhenShownAgain) {
    for (const Product product : {Product::Zephyk, Product::Harvex, Product::NumPad, Product::Split})
        plug(product);
    startHub();
    struct Page {
        int index;
        UINT tile;
        QImage shot;
    };
    std::vector<Page> pages{{PAGE_INDEX_ZEPHYK, IDC_HUB_ZEPHYK, {}},
                            {PAGE_INDEX_HARVEX, IDC_HUB_HARVEX, {}},
                            {PAGE_INDEX_NUMPAD, IDC_HUB_NUMPAD, {}},
                            {PAGE_INDEX_DORLANITE, IDC_HUB_SPLITKEYBOARD, {}}};
    for (Page& page : pages) {
        post(page.tile);
        ASSERT_NE(pageSlot(page.index), nullptr);
        page.shot = settledShot(*pageSlot(page.index));
        EXPECT_GT(heldSkinFaceCount(), 0U);
    }

    post(IDC_HUB_TO_TRAY);
    EXPECT_EQ(heldSkinFaceCount(), 0U);

    for (const Page& page : pages) {
        SCOPED_TRACE(page.index);
        post(page.tile);
        EXPECT_EQ(shotOf(*pageSlot(page.index)), page.shot);
        post(IDC_HUB_TO_TRAY);
        EXPECT_EQ(heldSkinFaceCount(), 0U);
    }
}

// A page in the tray keeps no thread that only waits for work; a device that comes back while
// it is there is read on new ones, as before.
TEST_F(HubTest, PagesInTheTrayHoldNoWaitingThreadAndStillReadTheirDevice) {
    plug(Product::Harvex);
    devsim::Device& zephyk = plug(Product::Zephyk);
    startHub();
    post(IDC_HUB_HARVEX);
    post(IDC_HUB_ZEPHYK);
    auto* harvex = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEX);
    auto* keyboard = pageSlotAs<FullKeyboardPage>(PAGE_INDEX_ZEPHYK);
    ASSERT_NE(harvex, nullptr);
    ASSERT_NE(keyboard, nullptr);
    const std::vector<DevicePage*> pages{harvex, keyboard};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The keyboard's firmware-information check follows its read.
            return harvex->ReadsDone() >= 1 && keyboard->IsLoaded() && !keyboard->InfoUrl().isEmpty() &&
                   std::none_of(pages.begin(), pages.end(),
                                [](const DevicePage* page) { return page->AnyWorkerRunning(); });
        },
        20000));
    // Done with their reads, the pages still hold the threads they read on.
    for (const DevicePage* page : pages)
        EXPECT_GT(page->ThreadsHeld(), 0) << page->windowTitle().toStdString();

    post(IDC_HUB_TO_TRAY);
    for (const DevicePage* page : pages)
        EXPECT_EQ(page->ThreadsHeld(), 0) << page->windowTitle().toStdString();

    zephyk.unplug();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return keyboard->FirmwareText() == QStringLiteral("DISCONNECTED!"); }, 10000));
    plug(Product::Zephyk).setFirmwareVersion(0x010305);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return keyboard->IsLoaded() && keyboard->FirmwareText() == QStringLiteral("FW Ver 1.35"); },
        10000));
    EXPECT_FALSE(keyboard->isVisible());
}

} // namespace
} // namespace hubtest
