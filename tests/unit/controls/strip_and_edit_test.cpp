/*
 * Tests two child widgets. CTestNumPad is used as a message strip on a 1040 by 540 page, 700 by 42
 * at the bottom: it fills with its colour, shows blue text centred only when text is switched on
 * and non-empty, cuts an over-long text at both ends, and stays visible through accept and reject.
 * CReadOnlyEdit paints with a background brush made only by CreateBackgroundBrush and uses a bold
 * font that fits a 16-pixel cell. Its face depends on the default locale.
 */
#include "controls/draw_text.h"
#include "controls/ui/read_only_edit.h"
#include "controls/ui/test_num_pad.h"
#include "widget_helpers.h"

#include <QFontMetrics>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace testing_widgets;

// Counts pixels of one colour.
int count(const QImage& image, QRgb colour) {
    // Only the low 24 bits are compared, so alpha is ignored, and a colour given as 0xRRGGBB
    // matches at any alpha.
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            found += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return found;
}

// m_saved is built from the current default locale before the constructor body runs, so the
// destructor puts back the locale that was in effect before the guard.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

class MessageStrip : public ::testing::Test {
protected:
    void SetUp() override {
        m_page.resize(1040, 540);
        m_strip = new CTestNumPad(&m_page);
        // The fill is set before OnInitDialog, and ASSERT_TRUE stops a test from running on a
        // strip whose initialisation failed.
        m_strip->m_crFill = 0x1A1A1A;
        ASSERT_TRUE(m_strip->OnInitDialog());
        // The 700 by 42 size is the pixel count, 700 × 42, that the plain-band checks expect.
        m_strip->setGeometry(320, 478, 700, 42);
        m_strip->show();
        m_page.show();
    }

    QImage picture() const { return m_strip->grab().toImage(); }

    QWidget m_page;
    CTestNumPad* m_strip = nullptr;
};

TEST_F(MessageStrip, IsAChildWithItsImage) {
    EXPECT_FALSE(m_strip->isWindow());
    EXPECT_TRUE(m_strip->HasStripImage());
}

TEST_F(MessageStrip, WithoutTextIsAPlainBand) {
    m_strip->m_strText = QStringLiteral("A + B");
    // The text is set but m_bShowText is still false, so every pixel is the fill.
    EXPECT_EQ(count(picture(), 0x1A1A1A), 700 * 42);
    m_strip->m_bShowText = true;
    m_strip->m_strText.clear();
    // Showing an empty text also leaves every pixel the fill.
    EXPECT_EQ(count(picture(), 0x1A1A1A), 700 * 42);
}

TEST_F(MessageStrip, ShowsTheTextInBlueCentred) {
    m_strip->m_bShowText = true;
    m_strip->m_strText = QStringLiteral("Shift + A + M-L");
    const QImage image = picture();
    // left and right bound the blue pixels; their midpoint should lie within 6 pixels of 350, half
    // of the strip's width.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0x0000FF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 350, 6);
}

TEST_F(MessageStrip, EnterAndEscapeDoNotCloseIt) {
    // reject and accept are the paths that Escape and Enter take; the strip stays visible after
    // both.
    m_strip->reject();
    m_strip->accept();
    EXPECT_TRUE(m_strip->isVisible());
}

TEST_F(MessageStrip, ALongTextIsCutAtBothEnds) {
    m_strip->m_bShowText = true;
    // 120 W's are wider than 700 pixels. Blue within 12 pixels of both edges shows that the text
    // stays centred and is clipped on both sides instead of starting at the left.
    m_strip->m_strText = QString(QStringLiteral("W")).repeated(120);
    const QImage image = picture();
    const auto blueIn = [&](int x) {
        for (int y = 0; y < image.height(); ++y) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0x0000FF)
                return true;
        }
        return false;
    };
    bool atLeft = false;
    bool atRight = false;
    for (int x = 0; x < 12; ++x) {
        atLeft |= blueIn(x);
        atRight |= blueIn(699 - x);
    }
    EXPECT_TRUE(atLeft);
    EXPECT_TRUE(atRight);
}

TEST_F(MessageStrip, Screenshot) {
    // A white fill for the saved picture.
    m_strip->m_crFill = 0xFFFFFF;
    m_strip->m_bShowText = true;
    m_strip->m_strText = QStringLiteral("Ctrl + Alt + Del");
    ASSERT_TRUE(saveScreenshot(m_strip, QStringLiteral("message_strip.png")));
}

TEST(ReadOnlyEdit, PaintsWithItsBrushAndKeepsItUntilMadeAgain) {
    CReadOnlyEdit edit;
    edit.resize(80, 24);
    edit.setText(QStringLiteral("1600"));
    edit.m_crText = 0xFFFFFF;
    edit.m_crBackground = 0x321D0E;
    // The brush takes m_crBackground at this call; painting uses the brush, not the field.
    edit.CreateBackgroundBrush();
    const QColor first = colorFromRef(0x321D0E);
    EXPECT_EQ(edit.grab().toImage().pixelColor(2, 2), first);
    // White pixels are the text drawn in m_crText.
    EXPECT_GT(count(edit.grab().toImage(), 0xFFFFFF), 0);
    // A new colour without a new brush keeps the old background.
    edit.m_crBackground = 0x1B1B1B;
    EXPECT_EQ(edit.grab().toImage().pixelColor(2, 2), first);
    edit.CreateBackgroundBrush();
    EXPECT_EQ(edit.grab().toImage().pixelColor(2, 2), colorFromRef(0x1B1B1B));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.TextFont().bold());
    // Its font record's height 16 is the cell: a line of text fits 16 pixels.
    EXPECT_LE(QFontMetrics(edit.TextFont()).height(), 16);
}

TEST(ReadOnlyEdit, FaceFollowsTheUserInterfaceLanguage) {
    {
        LocaleGuard korean(QLocale(QLocale::Korean, QLocale::SouthKorea));
        // A CReadOnlyEdit constructed while the default locale is Korean takes the Korean face;
        // the guard restores the locale when the block ends.
        EXPECT_EQ(CReadOnlyEdit().TextFont().family(), QStringLiteral("Visitor TT2 BRK"));
    }
    {
        LocaleGuard swedish(QLocale(QLocale::Swedish, QLocale::Sweden));
        // Under a Swedish default locale the face is Arial.
        EXPECT_EQ(CReadOnlyEdit().TextFont().family(), QStringLiteral("Arial"));
    }
}

} // namespace
