#pragma once

#include "controls/ui/shown_picture.h"
#include "mouse/color_slots.h"
#include "platform/commands.h"

#include <array>
#include <map>

#include <QWidget>

class CGdipButton;
class CXColorHexagonCtrl;
class MouseModelDlg;

// The COLOR tab: lighting zones, their modes and the colours of the colour slots, picked in
// the hexagon picker; it also shows the DPI stage the mouse is using. Every edit goes into
// EditedSettings and the window applies it at once. The Jostrel's page shows only the logo,
// the wheel light and the stage colours.
class MouseColorPage : public QWidget, public platform::CommandReceiver {
    Q_OBJECT
public:
    static constexpr UINT IDC_COLOR_PICKER = 9001;
    static constexpr UINT IDC_LOGO_ON = 3;
    static constexpr UINT IDC_SPARK_ON = 25;
    static constexpr UINT IDC_SPARK_SINGLE = 27;
    static constexpr UINT IDC_SPARK_ALWAYS = 29;
    static constexpr UINT IDC_WHEEL_ON = 47;
    static constexpr UINT IDC_FIRST_LEVEL = 7;
    static constexpr UINT IDC_FIRST_STAGE = 48;

    explicit MouseColorPage(MouseModelDlg& owner);

    void RefreshFromSettings();
    // The stage the mouse reported; repaints the strip when it changed.
    void ShowCurrentStage(DWORD stage);
    int ShownStage() const { return m_shownStage; }

    // The picker's colour for the current slot.
    void StoreColorInSlot(COLORREF colour);
    void SelectSlot(int slot);
    int SelectedSlot() const { return m_selectedSlot; }
    COLORREF SlotColor(int slot) const { return m_colours[static_cast<std::size_t>(colorSlotOrZero(slot))]; }

    CGdipButton* Button(UINT id) const;
    CXColorHexagonCtrl* Picker() const { return m_picker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGdipButton* AddButton(UINT id, UINT face, UINT checkedFace, QRect where);
    void SetLook(UINT id, bool lit);
    void SetLogoMode(DWORD mode);
    void SetSparkMode(DWORD mode);
    void SetSideMode(bool right, int mode);
    void OnWheelOn();
    void OnLogoLevel(int level);
    void Changed();

    MouseModelDlg& m_owner;
    const bool m_twoZones;
    bool m_isLoading = false;
    int m_currentSlot = COLOR_SLOT_FIRST_STAGE;
    int m_selectedSlot = COLOR_SLOT_FIRST_STAGE;
    bool m_wheelOn = false;
    DWORD m_logoMode = 0;
    DWORD m_sparkMode = 0;
    int m_leftMode = 0;
    int m_rightMode = 0;
    int m_shownStage = 0;
    std::array<COLORREF, COLOR_SLOT_COUNT> m_colours = defaultSlotColors();
    std::map<UINT, CGdipButton*> m_buttons;
    CXColorHexagonCtrl* m_picker = nullptr;
    ShownPicture m_background{this};
    ShownPicture m_strip{this};
};

using CHarvex3389Color = MouseColorPage;
using CHarvexColor = MouseColorPage;
using CHarvexProColor = MouseColorPage;
using CJostrelColor = MouseColorPage;
