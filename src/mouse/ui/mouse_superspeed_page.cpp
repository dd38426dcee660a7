/*
 * Builds and runs the Superspeed tab: for each of the five DPI stages an X row and a Y row of
 * trackbar, digits-only edit and step arrows, then stage switches and select buttons, polling-rate
 * arrows, and the XY separation and double-click protection boxes. Every user action writes into
 * the owner's EditedSettings and reports through Changed, which stays silent while
 * RefreshFromSettings runs; X steps and polling arrows go through the commit timer instead.
 * m_shownX and m_shownY are the values that steps and trackbars start from; typed text joins them
 * only through Enter or CommitDpiEdits.
 */
#include "mouse/ui/mouse_superspeed_page.h"

#include "controls/draw_text.h"
#include "controls/ui/digits_only.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/my_slider_control.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "mouse/ui/skinned_button.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/window_timers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// Top edges of each stage's X row and Y row; a stage's Y row lies 20 pixels below its X row, and
// stages are about 41 pixels apart.
constexpr std::array<int, DPI_STAGE_COUNT> kRowX{70, 111, 152, 193, 234};
constexpr std::array<int, DPI_STAGE_COUNT> kRowY{90, 131, 172, 213, 254};
// The step arrows are 13 pixels high, so their tops sit a few pixels lower than the 20-pixel rows
// they flank.
constexpr std::array<int, DPI_STAGE_COUNT> kStepRowX{74, 115, 155, 195, 234};
constexpr std::array<int, DPI_STAGE_COUNT> kStepRowY{94, 135, 175, 215, 254};
// Tops of the select and switch buttons of each stage, level with the stage's X row.
constexpr std::array<int, DPI_STAGE_COUNT> kSelectRow{70, 111, 152, 194, 235};
// COLORREFs: blue in the high byte.
const QColor kEditText = colorFromRef(0xC4C4C4);
// Text colour of both edits of the stage the mouse reports; the marker colour frames the selected
// stage.
const QColor kCurrentStageText = colorFromRef(0xFFC700);
const QColor kMarker = colorFromRef(0xFFC706);
// Picture ids passed to makeSkinnedButton; the box and ticked box serve as face and checked face
// of the stage switches, the separation box and the protection box.
constexpr UINT kStepUpFace = 441;
constexpr UINT kStepDownFace = 442;
constexpr UINT kBoxFace = 268;
constexpr UINT kTickedBoxFace = 269;
constexpr UINT kChannelPicture = 445;
// Between the down arrow at x 348 and the up arrow at x 423.
constexpr QPoint kPollingPicturePlace(372, 338);

// QRect built from two corners includes both, so the frame is 20 by 20; for stage 2 the top is 69
// + 82 = 151, framing the select button at (329, 152).
QRect markerFrame(std::size_t stage) {
    const int top = 69 + 41 * static_cast<int>(stage);
    return QRect(QPoint(328, top), QPoint(347, top + 19));
}

// ColourRows swaps an edit's whole style sheet, so the background and border are repeated with
// each text colour.
QString editStyle(const QColor& text) {
    return QStringLiteral("QLineEdit { background: #1b1b1b; border: 1px solid #3a3f4a; color: %1; }")
        .arg(text.name());
}

} // namespace

// The commit timer is killed in its own handler, so each arming reports one change; m_maximum
// bounds the trackbars, the steps and every commit.
MouseSuperspeedPage::MouseSuperspeedPage(MouseModelDlg& owner)
    : QWidget(&owner), m_owner(owner), m_maximum(owner.Params().dpiMaximum), m_timers(this, [this](UINT id) {
          if (id != IDT_PAGE_COMMIT)
              return;
          m_timers.KillTimer(id);
          Changed();
      }) {
    setObjectName(QStringLiteral("SUPERSPEED"));
    const auto button = [this](const QString& name, UINT face, UINT checkedFace, QRect where) {
        return makeSkinnedButton(this, name, face, checkedFace, where);
    };
    // For stage index 0 this builds TrackX1, DpiX1, DpiX1Down, DpiX1Up, then the same with Y, then
    // StageSelect1 and StageOn1; these object names are how the controls are found.
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        const QString n = QString::number(i + 1);
        for (const bool y : {false, true}) {
            const int row = (y ? kRowY : kRowX)[i];
            const QString axis = y ? QStringLiteral("Y") : QStringLiteral("X");
            auto* track = new CMySliderControl(this);
            track->setObjectName(QStringLiteral("Track") + axis + n);
            track->SetChannelImage(kChannelPicture);
            track->SetRange(static_cast<int>(DPI_MINIMUM), static_cast<int>(m_maximum));
            track->setGeometry(350, row, 255, 20);
            // An edit shows the stage's default DPI until RefreshFromSettings writes the mouse's
            // value.
            auto* edit = new QLineEdit(QString::number(DEFAULT_BUTTON_DPI[i]), this);
            edit->setObjectName(QStringLiteral("Dpi") + axis + n);
            edit->setAlignment(Qt::AlignCenter);
            setDigitsOnly(edit);
            edit->setGeometry(630, row, 50, 20);
            edit->setStyleSheet(editStyle(kEditText));
            // Enter in an edit is caught by eventFilter before the QLineEdit sees it.
            edit->installEventFilter(this);
            (y ? m_trackY : m_trackX)[i] = track;
            (y ? m_editY : m_editX)[i] = edit;
            const int stepRow = (y ? kStepRowY : kStepRowX)[i];
            auto& steps = (y ? m_stepY : m_stepX)[i];
            steps[0] =
                button(QStringLiteral("Dpi%1%2Down").arg(axis, n), kStepDownFace, 0, {618, stepRow, 11, 13});
            steps[1] =
                button(QStringLiteral("Dpi%1%2Up").arg(axis, n), kStepUpFace, 0, {681, stepRow, 11, 13});
            for (const bool up : {false, true}) {
                // Holding an arrow repeats its click, so one press can make a burst of steps.
                steps[up ? 1 : 0]->Look().autoRepeat = true;
                connect(steps[up ? 1 : 0], &CGdipButton::clicked, this, [this, y, up, i] { Step(y, up, i); });
            }
            // The page moves its trackbars with their signals blocked: this is the user.
            // Only the user's moves are heard; the record follows when the move ends.
            connect(track, &CMySliderControl::hScroll, this, [this, y, i](UINT code, int position) {
                // OnTrackbar ignores moves while a refresh runs; the change is reported when the
                // drag ends or the slider releases its capture.
                OnTrackbar(y, i, position);
                if (code == TB_ENDTRACK)
                    Changed();
            });
            connect(track, &CMySliderControl::releasedCapture, this, [this] { Changed(); });
        }
        // Stage index 0 gets faces 517 and 518, index 4 gets 525 and 526; select buttons start
        // disabled until ShowSwitches enables the stages switched on.
        const UINT selectFace = 515 + 2 * static_cast<UINT>(i + 1);
        m_select[i] = button(QStringLiteral("StageSelect") + n, selectFace, selectFace + 1,
                             {329, kSelectRow[i], 17, 17});
        m_select[i]->setEnabled(false);
        connect(m_select[i], &CGdipButton::clicked, this, [this, i] { SelectStage(i); });
        m_stageOn[i] =
            button(QStringLiteral("StageOn") + n, kBoxFace, kTickedBoxFace, {307, kSelectRow[i], 16, 16});
        connect(m_stageOn[i], &CGdipButton::clicked, this, [this, i] { ToggleStage(i); });
    }
    m_pollingDown = button(QStringLiteral("PollingDown"), kStepDownFace, 0, {348, 341, 11, 13});
    m_pollingUp = button(QStringLiteral("PollingUp"), kStepUpFace, 0, {423, 341, 11, 13});
    for (const bool up : {false, true}) {
        connect(up ? m_pollingUp : m_pollingDown, &CGdipButton::clicked, this, [this, up] {
            // The index changes in EditedSettings at once; only the rate area is repainted, and
            // the change reaches the owner when the commit timer fires.
            DWORD& index = m_owner.EditedSettings().PollingRateIndex;
            index = up ? pollingIndexUp(index) : pollingIndexDown(index);
            update(QRect(340, 334, 100, 30));
            ArmCommit();
        });
    }
    m_separation = button(QStringLiteral("XySeparation"), kBoxFace, kTickedBoxFace, {686, 54, 16, 16});
    connect(m_separation, &CGdipButton::clicked, this, [this] { ToggleSeparation(); });
    m_protection = button(QStringLiteral("DbClickProtection"), kBoxFace, kTickedBoxFace, {665, 299, 16, 16});
    // The protection box starts ticked until RefreshFromSettings sets it from EditedSettings; a
    // click flips the setting between 0 and 1 and reports the change at once.
    m_protection->SetCheckedLook(true);
    connect(m_protection, &CGdipButton::clicked, this, [this] {
        DWORD& protection = m_owner.EditedSettings().DoubleClickProtection;
        protection = protection != 0 ? 0 : 1;
        m_protection->SetCheckedLook(protection != 0);
        Changed();
    });
    setSkinnedBackgrounds(*this, static_cast<UINT>(owner.Params().superspeedBackground));
}

// Index 0 of a stage's pair is the down arrow, index 1 the up arrow.
CGdipButton* MouseSuperspeedPage::StepButton(bool y, bool up, std::size_t stage) const {
    return (y ? m_stepY : m_stepX)[stage][up ? 1 : 0];
}

// RefreshFromSettings sets edits and trackbars whose signals would otherwise report its own writes
// as the user's.
void MouseSuperspeedPage::Changed() {
    if (!m_refreshing)
        m_owner.OnSettingsChanged();
}

void MouseSuperspeedPage::ArmCommit() {
    // A burst of steps reaches the mouse once, after its last step.
    if (!m_timers.SetTimer(IDT_PAGE_COMMIT, kPageCommitMs))
        platform::prompts().message(QStringLiteral("ERROR: Failed to set timer!"));
}

// No limiting here: the value goes unchanged into the record, the page's value, the edit and the
// trackbar.
void MouseSuperspeedPage::ShowDpi(bool y, std::size_t stage, DWORD value) {
    MouseSettings& edited = m_owner.EditedSettings();
    (y ? edited.DpiY : edited.DpiX)[stage] = value;
    (y ? m_shownY : m_shownX)[stage] = value;
    (y ? m_editY : m_editX)[stage]->setText(QString::number(value));
    (y ? m_trackY : m_trackX)[stage]->SetPos(static_cast<int>(value));
}

void MouseSuperspeedPage::SetDpi(bool y, std::size_t stage, DWORD value) {
    ShowDpi(y, stage, value);
    if (m_owner.EditedSettings().XySeparation == 0)
        ShowDpi(!y, stage, value);
}

// A Y step is reported at once, an X step only after the commit timer.
void MouseSuperspeedPage::Step(bool y, bool up, std::size_t stage) {
    // From the value the page holds: a number typed without Enter is not taken.
    const DWORD shown = (y ? m_shownY : m_shownX)[stage];
    // The step starts from the page's value; stepping up is bounded by the model's maximum.
    SetDpi(y, stage, up ? dpiStepUp(shown, m_maximum) : dpiStepDown(shown));
    if (y)
        Changed();
    else
        ArmCommit();
}

void MouseSuperspeedPage::OnTrackbar(bool y, std::size_t stage, int position) {
    if (m_refreshing)
        return;
    // dpiFromTrackbar gets the slider position, the axis's current value and the maximum.
    SetDpi(y, stage, dpiFromTrackbar(position, (y ? m_shownY : m_shownX)[stage], m_maximum));
}

// Returns the value stored; when commitDpiText had to limit the typed number, the edit is
// rewritten so it shows what was stored.
DWORD MouseSuperspeedPage::CommitDpi(bool y, std::size_t stage) {
    MouseSettings& edited = m_owner.EditedSettings();
    QLineEdit* target = (y ? m_editY : m_editX)[stage];
    // Without XY separation the Y commit takes the X edit's text.
    if (y && edited.XySeparation == 0)
        target->setText(m_editX[stage]->text());
    const DpiCommit commit = commitDpiText(target->text(), m_maximum);
    if (commit.limited)
        target->setText(QString::number(commit.value));
    (y ? edited.DpiY : edited.DpiX)[stage] = commit.value;
    (y ? m_shownY : m_shownX)[stage] = commit.value;
    (y ? m_trackY : m_trackX)[stage]->SetPos(static_cast<int>(commit.value));
    return commit.value;
}

void MouseSuperspeedPage::CommitDpiEdits() {
    // Edits of a page that is not shown hold values of an earlier read; taking them would
    // undo what another page or a LOAD brought.
    if (m_owner.PageIndex() != MOUSE_PAGE_SUPERSPEED)
        return;
    // X before Y matters: without separation the Y commit copies the X edit's text, which by then
    // already holds the limited X value.
    for (const bool y : {false, true}) {
        for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
            CommitDpi(y, i);
    }
}

namespace {

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

// Only an Enter key press in one of the ten edits is consumed, and returning true keeps it from
// the QLineEdit; every other event goes on to QWidget.
bool MouseSuperspeedPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isEnter(*static_cast<QKeyEvent*>(event)))
        return QWidget::eventFilter(watched, event);
    for (const bool y : {false, true}) {
        for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
            if ((y ? m_editY : m_editX)[i] == watched) {
                OnEnter(y, i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enter and Escape reaching the page are accepted so they go no further up to the owner dialog.
void MouseSuperspeedPage::keyPressEvent(QKeyEvent* event) {
    // Enter on any other control of the page takes the edits into the page's values only.
    // Neither key closes anything.
    if (isEnter(*event))
        ExchangeDpiEdits();
    if (isEnter(*event) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The values are gathered in local arrays, so a bad edit found midway leaves m_shownX and m_shownY
// as they were; edits are checked X1 to X5, then Y1 to Y5.
bool MouseSuperspeedPage::ExchangeDpiEdits() {
    // Every edit must hold a DPI in range; the first that does not is named and nothing is taken.
    std::array<DWORD, DPI_STAGE_COUNT> enteredX{};
    std::array<DWORD, DPI_STAGE_COUNT> enteredY{};
    for (const bool y : {false, true}) {
        for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
            QLineEdit* edit = (y ? m_editY : m_editX)[i];
            // A text that is not a number gets the first message; any other problem gets the range
            // message with the model's maximum.
            const DpiEntry entry = checkDpiEntry(edit->text(), m_maximum);
            if (entry.problem == DpiEntryProblem::None) {
                (y ? enteredY : enteredX)[i] = entry.value;
                continue;
            }
            platform::prompts().message(
                entry.problem == DpiEntryProblem::NotANumber
                    ? QStringLiteral("Enter a positive integer.")
                    : QStringLiteral("Enter an integer between %1 and %2.").arg(DPI_MINIMUM).arg(m_maximum),
                platform::PromptButtons::Ok, platform::PromptIcon::Warning);
            // Focus goes to the offending edit so it can be corrected at once.
            edit->setFocus();
            return false;
        }
    }
    // Only the page's values change here, not EditedSettings, the trackbars or the edits' texts.
    m_shownX = enteredX;
    m_shownY = enteredY;
    return true;
}

// Enter in Y3 with separation off takes all ten edits, then SetDpi writes Y3's value into both Y3
// and X3.
void MouseSuperspeedPage::OnEnter(bool inY, std::size_t inStage) {
    // All ten become the page's values, but only the one Enter was pressed in is applied.
    if (!ExchangeDpiEdits())
        return;
    SetDpi(inY, inStage, (inY ? m_shownY : m_shownX)[inStage]);
    Changed();
}

// toggleStage works on a copy of the mask, which is written back only when it returns true; the
// switches are shown and a change reported either way.
void MouseSuperspeedPage::ToggleStage(std::size_t stage) {
    DWORD mask = m_owner.EditedSettings().DpiStageMask;
    if (toggleStage(m_switches, stage, mask))
        m_owner.EditedSettings().DpiStageMask = mask;
    ShowSwitches();
    Changed();
}

// The marker follows the selection, while the row colours keep following the stage the mouse
// reports.
void MouseSuperspeedPage::SelectStage(std::size_t stage) {
    m_owner.EditedSettings().DpiStage = static_cast<DWORD>(stage);
    m_markerStage = static_cast<DWORD>(stage);
    ColourRows();
    update();
    Changed();
}

// Turning separation off copies each stage's X value onto Y in the record, edit and trackbar;
// turning it on keeps the Y values as they stand.
void MouseSuperspeedPage::ToggleSeparation() {
    MouseSettings& edited = m_owner.EditedSettings();
    if (edited.XySeparation != 0) {
        edited.XySeparation = 0;
        for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
            ShowDpi(true, i, m_shownX[i]);
    } else {
        edited.XySeparation = 1;
    }
    m_separation->SetCheckedLook(edited.XySeparation != 0);
    Changed();
}

// A stage that is switched off cannot be selected.
void MouseSuperspeedPage::ShowSwitches() {
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        m_stageOn[i]->SetCheckedLook(m_switches.on[i]);
        m_select[i]->setEnabled(m_switches.on[i]);
    }
}

void MouseSuperspeedPage::ColourRows() {
    // A stage the mouse reports outside the five highlights nothing.
    const std::optional<std::size_t> current = dpiStageIndex(m_shownStage);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        const QString style = editStyle(current == i ? kCurrentStageText : kEditText);
        m_editX[i]->setStyleSheet(style);
        m_editY[i]->setStyleSheet(style);
        // The select button's checked look marks the reported stage too.
        m_select[i]->SetCheckedLook(current == i);
    }
}

// A repeated poll with the same stage does nothing; StartDpiStatePoll sets kNoStage so the next
// poll gets through.
void MouseSuperspeedPage::ShowCurrentStage(DWORD stage) {
    if (stage == m_shownStage)
        return;
    m_shownStage = stage;
    // A stage outside the five leaves the marker where it was but still clears the row colours.
    if (dpiStageIndex(stage))
        m_markerStage = stage;
    ColourRows();
    update();
}

// Only the polling index, X DPI and stage mask are copied from LoadedSettings into EditedSettings;
// separation, Y and protection stay as EditedSettings holds them.
void MouseSuperspeedPage::RefreshFromSettings() {
    m_refreshing = true;
    const MouseSettings& loaded = m_owner.LoadedSettings();
    MouseSettings& edited = m_owner.EditedSettings();
    edited.PollingRateIndex = loaded.PollingRateIndex;
    edited.DpiX = loaded.DpiX;
    edited.DpiStageMask = loaded.DpiStageMask;
    m_shownX = loaded.DpiX;
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        m_editX[i]->setText(QString::number(loaded.DpiX[i]));
        // The edit shows the mouse's raw value, while the trackbar gets it limited to the model's
        // range.
        m_trackX[i]->SetPos(static_cast<int>(limitDpi(loaded.DpiX[i], m_maximum)));
    }
    // The shown stage is set directly, so a poll reporting the same stage will not repaint; the
    // marker is left as it was.
    m_shownStage = loaded.DpiStage;
    ColourRows();
    m_switches = stageSwitchesFromMask(loaded.DpiStageMask);
    ShowSwitches();
    const bool separate = edited.XySeparation != 0;
    m_separation->SetCheckedLook(separate);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        // Without separation Y shows the loaded X value, not EditedSettings' DpiY.
        const DWORD y = separate ? edited.DpiY[i] : loaded.DpiX[i];
        m_shownY[i] = y;
        m_editY[i]->setText(QString::number(y));
        m_trackY[i]->SetPos(static_cast<int>(limitDpi(y, m_maximum)));
    }
    m_protection->SetCheckedLook(edited.DoubleClickProtection != 0);
    update();
    m_refreshing = false;
}

void MouseSuperspeedPage::paintEvent(QPaintEvent*) {
    // The page picture: the DPI panel with its rows, the polling-rate panel and the
    // double-click protection panel.
    QPainter painter(this);
    // The background id is set on every paint from the owner's model.
    m_background.SetId(static_cast<UINT>(m_owner.Params().superspeedBackground));
    painter.fillRect(rect(), QColor(0x11, 0x11, 0x11));
    painter.drawImage(0, 0, m_background.Image());
    painter.setPen(QColor(0x3a, 0x3f, 0x4a));
    painter.drawRect(QRect(296, 40, 410, 245));
    painter.drawRect(QRect(296, 300, 170, 80));
    painter.drawRect(QRect(480, 290, 226, 40));
    painter.setFont(makeFont(-11, 700, QStringLiteral("Arial")));
    painter.setPen(QColor(0xa0, 0xa6, 0xb0));
    DrawTextAt(painter, QPoint(306, 48), QStringLiteral("DPI SETTINGS"));
    DrawTextAt(painter, QPoint(560, 56), QStringLiteral("X,Y SEPARATION"));
    // One Y label beside each stage's Y row, five pixels below its top.
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
        DrawTextAt(painter, QPoint(338, kRowY[i] + 5), QStringLiteral("Y"));
    DrawTextAt(painter, QPoint(306, 308), QStringLiteral("POLLING RATE"));
    DrawTextAt(painter, QPoint(490, 304), QStringLiteral("DOUBLE CLICK PROTECTION"));
    // The rate between the arrows, as its picture.
    m_pollingPicture.SetId(static_cast<UINT>(pollingRatePicture(m_owner.EditedSettings().PollingRateIndex)));
    painter.drawImage(kPollingPicturePlace, m_pollingPicture.Image());
    constexpr UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    painter.setPen(QColor(0xa0, 0xa6, 0xb0));
    DrawTextFormat(painter, QStringLiteral("Hz"), QRect(340, 360, 100, 16), centred);
    // No frame is drawn while the marker stage is outside the five.
    if (dpiStageIndex(m_markerStage)) {
        painter.setPen(kMarker);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(markerFrame(m_markerStage));
    }
}
