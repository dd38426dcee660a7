/*
 * Exercises CMySliderControl in a 300 by 60 window: a 245 by 20 slider over the range 0 to 100,
 * and a small focusable neighbour that holds the focus at the start. The fixture records every
 * hScroll signal as a code and a position. It records releasedCapture as the marker code with the
 * position at that moment, so each test compares one ordered list of notifications. Clicks, drags,
 * keys, an empty range, the widest int range and the painted picture are covered, with
 * processEvents run wherever a posted signal has to arrive.
 */
#include "controls/ui/my_slider_control.h"
#include "widget_helpers.h"

#include <cstdint>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using namespace testing_widgets;

// One recorded notification; the defaulted equality lets whole vectors be compared in one
// expectation.
struct Scroll {
    UINT code;
    int position;
    bool operator==(const Scroll&) const = default;
};

class SliderControl : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(300, 60);
        m_slider = new CMySliderControl(&m_window);
        m_slider->setGeometry(10, 20, 245, 20);
        // The 14-pixel thumb width that the tests expect comes from this image.
        m_slider->SetChannelImage(496, 0);
        m_slider->SetRange(0, 100);
        // The neighbour takes the focus first, so a test can tell whether a press moved the focus
        // to the slider.
        m_other = new QWidget(&m_window);
        m_other->setFocusPolicy(Qt::StrongFocus);
        m_other->setGeometry(0, 0, 5, 5);
        QObject::connect(m_slider, &CMySliderControl::hScroll, [this](UINT code, int position) {
            m_scrolls.push_back({code, position});
        });
        QObject::connect(m_slider, &CMySliderControl::releasedCapture, [this] {
            // releasedCapture carries no position, so the slider's position is read at the moment
            // the signal arrives.
            m_scrolls.push_back({kReleased, m_slider->GetPos()});
        });
        showActive(&m_window);
        m_other->setFocus();
        // Lets the show and the focus change take effect before any test starts.
        QApplication::processEvents();
    }

    // A marker code that tells a release apart from the scroll codes these tests expect.
    static constexpr UINT kReleased = 99;
    QWidget m_window;
    CMySliderControl* m_slider = nullptr;
    QWidget* m_other = nullptr;
    std::vector<Scroll> m_scrolls;
};

TEST_F(SliderControl, TheThumbComesFromItsImage) {
    EXPECT_EQ(m_slider->ThumbWidth(), 14);
    EXPECT_EQ(m_slider->ChannelImageId(), 496u);
    EXPECT_EQ(m_slider->GetThumbRect(), QRect(0, 0, 14, 20));
}

TEST_F(SliderControl, AClickBesideTheThumbJumpsTakesTheFocusAndPostsTheNewPosition) {
    // The track is 245 − 14 = 231 pixels, so x 116 is 116 / 231 × 100 = 50.2, which gives 50.
    press(m_slider, {116, 10});
    EXPECT_EQ(m_slider->GetPos(), 50);
    EXPECT_TRUE(m_slider->hasFocus());
    // Posted, not sent.
    EXPECT_TRUE(m_scrolls.empty());
    // Delivering the posted position before the release keeps the order TB_THUMBPOSITION first,
    // then the release.
    QApplication::processEvents();
    release(m_slider, {116, 10});
    QApplication::processEvents();
    EXPECT_EQ(m_scrolls, (std::vector<Scroll>{{TB_THUMBPOSITION, 50}, {kReleased, 50}}));
}

TEST_F(SliderControl, AClickOnTheThumbNeitherMovesNorTakesTheFocusNorPosts) {
    m_slider->SetPos(50);
    const QRect thumb = m_slider->GetThumbRect();
    // Three pixels right of the centre still lies inside the 14-pixel thumb.
    press(m_slider, thumb.center() + QPoint(3, 0));
    QApplication::processEvents();
    EXPECT_EQ(m_slider->GetPos(), 50);
    EXPECT_FALSE(m_slider->hasFocus());
    EXPECT_TRUE(m_scrolls.empty());
}

TEST_F(SliderControl, DraggingWithTheLeftButtonAlonePostsEveryMove) {
    m_slider->SetPos(50);
    press(m_slider, m_slider->GetThumbRect().center());
    // x 150 is 150 / 231 × 100 = 64.9, so it posts 65.
    drag(m_slider, {150, 10});
    drag(m_slider, {150, 12}); // the same position is posted again
    drag(m_slider, {400, 10}); // beyond the right end
    QApplication::processEvents();
    const std::vector<Scroll> expected{
        {TB_THUMBPOSITION, 65}, {TB_THUMBPOSITION, 65}, {TB_THUMBPOSITION, 100}};
    EXPECT_EQ(m_scrolls, expected);
    EXPECT_EQ(m_slider->GetPos(), 100);
    // At the maximum the thumb is flush right, and its right() is 245 − 1 = 244.
    EXPECT_EQ(m_slider->GetThumbRect().right(), 244);
}

TEST_F(SliderControl, DraggingWithShiftCtrlOrAnotherButtonMovesNothing) {
    // None of these moves has the left button alone without a modifier, so the position stays at 0
    // and nothing is recorded.
    drag(m_slider, {150, 10}, Qt::LeftButton, Qt::ShiftModifier);
    drag(m_slider, {150, 10}, Qt::LeftButton, Qt::ControlModifier);
    drag(m_slider, {150, 10}, Qt::LeftButton | Qt::RightButton);
    drag(m_slider, {150, 10}, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(m_slider->GetPos(), 0);
    EXPECT_TRUE(m_scrolls.empty());
}

TEST_F(SliderControl, KeysMoveLikeATrackbarAndEndTheTrack) {
    m_slider->setFocus();
    m_slider->SetRange(100, 4000);
    m_slider->SetPos(800);
    const auto key = [this](int code) {
        // Each key is sent down and then up; in the expected list every key's code is followed by
        // TB_ENDTRACK.
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(m_slider, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
        QApplication::sendEvent(m_slider, &up);
    };
    // Right steps one line: 800 + 1 gives TB_LINEDOWN at 801.
    key(Qt::Key_Right);
    key(Qt::Key_PageUp);
    // End goes to the maximum and reports TB_BOTTOM.
    key(Qt::Key_End);
    // A page is a fifth of the range (780); the minimum holds.
    const std::vector<Scroll> expected{{TB_LINEDOWN, 801}, {TB_ENDTRACK, 801}, {TB_PAGEUP, 100},
                                       {TB_ENDTRACK, 100}, {TB_BOTTOM, 4000},  {TB_ENDTRACK, 4000}};
    EXPECT_EQ(m_scrolls, expected);
}

TEST_F(SliderControl, AnEmptyRangeStillPaintsAndClicks) {
    m_slider->SetRange(30, 30);
    // With minimum equal to maximum, any click yields that one value and the thumb stays at the
    // left edge.
    press(m_slider, {200, 10});
    QApplication::processEvents();
    EXPECT_EQ(m_slider->GetPos(), 30);
    EXPECT_EQ(m_slider->GetThumbRect().left(), 0);
    // A picture that is not null shows that painting the empty range completes.
    EXPECT_FALSE(m_slider->grab().isNull());
}

// A range as wide as an int allows: keys and clicks at both ends neither wrap nor overflow.
TEST_F(SliderControl, TheWidestRangeStaysInRange) {
    m_slider->setFocus();
    m_slider->SetRange(INT32_MIN, INT32_MAX);
    const auto key = [this](int code) {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        // Only the press is sent here; the position checks do not depend on the release.
        QApplication::sendEvent(m_slider, &down);
    };
    // Home sets INT32_MIN; Left and PageUp from there must clamp rather than wrap to large
    // positive values.
    key(Qt::Key_Home);
    key(Qt::Key_Left);
    key(Qt::Key_PageUp);
    EXPECT_EQ(m_slider->GetPos(), INT32_MIN);
    key(Qt::Key_End);
    key(Qt::Key_Right);
    key(Qt::Key_PageDown);
    EXPECT_EQ(m_slider->GetPos(), INT32_MAX);
    // x 244 is the control's right edge, which maps to the maximum without overflowing.
    press(m_slider, {244, 10});
    EXPECT_EQ(m_slider->GetPos(), INT32_MAX);
}

TEST_F(SliderControl, Screenshot) {
    // A position away from both ends, so the thumb's place over the channel is actually tested.
    m_slider->SetPos(60);
    ASSERT_TRUE(saveScreenshot(m_slider, QStringLiteral("slider.png")));
    // The thumb's light face is over the channel at its place, not at the left end.
    const QImage picture = m_slider->grab().toImage();
    const QRect thumb = m_slider->GetThumbRect();
    EXPECT_GT(qGray(picture.pixel(thumb.center())), 120);
    // The channel's groove differs from what lies above it.
    EXPECT_NE(picture.pixel(60, 10), picture.pixel(60, 1));
}

} // namespace
