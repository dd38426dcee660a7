// With one device at start the hub makes way for its page: the page is the first window a
// person sees. Its first frame is whole, and it starts reading its device as it always did.
#include "controls/ui/gdip_button.h"
#include "device/hid_protocol.h"
#include "devicepage/ui/device_page.h"
#include "hub_fixture.h"
#include "mouse/settings_by_page.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_button_page.h"
#include "mouse/ui/mouse_color_page.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "mouse/ui/mouse_update_page.h"
#include "platform/clock.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <type_traits>
#include <utility>

#include <QTest>

namespace hubtest {
namespace {

using devsim::Product;

struct FirstPage {
    Product product;
    int pageIndex;
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const FirstPage& page) {
    return out << page.name;
}

const FirstPage kFirstPages[] = {
    {Product::Zephyk, PAGE_INDEX_ZEPHYK, "Zephyk"},
    {Product::Harvex, PAGE_INDEX_HARVEX, "Harvex"},
    {Product::NumPad, PAGE_INDEX_NUMPAD, "NumPad"},
};

// What a page shows: each widget on screen with its place, and the face and texts of each
// skinned button.
std::map<QString, QString> shownWidgets(const QWidget& page) {
    std::map<QString, QString> shown;
    int unnamed = 0;
    for (const QWidget* widget : page.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&page))
            continue;
        const QString name =
            widget->objectName().isEmpty()
                ? QStringLiteral("%1#%2").arg(widget->metaObject()->className()).arg(unnamed++)
                : widget->objectName();
        QString state = QStringLiteral("%1,%2 %3x%4")
                            .arg(widget->x())
                            .arg(widget->y())
                            .arg(widget->width())
                            .arg(widget->height());
        if (const auto* button = qobject_cast<const CGdipButton*>(widget)) {
            const ButtonLook& look = button->Look();
            state += QStringLiteral(" face %1 '%2' '%3' '%4' '%5'")
                         .arg(look.imageId)
                         .arg(look.caption, look.fontCaption, look.upperText, look.lowerText);
        }
        shown[name] = state;
    }
    return shown;
}

// The first paint of the page, as it happens.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(int pageIndex) : m_pageIndex(pageIndex) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool painted = false;
    std::map<QString, QString> shownAtFirstPaint;
    // Called at that paint, with the page.
    std::function<void(QWidget&)> atPaint;

    // The hub's window was handed to the window system to be shown.
    bool hubOnScreen = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWindowType() &&
            watched->objectName() == QLatin1String("TolvarnControlCenterWindow"))
            hubOnScreen = true;
        QWidget* page = pageSlot(m_pageIndex);
        if (event->type() == QEvent::Paint && !painted && page != nullptr && watched == page) {
            painted = true;
            shownAtFirstPaint = shownWidgets(*page);
            if (atPaint)
                atPaint(*page);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_pageIndex;
};

class FirstPageTest : public HubTest, public testing::WithParamInterface<FirstPage> {};

std::string pageName(const testing::TestParamInfo<FirstPage>& page) {
    return page.param.name;
}

INSTANTIATE_TEST_SUITE_P(OneDevice, FirstPageTest, testing::ValuesIn(kFirstPages), pageName);

// The page's first frame has everything it shows once it is set up. The hub it replaces never
// comes on screen meanwhile.
TEST_P(FirstPageTest, ThePageShownInTheHubsPlaceIsPaintedWhole) {
    // At the program's own pace: the page's polls do not come while it is looked at.
    platform::Clock::setScaleForTesting(1.0);
    plug(GetParam().product);
    const FirstPaintWatch watch(GetParam().pageIndex);
    startHub();
    auto* page = pageSlotAs<DevicePage>(GetParam().pageIndex);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(hub().size(), QSize(1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&watch] { return watch.painted; }, 5000));
    settle();
    EXPECT_EQ(watch.shownAtFirstPaint, shownWidgets(*page));

    // The hub was never on screen on the way; shown later, it is.
    EXPECT_FALSE(watch.hubOnScreen);
    hub().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&hub()));
    EXPECT_TRUE(watch.hubOnScreen);
}

// The page reads its device as it did when it was not the first window: its version and its
// data, from the moment it was made.
TEST_P(FirstPageTest, ThePageShownInTheHubsPlaceReadsItsDevice) {
    plug(GetParam().product);
    startHub();
    auto* page = pageSlotAs<DevicePage>(GetParam().pageIndex);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsConnected());
    const auto asked = [this](BYTE command) {
        const auto transcript = bus.simulator().transcript();
        return std::any_of(transcript.begin(), transcript.end(), [command](const auto& entry) {
            return entry.toDevice && entry.report[1] == command;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked(HIDCMD_GET_VERSION) && asked(HIDCMD_READ); }, 10000));
}

// The mouse window's pages made so far, but for the one shown first.
int hiddenMousePages(const QWidget& window) {
    const auto made = [&window](auto* typed) {
        using Page = std::remove_pointer_t<decltype(typed)>;
        return window.findChild<Page*>(QString(), Qt::FindDirectChildrenOnly) != nullptr ? 1 : 0;
    };
    return made(static_cast<MouseSuperspeedPage*>(nullptr)) + made(static_cast<MouseAdvancedPage*>(nullptr)) +
           made(static_cast<MouseColorPage*>(nullptr)) + made(static_cast<MouseButtonPage*>(nullptr)) +
           made(static_cast<MouseUpdatePage*>(nullptr));
}

// The mouse window's first frame waits for none of the pages it does not show; they are all
// made soon after, and a tab shows its page.
TEST_F(HubTest, TheMouseWindowMakesItsHiddenPagesAfterItsFirstFrame) {
    plug(Product::Harvex);
    int madeAtFirstPaint = -1;
    FirstPaintWatch watch(PAGE_INDEX_HARVEX);
    watch.atPaint = [&madeAtFirstPaint](QWidget& window) { madeAtFirstPaint = hiddenMousePages(window); };
    startHub();
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEX);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&watch] { return watch.painted; }, 5000));
    EXPECT_EQ(madeAtFirstPaint, 0);
    EXPECT_TRUE(QTest::qWaitFor([window] { return hiddenMousePages(*window) == 5; }, 5000));
    const MouseCommandIds& ids = window->Params().commands;
    const std::pair<UINT, int> tabs[] = {{ids.tabSuperspeed, MOUSE_PAGE_SUPERSPEED},
                                         {ids.tabAdvanced, MOUSE_PAGE_ADVANCED},
                                         {ids.tabColor, MOUSE_PAGE_COLOR},
                                         {ids.tabButton, MOUSE_PAGE_BUTTON},
                                         {ids.tabStatus, MOUSE_PAGE_STATUS}};
    for (const auto& [tab, index] : tabs) {
        SCOPED_TRACE(index);
        // The tabs take clicks once the mouse was read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->CommandButton(tab)->isEnabled(); }, 10000));
        QTest::mouseClick(window->CommandButton(tab), Qt::LeftButton);
        EXPECT_TRUE(
            QTest::qWaitFor([window, index = index] { return window->Page(index)->isVisible(); }, 5000));
    }
}

} // namespace
} // namespace hubtest
