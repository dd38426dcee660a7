/*
 * Exercises the pages of a mouse window built with no mouse behind it: a simulated bus and
 * scripted prompts are in place, the desktop mouse values are recorded, and the platform clock
 * gets a test scale of 0.05. Most tests open a CHarvex3389Dlg through the fixture, act on one
 * page's controls and then check two records. EditedSettings changes at once, while
 * PendingSettings follows after a pause or on trackbar release. Pictures are checked by grabbing
 * an area of a page and comparing it with the PNG resource loaded by id. A last group tests the
 * caption, power-save and caption-position functions without a window.
 */
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "controls/ui/my_slider_control.h"
#include "mouse/advanced_values.h"
#include "mouse/button_function_caption.h"
#include "mouse/ui/double_click_test.h"
#include "mouse/ui/harvex3389_dlg.h"
#include "mouse/ui/harvex_pro_dlg.h"
#include "mouse/ui/jostrel_dlg.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_button_page.h"
#include "mouse/ui/mouse_color_page.h"
#include "mouse/ui/mouse_status_page.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "platform/clock.h"
#include "platform/resource_images.h"
#include "support/recording_mouse_settings.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"
#include "support/text_fit/text_fit.h"

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A mouse window without its mouse: the pages work on the records alone.
class MousePagesTest : public ::testing::Test {
protected:
    // The desktop scrolls a screen per notch.
    MousePagesTest()
        : desktop(std::make_shared<RecordingMouseSettings>(
              platform::DesktopMouseValues{500, WHEEL_PAGESCROLL, 10})) {
        // The clock scale and the desktop settings are set before the window is created, so the
        // window is built with both in force, including for the waits of up to 5000 ms below.
        platform::Clock::setScaleForTesting(0.05);
        platform::setDesktopMouseSettings(desktop);
        window = std::make_unique<CHarvex3389Dlg>(nullptr);
        window->Create(CHarvex3389Dlg::IDD, nullptr);
        window->show();
    }
    // Teardown reverses setup: the window is destroyed before the desktop settings are cleared,
    // and bus and prompts, declared first, outlive it.
    ~MousePagesTest() override {
        window->DestroyWindow();
        window.reset();
        platform::setDesktopMouseSettings(nullptr);
    }

    // Refreshes the page from the settings on each call, so its edits and trackbars start from the
    // loaded values.
    MouseSuperspeedPage& superspeed() {
        MouseSuperspeedPage& page = *window->SuperspeedPage();
        page.RefreshFromSettings();
        return page;
    }

    testsupport::SimulatedBus bus;
    testsupport::ScopedScriptedPrompts prompts;
    std::shared_ptr<RecordingMouseSettings> desktop;
    std::unique_ptr<CHarvex3389Dlg> window;
};

// Typing 100 with Enter and then decreasing holds at 100, the bottom of the 100 to 16000 range.
// Two increases then give 102, and Y follows X while the two are joined.
TEST_F(MousePagesTest, AnXStepMovesYAlongAndReachesThePendingRecordOnce) {
    MouseSuperspeedPage& page = superspeed();
    page.DpiEdit(false, 1)->setText(QStringLiteral("100"));
    QTest::keyClick(page.DpiEdit(false, 1), Qt::Key_Return);
    page.StepButton(false, false, 1)->click();
    EXPECT_EQ(window->EditedSettings().DpiX[1], 100u);
    page.StepButton(false, true, 1)->click();
    page.StepButton(false, true, 1)->click();
    EXPECT_EQ(window->EditedSettings().DpiX[1], 102u);
    EXPECT_EQ(window->EditedSettings().DpiY[1], 102u);
    EXPECT_EQ(page.DpiEdit(true, 1)->text(), QStringLiteral("102"));
    EXPECT_EQ(page.DpiTrackbar(true, 1)->GetPos(), 102);
    // The burst is taken after a pause.
    EXPECT_NE(window->PendingSettings().DpiX[1], 102u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PendingSettings().DpiX[1] == 102u; }, 5000));
}

// A step starts from the value the page holds: a number typed without Enter is not taken,
// and the other axis follows while X and Y go together.
TEST_F(MousePagesTest, ADpiStepStartsFromTheStoredValue) {
    MouseSuperspeedPage& page = superspeed();
    ASSERT_EQ(window->LoadedSettings().DpiX[0], 800u);
    ASSERT_EQ(window->LoadedSettings().DpiX[1], 1000u);
    // 5000 is typed without Enter, so the step starts from the stored 800 and gives 801,
    // overwriting the edit.
    page.DpiEdit(false, 0)->setText(QStringLiteral("5000"));
    page.StepButton(false, true, 0)->click();
    EXPECT_EQ(page.DpiEdit(false, 0)->text(), QStringLiteral("801"));
    EXPECT_EQ(window->EditedSettings().DpiX[0], 801u);
    EXPECT_EQ(window->EditedSettings().DpiY[0], 801u);
    EXPECT_EQ(page.DpiTrackbar(false, 0)->GetPos(), 801);

    // Likewise, 3000 typed into Y is ignored: decreasing from the stored 1000 gives 999, which is
    // copied to X and its edit.
    page.DpiEdit(true, 1)->setText(QStringLiteral("3000"));
    page.StepButton(true, false, 1)->click();
    EXPECT_EQ(page.DpiEdit(true, 1)->text(), QStringLiteral("999"));
    EXPECT_EQ(window->EditedSettings().DpiY[1], 999u);
    EXPECT_EQ(window->EditedSettings().DpiX[1], 999u);
    EXPECT_EQ(page.DpiEdit(false, 1)->text(), QStringLiteral("999"));

    // Enter takes every edit into the page, though it applies only its own.
    page.DpiEdit(false, 2)->setText(QStringLiteral("2000"));
    page.DpiEdit(false, 3)->setText(QStringLiteral("3000"));
    QTest::keyClick(page.DpiEdit(false, 3), Qt::Key_Return);
    EXPECT_EQ(window->EditedSettings().DpiX[3], 3000u);
    // Edit 2 was taken into the page but not applied, so its record keeps the old value, and its
    // next step starts from 2000 to give 2001.
    EXPECT_NE(window->EditedSettings().DpiX[2], 2000u);
    page.StepButton(false, true, 2)->click();
    EXPECT_EQ(window->EditedSettings().DpiX[2], 2001u);
}

// The polling rate is its picture between the arrows, one for each index; an index past the
// last shows the last.
TEST_F(MousePagesTest, ThePollingRateShowsItsPicture) {
    // Opens the Superspeed tab so the page is shown and its area can be grabbed.
    window->OnCommand(window->Params().commands.tabSuperspeed);
    MouseSuperspeedPage& page = superspeed();
    // Pairs of polling rate index and the resource id of the expected picture. Index 12, past the
    // last, expects the same picture as 9.
    const std::pair<DWORD, UINT> cases[] = {{0, 514}, {1, 487}, {2, 448}, {3, 488}, {4, 489}, {5, 490},
                                            {6, 449}, {7, 491}, {8, 450}, {9, 451}, {12, 451}};
    const QRect place(372, 338, 40, 20);
    // The picture's corners are rounded over the page; its inside is the picture alone.
    const QRect inside = QRect(QPoint(0, 0), place.size()).adjusted(3, 3, -3, -3);
    for (const auto& [index, id] : cases) {
        // The index is written straight into the edited record, and no refresh call comes before
        // the grab.
        window->EditedSettings().PollingRateIndex = index;
        const QImage picture = platform::loadPngResource(id).convertToFormat(QImage::Format_RGB32);
        // The resource must be exactly the size of the grabbed place, or the pixel comparison
        // below could not line up.
        ASSERT_EQ(picture.size(), place.size()) << id;
        const QImage shown = page.grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        // Only the inner area, 3 pixels in from each edge, is compared.
        EXPECT_EQ(shown.copy(inside), picture.copy(inside)) << index;
    }
    // Index 9 is set again for the saved screenshot.
    window->EditedSettings().PollingRateIndex = 9;
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(page, QStringLiteral("superspeed_polling_1000")));
}

// Light before the first double click, dark after it, light again after the next.
TEST_F(MousePagesTest, TheDoubleClickTileShowsItsTwoPictures) {
    window->OnCommand(window->Params().commands.tabAdvanced);
    CDoubleClickTest* tile = window->AdvancedPage()->TestTile();
    ASSERT_NE(tile, nullptr);
    // True when the whole grabbed tile equals the given PNG resource pixel for pixel.
    const auto shows = [&](UINT id) {
        const QImage picture = platform::loadPngResource(id).convertToFormat(QImage::Format_RGB32);
        return tile->grab().toImage().convertToFormat(QImage::Format_RGB32) == picture;
    };
    EXPECT_FALSE(tile->IsToggled());
    // ShownPictureId and the grabbed image must agree: 454 before the double click, 453 after it.
    EXPECT_EQ(tile->ShownPictureId(), 454u);
    EXPECT_TRUE(shows(454));
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(*tile, QStringLiteral("double_click_tile_light")));
    QTest::mouseDClick(tile, Qt::LeftButton);
    EXPECT_TRUE(tile->IsToggled());
    EXPECT_EQ(tile->ShownPictureId(), 453u);
    EXPECT_TRUE(shows(453));
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(*tile, QStringLiteral("double_click_tile_dark")));
    QTest::mouseDClick(tile, Qt::LeftButton);
    EXPECT_TRUE(shows(454));
}

// Each DPI stage has its own strip, and the Color page shows the mouse's; a stage outside
// the five shows the first.
TEST_F(MousePagesTest, TheColorPageShowsTheStripOfTheStageInUse) {
    window->OnCommand(window->Params().commands.tabColor);
    MouseColorPage& page = *window->ColorPage();
    // The strip's place on the page: 255 by 20 pixels at (456, 159).
    const QRect place(456, 159, 255, 20);
    // The page paints the five stage swatches over the strip; the rest is the strip alone.
    const auto withoutSwatches = [&](QImage image) {
        image = image.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        for (const int x : {484, 538, 590, 640, 690})
            painter.fillRect(QRect(x - place.x(), 160 - place.y(), 15, 15), Qt::black);
        return image;
    };
    std::vector<QImage> strips;
    // Resources 738 to 742 are the five strips. Each must differ from every earlier one, or a
    // wrong stage could still pass.
    for (UINT id = 738; id <= 742; ++id) {
        const QImage strip = withoutSwatches(platform::loadPngResource(id));
        ASSERT_EQ(strip.size(), place.size()) << id;
        for (const QImage& other : strips)
            EXPECT_NE(strip, other) << id;
        strips.push_back(strip);
    }
    // Stages 0 to 4 map to their own strips, and 7, outside the five, expects strip 0.
    const std::pair<DWORD, std::size_t> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}, {7, 0}};
    for (const auto& [stage, strip] : cases) {
        page.ShowCurrentStage(stage);
        EXPECT_EQ(withoutSwatches(page.grab(place).toImage()), strips[strip]) << stage;
        // Screenshots are saved only for in-range stages, numbered stage + 1, so stage 7 saves
        // none.
        if (stage == strip) {
            EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(
                page, QStringLiteral("color_page_stage_%1").arg(stage + 1)));
        }
    }
}

TEST_F(MousePagesTest, ADraggedTrackbarReachesThePendingRecordWhenReleased) {
    MouseSuperspeedPage& page = superspeed();
    CMySliderControl* track = page.DpiTrackbar(false, 2);
    const DWORD before = window->EditedSettings().DpiX[2];
    // Puts the thumb at 3050 as if dragged. The edited value must change, come out a whole hundred
    // and appear in the edit.
    emit track->hScroll(TB_THUMBPOSITION, 3050);
    const DWORD dragged = window->EditedSettings().DpiX[2];
    EXPECT_NE(dragged, before);
    EXPECT_EQ(dragged % 100, 0u);
    EXPECT_EQ(page.DpiEdit(false, 2)->text(), QString::number(dragged));
    // After a 300 ms wait the pending record still lacks the dragged value, so the drag alone does
    // not send it.
    QTest::qWait(300);
    EXPECT_NE(window->PendingSettings().DpiX[2], dragged);
    // Releasing the capture makes the pending record take the dragged value at once, with no wait.
    emit track->releasedCapture();
    EXPECT_EQ(window->PendingSettings().DpiX[2], dragged);
}

TEST_F(MousePagesTest, SeparationOffCopiesXIntoY) {
    MouseSuperspeedPage& page = superspeed();
    // Turns separation on, so the Y step below changes Y alone and leaves it one above X.
    page.XySeparationButton()->click();
    ASSERT_EQ(window->EditedSettings().XySeparation, 1u);
    page.StepButton(true, true, 3)->click();
    const DWORD x = window->EditedSettings().DpiX[3];
    EXPECT_EQ(window->EditedSettings().DpiY[3], x + 1);
    // Turning separation off copies every X value into Y, and the Y edit shows X's value.
    page.XySeparationButton()->click();
    EXPECT_EQ(window->EditedSettings().XySeparation, 0u);
    EXPECT_EQ(window->EditedSettings().DpiY, window->EditedSettings().DpiX);
    EXPECT_EQ(page.DpiEdit(true, 3)->text(), QString::number(x));
}

TEST_F(MousePagesTest, TheLastStageStaysOnAndAStageOffCannotBeSelected) {
    MouseSuperspeedPage& page = superspeed();
    // Clicking all five switches turns off the first four, but the last one left on does not go
    // off, leaving mask 1 << 4 = 16.
    for (std::size_t stage = 0; stage < DPI_STAGE_COUNT; ++stage)
        page.StageSwitch(stage)->click();
    EXPECT_EQ(window->EditedSettings().DpiStageMask, 1u << 4);
    EXPECT_TRUE(page.StageSwitch(4)->Look().checkedLook);
    EXPECT_TRUE(page.StageSelect(4)->isEnabled());
    EXPECT_FALSE(page.StageSelect(0)->isEnabled());
    // A stage that is off cannot be selected. Turning stage 0 back on gives mask 16 | 1 = 17 and
    // enables its select.
    page.StageSwitch(0)->click();
    EXPECT_EQ(window->EditedSettings().DpiStageMask, 1u << 4 | 1u);
    EXPECT_TRUE(page.StageSelect(0)->isEnabled());
}

TEST_F(MousePagesTest, AStageOutsideTheFiveHighlightsNothing) {
    MouseSuperspeedPage& page = superspeed();
    // In-range stage 2 checks its select and moves the marker there.
    page.ShowCurrentStage(2);
    EXPECT_TRUE(page.StageSelect(2)->Look().checkedLook);
    EXPECT_EQ(page.MarkerStage(), 2u);
    // 0xFFFFFFFF checks no select, and the marker stays at the last in-range stage, 2.
    page.ShowCurrentStage(0xFFFFFFFF);
    for (std::size_t stage = 0; stage < DPI_STAGE_COUNT; ++stage)
        EXPECT_FALSE(page.StageSelect(stage)->Look().checkedLook) << stage;
    EXPECT_EQ(page.MarkerStage(), 2u);
    // Grabbing the whole window paints it with the out-of-range stage in place.
    window->grab();
}

TEST_F(MousePagesTest, EnterTakesOnlyAValidDpi) {
    MouseSuperspeedPage& page = superspeed();
    QLineEdit* edit = page.DpiEdit(false, 2);
    const DWORD before = window->EditedSettings().DpiX[2];
    // 50 is below 100, so Enter must show the range message and leave the record alone.
    edit->setText(QStringLiteral("50"));
    prompts->expectMessage(QStringLiteral("Enter an integer between 100 and 16000."));
    QTest::keyClick(edit, Qt::Key_Return);
    // The scripted message must have been shown.
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(window->EditedSettings().DpiX[2], before);

    // 5000 is in range: Enter stores it in X and Y and moves the Y trackbar, and the window stays
    // open.
    edit->setText(QStringLiteral("5000"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(window->EditedSettings().DpiX[2], 5000u);
    EXPECT_EQ(window->EditedSettings().DpiY[2], 5000u);
    EXPECT_EQ(page.DpiTrackbar(true, 2)->GetPos(), 5000);
    EXPECT_TRUE(window->isVisible());
}

// Enter on another control of the page takes the ten edits into the values the steps start
// from, and nothing further: neither the record nor the mouse hears of it.
TEST_F(MousePagesTest, EnterOnAnotherControlOnlyTakesTheEditsIntoThePage) {
    MouseSuperspeedPage& page = superspeed();
    // A trackbar, a step button and the page itself, each a control other than the edit being
    // typed into.
    const auto controls = {static_cast<QWidget*>(page.DpiTrackbar(false, 0)),
                           static_cast<QWidget*>(page.StepButton(true, true, 4)),
                           static_cast<QWidget*>(&page)};
    DWORD typed = 5000;
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Snapshots of both records, which Enter on these controls must leave unchanged.
        const MouseSettings edited = window->EditedSettings();
        const MouseSettings pending = window->PendingSettings();
        page.DpiEdit(false, 0)->setText(QString::number(typed));
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_TRUE(window->EditedSettings() == edited);
        EXPECT_TRUE(window->PendingSettings() == pending);
        EXPECT_EQ(page.DpiEdit(false, 0)->text(), QString::number(typed));
        // The step starts from the typed number, so Enter did take it into the page: 5000 gives
        // 5001, then 6000 and 7000 in the next rounds.
        page.StepButton(false, true, 0)->click();
        EXPECT_EQ(window->EditedSettings().DpiX[0], typed + 1);
        EXPECT_EQ(page.DpiEdit(false, 0)->text(), QString::number(typed + 1));
        // The step, unlike Enter, does reach the pending record.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->PendingSettings().DpiX[0] == typed + 1; }, 5000));
        typed += 1000;
    }

    // One edit out of range: it is named and holds the focus, and no edit is taken.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    page.DpiEdit(false, 1)->setText(QStringLiteral("3000"));
    page.DpiEdit(true, 3)->setText(QStringLiteral("99"));
    page.DpiTrackbar(false, 2)->setFocus();
    prompts->expectMessage(QStringLiteral("Enter an integer between 100 and 16000."));
    // Key_Enter, the keypad key, is used here, while the loop above used Return.
    QTest::keyClick(page.DpiTrackbar(false, 2), Qt::Key_Enter);
    EXPECT_TRUE(prompts->scriptDone());
    // Focus goes to the edit that is out of range, and X1's 3000 was not taken: the step starts
    // from the stored 1000 and gives 1001.
    EXPECT_EQ(QApplication::focusWidget(), page.DpiEdit(true, 3));
    page.StepButton(false, true, 1)->click();
    EXPECT_EQ(window->EditedSettings().DpiX[1], 1001u);
}

// As the numeric edits they stand for: letters, signs and blanks never get in.
TEST_F(MousePagesTest, TheDpiEditsTakeDigitsOnly) {
    MouseSuperspeedPage& page = superspeed();
    for (const bool y : {false, true}) {
        for (std::size_t stage = 0; stage < DPI_STAGE_COUNT; ++stage) {
            QLineEdit* edit = page.DpiEdit(y, stage);
            edit->clear();
            // Letters, signs, blanks and the point are dropped, leaving 1234 in each of the ten
            // edits.
            QTest::keyClicks(edit, QStringLiteral("1a2-3 .4e"));
            EXPECT_EQ(edit->text(), QStringLiteral("1234")) << y << stage;
        }
    }
}

TEST_F(MousePagesTest, TheHarvexProStopsAtItsOwnMaximum) {
    // A second window of another model, built inside the fixture and destroyed at the end of the
    // test.
    CHarvexProDlg pro(nullptr);
    pro.Create(CHarvexProDlg::IDD, nullptr);
    MouseSuperspeedPage& page = *pro.SuperspeedPage();
    page.RefreshFromSettings();
    page.DpiEdit(false, 0)->setText(QStringLiteral("99999"));
    pro.OnCommand(pro.Params().commands.tabSuperspeed);
    // 99999 is clamped to this model's maximum of 12000, which also caps the step and the trackbar
    // range.
    page.CommitDpiEdits();
    EXPECT_EQ(pro.EditedSettings().DpiX[0], 12000u);
    EXPECT_EQ(page.DpiEdit(false, 0)->text(), QStringLiteral("12000"));
    page.StepButton(false, true, 0)->click();
    EXPECT_EQ(pro.EditedSettings().DpiX[0], 12000u);
    EXPECT_EQ(page.DpiTrackbar(false, 0)->GetRangeMax(), 12000);
    pro.DestroyWindow();
}

TEST_F(MousePagesTest, WheelLinesShowAScreenPerNotchAsPageAndStepToTheEnds) {
    MouseAdvancedPage& page = *window->AdvancedPage();
    auto* lines = page.findChild<QLabel*>(QStringLiteral("WheelLines"));
    auto* down = page.findChild<CGdipButton*>(QStringLiteral("arrow1316"));
    auto* up = page.findChild<CGdipButton*>(QStringLiteral("arrow1315"));
    ASSERT_TRUE(lines && down && up);
    struct Case {
        DWORD start;
        CGdipButton* arrow;
        DWORD wanted;
        const char* shown;
    };
    // The fixture's desktop values hold WHEEL_PAGESCROLL, so the label first reads page.
    page.RefreshFromSettings();
    EXPECT_EQ(lines->text(), QStringLiteral("page"));
    // From page, the down arrow gives 100 and the up arrow 1. 100 with up and 1 with down hold at
    // their ends, and 7 with up gives 8.
    for (const Case& c : {Case{WHEEL_PAGESCROLL, down, 100, "100"}, Case{WHEEL_PAGESCROLL, up, 1, "1"},
                          Case{100, up, 100, "100"}, Case{1, down, 1, "1"}, Case{7, up, 8, "8"}}) {
        // Writes the start value straight into the wanted desktop values, then clicks; the label
        // must follow the new value.
        window->WantedDesktopValues().wheelScrollLines = c.start;
        c.arrow->click();
        EXPECT_EQ(window->WantedDesktopValues().wheelScrollLines, c.wanted) << c.shown;
        EXPECT_EQ(lines->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(MousePagesTest, TheLiftOffButtonShowsTheModelsDistance) {
    MouseAdvancedPage& page = *window->AdvancedPage();
    auto* button = page.findChild<CGdipButton*>(QStringLiteral("LOD"));
    ASSERT_NE(button, nullptr);
    // The second command stores the second code, and the caption and overlay picture must match
    // the model's second lift-off label.
    page.OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
    EXPECT_EQ(window->EditedSettings().LiftOffCode, LIFT_OFF_CODES[1]);
    EXPECT_TRUE(button->Look().caption.trimmed().startsWith(QStringLiteral("1.2mm")));
    EXPECT_EQ(button->Look().overlayId, static_cast<UINT>(window->Params().liftOffLabels[1].picture));
    // The menu checks only the entry of the current code.
    CMenuXP* menu = page.BuildLiftOffMenu();
    EXPECT_TRUE(menu->FindAction(LIFT_OFF_COMMANDS[1])->isChecked());
    EXPECT_FALSE(menu->FindAction(LIFT_OFF_COMMANDS[0])->isChecked());
    menu->FindAction(LIFT_OFF_COMMANDS[2])->trigger();
    EXPECT_EQ(window->EditedSettings().LiftOffCode, LIFT_OFF_CODES[2]);
    page.OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
    page.OnLiftOffCommand(32842); // no lift-off command
    // The unknown command leaves the code set by the call just before it.
    EXPECT_EQ(window->EditedSettings().LiftOffCode, LIFT_OFF_CODES[1]);
    // ID_LOD_OFF stores the off code, and the caption then reads OFF.
    page.OnLiftOffCommand(ID_LOD_OFF);
    EXPECT_EQ(window->EditedSettings().LiftOffCode, LIFT_OFF_CODE_OFF);
    EXPECT_TRUE(button->Look().caption.trimmed().startsWith(QStringLiteral("OFF")));
}

TEST_F(MousePagesTest, TheTestTileFlipsOnEachDoubleClick) {
    window->OnCommand(window->Params().commands.tabAdvanced);
    CDoubleClickTest* tile = window->AdvancedPage()->TestTile();
    EXPECT_FALSE(tile->IsToggled());
    QTest::mouseDClick(tile, Qt::LeftButton);
    EXPECT_TRUE(tile->IsToggled());
    // A right-button double click leaves the tile as it is; only left double clicks flip it.
    QTest::mouseDClick(tile, Qt::RightButton);
    EXPECT_TRUE(tile->IsToggled());
    QTest::mouseDClick(tile, Qt::LeftButton);
    EXPECT_FALSE(tile->IsToggled());
}

// Before anything was read, the toggles stand as the page is drawn: Dpi Down's and the
// wheel's two are hidden, every other shows. The Jostrel's page is the same class.
TEST(MouseButtonPageStart, BeforeTheFirstReadOnlyDpiDownAndTheWheelTogglesAreHidden) {
    // No fixture here: bus and prompts are declared before the window so they outlive it, and the
    // clock scale is set as in the fixture.
    testsupport::SimulatedBus bus;
    testsupport::ScopedScriptedPrompts prompts;
    platform::Clock::setScaleForTesting(0.05);
    CJostrelDlg window(nullptr);
    window.Create(CJostrelDlg::IDD, nullptr);
    window.show();
    window.OnCommand(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    ASSERT_TRUE(page.isVisible());
    // Left, Right, Side1, Side2, Dpi Up, Dpi Down, Scroll Up, Scroll, Scroll Down.
    const bool shown[] = {true, true, true, true, true, false, false, true, false};
    // Nine toggles, in the order the comment above lists them.
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(page.CheckToggle(index)->isVisible(), shown[index]) << index;
    window.DestroyWindow();
}

TEST_F(MousePagesTest, EnterAndEscapeNeverCloseTheWindow) {
    // Return and Escape go to the window itself, and processEvents lets anything they queue run
    // before the checks.
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->IsEnded());
}

} // namespace

namespace {

// Captions keep their trailing blanks, and 24 and 0xFFFFFFFF give an empty caption.
TEST(MouseTexts, ButtonFunctionCaptionsKeepTheirBlanksAndEndAt23) {
    const std::pair<UINT, const char*> cases[] = {
        {0, "DISABLE  "},   {1, "KEYBOARD"},        {3, "VOLUME DOWN  "},
        {9, "INSTANT DPI"}, {17, "DPI DOWN  "},     {20, "PROFILE CYCLE"},
        {21, "MACRO"},      {22, "PROFILE CYCLE2"}, {23, "Macro Stop"},
        {24, ""},           {0xFFFFFFFF, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetButtonFunctionCaption(code), QString::fromLatin1(text)) << code;
}

TEST(MouseTexts, PowerSaveTimesOfTheStatusPage) {
    // Each listed time gives its own text, while 12345, not one of them, shows 3hour.
    const std::pair<DWORD, const char*> cases[] = {
        {0, "OFF"},         {60000, "1min"},    {180000, "3min"},    {300000, "5min"}, {600000, "10min"},
        {1800000, "30min"}, {3600000, "1hour"}, {10800000, "3hour"}, {12345, "3hour"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(statusPowerSaveText(ms), QString::fromLatin1(text)) << ms;
}

TEST(MouseStatusPageCaptions, TheDpiCaptionsMoveLeftForKorean) {
    struct Case {
        MouseModel model;
        bool up;
        LANGID language;
        QPoint at;
    };
    // 0x0409 is US English and 0x0412 Korean. Korean moves the Jostrel captions 6 pixels left (504
    // to 498) and the Harvex's 4 (486 to 482), and the Harvex3389 matches the Harvex.
    for (const Case& c : {Case{MouseModel::Jostrel, true, 0x0409, {504, 186}},
                          Case{MouseModel::Jostrel, false, 0x0409, {504, 206}},
                          Case{MouseModel::Jostrel, true, 0x0412, {498, 186}},
                          Case{MouseModel::Jostrel, false, 0x0412, {498, 206}},
                          Case{MouseModel::Harvex, true, 0x0409, {486, 156}},
                          Case{MouseModel::Harvex, true, 0x0412, {482, 156}},
                          Case{MouseModel::Harvex3389, true, 0x0412, {482, 156}},
                          Case{MouseModel::HarvexPro, false, 0x0412, {486, 182}}}) {
        EXPECT_EQ(MouseStatusPage::DpiCaptionPosition(c.model, c.up, c.language), c.at)
            << static_cast<int>(c.model) << c.up << c.language;
    }
}

} // namespace
