#include "app/hub_tables.h"
#include "controls/ui/gdip_button.h"
#include "device/firmware_update_note.h"
#include "device/firmware_update_target.h"
#include "hub_fixture.h"
#include "platform/virtual_hid_bus.h"

#include <mutex>

#include <QFileInfo>
#include <QTest>
#include <QWindow>

namespace hubtest {
namespace {

using devsim::Product;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

void expectTiles(CSplitKeyboardWare& hub) {
    EXPECT_TRUE(hub.isVisible());
    EXPECT_EQ(hub.size(), QSize(800, 681));
    for (const TileLayout& layout : kTileLayout) {
        SCOPED_TRACE(layout.tileId);
        const CGdipButton* tile = hub.Tile(layout.tileId);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->geometry(), QRect(layout.x, layout.y, 185, 291));
        EXPECT_EQ(tile->Look().imageId, layout.pngId);
        // The split keyboard's tile is never shown.
        EXPECT_EQ(tile->isVisible(), layout.tileId != IDC_HUB_SPLITKEYBOARD);
    }
}

TEST_F(HubTest, NoDeviceShowsTheTilesAndStartsTheProgramUpdateCheck) {
    startHub();
    EXPECT_EQ(hub().DeviceCount(), 0);
    expectTiles(hub());
    EXPECT_EQ(updateChecks, 1);
    EXPECT_TRUE(hub().TrayIcon().IsAdded());
    EXPECT_THAT(createdPages(), IsEmpty());

    // A double click on the tray icon checks again and opens nothing.
    hub().TrayIcon().onDoubleClick();
    settle();
    EXPECT_EQ(updateChecks, 2);
    EXPECT_THAT(createdPages(), IsEmpty());
}

// What the hub's window and its tiles go through as the hub comes on screen.
class StartWatch : public QObject {
public:
    StartWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~StartWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Tiles shown while the hub's own window was not yet on screen.
    int tilesShownBeforeTheWindow = 0;
    int tilesShown = 0;
    // The tiles visible when the hub was first painted, by tile id.
    std::vector<UINT> tilesAtFirstPaint;
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* hub = qobject_cast<CSplitKeyboardWare*>(watched);
        if (event->type() == QEvent::Paint && hub != nullptr && !painted) {
            painted = true;
            for (const TileLayout& layout : kTileLayout) {
                if (hub->Tile(layout.tileId)->isVisible())
                    tilesAtFirstPaint.push_back(layout.tileId);
            }
        }
        auto* tile = qobject_cast<CGdipButton*>(watched);
        auto* parent = tile != nullptr ? qobject_cast<CSplitKeyboardWare*>(tile->parentWidget()) : nullptr;
        if (event->type() == QEvent::Show && parent != nullptr) {
            ++tilesShown;
            if (parent->windowHandle() == nullptr || !parent->windowHandle()->isVisible())
                ++tilesShownBeforeTheWindow;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The first widget shown sets up Qt's accessibility, which waits for the session bus: the
// hub's window goes on screen first, and its first frame still has every tile.
TEST_F(HubTest, TheHubsWindowIsOnScreenBeforeItsTilesAndPaintedWithThem) {
    const StartWatch watch;
    startHub();
    ASSERT_TRUE(watch.painted);
    EXPECT_EQ(watch.tilesShownBeforeTheWindow, 0);
    std::vector<UINT> shownTiles;
    for (const TileLayout& layout : kTileLayout) {
        if (layout.shown)
            shownTiles.push_back(layout.tileId);
    }
    EXPECT_EQ(watch.tilesShown, static_cast<int>(shownTiles.size()));
    EXPECT_THAT(watch.tilesAtFirstPaint, ElementsAreArray(shownTiles));
    expectTiles(hub());

    // Back from the tray (a second start's show request: no device, no page), the same tiles.
    post(IDC_HUB_TO_TRAY);
    EXPECT_FALSE(hub().isVisible());
    hub().OnShowRequest();
    settle();
    expectTiles(hub());
}

TEST_F(HubTest, TheSplitKeyboardAloneCountsAsNoDevice) {
    plug(Product::Split);
    startHub();
    EXPECT_EQ(hub().DeviceCount(), 0);
    expectTiles(hub());
    EXPECT_EQ(updateChecks, 1);
    EXPECT_THAT(createdPages(), IsEmpty());
}

TEST_F(HubTest, SeveralDevicesShowTheTilesAndOpenNothing) {
    plug(Product::NumPad);
    plug(Product::Harvex);
    plug(Product::Split);
    startHub();
    EXPECT_EQ(hub().DeviceCount(), 2);
    expectTiles(hub());
    EXPECT_EQ(updateChecks, 0);
    EXPECT_THAT(createdPages(), IsEmpty());
    // The last device of the probe order that answered.
    EXPECT_EQ(hub().LastFound(), PAGE_INDEX_HARVEX);
}

struct OneDevice {
    Product product;
    int pageIndex;
};

class OneDeviceAtStart : public HubTest, public testing::WithParamInterface<OneDevice> {};

TEST_P(OneDeviceAtStart, OpensItsPageAndShrinksTheHubToOnePixel) {
    plug(GetParam().product);
    startHub();
    EXPECT_EQ(hub().DeviceCount(), 1);
    EXPECT_EQ(hub().size(), QSize(1, 1));
    EXPECT_FALSE(hub().isVisible());
    EXPECT_THAT(createdPages(), ElementsAre(GetParam().pageIndex));
    EXPECT_THAT(visiblePages(), ElementsAre(GetParam().pageIndex));
    EXPECT_EQ(hub().LastPage(), GetParam().pageIndex);
    EXPECT_EQ(updateChecks, 0);
    // In the middle of the work area, not where the one-pixel hub would put it.
    const QWidget* page = pageSlot(GetParam().pageIndex);
    EXPECT_EQ(page->pos(), platform::CommandDialog::CentredOnWorkArea(page->size()).topLeft());
}

INSTANTIATE_TEST_SUITE_P(EveryProbedModel, OneDeviceAtStart,
                         testing::Values(OneDevice{Product::NumPad, PAGE_INDEX_NUMPAD},
                                         OneDevice{Product::BleNumPad, PAGE_INDEX_QUILLET},
                                         OneDevice{Product::Marrowin, PAGE_INDEX_AMBREL_FULL},
                                         OneDevice{Product::Zephyk, PAGE_INDEX_ZEPHYK},
                                         OneDevice{Product::Jostrel, PAGE_INDEX_JOSTREL},
                                         OneDevice{Product::Harvex, PAGE_INDEX_HARVEX},
                                         OneDevice{Product::HarvexPro, PAGE_INDEX_HARVEXPRO},
                                         OneDevice{Product::Harvex3389, PAGE_INDEX_HARVEX3389}));

TEST_F(HubTest, ShowAfterTheOnlyDeviceWasUnpluggedReopensItsPage) {
    devsim::Device& zephyk = plug(Product::Zephyk);
    startHub();
    post(IDC_HUB_TO_TRAY);
    EXPECT_THAT(visiblePages(), IsEmpty());

    zephyk.unplug();
    post(ID_TRAY_SHOW);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_ZEPHYK));
}

TEST_F(HubTest, HideSwitchStartsInTheTray) {
    plug(Product::NumPad);
    plug(Product::Zephyk);
    startHub(QStringLiteral("/hide"));
    EXPECT_FALSE(hub().isVisible());
    EXPECT_TRUE(hub().StartedHidden());
    EXPECT_TRUE(hub().TrayIcon().IsAdded());
    EXPECT_FALSE(hub().IsEnded());

    // With several devices a show request waits for a page to have been opened.
    post(ID_TRAY_SHOW);
    EXPECT_THAT(createdPages(), IsEmpty());
    post(ID_TRAY_MARROWIN);
    post(IDC_HUB_TO_TRAY);
    post(ID_TRAY_SHOW);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_AMBREL_FULL));
}

TEST_F(HubTest, HideSwitchWithOneDeviceOpensItsPageOnlyWhenAsked) {
    plug(Product::Jostrel);
    startHub(QStringLiteral("/hide"));
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_EQ(updateChecks, 0);
    post(ID_TRAY_SHOW);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_JOSTREL));
}

TEST_F(HubTest, HideSwitchWithoutANotificationAreaStartsMinimisedAndOpensNothing) {
    CSplitKeyboardWare::AssumeTrayHostForTesting(false);
    plug(Product::Jostrel);
    startHub(QStringLiteral("/hide"));
    EXPECT_TRUE(hub().StartedHidden());
    EXPECT_TRUE(hub().isMinimized());
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_EQ(updateChecks, 0);
    post(ID_TRAY_SHOW);
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_JOSTREL));
}

TEST_F(HubTest, LedSwitchesInTheFirstCopyEndTheHubWithoutATrayIcon) {
    devsim::Device& split = plug(Product::Split);
    plug(Product::NumPad);
    split.setLeds({0, 0, 1, 0, 0, 1});
    startHub(QStringLiteral("led2 on led5 controloff"));
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(hub().Result(), static_cast<int>(IDCANCEL));
    EXPECT_FALSE(hub().TrayIcon().IsAdded());
    EXPECT_FALSE(hub().isVisible());
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_EQ(hub().DeviceCount(), 0);
    const std::array<std::uint8_t, 6> expected{0, 1, 1, 0, 2, 1};
    EXPECT_EQ(split.leds(), expected);
}

// Records which product each probe asks the bus for.
class RecordingBackend final : public platform::HidBackend {
public:
    explicit RecordingBackend(std::string folder) : m_bus(std::move(folder)) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        record(vendorId, productId);
        return m_bus.enumerate(vendorId, productId);
    }
    platform::HidOpenResult open(const std::string& path) override {
        if (const auto info = platform::parseVirtualHidSocketName(
                QFileInfo(QString::fromStdString(path)).fileName().toStdString()))
            record(info->vendorId, info->productId);
        return m_bus.open(path);
    }

    // Products asked for, a repeat of the one before counted once.
    std::vector<std::uint16_t> products() const {
        const std::lock_guard lock(m_mutex);
        return m_products;
    }
    void clear() {
        const std::lock_guard lock(m_mutex);
        m_products.clear();
    }

private:
    void record(std::uint16_t vendorId, std::uint16_t productId) {
        const std::lock_guard lock(m_mutex);
        EXPECT_EQ(vendorId, HID_VID);
        if (m_products.empty() || m_products.back() != productId)
            m_products.push_back(productId);
    }

    platform::VirtualHidBus m_bus;
    mutable std::mutex m_mutex;
    std::vector<std::uint16_t> m_products;
};

// A firmware write cut by the program's end left the Zephyk in its boot loader: after the
// first frame the next start says which device waits there and where to finish; it opens no
// page.
TEST_F(HubTest, ADeviceLeftInItsBootLoaderByACutUpdateIsToldOfAfterTheStart) {
    prompts->allowMessages();
    plug(Product::Zephyk).setMode(devsim::Mode::NanoBootLoader);
    noteFirmwareUpdate(UPDKIND_ZEPHYK);
    startHub();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts->texts().isEmpty(); }, 10000));
    EXPECT_THAT(prompts->texts(), ElementsAre(QStringLiteral(
                                      "The firmware update of the Zephyk did not finish: the Zephyk waits in "
                                      "its boot loader (0x060B:0xE000). Open the Zephyk page to finish the "
                                      "update.")));
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_TRUE(hub().isVisible());
}

TEST_F(HubTest, DevicesAreProbedInTheHubsOrder) {
    plug(Product::Zephyk);
    auto recorder = std::make_shared<RecordingBackend>(bus.folder());
    platform::setHidBackendForTesting(recorder);
    startHub(QStringLiteral("/hide"));
    const std::vector<std::uint16_t> order{PID_NUMPAD,  PID_BLE_NUMPAD, PID_MARROWIN,  PID_ZEPHYK,
                                           PID_JOSTREL, PID_HARVEX,     PID_HARVEXPRO, PID_HARVEX3389};
    EXPECT_THAT(recorder->products(), ElementsAreArray(order));

    // A show request with one device probes all eight again, in the same order.
    recorder->clear();
    platform::PostCommand(&hub(), ID_TRAY_SHOW);
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(recorder->products(), ElementsAreArray(order));
    platform::setHidBackendForTesting(std::make_shared<platform::VirtualHidBus>(bus.folder()));
}

} // namespace
} // namespace hubtest
