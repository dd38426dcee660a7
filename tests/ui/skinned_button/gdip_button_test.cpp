#include "controls/draw_text.h"
#include "controls/mem_cdc.h"
#include "controls/skin_faces.h"
#include "controls/ui/gdip_button.h"
#include "platform/clock.h"
#include "platform/resource_images.h"
#include "platform/window_timers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QAccessible>
#include <QEnterEvent>
#include <QKeySequence>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gmock/gmock.h>

namespace {

constexpr UINT kFace = 302;        // a hub tile: 185 x 291
constexpr UINT kCheckedFace = 303; // another tile of the same size
const QColor kParentColour(40, 90, 160);

int distance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A button on a parent of one plain colour, grabbed off screen.
class SkinnedButton : public testing::Test {
protected:
    SkinnedButton() {
        parent.resize(220, 320);
        button = new CGdipButton(&parent);
        button->setGeometry(10, 10, 185, 291);
        QImage picture(parent.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(kParentColour);
        button->SetBackground(picture);
        parent.show();
    }
    void setFace(UINT id = kFace) { button->Look().imageId = id; }
    QImage shot() { return button->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    void hover() {
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), button->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(button, &enter);
    }

    // Points well inside the face, away from its rounded edge.
    template <typename Check>
    void forInterior(const QImage& image, Check check) {
        for (int y = 20; y < image.height() - 20; y += 7) {
            for (int x = 20; x < image.width() - 20; x += 7)
                check(x, y);
        }
    }

    QWidget parent;
    CGdipButton* button;
};

TEST_F(SkinnedButton, PressedShowsTheFaceOnePixelRightAndDown) {
    setFace();
    const QImage normal = shot();
    button->setDown(true);
    const QImage pressed = shot();
    int mismatches = 0;
    forInterior(normal, [&](int x, int y) {
        if (distance(pressed.pixel(x + 1, y + 1), normal.pixel(x, y)) > 1)
            ++mismatches;
    });
    EXPECT_EQ(mismatches, 0);
    EXPECT_NE(pressed, normal);
    // The face moved off the first column: the parent shows there.
    EXPECT_LE(distance(pressed.pixel(0, 150), kParentColour.rgb()), 1);
}

TEST_F(SkinnedButton, HoverBrightensTheFace) {
    setFace();
    const QImage normal = shot();
    hover();
    EXPECT_TRUE(button->IsHot());
    const QImage hot = shot();
    int mismatches = 0;
    forInterior(normal, [&](int x, int y) {
        const QRgb before = normal.pixel(x, y);
        const auto brighter = [](int value) {
            return std::min(255, static_cast<int>(std::lround(1.05 * value + 12.75)));
        };
        const QRgb expected = qRgb(brighter(qRed(before)), brighter(qGreen(before)), brighter(qBlue(before)));
        if (distance(hot.pixel(x, y), expected) > 2)
            ++mismatches;
    });
    EXPECT_EQ(mismatches, 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(shot(), normal);
}

TEST_F(SkinnedButton, DisabledLookIsGreyEvenWhilePressedOrHovered) {
    setFace();
    const QImage normal = shot();
    button->Look().disabledLook = true;
    button->setDown(true);
    hover();
    const QImage grey = shot();
    int mismatches = 0;
    forInterior(normal, [&](int x, int y) {
        const QRgb before = normal.pixel(x, y);
        const int value =
            static_cast<int>(std::lround(0.3 * qRed(before) + 0.59 * qGreen(before) + 0.11 * qBlue(before)));
        if (distance(grey.pixel(x, y), qRgb(value, value, value)) > 2)
            ++mismatches;
    });
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SkinnedButton, ACheckedCheckBoxShowsARedFrameAndAnswersOne) {
    setFace();
    button->SetCheckBoxStyle(true);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->GetCheck(), 1);
    const QImage checked = shot();
    for (const QPoint point : {QPoint(0, 150), QPoint(184, 150), QPoint(90, 0), QPoint(90, 290)}) {
        SCOPED_TRACE(point.x() * 1000 + point.y());
        EXPECT_LE(distance(checked.pixel(point), qRgb(255, 0, 0)), 2);
    }

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->GetCheck(), 0);
    EXPECT_GT(distance(shot().pixel(0, 150), qRgb(255, 0, 0)), 40);

    // Indeterminate checks it too; a button that is no check box ignores the check.
    button->SetCheck(2);
    EXPECT_EQ(button->GetCheck(), 1);
    CGdipButton plain(&parent);
    plain.SetCheck(1);
    EXPECT_EQ(plain.GetCheck(), 0);
}

TEST_F(SkinnedButton, TheCheckedLookUsesTheCheckedFaceWithoutAFrame) {
    setFace();
    button->SetCheckBoxStyle(true);
    button->Look().hasCheckedImage = true;
    button->Look().checkedImageId = kCheckedFace;
    const QImage normal = shot();
    button->SetCheck(1);
    button->SetCheckedLook(true);
    const QImage checkedLook = shot();
    EXPECT_NE(checkedLook, normal);
    EXPECT_GT(distance(checkedLook.pixel(0, 150), qRgb(255, 0, 0)), 40);
    // The checked face itself, drawn over the parent.
    QImage expected(button->size(), QImage::Format_ARGB32);
    expected.fill(kParentColour);
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), platform::loadPngResource(kCheckedFace));
    }
    int mismatches = 0;
    forInterior(expected, [&](int x, int y) {
        if (distance(checkedLook.pixel(x, y), expected.pixel(x, y)) > 2)
            ++mismatches;
    });
    EXPECT_EQ(mismatches, 0);

    // Leaving the checked look also unchecks.
    button->SetCheckedLook(false);
    EXPECT_EQ(button->GetCheck(), 0);
    EXPECT_EQ(shot(), normal);
}

TEST_F(SkinnedButton, ANewFaceShowsOnlyAfterTheImagesAreReset) {
    setFace();
    const QImage first = shot();
    setFace(kCheckedFace);
    EXPECT_EQ(shot(), first);
    button->ResetStateImages();
    EXPECT_NE(shot(), first);
}

// Faces are decoded when a button is first painted, once for every button that shows them,
// and let go of with the last one.
TEST(SkinnedButtonFaces, AreSharedByTheButtonsOfOneFaceAndGoWithTheLast) {
    QWidget parent;
    parent.resize(400, 320);
    auto* first = new CGdipButton(&parent);
    auto* second = new CGdipButton(&parent);
    for (CGdipButton* button : {first, second}) {
        button->Look().imageId = kFace;
        button->setGeometry(button == first ? 0 : 200, 0, 185, 291);
    }
    EXPECT_FALSE(first->ImagesBuilt());
    const std::weak_ptr<const SkinFace> face = sharedSkinFace(kFace);
    EXPECT_TRUE(face.expired());

    const QImage firstShot = first->grab().toImage();
    const QImage secondShot = second->grab().toImage();
    EXPECT_TRUE(first->ImagesBuilt());
    EXPECT_EQ(firstShot, secondShot);
    const std::weak_ptr<const SkinFace> shared = sharedSkinFace(kFace);
    EXPECT_EQ(shared.use_count(), 2);

    delete first;
    EXPECT_EQ(shared.use_count(), 1);
    second->ResetStateImages();
    EXPECT_TRUE(shared.expired());
    // Painted again, the button takes its face anew.
    EXPECT_EQ(second->grab().toImage(), secondShot);
}

// A hidden button lets go of its faces; shown again it takes the same ones, and a face written
// into its look meanwhile still waits for ResetStateImages.
TEST_F(SkinnedButton, AHiddenButtonHoldsNoFaceAndShowsTheSameOneAgain) {
    setFace();
    const QImage before = shot();
    parent.hide();
    EXPECT_FALSE(isSkinFaceHeld(kFace));
    setFace(kCheckedFace);
    parent.show();
    EXPECT_EQ(shot(), before);
    button->ResetStateImages();
    EXPECT_NE(shot(), before);
}

// A background taken from the parent's skin picture goes with the faces while the button is
// hidden, itself or with its window, and comes back the same when it is shown again.
TEST_F(SkinnedButton, ABackgroundPictureIsHeldOnlyWhileTheButtonIsShown) {
    constexpr UINT kPicture = 305; // the hub's picture, 800 x 681
    const QImage picture = platform::loadPngResource(kPicture);
    ASSERT_FALSE(picture.isNull());
    setFace();
    // The parent's picture lies 30 pixels left of and above the parent's corner.
    button->SetBackgroundPicture(kPicture, QPoint(-30, -30));
    const QImage before = shot();
    EXPECT_TRUE(isSkinFaceHeld(kPicture));
    // The face's rounded corner shows the picture's pixel under the button's corner.
    EXPECT_LE(distance(before.pixel(0, 0), picture.pixel(40, 40)), 1);

    for (QWidget* hidden : {static_cast<QWidget*>(&parent), static_cast<QWidget*>(button)}) {
        hidden->hide();
        EXPECT_FALSE(isSkinFaceHeld(kPicture));
        EXPECT_FALSE(isSkinFaceHeld(kFace));
        hidden->show();
        EXPECT_EQ(shot(), before);
        EXPECT_TRUE(isSkinFaceHeld(kPicture));
    }
    // The looks keep the background they were built with until they are reset.
    button->SetBackgroundPicture(kPicture, QPoint(-60, -30));
    EXPECT_EQ(shot(), before);
    button->ResetStateImages();
    EXPECT_LE(distance(shot().pixel(0, 0), picture.pixel(70, 40)), 1);
}

// The background is the parent's picture as it was when it was taken, whether the parent was
// still painting it or paints it again later.
TEST_F(SkinnedButton, TheBackgroundStaysAsItWasTaken) {
    setFace();
    QImage picture(parent.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    button->SetBackground(picture);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), Qt::white);
    }
    // The face's rounded corner shows what lies under it.
    EXPECT_LE(distance(shot().pixel(0, 0), QColor(Qt::darkGreen).rgb()), 1);

    QImage target(parent.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter targetPainter(&target);
    {
        CMemCDC memory(&targetPainter);
        memory.fillRect(QRect(QPoint(0, 0), parent.size()), Qt::darkBlue);
        button->SetBackground(memory);
        memory.fillRect(QRect(QPoint(0, 0), parent.size()), Qt::yellow);
    }
    button->ResetStateImages();
    EXPECT_LE(distance(shot().pixel(0, 0), QColor(Qt::darkBlue).rgb()), 1);
}

// The bounding box of the pixels of one colour.
QRect areaOf(const QImage& image, QRgb colour) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (distance(image.pixel(x, y), colour) <= 8)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

TEST_F(SkinnedButton, TextsStayInTheirRegionsAndATintLiesUnderThem) {
    // Without a face no images are built; texts, tint and frame are still drawn.
    const QFont font = makeFont(24, 700, QStringLiteral("Arial"));
    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const COLORREF green = RGB(0, 255, 0);
    const COLORREF yellow = RGB(255, 255, 0);
    const COLORREF magenta = RGB(255, 0, 255);
    button->Look().cornerText = QStringLiteral("MM");
    button->Look().cornerFont = font;
    button->Look().cornerColour = green;
    button->SetUpperText(QStringLiteral("MM"), font, kFormat, yellow);
    button->SetLowerText(QStringLiteral("MM"), font, kFormat, magenta);
    const int w = button->width();
    const int h = button->height();
    const QImage image = shot();
    EXPECT_FALSE(button->ImagesBuilt());

    const QRect corner = areaOf(image, qRgb(0, 255, 0));
    const QRect upper = areaOf(image, qRgb(255, 255, 0));
    const QRect lower = areaOf(image, qRgb(255, 0, 255));
    ASSERT_FALSE(corner.isEmpty());
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_TRUE(QRect(0, 0, w / 3, h / 3).contains(corner));
    EXPECT_TRUE(QRect(w / 3, 0, w - w / 3, h / 3).contains(upper));
    EXPECT_TRUE(QRect(0, h / 3, w, h - h / 3).contains(lower));
    // Centred in their regions.
    EXPECT_NEAR(corner.center().x(), w / 6, 3);
    EXPECT_NEAR(upper.center().x(), (w / 3 + w) / 2, 3);
    EXPECT_NEAR(lower.center().y(), (h / 3 + h) / 2, 3);

    // A tint changes the face but not the region texts over it.
    button->Look().tint = RGB(255, 0, 0);
    const QImage tinted = shot();
    EXPECT_EQ(areaOf(tinted, qRgb(255, 0, 255)), lower);
    EXPECT_GT(distance(tinted.pixel(w / 2, 5), image.pixel(w / 2, 5)), 10);
}

// A double click is two presses; a button that asks for it (with a checked face) also flips
// its checked look, and unchecks when it leaves it.
TEST_F(SkinnedButton, ADoubleClickFlipsTheCheckedLookOnlyWhereTheButtonAsks) {
    setFace();
    const struct {
        const char* what;
        bool toggles;
        bool hasCheckedImage;
        bool flips;
    } cases[] = {
        {"asks, with a checked face", true, true, true},
        {"asks, without a checked face", true, false, false},
        {"does not ask", false, true, false},
    };
    // As the system delivers one: press, release, the double click in place of the second
    // press, release.
    const auto doubleClick = [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseDClick(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button->Look().doubleClickToggles = c.toggles;
        button->Look().hasCheckedImage = c.hasCheckedImage;
        button->Look().checkedImageId = c.hasCheckedImage ? kCheckedFace : 0;
        button->Look().checkedLook = false;
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        doubleClick();
        EXPECT_EQ(clicks.count(), 2);
        EXPECT_EQ(button->Look().checkedLook, c.flips);
        // Leaving the checked look clears the check.
        button->Look().checked = true;
        doubleClick();
        EXPECT_FALSE(button->Look().checkedLook);
        EXPECT_EQ(button->Look().checked, !c.flips);
    }
}

TEST_F(SkinnedButton, AnOverlayHidesTheCaptionUntilItIsRemoved) {
    button->SetCaption(QStringLiteral("MMM"), DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(0, 255, 0));
    EXPECT_FALSE(areaOf(shot(), qRgb(0, 255, 0)).isEmpty());
    button->SetOverlayImage(kCheckedFace);
    EXPECT_TRUE(areaOf(shot(), qRgb(0, 255, 0)).isEmpty());
    button->SetOverlayImage(0);
    EXPECT_FALSE(areaOf(shot(), qRgb(0, 255, 0)).isEmpty());
}

class AutoRepeat : public SkinnedButton {
protected:
    AutoRepeat() {
        setFace();
        button->Look().autoRepeat = true;
    }
    ~AutoRepeat() override { platform::Clock::setScaleForTesting(1.0); }
};

TEST_F(AutoRepeat, FirstAfterASecondThenTenEveryTenthThenEveryHundredth) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->IsHeld());
    EXPECT_EQ(button->Timers().Period(CGdipButton::kRepeatTimer), 1000);

    std::vector<int> periods;
    for (int tick = 0; tick < 12; ++tick) {
        button->OnTimer(CGdipButton::kRepeatTimer);
        periods.push_back(button->Timers().Period(CGdipButton::kRepeatTimer));
    }
    EXPECT_THAT(periods, testing::ElementsAre(100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 10, 10));
    EXPECT_EQ(clicks.count(), 12);

    // Release: the ordinary click, and the timer stops.
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 13);
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kRepeatTimer));
    EXPECT_EQ(button->RepeatTicks(), 0);
    // A tick that was already due when the button came up only stops the timer.
    button->OnTimer(CGdipButton::kRepeatTimer);
    EXPECT_EQ(clicks.count(), 13);
}

TEST_F(AutoRepeat, RunsOnTheTestClockAndRepeatsDoNotFlipTheCheck) {
    platform::Clock::setScaleForTesting(0.01);
    button->SetCheckBoxStyle(true);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(clicks.count() >= 15, 5000);
    EXPECT_GT(button->RepeatTicks(), 10);
    EXPECT_EQ(button->GetCheck(), 0);
    const int repeats = static_cast<int>(clicks.count());
    QTest::mouseRelease(button, Qt::LeftButton);
    // The release's click is the only one that flips the check.
    EXPECT_EQ(clicks.count(), repeats + 1);
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kRepeatTimer));
}

// A held button that is hidden or disabled gets no release; its repeats stop all the same.
class AutoRepeatInterrupted : public AutoRepeat, public testing::WithParamInterface<bool> {};

TEST_P(AutoRepeatInterrupted, StopsWhenTheButtonCannotBeReleased) {
    platform::Clock::setScaleForTesting(0.01);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(clicks.count() >= 2, 5000);
    if (GetParam())
        button->hide();
    else
        button->setEnabled(false);
    EXPECT_FALSE(button->IsHeld());
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kRepeatTimer));
    const auto repeats = clicks.count();
    QTest::qWait(50);
    EXPECT_EQ(clicks.count(), repeats);
}

INSTANTIATE_TEST_SUITE_P(HiddenOrDisabled, AutoRepeatInterrupted, testing::Bool());

class ButtonToolTip : public SkinnedButton {
protected:
    ButtonToolTip() { setFace(); }
    ~ButtonToolTip() override {
        QToolTip::hideText();
        platform::Clock::setScaleForTesting(1.0);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(button, &event);
    }
};

// The owner's rich text is shown as it is given: its markup formats, its escaped values read
// as the text they stand for, once.
TEST_F(ButtonToolTip, ShowsTheOwnersRichTextAfterTheHoverDelay) {
    const QString html =
        QStringLiteral("<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center>"
                       "<h2><font color=white>a&lt;b&gt; &amp;amp;</h2></center>");
    button->SetToolTipText(html, true);
    EXPECT_FALSE(QToolTip::isVisible()); // not hovered
    hover();
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(button->Timers().Period(CGdipButton::kToolTipTimer), 100);
    button->OnTimer(CGdipButton::kToolTipTimer);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kToolTipTimer));
    EXPECT_EQ(QToolTip::text(), html);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    const QString plain = shown.toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("Replaced Key"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("a<b> &amp;"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("<h2>")));
    EXPECT_FALSE(plain.contains(QStringLiteral("&lt;")));

    // A new text while the tip is shown replaces it at once.
    button->SetToolTipText(QStringLiteral("<center><h2>Key</h2></center>"), true);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("<center><h2>Key</h2></center>"));
}

TEST_F(ButtonToolTip, LeavingBeforeTheDelayShowsNothing) {
    button->SetToolTipText(QStringLiteral("<b>Key</b>"), true);
    hover();
    leave();
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kToolTipTimer));
    button->OnTimer(CGdipButton::kToolTipTimer); // a tick already due
    EXPECT_FALSE(QToolTip::isVisible());
}

// On the test clock: shown a tenth of a second after the hover, gone five seconds later.
TEST_F(ButtonToolTip, AppearsAndGoesOnTheProgramsClock) {
    platform::Clock::setScaleForTesting(0.01);
    button->SetToolTipText(QStringLiteral("<b>Key</b>"), true);
    hover();
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
}

TEST_F(SkinnedButton, WithoutAutoRepeatHoldingSendsNothingUntilRelease) {
    setFace();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->Timers().IsRunning(CGdipButton::kRepeatTimer));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace

// A skinned button tells a screen reader what Qt tells of any other button: a plain one of
// Qt's own kind is the measure, in each state.
class PlainButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

struct AccessibleCase {
    const char* name;
    std::function<void(QAbstractButton&)> set;
};

void PrintTo(const AccessibleCase& c, std::ostream* out) {
    *out << c.name;
}

class SkinnedButtonAccessible : public testing::TestWithParam<AccessibleCase> {};

TEST_P(SkinnedButtonAccessible, TellsWhatQtTellsOfAPlainButton) {
    QWidget parent;
    auto* skinned = new CGdipButton(&parent);
    auto* plain = new PlainButton(&parent);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(skinned), static_cast<QAbstractButton*>(plain)}) {
        button->resize(40, 20);
        GetParam().set(*button);
    }
    parent.show();
    QAccessibleInterface* mine = QAccessible::queryAccessibleInterface(skinned);
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(plain);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(qts, nullptr);
    EXPECT_EQ(mine->role(), qts->role());
    EXPECT_EQ(mine->text(QAccessible::Name), qts->text(QAccessible::Name));
    EXPECT_EQ(mine->text(QAccessible::Description), qts->text(QAccessible::Description));
    const QAccessible::State a = mine->state();
    const QAccessible::State b = qts->state();
    EXPECT_EQ(a.disabled, b.disabled);
    EXPECT_EQ(a.focusable, b.focusable);
    EXPECT_EQ(a.checkable, b.checkable);
    EXPECT_EQ(a.checked, b.checked);
    EXPECT_EQ(a.pressed, b.pressed);
    EXPECT_EQ(a.invisible, b.invisible);
    QAccessibleActionInterface* myActions = mine->actionInterface();
    QAccessibleActionInterface* qtsActions = qts->actionInterface();
    ASSERT_NE(myActions, nullptr);
    ASSERT_NE(qtsActions, nullptr);
    EXPECT_EQ(myActions->actionNames(), qtsActions->actionNames());
    for (const QString& action : qtsActions->actionNames())
        EXPECT_EQ(myActions->keyBindingsForAction(action), qtsActions->keyBindingsForAction(action))
            << action.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, SkinnedButtonAccessible,
    testing::Values(
        AccessibleCase{"plain", [](QAbstractButton&) {}},
        AccessibleCase{"named", [](QAbstractButton& b) { b.setAccessibleName(QStringLiteral("Apply")); }},
        AccessibleCase{"with text", [](QAbstractButton& b) { b.setText(QStringLiteral("&Save && go")); }},
        AccessibleCase{"described",
                       [](QAbstractButton& b) { b.setAccessibleDescription(QStringLiteral("Saves")); }},
        AccessibleCase{"disabled", [](QAbstractButton& b) { b.setEnabled(false); }},
        AccessibleCase{"down", [](QAbstractButton& b) { b.setDown(true); }},
        AccessibleCase{"checkable", [](QAbstractButton& b) { b.setCheckable(true); }},
        AccessibleCase{"checked",
                       [](QAbstractButton& b) {
                           b.setCheckable(true);
                           b.setChecked(true);
                       }},
        AccessibleCase{"exclusive",
                       [](QAbstractButton& b) {
                           b.setCheckable(true);
                           b.setAutoExclusive(true);
                       }},
        AccessibleCase{"with a shortcut",
                       [](QAbstractButton& b) { b.setShortcut(QKeySequence(QStringLiteral("Ctrl+S"))); }}),
    [](const testing::TestParamInfo<AccessibleCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(SkinnedButtonAccessibleActions, PressClicksAndNothingIsDoneWhileDisabled) {
    CGdipButton button;
    button.resize(40, 20);
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&button)->actionInterface();
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(clicked.wait(5000));
    // A press starts by holding the button down; a disabled one is not.
    button.setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(button.isDown());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
}
