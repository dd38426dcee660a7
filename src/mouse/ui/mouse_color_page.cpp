/*
 * Drives the COLOR tab: the lighting mode buttons for the logo, reaction and side zones and for
 * the wheel light, a row of colour swatches, and a hexagon colour picker. Each button's click goes
 * through OnCommand to a handler registered in the constructor. A Set*Mode handler redraws its
 * group's looks and writes the mode into EditedSettings; a swatch handler selects a colour slot
 * with SelectSlot, which loads the picker. Moving the picker calls StoreColorInSlot, which writes
 * into whichever slot is current, so the slot must be selected before the colour changes.
 * m_isLoading suppresses Changed while RefreshFromSettings or OnLogoLevel make several changes
 * that count as one.
 */
#include "mouse/ui/mouse_color_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/xcolor_hexagon_ctrl.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/resource_images.h"

#include <QPainter>

namespace {

constexpr UINT kOnFace = 462, kOffFace = 461;
constexpr UINT kModeFace = 464, kModeOtherFace = 463;
constexpr UINT kSwatchFace = 492, kSwatchSelectedFace = 493;
constexpr UINT kFirstStagePicture = 738;
// The room the REACTION label has: it starts at x 240 and must end 4 pixels before the zone's ON
// button at x 330, which gives 86.
constexpr int kReactionRoom = 330 - 240 - 4;

// Slot to swatch control.
constexpr std::array<UINT, COLOR_SLOT_COUNT> kSwatches{7,  8,  9,  10, 11, 12, 13, 35,
                                                       24, 46, 48, 49, 50, 51, 52};
constexpr std::array<int, 5> kStageX{484, 538, 590, 640, 690};
constexpr int kStageY = 160;

// A COLORREF holds red in its lowest byte, so 0x0000FF gives pure red.
QColor fromColorRef(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

MouseColorPage::MouseColorPage(MouseModelDlg& owner)
    : QWidget(&owner), m_owner(owner), m_twoZones(owner.Params().model == MouseModel::Jostrel) {
    setObjectName(QStringLiteral("COLOR"));
    m_background.SetId(static_cast<UINT>(owner.Params().colorBackground));

    m_picker = new CXColorHexagonCtrl();
    m_picker->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(QPoint(480, 190), QPoint(666, 394)), this,
                     IDC_COLOR_PICKER, 0x00FF00);
    m_picker->SetBackgroundColor(0x1B1B1B);
    connect(m_picker, &CXColorHexagonCtrl::WM_XCOLORPICKER_SELCHANGE, this,
            [this](COLORREF colour, UINT) { StoreColorInSlot(colour); });

    AddButton(IDC_LOGO_ON, kOnFace, kOffFace, {525, 30, 108, 29});
    AddButton(4, kModeFace, kModeOtherFace, {451, 63, 14, 14});
    AddButton(5, kModeFace, kModeOtherFace, {451, 80, 14, 14});
    AddButton(15, kModeFace, kModeOtherFace, {451, 96, 14, 14});
    AddButton(6, kModeFace, kModeOtherFace, {568, 87, 14, 14});
    // Six level swatches in a row, 18 pixels apart from x 521; paintEvent fills the same squares
    // with the slot colours.
    for (int k = 0; k < 6; ++k)
        AddButton(IDC_FIRST_LEVEL + static_cast<UINT>(k), kSwatchFace, kSwatchSelectedFace,
                  {521 + 18 * k, 63, 15, 15});
    AddButton(13, kSwatchFace, kSwatchSelectedFace, {371, 101, 15, 15});
    AddButton(IDC_SPARK_ON, kOnFace, kOffFace, {330, 30, 108, 29});
    AddButton(IDC_SPARK_SINGLE, kModeFace, kModeOtherFace, {270, 60, 14, 14});
    AddButton(28, kModeFace, kModeOtherFace, {270, 70, 14, 14});
    AddButton(IDC_SPARK_ALWAYS, kModeFace, kModeOtherFace, {270, 80, 14, 14});
    AddButton(35, kSwatchFace, kSwatchSelectedFace, {388, 78, 15, 15});
    AddButton(14, kOnFace, kOffFace, {592, 133, 108, 29});
    AddButton(16, kModeFace, kModeOtherFace, {518, 164, 14, 14});
    AddButton(17, kModeFace, kModeOtherFace, {635, 171, 14, 14});
    AddButton(18, kModeFace, kModeOtherFace, {518, 180, 14, 14});
    AddButton(24, kSwatchFace, kSwatchSelectedFace, {588, 170, 15, 15});
    AddButton(36, kOnFace, kOffFace, {592, 221, 108, 29});
    AddButton(38, kModeFace, kModeOtherFace, {518, 255, 14, 14});
    AddButton(39, kModeFace, kModeOtherFace, {636, 262, 14, 14});
    AddButton(40, kModeFace, kModeOtherFace, {518, 271, 14, 14});
    AddButton(46, kSwatchFace, kSwatchSelectedFace, {588, 261, 15, 15});
    AddButton(IDC_WHEEL_ON, kOnFace, kOffFace, {525, 112, 108, 29});
    for (int k = 0; k < 5; ++k)
        AddButton(IDC_FIRST_STAGE + static_cast<UINT>(k), kSwatchFace, kSwatchSelectedFace,
                  {kStageX[static_cast<std::size_t>(k)], kStageY, 15, 15});

    // What each family shows: the Jostrel only its logo, wheel light and stage colours.
    for (auto& [id, button] : m_buttons)
        button->hide();
    for (UINT id : {IDC_LOGO_ON, IDC_WHEEL_ON, 48u, 49u, 50u, 51u, 52u})
        Button(id)->show();
    if (!m_twoZones) {
        for (UINT id : {IDC_SPARK_ON, IDC_SPARK_SINGLE, IDC_SPARK_ALWAYS, 35u})
            Button(id)->show();
    }
    // The level swatches stay disabled; SetLogoMode only changes whether they are visible.
    for (int k = 0; k < 6; ++k)
        Button(IDC_FIRST_LEVEL + static_cast<UINT>(k))->setEnabled(false);

    // Wraps a handler that takes no arguments so it can be registered under a command id.
    const auto on = [this](UINT id, std::function<void()> handler) {
        m_commands.on(id, [handler](UINT) { handler(); });
    };
    on(IDC_LOGO_ON, [this] { SetLogoMode(toggledLogoMode(m_logoMode)); });
    // The comma runs the mode change first and then the slot selection.
    on(4, [this] { SetLogoMode(1), SelectSlot(0); });
    on(5, [this] { SetLogoMode(2), SelectSlot(COLOR_SLOT_LOGO); });
    on(6, [this] { SetLogoMode(3); });
    on(15, [this] { SetLogoMode(4), SelectSlot(COLOR_SLOT_LOGO); });
    // Ids IDC_FIRST_LEVEL to IDC_FIRST_LEVEL + 5 give levels 0 to 5.
    m_commands.onRange(IDC_FIRST_LEVEL, IDC_FIRST_LEVEL + 5,
                       [this](UINT id) { OnLogoLevel(static_cast<int>(id - IDC_FIRST_LEVEL)); });
    on(13, [this] { SelectSlot(COLOR_SLOT_LOGO); });
    on(35, [this] { SelectSlot(COLOR_SLOT_SPARK); });
    on(24, [this] { SelectSlot(COLOR_SLOT_LEFT); });
    on(46, [this] { SelectSlot(COLOR_SLOT_RIGHT); });
    on(IDC_SPARK_ON, [this] { SetSparkMode(m_sparkMode == 0 ? 1 : 0); });
    on(IDC_SPARK_SINGLE, [this] { SetSparkMode(1), SelectSlot(COLOR_SLOT_SPARK); });
    on(28, [this] { SetSparkMode(2); });
    on(IDC_SPARK_ALWAYS, [this] { SetSparkMode(3), SelectSlot(COLOR_SLOT_SPARK); });
    on(14, [this] { SetSideMode(false, m_leftMode == 0 ? 1 : 0); });
    on(16, [this] { SetSideMode(false, 1), SelectSlot(COLOR_SLOT_LEFT); });
    on(17, [this] { SetSideMode(false, 2); });
    on(18, [this] { SetSideMode(false, 3), SelectSlot(COLOR_SLOT_LEFT); });
    on(36, [this] { SetSideMode(true, m_rightMode == 0 ? 1 : 0); });
    on(38, [this] { SetSideMode(true, 1), SelectSlot(COLOR_SLOT_RIGHT); });
    on(39, [this] { SetSideMode(true, 2); });
    on(40, [this] { SetSideMode(true, 3), SelectSlot(COLOR_SLOT_RIGHT); });
    on(IDC_WHEEL_ON, [this] { OnWheelOn(); });
    m_commands.onRange(IDC_FIRST_STAGE, IDC_FIRST_STAGE + 4, [this](UINT id) {
        SelectSlot(COLOR_SLOT_FIRST_STAGE + static_cast<int>(id - IDC_FIRST_STAGE));
    });
    SelectSlot(COLOR_SLOT_FIRST_STAGE);
}

// Registers the button under its id in m_buttons, which Button looks up, and forwards its click to
// OnCommand.
CGdipButton* MouseColorPage::AddButton(UINT id, UINT face, UINT checkedFace, QRect where) {
    auto* button = new CGdipButton(this);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->SetDlgCtrlID(id);
    ButtonLook look;
    look.imageId = face;
    look.checkedImageId = checkedFace;
    look.hasCheckedImage = true;
    button->SetLook(look);
    button->setGeometry(where);
    connect(button, &CGdipButton::clicked, this, [this, id] { OnCommand(id); });
    m_buttons[id] = button;
    return button;
}

CGdipButton* MouseColorPage::Button(UINT id) const {
    const auto found = m_buttons.find(id);
    // Returns null for an id that was never added, so callers must pass only ids added in the
    // constructor.
    return found == m_buttons.end() ? nullptr : found->second;
}

void MouseColorPage::SetLook(UINT id, bool lit) {
    // The look is inverted: a lit button shows its plain face and an unlit one its checked face,
    // which for the ON buttons is the off picture.
    Button(id)->SetCheckedLook(!lit);
}

void MouseColorPage::SetLogoMode(DWORD mode) {
    m_logoMode = mode;
    // A mode above 4 is stored as it came but drawn as off: mode 7 lights neither LOGO ON nor any
    // mode button and still writes 7 to LogoMode.
    const DWORD shown = mode <= 4 ? mode : 0;
    SetLook(IDC_LOGO_ON, shown != 0);
    const std::array<std::pair<UINT, DWORD>, 4> modes{{{4, 1}, {5, 2}, {6, 3}, {15, 4}}};
    for (const auto& [id, value] : modes)
        SetLook(id, shown == value);
    if (!m_twoZones) {
        // On the five-zone page the level swatches appear only in modes 2 and 4.
        for (int k = 0; k < 6; ++k)
            Button(IDC_FIRST_LEVEL + static_cast<UINT>(k))->setVisible(shown == 2 || shown == 4);
    }
    m_owner.EditedSettings().LogoMode = mode;
    update();
    Changed();
}

void MouseColorPage::SetSparkMode(DWORD mode) {
    m_sparkMode = mode;
    // As with the logo, a mode above 3 is stored unchanged but drawn with every spark button
    // unlit.
    const DWORD shown = mode <= 3 ? mode : 0;
    SetLook(IDC_SPARK_ON, shown != 0);
    // Single and the hidden Random both light FLOW on the five-zone page.
    SetLook(IDC_SPARK_SINGLE, shown == 1 || (!m_twoZones && shown == 2));
    SetLook(28, shown == 2);
    SetLook(IDC_SPARK_ALWAYS, shown == 3);
    m_owner.EditedSettings().SparkLightMode = mode;
    Changed();
}

void MouseColorPage::SetSideMode(bool right, int mode) {
    (right ? m_rightMode : m_leftMode) = mode;
    // Base 14 lights ids 16, 17 and 18, and base 36 lights 38, 39 and 40, which match the mode
    // buttons of the two sides.
    const UINT base = right ? 36 : 14;
    // A mode outside 0 to 3 is drawn as off.
    const int shown = mode >= 0 && mode <= 3 ? mode : 0;
    SetLook(base, shown != 0);
    SetLook(base + 2, shown == 1);
    SetLook(base + 3, shown == 2);
    SetLook(base + 4, shown == 3);
    Changed();
}

void MouseColorPage::OnWheelOn() {
    m_wheelOn = !m_wheelOn;
    SetLook(IDC_WHEEL_ON, m_wheelOn);
    m_owner.EditedSettings().WheelLightOn = m_wheelOn ? 1 : 0;
    Changed();
    if (m_wheelOn)
        SelectSlot(COLOR_SLOT_FIRST_STAGE);
}

void MouseColorPage::OnLogoLevel(int level) {
    // Selecting level first makes the level's colour go into slot level, for levels 0 to 5.
    SelectSlot(level);
    MouseSettings& edited = m_owner.EditedSettings();
    // One settings change for the whole level choice.
    const bool loading = m_isLoading;
    m_isLoading = true;
    StoreColorInSlot(LOGO_LEVELS[static_cast<std::size_t>(level)]);
    applyLogoLevel(edited, level);
    SetLogoMode(4);
    m_isLoading = loading;
    Changed();
}

void MouseColorPage::SelectSlot(int slot) {
    // The result indexes kSwatches and m_colours, so it must stay below COLOR_SLOT_COUNT.
    m_currentSlot = colorSlotOrZero(slot);
    m_selectedSlot = m_currentSlot;
    // Every swatch is cleared first, so only the selected one shows its checked face.
    for (UINT id : kSwatches)
        Button(id)->SetCheckedLook(false);
    Button(kSwatches[static_cast<std::size_t>(m_selectedSlot)])->SetCheckedLook(true);
    m_picker->SetColor(m_colours[static_cast<std::size_t>(m_currentSlot)]);
}

void MouseColorPage::StoreColorInSlot(COLORREF colour) {
    const int slot = colorSlotOrZero(m_currentSlot);
    // m_colours mirrors the record so paintEvent and SelectSlot can draw the colour without
    // reading the settings.
    m_colours[static_cast<std::size_t>(slot)] = colour;
    storeSlotColor(m_owner.EditedSettings(), slot, colour);
    update();
    Changed();
}

void MouseColorPage::RefreshFromSettings() {
    m_isLoading = true;
    const MouseSettings& loaded = m_owner.LoadedSettings();
    // The colours are loaded before SelectSlot, so the picker shows the loaded colour of the slot
    // that was selected last.
    loadSlotColors(m_colours, loaded);
    SelectSlot(m_selectedSlot);
    m_wheelOn = loaded.WheelLightOn != 0;
    SetLook(IDC_WHEEL_ON, m_wheelOn);
    // The wheel flag is copied back into EditedSettings so the edited copy matches what the page
    // shows.
    m_owner.EditedSettings().WheelLightOn = m_wheelOn ? 1 : 0;
    SetLogoMode(loaded.LogoMode);
    SetSparkMode(loaded.SparkLightMode);
    // The side modes are not read from the record; each refresh starts both sides off.
    SetSideMode(false, 0);
    SetSideMode(true, 0);
    m_shownStage = static_cast<int>(loaded.DpiStage);
    update();
    m_isLoading = false;
}

void MouseColorPage::ShowCurrentStage(DWORD stage) {
    // Values above 0x7FFFFFFF are clamped so the conversion to int cannot turn negative.
    const int value = static_cast<int>(std::min<DWORD>(stage, 0x7FFFFFFF));
    if (value == m_shownStage)
        return;
    m_shownStage = value;
    // Only the stage band is repainted, and only when the stage has changed.
    update(QRect(QPoint(454, 160), QPoint(710, 178)));
}

void MouseColorPage::Changed() {
    if (!m_isLoading)
        m_owner.OnSettingsChanged();
}

void MouseColorPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage& background = m_background.Image();
    if (background.isNull())
        painter.fillRect(rect(), QColor(27, 27, 27));
    else
        painter.drawImage(0, 0, background);
    // The level squares are filled only while the logo light is in some mode.
    if (m_logoMode != 0) {
        for (int k = 0; k < 6; ++k)
            painter.fillRect(521 + 18 * k, 63, 15, 15, fromColorRef(m_colours[static_cast<std::size_t>(k)]));
    }
    if (!m_twoZones)
        painter.fillRect(388, 78, 15, 15, fromColorRef(m_colours[COLOR_SLOT_SPARK]));
    // Stages outside 1 to 4 use the first strip picture; stage 3 uses the picture three past it.
    const int stage = m_shownStage >= 1 && m_shownStage <= 4 ? m_shownStage : 0;
    m_strip.SetId(kFirstStagePicture + static_cast<UINT>(stage));
    if (const QImage& strip = m_strip.Image(); !strip.isNull())
        painter.drawImage(456, 159, strip);
    for (std::size_t k = 0; k < kStageX.size(); ++k)
        painter.fillRect(kStageX[k], kStageY, 15, 15, fromColorRef(m_colours[COLOR_SLOT_FIRST_STAGE + k]));
    // The heights 20 and 14 are cell heights, which the font helper turns into sizes;
    // an em of 20 would run "WHEEL" and "REACTION" under their ON buttons.
    painter.setFont(makeFont(20, 700, uiFontFace()));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    DrawTextAt(painter, QPoint(462, 32), QStringLiteral("LOGO"));
    DrawTextAt(painter, QPoint(457, 118), QStringLiteral("WHEEL"));
    if (!m_twoZones) {
        // It ends before the zone's ON button (x 330), which an Arial of that size reaches.
        const QString reaction = QStringLiteral("REACTION");
        // The font shrinks only as much as needed for REACTION to fit its 86 pixels, and is reset
        // to the smaller size for the labels below.
        painter.setFont(fontFittingWidth(painter.font(), reaction, kReactionRoom));
        DrawTextAt(painter, QPoint(240, 32), reaction);
        painter.setFont(makeFont(14, 700, uiFontFace()));
        DrawTextAt(painter, QPoint(285, 60), QStringLiteral("FLOW"));
        DrawTextAt(painter, QPoint(285, 80), QStringLiteral("SINGLE"));
    }
}
