/*
 * Builds and edits mouse events for the macro editor: a button with press, release or click, or a
 * wheel step, optionally with a position. OnInitDialog decodes the event's flag word into the
 * combo, radios and checkboxes. BuildEvent encodes the controls back into flags and coordinates
 * and stores them in the Last* statics and the settings. The static ShowPointerPosition and
 * CapturePosition reach the open dialog through g_pAddMouse; in add mode with an editor open, a
 * capture builds the event and hands it to the editor at once. OnOK closes the dialog only when
 * the event has action bits and the typed delay is in range.
 */
#include "macros/ui/add_mouse.h"

#include "controls/ui/digits_only.h"
#include "keytables/key_names.h"
#include "macros/macro_strings.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/app_ini.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CAddMouse* g_pAddMouse = nullptr;
// A left click is the starting event of the first add dialog; BuildEvent overwrites these values
// each time it runs.
std::int32_t CAddMouse::LastMouseFlags = static_cast<std::int32_t>(MOUSE_LEFTDOWN | MOUSE_LEFTUP);
int CAddMouse::LastMouseX = 0;
int CAddMouse::LastMouseY = 0;
// Point of the previous relative capture, kept across dialogs; each dialog's captured flag decides
// whether it is used.
int CAddMouse::LastCaptureX = 0;
int CAddMouse::LastCaptureY = 0;

namespace {

// Bits of g_AppIni.RecOptions that BuildEvent sets from the absolute and include-position boxes.
constexpr std::int32_t kRecOptionAbsolute = 0x0080;
constexpr std::int32_t kRecOptionPosition = 0x0100;
// These flags carry no action by themselves, so an event holding only these counts as empty.
constexpr std::uint32_t kPositionOnlyBits = MOUSE_ABSOLUTE | MOUSE_PRESCALED;

struct ButtonItemText {
    UINT stringId;
    UINT iconId;
};
// String and icon ids for each combo item, in ButtonItem order.
constexpr ButtonItemText kButtonItems[CAddMouse::ItemCount] = {{138, 590}, {131, 587}, {132, 593},
                                                               {134, 594}, {137, 580}, {136, 584}};

bool hasButtonOrMove(std::int32_t flags) {
    // True when any bit outside absolute and prescaled is set; for example, MOUSE_ABSOLUTE alone
    // gives false.
    return (static_cast<std::uint32_t>(flags) & ~kPositionOnlyBits) != 0;
}

QLineEdit* numberField(QWidget* parent, const QRect& place, const char* name, bool readOnly = false) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    field->setReadOnly(readOnly);
    return field;
}

} // namespace

// Each click value is the press and release bits together, placed where OnInitDialog reads them
// back. Left press 0x2 >> 1 gives 1 and left release 0x4 >> 1 gives 2. Side buttons shift by 7 and
// keep the button number in the high 16 bits. ItemDisable and unknown items give no flags.
MouseButtonFlagsRow AddMouseButtonFlags(int item) {
    switch (item) {
    case CAddMouse::ItemLeft:
        return {0x0002, 0x0004, 0x0006};
    case CAddMouse::ItemRight:
        return {0x0008, 0x0010, 0x0018};
    case CAddMouse::ItemMiddle:
        return {0x0020, 0x0040, 0x0060};
    case CAddMouse::ItemBack:
        return {0x10080, 0x10100, 0x10180};
    case CAddMouse::ItemForward:
        return {0x20080, 0x20100, 0x20180};
    default:
        return {0, 0, 0};
    }
}

CAddMouse::CAddMouse(QWidget* parent) : CommandDialog(parent) {
    g_pAddMouse = this;
    setObjectName(QStringLiteral("AddMouse"));
    setFont(MacroItemDialogFont());
    setFixedSize(420, 330);

    m_title = new QLabel(this);
    m_title->setGeometry(12, 8, 396, 20);
    m_hint = new QLabel(this);
    m_hint->setGeometry(12, 28, 396, 34);
    m_hint->setWordWrap(true);
    auto* buttonLabel = new QLabel(platform::loadUiString(202), this);
    buttonLabel->setGeometry(12, 68, 110, 22);
    m_button = new QComboBox(this);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setGeometry(124, 68, 140, 24);
    m_press = new QRadioButton(this);
    m_press->setObjectName(QStringLiteral("press"));
    m_press->setGeometry(124, 96, 80, 22);
    m_release = new QRadioButton(this);
    m_release->setObjectName(QStringLiteral("release"));
    m_release->setGeometry(204, 96, 80, 22);
    m_click = new QRadioButton(this);
    m_click->setObjectName(QStringLiteral("click"));
    m_click->setGeometry(284, 96, 124, 22);
    // Group exclusivity is off so ChooseAction can leave none checked; Qt does not let the checked
    // button of an auto-exclusive group be unchecked.
    for (QRadioButton* radio : {m_press, m_release, m_click})
        radio->setAutoExclusive(false);

    auto* delayLabel = new QLabel(platform::loadUiString(IDS_MACRO_DELAY), this);
    delayLabel->setGeometry(12, 124, 110, 22);
    m_delay = numberField(this, {124, 124, 80, 22}, "delay");
    setDigitsOnly(m_delay);
    auto* delayRange = new QLabel(QStringLiteral("ms ( 10~4294967 )"), this);
    delayRange->setGeometry(210, 124, 160, 22);

    m_includePosition = new QCheckBox(this);
    m_includePosition->setObjectName(QStringLiteral("includePosition"));
    m_includePosition->setGeometry(12, 152, 200, 22);
    m_liveLabel = new QLabel(this);
    m_liveLabel->setGeometry(12, 178, 110, 22);
    m_liveX = numberField(this, {124, 178, 60, 22}, "liveX", true);
    m_liveY = numberField(this, {190, 178, 60, 22}, "liveY", true);
    m_x = numberField(this, {124, 204, 60, 22}, "x");
    m_y = numberField(this, {190, 204, 60, 22}, "y");
    m_absolute = new QCheckBox(this);
    m_absolute->setObjectName(QStringLiteral("absolute"));
    m_absolute->setGeometry(256, 204, 160, 22);
    m_gameLabel = new QLabel(this);
    m_gameLabel->setGeometry(12, 230, 110, 22);
    m_gameWidth = numberField(this, {124, 230, 60, 22}, "gameWidth");
    m_gameHeight = numberField(this, {190, 230, 60, 22}, "gameHeight");
    m_virtualScreen = new QPushButton(QStringLiteral("VirtualScreen"), this);
    m_virtualScreen->setObjectName(QStringLiteral("virtualScreen"));
    m_virtualScreen->setGeometry(256, 230, 110, 24);

    m_wheel = new QCheckBox(this);
    m_wheel->setObjectName(QStringLiteral("wheel"));
    m_wheel->setGeometry(12, 262, 140, 22);
    m_wheelUp = new QRadioButton(this);
    m_wheelUp->setObjectName(QStringLiteral("wheelUp"));
    m_wheelUp->setGeometry(156, 262, 110, 22);
    m_wheelDown = new QRadioButton(this);
    m_wheelDown->setObjectName(QStringLiteral("wheelDown"));
    m_wheelDown->setGeometry(268, 262, 120, 22);
    for (QRadioButton* radio : {m_wheelUp, m_wheelDown})
        radio->setAutoExclusive(false);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(166, 294, 88, 26);

    BindButton(ok, IDOK);
    BindButton(m_virtualScreen, IDC_VIRTUAL_SCREEN);
    m_commands.on(IDOK, [this](UINT) { OnOK(); });
    m_commands.on(IDC_VIRTUAL_SCREEN, [this](UINT) { OnVirtualScreen(); });
    m_commands.on(IDC_FOCUS_OK, [ok](UINT) { ok->setFocus(Qt::OtherFocusReason); });
    connect(m_press, &QRadioButton::clicked, this, [this] { ChooseAction(IDC_PRESS); });
    connect(m_release, &QRadioButton::clicked, this, [this] { ChooseAction(IDC_RELEASE); });
    connect(m_click, &QRadioButton::clicked, this, [this] { ChooseAction(IDC_CLICK); });
    connect(m_wheelUp, &QRadioButton::clicked, this, [this] { ChooseWheelDirection(true); });
    connect(m_wheelDown, &QRadioButton::clicked, this, [this] { ChooseWheelDirection(false); });
    connect(m_wheel, &QCheckBox::clicked, this, [this] { OnWheel(); });
    // The absolute box is usable only while a position is included.
    connect(m_includePosition, &QCheckBox::clicked, this,
            [this] { m_absolute->setEnabled(m_includePosition->isChecked()); });
    // activated fires only for the user's choice, so setCurrentIndex in OnInitDialog does not
    // reset the action.
    connect(m_button, &QComboBox::activated, this, [this] { OnButtonChange(); });
}

CAddMouse::~CAddMouse() {
    if (g_pAddMouse == this)
        g_pAddMouse = nullptr;
}

QRadioButton& CAddMouse::Action(UINT id) const {
    return id == IDC_PRESS ? *m_press : id == IDC_RELEASE ? *m_release : *m_click;
}

QCheckBox& CAddMouse::Check(UINT id) const {
    return id == IDC_WHEEL ? *m_wheel : id == IDC_ABSOLUTE ? *m_absolute : *m_includePosition;
}

QLineEdit& CAddMouse::Field(UINT id) const {
    switch (id) {
    case IDC_LIVE_X:
        return *m_liveX;
    case IDC_LIVE_Y:
        return *m_liveY;
    case IDC_X:
        return *m_x;
    case IDC_Y:
        return *m_y;
    case IDC_GAME_WIDTH:
        return *m_gameWidth;
    case IDC_GAME_HEIGHT:
        return *m_gameHeight;
    default:
        return *m_delay;
    }
}

void CAddMouse::ChooseAction(UINT id) {
    // Exactly one radio matches a known id; any other id, such as 0, unchecks all three.
    m_press->setChecked(id == IDC_PRESS);
    m_release->setChecked(id == IDC_RELEASE);
    m_click->setChecked(id == IDC_CLICK);
}

void CAddMouse::ChooseWheelDirection(bool up) {
    m_wheelUp->setChecked(up);
    m_wheelDown->setChecked(!up);
}

bool CAddMouse::OnInitDialog() {
    m_title->setText(platform::loadUiString(209));
    m_press->setText(platform::loadUiString(IDS_MACRO_DOWN));
    m_release->setText(platform::loadUiString(IDS_MACRO_UP));
    m_click->setText(QStringLiteral("%1 + %2").arg(platform::loadUiString(IDS_MACRO_DOWN),
                                                   platform::loadUiString(IDS_MACRO_UP)));
    m_includePosition->setText(platform::loadUiString(203));
    m_liveLabel->setText(platform::loadUiString(211));
    m_absolute->setText(platform::loadUiString(212));
    m_gameLabel->setText(platform::loadUiString(213));
    m_wheel->setText(platform::loadUiString(214));
    m_wheelUp->setText(platform::loadUiString(215));
    m_wheelDown->setText(platform::loadUiString(216));
    m_delay->setText(QString::number(g_AppIni.DelayTime));

    const QString mouseWord = platform::loadUiString(192);
    // A non-zero type means an existing event is being edited; otherwise the dialog starts from
    // the last event built.
    if (event.type != 0) {
        setWindowTitle(QStringLiteral("%1 %2").arg(mouseWord, platform::loadUiString(181)));
        editMode = true;
    } else {
        event = MacroEvent::mouse(LastMouseX, LastMouseY, LastMouseFlags);
        setWindowTitle(QStringLiteral("%1 %2").arg(mouseWord, platform::loadUiString(IDS_MACRO_ADD)));
        editMode = false;
    }
    m_hint->setText(QStringLiteral("%1 %2").arg(GetKeyLongNameByVk(g_AppIni.KeyMousePosCapture),
                                                platform::loadUiString(editMode ? 265 : 145)));
    m_x->setText(QString::number(event.p1));
    m_y->setText(QString::number(event.p2));
    m_gameWidth->setText(QString::number(g_AppIni.GameWidth));
    m_gameHeight->setText(QString::number(g_AppIni.GameHeight));

    // p3 is the flag word; for a wheel event its high 16 bits hold the signed step.
    const auto flags = static_cast<std::uint32_t>(event.p3);
    const bool wheel = (flags & MOUSE_WHEEL) != 0;
    m_wheel->setChecked(wheel);
    if (wheel)
        ChooseWheelDirection(event.p3 >= 0x10000);

    // Defaults are no button and the click action. The first button whose press or release bit is
    // set wins, in the order left, right, middle, side.
    int item = ItemDisable;
    std::uint32_t action = 3;
    if ((flags & (MOUSE_LEFTDOWN | MOUSE_LEFTUP)) != 0) {
        item = ItemLeft;
        // Shifting the button's bit pair to the bottom gives 1 for press, 2 for release and 3 for
        // both; for example, flags 0x4 give 2.
        action = (flags >> 1) & 3;
    } else if ((flags & (MOUSE_RIGHTDOWN | MOUSE_RIGHTUP)) != 0) {
        item = ItemRight;
        action = (flags >> 3) & 3;
    } else if ((flags & (MOUSE_MIDDLEDOWN | MOUSE_MIDDLEUP)) != 0) {
        item = ItemMiddle;
        action = (flags >> 5) & 3;
    } else if ((flags & (MOUSE_XDOWN | MOUSE_XUP)) != 0) {
        action = (flags >> 7) & 3;
        const std::uint32_t high = flags >> 16;
        // The high 16 bits choose back or forward; any other value falls back to the left item.
        item = high == MOUSE_XBUTTON_BACK ? ItemBack : high == MOUSE_XBUTTON_FORWARD ? ItemForward : ItemLeft;
    }
    // Anything but 1 or 2 becomes click, including the no-button case, whose radios are then
    // disabled below.
    ChooseAction(action == 1 ? IDC_PRESS : action == 2 ? IDC_RELEASE : IDC_CLICK);
    m_absolute->setChecked((flags & MOUSE_ABSOLUTE) != 0);
    m_includePosition->setChecked((flags & MOUSE_MOVE) != 0);

    m_button->clear();
    for (int i = 0; i < ItemCount; ++i) {
        m_button->addItem(platform::loadIconResource(kButtonItems[i].iconId),
                          platform::loadUiString(kButtonItems[i].stringId));
    }
    m_button->setCurrentIndex(item);

    if (wheel) {
        // A wheel event shows no button, and the combo, position controls and action radios stay
        // locked while the wheel box is checked.
        m_button->setCurrentIndex(ItemDisable);
        m_wheelUp->setEnabled(true);
        m_wheelDown->setEnabled(true);
        EnablePositionControls(false);
        for (QRadioButton* radio : {m_press, m_release, m_click})
            radio->setEnabled(false);
    } else {
        m_wheelUp->setEnabled(false);
        m_wheelDown->setEnabled(false);
        m_wheelUp->setChecked(false);
        m_wheelDown->setChecked(false);
        EnablePositionControls(true);
        for (QRadioButton* radio : {m_press, m_release, m_click})
            radio->setEnabled(item != ItemDisable);
    }
    move(x, y);
    platform::PostCommand(this, IDC_FOCUS_OK);
    return true;
}

void CAddMouse::EnablePositionControls(bool enable) {
    // The button combo is in this list, so wheel mode also locks the button choice.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_includePosition, m_liveLabel, m_x, m_y, m_absolute, m_gameLabel,
                                         m_gameWidth, m_gameHeight, m_button})
        control->setEnabled(enable);
}

void CAddMouse::OnWheel() {
    if (m_wheel->isChecked()) {
        m_wheelUp->setEnabled(true);
        m_wheelDown->setEnabled(true);
        // Turning the wheel on always starts with the up direction.
        ChooseWheelDirection(true);
        EnablePositionControls(false);
        for (QRadioButton* radio : {m_press, m_release, m_click})
            radio->setEnabled(false);
    } else {
        m_wheelUp->setEnabled(false);
        m_wheelDown->setEnabled(false);
        m_wheelUp->setChecked(false);
        m_wheelDown->setChecked(false);
        EnablePositionControls(true);
        // Leaving wheel mode re-enables the action radios only if a button is chosen; their
        // checked state stays as it was.
        const bool buttonChosen = m_button->currentIndex() != ItemDisable;
        for (QRadioButton* radio : {m_press, m_release, m_click})
            radio->setEnabled(buttonChosen);
    }
}

void CAddMouse::OnButtonChange() {
    const bool buttonChosen = m_button->currentIndex() != ItemDisable;
    for (QRadioButton* radio : {m_press, m_release, m_click})
        radio->setEnabled(buttonChosen);
    if (buttonChosen)
        ChooseAction(IDC_CLICK);
    else
        ChooseAction(0);
}

void CAddMouse::StoreGameResolution() {
    // A size that is not positive is no screen: the setting keeps its last good value.
    const long long width = ReadEditNumber(m_gameWidth->text());
    const long long height = ReadEditNumber(m_gameHeight->text());
    if (width > 0 && width <= INT32_MAX)
        g_AppIni.GameWidth = static_cast<std::int32_t>(width);
    if (height > 0 && height <= INT32_MAX)
        g_AppIni.GameHeight = static_cast<std::int32_t>(height);
}

void CAddMouse::BuildEvent() {
    std::uint32_t flags = 0;
    std::int32_t eventX = 0;
    std::int32_t eventY = 0;
    if (m_wheel->isChecked()) {
        flags = MOUSE_WHEEL;
        if (m_wheelDown->isChecked())
            flags |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(-kWheelStep)) << 16;
        else if (m_wheelUp->isChecked())
            flags |= static_cast<std::uint32_t>(kWheelStep) << 16;
    } else {
        if (m_includePosition->isChecked()) {
            flags |= MOUSE_MOVE;
            if (m_absolute->isChecked())
                flags |= MOUSE_ABSOLUTE;
            // Typed numbers are clamped to the 32-bit range before the cast, so an oversized entry
            // becomes INT32_MAX rather than wrapping.
            eventX = static_cast<std::int32_t>(
                std::clamp<long long>(ReadEditNumber(m_x->text()), INT32_MIN, INT32_MAX));
            eventY = static_cast<std::int32_t>(
                std::clamp<long long>(ReadEditNumber(m_y->text()), INT32_MIN, INT32_MAX));
        }
        // ItemDisable's row is all zero, so no button bits are added whatever action is checked.
        const MouseButtonFlagsRow row = AddMouseButtonFlags(m_button->currentIndex());
        if (m_press->isChecked())
            flags |= static_cast<std::uint32_t>(row.press);
        else if (m_release->isChecked())
            flags |= static_cast<std::uint32_t>(row.release);
        else if (m_click->isChecked())
            flags |= static_cast<std::uint32_t>(row.click);
    }
    // Stored before any caller checks the result, so even an empty event becomes the starting
    // point of the next add dialog.
    LastMouseFlags = static_cast<std::int32_t>(flags);
    LastMouseX = eventX;
    LastMouseY = eventY;
    event.p1 = eventX;
    event.p2 = eventY;
    event.p3 = static_cast<std::int32_t>(flags);

    StoreGameResolution();
    // Both bits are cleared and then set again from the boxes, so the other RecOptions bits keep
    // their values.
    g_AppIni.RecOptions = (g_AppIni.RecOptions & ~(kRecOptionAbsolute | kRecOptionPosition)) |
                          (m_absolute->isChecked() ? kRecOptionAbsolute : 0) |
                          (m_includePosition->isChecked() ? kRecOptionPosition : 0);
    g_AppIni.Exchange(true);
}

void CAddMouse::ShowPointerPosition(int pointerX, int pointerY) {
    if (g_pAddMouse == nullptr)
        return;
    g_pAddMouse->m_liveX->setText(QString::number(pointerX));
    g_pAddMouse->m_liveY->setText(QString::number(pointerY));
}

void CAddMouse::CapturePosition() {
    CAddMouse* dialog = g_pAddMouse;
    if (dialog == nullptr)
        return;
    const int px = static_cast<int>(ReadEditNumber(dialog->m_liveX->text()));
    const int py = static_cast<int>(ReadEditNumber(dialog->m_liveY->text()));
    if (dialog->m_absolute->isChecked()) {
        dialog->m_x->setText(QString::number(px));
        dialog->m_y->setText(QString::number(py));
    } else {
        // In relative mode the first capture of each dialog only records the point; later captures
        // write the step from the previous one. For example, (100, 50) then (130, 40) gives 30 and
        // -10.
        if (dialog->captured) {
            dialog->m_x->setText(QString::number(static_cast<long long>(px) - LastCaptureX));
            dialog->m_y->setText(QString::number(static_cast<long long>(py) - LastCaptureY));
        } else {
            dialog->captured = true;
        }
        LastCaptureX = px;
        LastCaptureY = py;
    }
    // Without an editor, the capture only fills the fields.
    if (g_pMacroEdit == nullptr)
        return;
    dialog->BuildEvent();
    // In edit mode, or when the built event has no action bits, the capture stops after updating
    // the dialog's event and the settings.
    if (!hasButtonOrMove(dialog->event.p3) || dialog->editMode)
        return;
    // The delay is clamped here rather than range-checked as in OnOK, and it becomes the default
    // delay before the event is added.
    dialog->delay = ClampItemDelay(ReadEditNumber(dialog->m_delay->text()));
    g_AppIni.DelayTime = dialog->delay;
    CMacroEdit::AddCapturedEvent(dialog->event);
}

void CAddMouse::OnOK() {
    const long long typed = ReadEditNumber(m_delay->text());
    delay = ClampItemDelay(typed);
    g_AppIni.DelayTime = delay;
    BuildEvent();
    // An event with no action bits leaves the dialog open without a prompt, after the delay and
    // settings have already been stored.
    if (!hasButtonOrMove(event.p3))
        return;
    // The check uses the typed value, so the prompt shows for an out-of-range entry even though a
    // clamped delay was stored.
    if (typed < MACRO_ITEM_DELAY_MIN || typed > MACRO_ITEM_DELAY_MAX) {
        platform::prompts().message(ItemDelayRangeText(), platform::PromptButtons::Ok);
        return;
    }
    EndDialog(static_cast<int>(IDOK));
}

void CAddMouse::OnVirtualScreen() {
    const QSize size = VirtualScreenSize();
    const QString text = QStringLiteral("[ %1x%2 ]").arg(size.width()).arg(size.height());
    const QString caption = platform::loadUiString(262);
    if (platform::prompts().message(caption + QStringLiteral("\n") + text, platform::PromptButtons::YesNo) !=
        platform::PromptAnswer::Yes)
        return;
    // The fields are rewritten and stored only when they differ from the screen size.
    if (ReadEditNumber(m_gameWidth->text()) != size.width() ||
        ReadEditNumber(m_gameHeight->text()) != size.height()) {
        m_gameWidth->setText(QString::number(size.width()));
        m_gameHeight->setText(QString::number(size.height()));
        StoreGameResolution();
    }
}
