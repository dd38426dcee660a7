/*
 * Builds the Advanced tab of a mouse model window and keeps its controls in step with two stores
 * owned by that window. The edited settings record holds the lift-off distance, angle snap, wheel
 * acceleration and power-save time. The wanted desktop values hold the wheel lines, pointer speed
 * and double-click time. Each control writes its store, redraws the values it touched and calls
 * Changed, which tells the owner unless a refresh is running. RefreshFromSettings replaces the
 * edited record with the loaded one and shows the desktop's current values under m_refreshing, so
 * those writes raise no change notice.
 */
#include "mouse/ui/mouse_advanced_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "controls/ui/my_slider_control.h"
#include "mouse/advanced_values.h"
#include "mouse/button_function_caption.h"
#include "mouse/ui/double_click_test.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "mouse/ui/skinned_button.h"
#include "platform/resource_images.h"

#include <QLabel>
#include <QPainter>

namespace {

// The values' colours (COLORREFs), and the grey of the power-save OFF and of the wheel lines
// that acceleration overrides.
constexpr COLORREF kValueColour = 0xFFC700;
constexpr COLORREF kOffColour = 0xC4C4C4;
constexpr COLORREF kOverriddenColour = 0x949494;

// colorFromRef turns the COLORREF into a QColor; setting the style sheet replaces any earlier one
// on the label.
void setValueColour(QLabel* label, COLORREF colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorFromRef(colour).name()));
}

// A centred value label at size 16, weight 700, in the value colour; ShowValues later recolours
// some of these labels.
QLabel* valueLabel(QWidget* parent, const char* name, QRect where) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(where);
    label->setFont(makeFont(16, 700, uiFontFace()));
    setValueColour(label, kValueColour);
    return label;
}

// A title placed at a fixed point, sized by QLabel and coloured by the page's QLabel style sheet.
QLabel* title(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    return label;
}

constexpr UINT kDropDownFace = 555;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr UINT kOnFace = 444;
constexpr UINT kOffFace = 443;
constexpr UINT kStepUpFace = 441;
constexpr UINT kStepDownFace = 442;
constexpr UINT kChannelPicture = 496;

} // namespace

MouseAdvancedPage::MouseAdvancedPage(MouseModelDlg& owner) : QWidget(&owner), m_owner(owner) {
    setObjectName(QStringLiteral("ADVANCED"));
    setStyleSheet(QStringLiteral("QLabel { color: #e8e8e8; }"));
    title(this, QStringLiteral("LIFT OFF DISTANCE"), {336, 50});
    title(this, QStringLiteral("ANGLE SNAP"), {555, 50});
    title(this, QStringLiteral("WHEEL ACCELERATION"), {338, 145});
    title(this, QStringLiteral("POWER SAVE TIME"), {555, 145});
    title(this, QStringLiteral("WHEEL SCROLL LINES"), {348, 250});
    title(this, QStringLiteral("POINTER SPEED"), {564, 250});
    title(this, QStringLiteral("DOUBLE CLICK SPEED   slow / fast"), {391, 318});

    m_liftOff = makeSkinnedButton(this, QStringLiteral("LOD"), kDropDownFace, 0, {336, 73, 109, 42});
    // The LOD button opens a freshly built menu just below its own lower edge.
    connect(m_liftOff, &CGdipButton::clicked, this, [this] {
        CMenuXP* menu = BuildLiftOffMenu();
        menu->popup(m_liftOff->mapToGlobal(QPoint(0, m_liftOff->height())));
    });

    m_angleSnap = makeSkinnedButton(this, QStringLiteral("AngleSnap"), kOnFace, kOffFace, {555, 74, 105, 37});
    connect(m_angleSnap, &CGdipButton::clicked, this, [this] {
        // Clicks are ignored while the owner is busy.
        if (m_owner.IsBusy())
            return;
        DWORD& snap = m_owner.EditedSettings().AngleSnap;
        // Any non-zero value counts as on and becomes 0; off becomes 1.
        snap = snap != 0 ? 0 : 1;
        ShowValues();
        Changed();
    });
    m_wheelAcceleration =
        makeSkinnedButton(this, QStringLiteral("WheelAcceleration"), kOnFace, kOffFace, {338, 168, 105, 37});
    connect(m_wheelAcceleration, &CGdipButton::clicked, this, [this] {
        if (m_owner.IsBusy())
            return;
        DWORD& acceleration = m_owner.EditedSettings().WheelAcceleration;
        acceleration = acceleration != 0 ? 0 : 1;
        // Turning acceleration on also sets the wanted wheel lines to
        // WHEEL_LINES_WITH_ACCELERATION; turning it off leaves the wanted lines as they were.
        if (acceleration != 0)
            m_owner.WantedDesktopValues().wheelScrollLines = WHEEL_LINES_WITH_ACCELERATION;
        ShowValues();
        Changed();
    });

    m_powerSave = valueLabel(this, "PowerSave", {573, 177, 65, 18});
    m_wheelLines = valueLabel(this, "WheelLines", {359, 274, 65, 18});
    m_pointerSpeed = valueLabel(this, "PointerSpeed", {575, 274, 65, 18});
    connect(Arrow(1334, false, {562, 180, 11, 13}), &CGdipButton::clicked, this, [this] {
        DWORD& ms = m_owner.EditedSettings().PowerSaveMs;
        // The stored milliseconds are mapped to a step, moved one step and stored as that step's
        // milliseconds, so a value between steps snaps to a step.
        ms = powerSaveStep(powerSaveStepDown(powerSaveStepFromMs(ms))).ms;
        ShowValues();
        Changed();
    });
    connect(Arrow(1333, true, {638, 180, 11, 13}), &CGdipButton::clicked, this, [this] {
        DWORD& ms = m_owner.EditedSettings().PowerSaveMs;
        ms = powerSaveStep(powerSaveStepUp(powerSaveStepFromMs(ms))).ms;
        ShowValues();
        Changed();
    });
    // The wheel-line and pointer-speed arrows change only the wanted desktop values, not the
    // record, and update only their own label instead of calling ShowValues.
    const auto lines = [this](bool up) {
        if (m_owner.IsBusy())
            return;
        UINT& wanted = m_owner.WantedDesktopValues().wheelScrollLines;
        wanted = up ? wheelLinesUp(wanted) : wheelLinesDown(wanted);
        m_wheelLines->setText(wheelLinesText(wanted));
        Changed();
    };
    CGdipButton* linesDown = Arrow(1316, false, {348, 277, 11, 13});
    CGdipButton* linesUp = Arrow(1315, true, {424, 277, 11, 13});
    connect(linesDown, &CGdipButton::clicked, this, [lines] { lines(false); });
    connect(linesUp, &CGdipButton::clicked, this, [lines] { lines(true); });
    const auto speed = [this](bool up) {
        if (m_owner.IsBusy())
            return;
        int& wanted = m_owner.WantedDesktopValues().pointerSpeed;
        wanted = up ? pointerSpeedUp(wanted) : pointerSpeedDown(wanted);
        // pointerSpeedShown converts the stored speed into the number the label shows.
        m_pointerSpeed->setText(QString::number(pointerSpeedShown(wanted)));
        Changed();
    };
    CGdipButton* speedDown = Arrow(1329, false, {564, 277, 11, 13});
    CGdipButton* speedUp = Arrow(1330, true, {640, 277, 11, 13});
    connect(speedDown, &CGdipButton::clicked, this, [speed] { speed(false); });
    connect(speedUp, &CGdipButton::clicked, this, [speed] { speed(true); });
    // Look() returns a reference, as ShowValues also relies on, so autoRepeat is set in place.
    for (CGdipButton* repeating : {linesDown, linesUp, speedDown, speedUp})
        repeating->Look().autoRepeat = true;

    m_doubleClick = new CMySliderControl(this);
    m_doubleClick->setObjectName(QStringLiteral("DoubleClickTime"));
    m_doubleClick->SetChannelImage(kChannelPicture);
    m_doubleClick->SetRange(0, DOUBLE_CLICK_TRACKBAR_MAX);
    m_doubleClick->setGeometry(391, 340, 245, 20);
    // The time is tried at once, on the program's own windows and for this session only, so
    // that the test tile uses it; Apply keeps it once the move ends.
    connect(m_doubleClick, &CMySliderControl::hScroll, this, [this](UINT code, int position) {
        // Ignored while refreshing, so a refresh writes neither the wanted value nor the session
        // time.
        if (m_refreshing)
            return;
        const UINT time = doubleClickTimeFromTrackbar(position);
        m_owner.WantedDesktopValues().doubleClickTime = time;
        platform::desktopMouseSettings().setDoubleClickTime(time, platform::DesktopChangeScope::Session);
        // Every move sets the session time at once, but Changed runs only at TB_ENDTRACK and on
        // release, not at each drag step.
        if (code == TB_ENDTRACK)
            Changed();
    });
    // Releasing the knob marks a change as well, in addition to the TB_ENDTRACK code above.
    connect(m_doubleClick, &CMySliderControl::releasedCapture, this, [this] { Changed(); });

    m_tile = new CDoubleClickTest(this);
    m_tile->setGeometry(647, 335, 53, 37);
    // The model's parameters choose the background picture.
    setSkinnedBackgrounds(*this, static_cast<UINT>(owner.Params().advancedBackground));
}

CGdipButton* MouseAdvancedPage::Arrow(int id, bool up, QRect where) {
    // The button's name carries the id, e.g. arrow1334, and the same id becomes its dialog control
    // id.
    CGdipButton* button = makeSkinnedButton(this, QStringLiteral("arrow%1").arg(id),
                                            up ? kStepUpFace : kStepDownFace, 0, where);
    button->SetDlgCtrlID(static_cast<UINT>(id));
    return button;
}

CMenuXP* MouseAdvancedPage::BuildLiftOffMenu() {
    // Built for each opening; the outer menu carries the list that is shown.
    if (m_liftOffMenu != nullptr)
        delete m_liftOffMenu->parentWidget();
    auto* outer = new CMenuXP(this);
    outer->setAttribute(Qt::WA_DeleteOnClose);
    auto* menu = new CMenuXP;
    menu->setObjectName(QStringLiteral("liftOffMenu"));
    const MouseModelParams& params = m_owner.Params();
    const DWORD code = m_owner.EditedSettings().LiftOffCode;
    // Each entry gets the model's own label and the command id for its distance; the entry
    // matching the stored code is checked, and a code that names no distance checks none.
    for (std::size_t i = 0; i < LIFT_OFF_DISTANCE_COUNT; ++i) {
        menu->AppendItem(
            new CMenuXPText(LIFT_OFF_COMMANDS[i], QString::fromLatin1(params.liftOffLabels[i].menuText)));
        if (liftOffDistance(code) == i)
            menu->CheckMenuItem(LIFT_OFF_COMMANDS[i], true);
    }
    outer->AppendPopup(new CMenuXPText(0, QStringLiteral("&LOD")), menu);
    connect(menu, &CMenuXP::commandChosen, this, [this](UINT id) { OnLiftOffCommand(id); });
    m_liftOffMenu = menu;
    // Returns the inner list, which is the menu the LOD button pops up.
    return menu;
}

void MouseAdvancedPage::Changed() {
    // The single route to the owner's OnSettingsChanged; writes made during a refresh stay silent.
    if (!m_refreshing)
        m_owner.OnSettingsChanged();
}

void MouseAdvancedPage::OnLiftOffCommand(UINT command) {
    const std::optional<DWORD> code = liftOffCodeForCommand(command);
    // Commands outside the lift-off list give no code and are ignored.
    if (!code)
        return;
    m_owner.EditedSettings().LiftOffCode = *code;
    ShowValues();
    Changed();
}

void MouseAdvancedPage::ShowValues() {
    const MouseSettings& edited = m_owner.EditedSettings();
    // A code naming no distance shows the OFF caption and picture.
    const std::optional<std::size_t> distance = liftOffDistance(edited.LiftOffCode);
    // The row's picture stands in for its caption while it exists.
    m_liftOff->SetCaption(distance ? QString::fromLatin1(m_owner.Params().liftOffLabels[*distance].caption)
                                   : QString::fromLatin1(LIFT_OFF_CAPTION_OFF),
                          DT_VCENTER | DT_SINGLELINE, kWhite);
    ButtonLook& look = m_liftOff->Look();
    look.overlayId = static_cast<UINT>(distance ? m_owner.Params().liftOffLabels[*distance].picture
                                                : LIFT_OFF_PICTURE_OFF);
    // The overlay sits at 12,12 within the button and measures 55 by 16.
    look.overlayX = 12;
    look.overlayY = 12;
    look.overlayWidth = 55;
    look.overlayHeight = 16;
    m_liftOff->update();
    // The checked look is used when the value is 0, that is, off.
    m_angleSnap->SetCheckedLook(edited.AngleSnap == 0);
    m_wheelAcceleration->SetCheckedLook(edited.WheelAcceleration == 0);
    m_powerSave->setText(statusPowerSaveText(edited.PowerSaveMs));
    // A power-save time of 0 ms is shown grey.
    setValueColour(m_powerSave, edited.PowerSaveMs == 0 ? kOffColour : kValueColour);
    // While the wheel accelerates the desktop's lines are shown grey.
    setValueColour(m_wheelLines, edited.WheelAcceleration != 0 ? kOverriddenColour : kValueColour);
}

void MouseAdvancedPage::RefreshFromSettings() {
    m_refreshing = true;
    // The whole edited record is replaced, so unsaved edits on every tab are discarded, not only
    // this tab's.
    m_owner.EditedSettings() = m_owner.LoadedSettings();
    ShowValues();
    // The desktop's values as they are now; the arrows then show what is wanted.
    const platform::DesktopMouseValues& current = m_owner.CurrentDesktopValues();
    m_wheelLines->setText(wheelLinesText(current.wheelScrollLines));
    m_pointerSpeed->setText(QString::number(pointerSpeedShown(current.pointerSpeed)));
    // The trackbar is placed from the current time; with m_refreshing set, its handler writes
    // nothing.
    m_doubleClick->SetPos(doubleClickTrackbarPosition(current.doubleClickTime));
    m_refreshing = false;
}

void MouseAdvancedPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The model's background is set again on each paint; the dark fill shows wherever the image
    // does not cover.
    m_background.SetId(static_cast<UINT>(m_owner.Params().advancedBackground));
    painter.fillRect(rect(), QColor(0x11, 0x11, 0x11));
    painter.drawImage(0, 0, m_background.Image());
}
