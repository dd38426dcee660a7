/*
 * Drives the CInstantDPI popup against a page that records every value handed to it. The tests
 * check how stored and typed values are brought into range, and how the step, again, ok and cancel
 * buttons and the trackbar change the value. They also check what the edit accepts and that the
 * texts and the twice-drawn title fit. Each test first calls ShowFor with the page and a start
 * value, and reaches the buttons by object name.
 */
#include "controls/ui/gdip_button.h"
#include "controls/ui/my_slider_control.h"
#include "mouse/button_functions.h"
#include "mouse/ui/instant_dpi_dlg.h"
#include "support/text_fit/text_fit.h"

#include <vector>

#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>

namespace {

// Stands in for the owner page: each value the popup assigns is appended to values, so a test sees
// both what was handed over and whether anything was.
class RecordingPage : public QWidget, public IInstantDpiOwner {
public:
    void AssignInstantDpi(UINT value) override { values.push_back(value); }
    std::vector<UINT> values;
};

class InstantDpiPopup : public ::testing::Test {
protected:
    RecordingPage page;
    // Declared after page, so the page is already constructed when the popup is built with it.
    CInstantDPI* popup = new CInstantDPI(&page);

    // Finds the button by object name, so the names used here must match the ones the popup gives
    // its buttons.
    void click(const char* name) { popup->findChild<CGdipButton*>(QString::fromLatin1(name))->click(); }
};

TEST_F(InstantDpiPopup, OpensAtTheStoredValueBroughtIntoRange) {
    // Stored values below 100 open at 400 rather than at the bottom of the range, values above the
    // top are clamped (65535 shows 4000), and 2500 stays. The value, the edit text and the
    // trackbar must all agree.
    for (const auto& [stored, shown] : {std::pair{0u, 400u}, {99u, 400u}, {2500u, 2500u}, {65535u, 4000u}}) {
        popup->ShowFor(&page, stored);
        EXPECT_EQ(popup->Value(), shown) << stored;
        EXPECT_EQ(popup->Edit()->text(), QString::number(shown));
        EXPECT_EQ(popup->Trackbar()->GetPos(), static_cast<int>(shown));
    }
}

// Both titles and the buttons' captions fit, clear of each other.
TEST_F(InstantDpiPopup, ItsTextsFit) {
    testsupport::TextFitCheck check;
    popup->ShowFor(&page, 800);
    EXPECT_THAT(check.faults(*popup), testing::IsEmpty());
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(*popup, QStringLiteral("fit_instant_dpi")));
}

// The title stands twice across the head, each copy in white on its own half.
TEST_F(InstantDpiPopup, TheTitleIsDrawnTwice) {
    popup->ShowFor(&page, 800);
    // Converted to RGB32 so every pixel is opaque and can compare equal to qRgb white.
    const QImage picture = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto whitePixels = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += picture.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
        return count;
    };
    // The two areas are the left and right halves of the head, each 131 pixels wide, starting at x
    // 20 and x 151. The second only needs more than half the white pixels of the first.
    const int first = whitePixels(QRect(20, 14, 131, 24));
    const int second = whitePixels(QRect(151, 14, 131, 24));
    EXPECT_GT(first, 50);
    EXPECT_GT(second, first / 2);
}

TEST_F(InstantDpiPopup, StepsStopAtTheEndsAndAgainGoesBackTo400) {
    // 100 is the bottom of the range: decrease holds it, increase steps by one to 101. At 4000
    // increase holds, and again returns to 400.
    popup->ShowFor(&page, 100);
    click("decrease");
    EXPECT_EQ(popup->Value(), 100u);
    click("increase");
    EXPECT_EQ(popup->Value(), 101u);
    popup->SetValue(4000);
    click("increase");
    EXPECT_EQ(popup->Value(), 4000u);
    click("again");
    EXPECT_EQ(popup->Value(), 400u);
}

TEST_F(InstantDpiPopup, OkHandsTheClampedValueOverAndCancelNothing) {
    const std::pair<const char*, UINT> cases[] = {
        {"", 400}, {"50", 400}, {"4000", 4000}, {"4001", 4000}, {"1200", 1200}};
    for (const auto& [text, value] : cases) {
        popup->ShowFor(&page, 800);
        popup->Edit()->setText(QString::fromLatin1(text));
        click("ok");
        EXPECT_FALSE(popup->isVisible());
        ASSERT_FALSE(page.values.empty());
        EXPECT_EQ(page.values.back(), value) << text;
    }
    // Cancel must hand nothing over even with a valid number typed, so the count of handed values
    // must stay the same.
    const std::size_t handed = page.values.size();
    popup->ShowFor(&page, 800);
    popup->Edit()->setText(QStringLiteral("3000"));
    click("cancel");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(page.values.size(), handed);
}

TEST_F(InstantDpiPopup, TheValueEditTakesDigitsOnly) {
    popup->ShowFor(&page, 800);
    popup->Edit()->clear();
    // Only the digits get in, so the mixed input leaves 1500.
    QTest::keyClicks(popup->Edit(), QStringLiteral("-1x5+0 0"));
    EXPECT_EQ(popup->Edit()->text(), QStringLiteral("1500"));
}

TEST_F(InstantDpiPopup, EnterKeepsThePopupOpenWithTheValueInRange) {
    popup->ShowFor(&page, 800);
    popup->Edit()->setText(QStringLiteral("2500"));
    // Return only brings the typed value into the trackbar: the popup stays open and hands nothing
    // to the page.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Trackbar()->GetPos(), 2500);
    EXPECT_TRUE(page.values.empty());
}

TEST_F(InstantDpiPopup, TheTrackbarPicksWholeHundredsAndStaysWhereItWasPut) {
    popup->ShowFor(&page, 800);
    // The value is rounded down to a whole hundred (3999 gives 3900, 150 gives 100), yet the
    // trackbar keeps the exact position it was set to.
    for (const auto& [position, value] : {std::pair{3999, 3900u}, {150, 100u}, {100, 100u}, {4000, 4000u}}) {
        popup->Trackbar()->SetPos(position);
        emit popup->Trackbar()->hScroll(TB_THUMBPOSITION, position);
        EXPECT_EQ(popup->Value(), value) << position;
        EXPECT_EQ(popup->Edit()->text(), QString::number(value));
        EXPECT_EQ(popup->Trackbar()->GetPos(), position);
    }
}

} // namespace
