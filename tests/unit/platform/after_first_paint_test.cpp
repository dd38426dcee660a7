#include "platform/clock.h"
#include "platform/ui/after_first_paint.h"

#include <chrono>
#include <vector>

#include <QObject>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Notes whether a call ran while the window was still being painted.
class PaintedWindow : public QWidget {
public:
    bool painting = false;

protected:
    void paintEvent(QPaintEvent*) override {
        painting = true;
        QPainter(this).fillRect(rect(), Qt::darkBlue);
        painting = false;
    }
};

TEST(AfterFirstPaint, EveryWaitingCallRunsOnceAfterTheFirstPaintFromTheEventLoop) {
    QObject context;
    PaintedWindow window;
    window.resize(200, 100);
    std::vector<int> ran;
    bool ranWhilePainting = false;
    for (const int call : {1, 2, 3}) {
        platform::runAfterFirstPaint(
            &context,
            [&, call] {
                ran.push_back(call);
                ranWhilePainting = ranWhilePainting || window.painting;
            },
            1h);
    }
    QTest::qWait(20);
    EXPECT_TRUE(ran.empty()) << "nothing was painted yet";

    window.show();
    QTRY_COMPARE(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(ranWhilePainting);

    // A call made after the paint waits for the next one.
    platform::runAfterFirstPaint(
        &context, [&] { ran.push_back(4); }, 1h);
    QTest::qWait(20);
    EXPECT_EQ(ran.size(), 3u);
    window.update();
    QTRY_COMPARE(ran.size(), 4u);
    window.update();
    QTest::qWait(20);
    EXPECT_EQ(ran.size(), 4u) << "each call runs once";
}

TEST(AfterFirstPaint, AWindowOfOnePixelOrKeptOffTheScreenIsNotSeen) {
    QObject context;
    bool ran = false;
    platform::runAfterFirstPaint(
        &context, [&] { ran = true; }, 1h);

    // As the hub makes way for a page: frameless, at one pixel.
    QWidget dot(nullptr, Qt::Window | Qt::FramelessWindowHint);
    dot.setGeometry(-1, -1, 1, 1);
    dot.show();
    QWidget offScreen;
    offScreen.setAttribute(Qt::WA_DontShowOnScreen);
    offScreen.resize(200, 100);
    offScreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dot));
    QTest::qWait(50);
    EXPECT_FALSE(ran) << dot.size().width() << "x" << dot.size().height();

    PaintedWindow seen;
    seen.resize(200, 100);
    seen.show();
    QTRY_VERIFY(ran);
}

TEST(AfterFirstPaint, ADroppedCallNeverRunsAndAWindowlessStartRunsTheRestLatest) {
    platform::Clock::setScaleForTesting(0.01);
    bool dropped = false;
    bool droppedWithContext = false;
    bool late = false;
    QObject context;
    delete platform::runAfterFirstPaint(
        &context, [&] { dropped = true; }, 10ms)
        .data();
    {
        QObject shortLived;
        platform::runAfterFirstPaint(
            &shortLived, [&] { droppedWithContext = true; }, 10ms);
    }
    platform::runAfterFirstPaint(
        &context, [&] { late = true; }, 1000ms);
    QTRY_VERIFY(late);
    QTest::qWait(50);
    platform::Clock::setScaleForTesting(1.0);
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(droppedWithContext);

    // What ran or was dropped no longer waits: a paint now runs nothing twice.
    PaintedWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    EXPECT_FALSE(dropped);
}

// The latest time is for a window that is not shown: one on screen may be painted late on a
// loaded machine, and its call waits for that paint.
TEST(AfterFirstPaint, AWindowOnScreenWaitsForItsPaintPastTheLatestTime) {
    platform::Clock::setScaleForTesting(0.01);
    PaintedWindow shown;
    shown.resize(200, 100);
    // Shown, but not painted yet.
    shown.setUpdatesEnabled(false);
    shown.show();
    QWidget hidden;
    hidden.resize(200, 100);
    bool shownRan = false;
    bool hiddenRan = false;
    platform::runAfterFirstPaint(
        &shown, [&] { shownRan = true; }, 1000ms);
    platform::runAfterFirstPaint(
        &hidden, [&] { hiddenRan = true; }, 1000ms);
    QTRY_VERIFY(hiddenRan);
    QTest::qWait(50);
    EXPECT_FALSE(shownRan);

    shown.setUpdatesEnabled(true);
    shown.update();
    QTRY_VERIFY(shownRan);
    platform::Clock::setScaleForTesting(1.0);
}

} // namespace
