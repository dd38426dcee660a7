#pragma once

#include "mouse/mouse_settings.h"
#include "mouse/superspeed_values.h"

#include <array>

#include <QWidget>

class MouseModelDlg;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The Superspeed tab: DPI of the five stages (X and, with XY separation, Y), which stages
// are on, the polling rate and double-click protection. One class for every family; the
// DPI maximum is the owner's model's.
class MouseSuperspeedPage : public QWidget {
    Q_OBJECT
public:
    explicit MouseSuperspeedPage(MouseModelDlg& owner);

    // Shows the owner's LoadedSettings; reports no change while it runs.
    void RefreshFromSettings();
    // Takes what was typed into the ten DPI edits into EditedSettings, X1 to X5 then Y1 to Y5,
    // and returns nothing: Apply and SAVE call it before they write.
    void CommitDpiEdits();
    // The mouse's current stage, as the poll read it.
    void ShowCurrentStage(DWORD stage);

    QLineEdit* DpiEdit(bool y, std::size_t stage) const { return (y ? m_editY : m_editX)[stage]; }

private:
    DWORD CommitDpi(bool y, std::size_t stage);
    void SetDpi(bool y, std::size_t stage, DWORD value);
    void ShowPolling();
    void ShowSeparation();
    void Changed();

    MouseModelDlg& m_owner;
    DWORD m_maximum;
    bool m_refreshing = false;
    StageSwitches m_switches;
    std::array<QLineEdit*, DPI_STAGE_COUNT> m_editX{};
    std::array<QLineEdit*, DPI_STAGE_COUNT> m_editY{};
    std::array<QSlider*, DPI_STAGE_COUNT> m_trackX{};
    std::array<QSlider*, DPI_STAGE_COUNT> m_trackY{};
    std::array<QPushButton*, DPI_STAGE_COUNT> m_stageOn{};
    std::array<QLabel*, DPI_STAGE_COUNT> m_stageLabel{};
    QLabel* m_polling = nullptr;
    QCheckBox* m_separation = nullptr;
    QCheckBox* m_protection = nullptr;
};

using CHarvex3389Superspeed = MouseSuperspeedPage;
using CHarvexSuperspeed = MouseSuperspeedPage;
using CHarvexProSuperspeed = MouseSuperspeedPage;
