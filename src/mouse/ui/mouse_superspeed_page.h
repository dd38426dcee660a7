#pragma once

#include "controls/ui/shown_picture.h"
#include "mouse/mouse_settings.h"
#include "mouse/superspeed_values.h"
#include "platform/win_types.h"
#include "platform/window_timers.h"

#include <array>

#include <QWidget>

class MouseModelDlg;
class QLineEdit;
class CGdipButton;
class CMySliderControl;

// The Superspeed tab: DPI of the five stages (X and, with XY separation, Y), which stages
// are on, the start stage, the polling rate and double-click protection. One class for every
// family; the DPI maximum is the owner's model's.
class MouseSuperspeedPage : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT IDT_PAGE_COMMIT = 101;
    static constexpr int kPageCommitMs = 200;
    // ShownStage before the first poll after a refresh: no stage.
    static constexpr DWORD kNoStage = DPI_STAGE_COUNT;

    explicit MouseSuperspeedPage(MouseModelDlg& owner);

    // Shows the owner's LoadedSettings (XY separation, Y and double-click protection from
    // EditedSettings); reports no change while it runs.
    void RefreshFromSettings();
    // Marks the shown stage as still to be read, so that the next poll re-colours the rows.
    void StartDpiStatePoll() { m_shownStage = kNoStage; }
    // Takes the ten DPI edits into EditedSettings, X1 to X5 then Y1 to Y5, as Apply and SAVE
    // do before they write.
    void CommitDpiEdits();
    // The mouse's current stage, as the poll read it.
    void ShowCurrentStage(DWORD stage);

    QLineEdit* DpiEdit(bool y, std::size_t stage) const { return (y ? m_editY : m_editX)[stage]; }
    CMySliderControl* DpiTrackbar(bool y, std::size_t stage) const {
        return (y ? m_trackY : m_trackX)[stage];
    }
    CGdipButton* StepButton(bool y, bool up, std::size_t stage) const;
    CGdipButton* StageSwitch(std::size_t stage) const { return m_stageOn[stage]; }
    CGdipButton* StageSelect(std::size_t stage) const { return m_select[stage]; }
    CGdipButton* PollingButton(bool up) const { return up ? m_pollingUp : m_pollingDown; }
    CGdipButton* XySeparationButton() const { return m_separation; }
    DWORD ShownStage() const { return m_shownStage; }
    DWORD MarkerStage() const { return m_markerStage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DWORD CommitDpi(bool y, std::size_t stage);
    // Shows value on axis y of stage, in the edit, the trackbar and the record; without XY
    // separation the Y axis follows X.
    void SetDpi(bool y, std::size_t stage, DWORD value);
    // One axis only: the record, the page's value, the edit and the trackbar.
    void ShowDpi(bool y, std::size_t stage, DWORD value);
    void Step(bool y, bool up, std::size_t stage);
    void OnTrackbar(bool y, std::size_t stage, int position);
    // Enter in the edit of axis y of stage.
    void OnEnter(bool y, std::size_t stage);
    // Reads the ten edits into the page's values, all or none; false after telling which
    // edit holds no DPI in range.
    bool ExchangeDpiEdits();
    void ToggleStage(std::size_t stage);
    void SelectStage(std::size_t stage);
    void ToggleSeparation();
    void ColourRows();
    void ShowSwitches();
    void Changed();
    void ArmCommit();

    MouseModelDlg& m_owner;
    const DWORD m_maximum;
    platform::WindowTimers m_timers;
    bool m_refreshing = false;
    StageSwitches m_switches;
    DWORD m_shownStage = 0;
    DWORD m_markerStage = 0;
    // The values the page holds, which the steps and trackbars start from; a number typed
    // into an edit joins them only with Enter or a commit.
    DpiValues m_shownX = DEFAULT_BUTTON_DPI;
    DpiValues m_shownY = DEFAULT_BUTTON_DPI;
    std::array<QLineEdit*, DPI_STAGE_COUNT> m_editX{};
    std::array<QLineEdit*, DPI_STAGE_COUNT> m_editY{};
    std::array<CMySliderControl*, DPI_STAGE_COUNT> m_trackX{};
    std::array<CMySliderControl*, DPI_STAGE_COUNT> m_trackY{};
    std::array<std::array<CGdipButton*, 2>, DPI_STAGE_COUNT> m_stepX{};
    std::array<std::array<CGdipButton*, 2>, DPI_STAGE_COUNT> m_stepY{};
    std::array<CGdipButton*, DPI_STAGE_COUNT> m_select{};
    std::array<CGdipButton*, DPI_STAGE_COUNT> m_stageOn{};
    CGdipButton* m_pollingDown = nullptr;
    CGdipButton* m_pollingUp = nullptr;
    CGdipButton* m_separation = nullptr;
    CGdipButton* m_protection = nullptr;
    ShownPicture m_background{this};
    ShownPicture m_pollingPicture{this};
};

using CHarvex3389Superspeed = MouseSuperspeedPage;
using CHarvexSuperspeed = MouseSuperspeedPage;
using CHarvexProSuperspeed = MouseSuperspeedPage;
