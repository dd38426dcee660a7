#include "mouse/ui/mouse_advanced_page.h"

#include "mouse/advanced_values.h"
#include "mouse/button_function_caption.h"
#include "mouse/ui/double_click_test.h"
#include "mouse/ui/mouse_model_dlg.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

QLabel* valueLabel(QWidget* parent, const char* name, QRect where) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(where);
    return label;
}

QLabel* title(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    return label;
}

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

    m_liftOff = new QPushButton(this);
    m_liftOff->setObjectName(QStringLiteral("LOD"));
    m_liftOff->setGeometry(336, 73, 109, 42);
    auto* menu = new QMenu(m_liftOff);
    const MouseModelParams& params = owner.Params();
    for (std::size_t i = 0; i < LIFT_OFF_DISTANCE_COUNT; ++i) {
        const UINT command = LIFT_OFF_COMMANDS[i];
        menu->addAction(QString::fromLatin1(params.liftOffLabels[i].menuText),
                        [this, command] { OnLiftOffCommand(command); });
    }
    connect(m_liftOff, &QPushButton::clicked, this,
            [this, menu] { menu->popup(m_liftOff->mapToGlobal(QPoint(0, m_liftOff->height()))); });

    m_angleSnap = new QPushButton(this);
    m_angleSnap->setObjectName(QStringLiteral("AngleSnap"));
    m_angleSnap->setGeometry(555, 74, 105, 37);
    connect(m_angleSnap, &QPushButton::clicked, this, [this] {
        if (m_owner.IsBusy())
            return;
        DWORD& snap = m_owner.EditedSettings().AngleSnap;
        snap = snap != 0 ? 0 : 1;
        ShowValues();
        Changed();
    });
    m_wheelAcceleration = new QPushButton(this);
    m_wheelAcceleration->setObjectName(QStringLiteral("WheelAcceleration"));
    m_wheelAcceleration->setGeometry(338, 168, 105, 37);
    connect(m_wheelAcceleration, &QPushButton::clicked, this, [this] {
        if (m_owner.IsBusy())
            return;
        DWORD& acceleration = m_owner.EditedSettings().WheelAcceleration;
        acceleration = acceleration != 0 ? 0 : 1;
        if (acceleration != 0)
            m_owner.WantedDesktopValues().wheelScrollLines = WHEEL_LINES_WITH_ACCELERATION;
        ShowValues();
        Changed();
    });

    m_powerSave = valueLabel(this, "PowerSave", {573, 177, 65, 18});
    m_wheelLines = valueLabel(this, "WheelLines", {359, 274, 65, 18});
    m_pointerSpeed = valueLabel(this, "PointerSpeed", {575, 274, 65, 18});
    connect(Arrow(1334, false, {562, 180, 11, 13}), &QPushButton::clicked, this, [this] {
        DWORD& ms = m_owner.EditedSettings().PowerSaveMs;
        ms = powerSaveStep(powerSaveStepDown(powerSaveStepFromMs(ms))).ms;
        ShowValues();
        Changed();
    });
    connect(Arrow(1333, true, {638, 180, 11, 13}), &QPushButton::clicked, this, [this] {
        DWORD& ms = m_owner.EditedSettings().PowerSaveMs;
        ms = powerSaveStep(powerSaveStepUp(powerSaveStepFromMs(ms))).ms;
        ShowValues();
        Changed();
    });
    const auto lines = [this](bool up) {
        if (m_owner.IsBusy())
            return;
        UINT& wanted = m_owner.WantedDesktopValues().wheelScrollLines;
        wanted = up ? wheelLinesUp(wanted) : wheelLinesDown(wanted);
        m_wheelLines->setText(wheelLinesText(wanted));
        Changed();
    };
    QPushButton* linesDown = Arrow(1316, false, {348, 277, 11, 13});
    QPushButton* linesUp = Arrow(1315, true, {424, 277, 11, 13});
    connect(linesDown, &QPushButton::clicked, this, [lines] { lines(false); });
    connect(linesUp, &QPushButton::clicked, this, [lines] { lines(true); });
    const auto speed = [this](bool up) {
        if (m_owner.IsBusy())
            return;
        int& wanted = m_owner.WantedDesktopValues().pointerSpeed;
        wanted = up ? pointerSpeedUp(wanted) : pointerSpeedDown(wanted);
        m_pointerSpeed->setText(QString::number(pointerSpeedShown(wanted)));
        Changed();
    };
    QPushButton* speedDown = Arrow(1329, false, {564, 277, 11, 13});
    QPushButton* speedUp = Arrow(1330, true, {640, 277, 11, 13});
    connect(speedDown, &QPushButton::clicked, this, [speed] { speed(false); });
    connect(speedUp, &QPushButton::clicked, this, [speed] { speed(true); });
    for (QPushButton* repeating : {linesDown, linesUp, speedDown, speedUp})
        repeating->setAutoRepeat(true);

    m_doubleClick = new QSlider(Qt::Horizontal, this);
    m_doubleClick->setObjectName(QStringLiteral("DoubleClickTime"));
    m_doubleClick->setRange(0, DOUBLE_CLICK_TRACKBAR_MAX);
    m_doubleClick->setGeometry(391, 340, 245, 20);
    // The time is tried at once, on the program's own windows and for this session only, so
    // that the test tile uses it; Apply keeps it.
    connect(m_doubleClick, &QSlider::valueChanged, this, [this](int position) {
        if (m_refreshing)
            return;
        const UINT time = doubleClickTimeFromTrackbar(position);
        m_owner.WantedDesktopValues().doubleClickTime = time;
        platform::desktopMouseSettings().setDoubleClickTime(time, platform::DesktopChangeScope::Session);
        if (!m_doubleClick->isSliderDown())
            Changed();
    });
    connect(m_doubleClick, &QSlider::sliderReleased, this, [this] { Changed(); });

    m_tile = new CDoubleClickTest(this);
    m_tile->setGeometry(647, 335, 53, 37);
}

QPushButton* MouseAdvancedPage::Arrow(int id, bool up, QRect where) {
    auto* button = new QPushButton(up ? QStringLiteral("▶") : QStringLiteral("◀"), this);
    button->setObjectName(QStringLiteral("arrow%1").arg(id));
    button->setGeometry(where.adjusted(-2, -2, 2, 2));
    button->setStyleSheet(QStringLiteral("font-size: 8px; padding: 0px;"));
    return button;
}

void MouseAdvancedPage::Changed() {
    if (!m_refreshing)
        m_owner.OnSettingsChanged();
}

void MouseAdvancedPage::OnLiftOffCommand(UINT command) {
    const std::optional<DWORD> code = liftOffCodeForCommand(command);
    if (!code)
        return;
    m_owner.EditedSettings().LiftOffCode = *code;
    ShowValues();
    Changed();
}

void MouseAdvancedPage::ShowValues() {
    const MouseSettings& edited = m_owner.EditedSettings();
    const std::optional<std::size_t> distance = liftOffDistance(edited.LiftOffCode);
    m_liftOff->setText((distance ? QString::fromLatin1(m_owner.Params().liftOffLabels[*distance].caption)
                                 : QString::fromLatin1(LIFT_OFF_CAPTION_OFF))
                           .trimmed() +
                       QStringLiteral("  ▼"));
    m_angleSnap->setText(edited.AngleSnap != 0 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    m_wheelAcceleration->setText(edited.WheelAcceleration != 0 ? QStringLiteral("ON")
                                                               : QStringLiteral("OFF"));
    m_powerSave->setText(statusPowerSaveText(edited.PowerSaveMs));
    // While the wheel accelerates the desktop's lines are shown grey.
    m_wheelLines->setStyleSheet(edited.WheelAcceleration != 0 ? QStringLiteral("color: #949494;")
                                                              : QStringLiteral("color: #00c7ff;"));
}

void MouseAdvancedPage::RefreshFromSettings() {
    m_refreshing = true;
    m_owner.EditedSettings() = m_owner.LoadedSettings();
    ShowValues();
    // The desktop's values as they are now; the arrows then show what is wanted.
    const platform::DesktopMouseValues& current = m_owner.CurrentDesktopValues();
    m_wheelLines->setText(wheelLinesText(current.wheelScrollLines));
    m_pointerSpeed->setText(QString::number(pointerSpeedShown(current.pointerSpeed)));
    m_doubleClick->setValue(doubleClickTrackbarPosition(current.doubleClickTime));
    m_refreshing = false;
}

void MouseAdvancedPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull())
        m_background = QPixmap(QStringLiteral(":/png/%1.png").arg(m_owner.Params().advancedBackground));
    painter.fillRect(rect(), QColor(0x11, 0x11, 0x11));
    painter.drawPixmap(0, 0, m_background);
}
