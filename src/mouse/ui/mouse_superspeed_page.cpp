#include "mouse/ui/mouse_superspeed_page.h"

#include "mouse/ui/mouse_model_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kRowTop = 40;
constexpr int kRowHeight = 52;

} // namespace

MouseSuperspeedPage::MouseSuperspeedPage(MouseModelDlg& owner)
    : QWidget(&owner), m_owner(owner), m_maximum(owner.Params().dpiMaximum) {
    setObjectName(QStringLiteral("SUPERSPEED"));
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("QWidget#SUPERSPEED { background: #1c1f26; } QLabel, QCheckBox { color: #e8e8e8; }"
                       "QLineEdit { background: #0e1014; color: #e8e8e8; border: 1px solid #59606e; }"));
    auto* title = new QLabel(QStringLiteral("DPI  (100 - %1)").arg(m_maximum), this);
    title->setGeometry(20, 10, 200, 20);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        const int top = kRowTop + kRowHeight * static_cast<int>(i);
        const QString n = QString::number(i + 1);
        m_stageLabel[i] = new QLabel(QStringLiteral("STAGE ") + n, this);
        m_stageLabel[i]->setGeometry(20, top, 70, 20);
        m_stageOn[i] = new QPushButton(QStringLiteral("ON"), this);
        m_stageOn[i]->setObjectName(QStringLiteral("StageOn") + n);
        m_stageOn[i]->setCheckable(true);
        m_stageOn[i]->setGeometry(20, top + 22, 40, 20);
        connect(m_stageOn[i], &QPushButton::clicked, this, [this, i] {
            DWORD mask = m_owner.EditedSettings().DpiStageMask;
            if (toggleStage(m_switches, i, mask)) {
                m_owner.EditedSettings().DpiStageMask = mask;
                Changed();
            }
            m_stageOn[i]->setChecked(m_switches.on[i]);
        });
        for (const bool y : {false, true}) {
            const int x = y ? 400 : 100;
            auto* axis = new QLabel(y ? QStringLiteral("Y") : QStringLiteral("X"), this);
            axis->setGeometry(x, top, 12, 20);
            auto* track = new QSlider(Qt::Horizontal, this);
            track->setObjectName((y ? QStringLiteral("TrackY") : QStringLiteral("TrackX")) + n);
            track->setRange(static_cast<int>(DPI_MINIMUM), static_cast<int>(m_maximum));
            track->setGeometry(x + 16, top, 180, 20);
            auto* edit = new QLineEdit(this);
            edit->setObjectName((y ? QStringLiteral("DpiY") : QStringLiteral("DpiX")) + n);
            edit->setGeometry(x + 16, top + 22, 70, 20);
            (y ? m_trackY : m_trackX)[i] = track;
            (y ? m_editY : m_editX)[i] = edit;
            connect(track, &QSlider::valueChanged, this, [this, y, i](int position) {
                if (m_refreshing)
                    return;
                MouseSettings& edited = m_owner.EditedSettings();
                const DWORD old = (y ? edited.DpiY : edited.DpiX)[i];
                SetDpi(y, i, dpiFromTrackbar(position, old, m_maximum));
            });
            connect(track, &QSlider::sliderReleased, this, [this] { Changed(); });
            connect(edit, &QLineEdit::editingFinished, this, [this, y, i] {
                if (m_refreshing)
                    return;
                CommitDpi(y, i);
                Changed();
            });
        }
    }
    auto* pollingTitle = new QLabel(QStringLiteral("POLLING RATE"), this);
    pollingTitle->setGeometry(20, 320, 120, 20);
    auto* down = new QPushButton(QStringLiteral("◀"), this);
    down->setObjectName(QStringLiteral("PollDown"));
    down->setGeometry(20, 345, 24, 22);
    m_polling = new QLabel(this);
    m_polling->setObjectName(QStringLiteral("PollingRate"));
    m_polling->setAlignment(Qt::AlignCenter);
    m_polling->setGeometry(48, 345, 80, 22);
    auto* up = new QPushButton(QStringLiteral("▶"), this);
    up->setObjectName(QStringLiteral("PollUp"));
    up->setGeometry(132, 345, 24, 22);
    const auto step = [this](bool faster) {
        DWORD& index = m_owner.EditedSettings().PollingRateIndex;
        index = faster ? pollingIndexUp(index) : pollingIndexDown(index);
        ShowPolling();
        Changed();
    };
    connect(down, &QPushButton::clicked, this, [step] { step(false); });
    connect(up, &QPushButton::clicked, this, [step] { step(true); });

    m_separation = new QCheckBox(QStringLiteral("XY Separation"), this);
    m_separation->setObjectName(QStringLiteral("XySeparation"));
    m_separation->setGeometry(400, 320, 160, 22);
    connect(m_separation, &QCheckBox::clicked, this, [this](bool on) {
        m_owner.EditedSettings().XySeparation = on ? 1 : 0;
        ShowSeparation();
        Changed();
    });
    m_protection = new QCheckBox(QStringLiteral("Double-click protection"), this);
    m_protection->setObjectName(QStringLiteral("DbClickProtection"));
    m_protection->setGeometry(400, 350, 200, 22);
    connect(m_protection, &QCheckBox::clicked, this, [this](bool on) {
        m_owner.EditedSettings().DoubleClickProtection = on ? 1 : 0;
        Changed();
    });
}

void MouseSuperspeedPage::Changed() {
    if (!m_refreshing)
        m_owner.OnSettingsChanged();
}

void MouseSuperspeedPage::SetDpi(bool y, std::size_t stage, DWORD value) {
    MouseSettings& edited = m_owner.EditedSettings();
    (y ? edited.DpiY : edited.DpiX)[stage] = value;
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    (y ? m_editY : m_editX)[stage]->setText(QString::number(value));
    (y ? m_trackY : m_trackX)[stage]->setValue(static_cast<int>(value));
    if (!y && edited.XySeparation == 0) {
        edited.DpiY[stage] = value;
        m_editY[stage]->setText(QString::number(value));
        m_trackY[stage]->setValue(static_cast<int>(value));
    }
    m_refreshing = wasRefreshing;
}

DWORD MouseSuperspeedPage::CommitDpi(bool y, std::size_t stage) {
    // Without XY separation the Y value follows the X edit.
    const bool followX = y && m_owner.EditedSettings().XySeparation == 0;
    const DpiCommit commit = commitDpiText((followX || !y ? m_editX : m_editY)[stage]->text(), m_maximum);
    MouseSettings& edited = m_owner.EditedSettings();
    (y ? edited.DpiY : edited.DpiX)[stage] = commit.value;
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    (y ? m_editY : m_editX)[stage]->setText(QString::number(commit.value));
    (y ? m_trackY : m_trackX)[stage]->setValue(static_cast<int>(commit.value));
    if (!y && !followX && edited.XySeparation == 0) {
        edited.DpiY[stage] = commit.value;
        m_editY[stage]->setText(QString::number(commit.value));
        m_trackY[stage]->setValue(static_cast<int>(commit.value));
    }
    m_refreshing = wasRefreshing;
    return commit.value;
}

void MouseSuperspeedPage::CommitDpiEdits() {
    // Edits of a page that is not shown hold values of an earlier read; taking them would
    // undo what another page or a LOAD brought.
    if (m_owner.PageIndex() != MOUSE_PAGE_SUPERSPEED)
        return;
    for (const bool y : {false, true}) {
        for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
            CommitDpi(y, i);
    }
}

void MouseSuperspeedPage::ShowPolling() {
    m_polling->setText(QStringLiteral("%1 Hz").arg(pollingRateHz(m_owner.EditedSettings().PollingRateIndex)));
}

void MouseSuperspeedPage::ShowSeparation() {
    const bool separate = m_owner.EditedSettings().XySeparation != 0;
    m_separation->setChecked(separate);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        m_editY[i]->setEnabled(separate);
        m_trackY[i]->setEnabled(separate);
    }
}

void MouseSuperspeedPage::ShowCurrentStage(DWORD stage) {
    const std::optional<std::size_t> index = dpiStageIndex(stage);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
        m_stageLabel[i]->setStyleSheet(index == i ? QStringLiteral("color: #c8102e; font-weight: bold;")
                                                  : QString());
}

void MouseSuperspeedPage::RefreshFromSettings() {
    m_refreshing = true;
    const MouseSettings& loaded = m_owner.LoadedSettings();
    MouseSettings& edited = m_owner.EditedSettings();
    edited = loaded;
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i) {
        for (const bool y : {false, true}) {
            const DWORD value = (y ? loaded.DpiY : loaded.DpiX)[i];
            (y ? m_editY : m_editX)[i]->setText(QString::number(value));
            (y ? m_trackY : m_trackX)[i]->setValue(static_cast<int>(limitDpi(value, m_maximum)));
        }
    }
    m_switches = stageSwitchesFromMask(loaded.DpiStageMask);
    for (std::size_t i = 0; i < DPI_STAGE_COUNT; ++i)
        m_stageOn[i]->setChecked(m_switches.on[i]);
    ShowPolling();
    ShowSeparation();
    m_protection->setChecked(loaded.DoubleClickProtection != 0);
    ShowCurrentStage(loaded.DpiStage);
    m_refreshing = false;
}
