#pragma once

#include "macros/macro_event.h"
#include "platform/ui/command_dialog.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The editor's item dialog for mouse events: a button and an action, or the wheel and a
// direction, optionally with a pointer position taken whenever the position-capture key
// goes down. In add mode each capture goes into the editor at once; in edit mode a capture
// only refreshes the position and OK hands the event back.
class CAddMouse : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_TITLE = 1524;
    static constexpr UINT IDC_HINT = 1045;
    static constexpr UINT IDC_BUTTON_LABEL = 1527;
    static constexpr UINT IDC_BUTTON = 1497;
    static constexpr UINT IDC_PRESS = 1030;
    static constexpr UINT IDC_RELEASE = 1015;
    static constexpr UINT IDC_CLICK = 1017;
    static constexpr UINT IDC_DELAY = 1006;
    static constexpr UINT IDC_INCLUDE_POSITION = 1499;
    static constexpr UINT IDC_LIVE_X = 1013;
    static constexpr UINT IDC_LIVE_Y = 1014;
    static constexpr UINT IDC_X = 1031;
    static constexpr UINT IDC_Y = 1032;
    static constexpr UINT IDC_ABSOLUTE = 1018;
    static constexpr UINT IDC_GAME_WIDTH = 1034;
    static constexpr UINT IDC_GAME_HEIGHT = 1035;
    static constexpr UINT IDC_VIRTUAL_SCREEN = 1040;
    static constexpr UINT IDC_WHEEL = 1012;
    static constexpr UINT IDC_WHEEL_UP = 1036;
    static constexpr UINT IDC_WHEEL_DOWN = 1037;
    static constexpr UINT IDC_FOCUS_OK = 1046;
    static constexpr std::int32_t kWheelStep = 20;

    // The button combo's items.
    enum ButtonItem { ItemDisable, ItemLeft, ItemRight, ItemMiddle, ItemBack, ItemForward, ItemCount };

    explicit CAddMouse(QWidget* parent = nullptr);
    ~CAddMouse() override;

    bool captured = false;
    MacroEvent event{0, 0, 0, 0};
    int delay = 33;
    int x = 0;
    int y = 0;
    bool editMode = false;

    // Carried from one dialog to the next.
    static std::int32_t LastMouseFlags;
    static int LastMouseX;
    static int LastMouseY;
    static int LastCaptureX;
    static int LastCaptureY;

    // The routing's live pointer position (fields 1013 and 1014).
    static void ShowPointerPosition(int pointerX, int pointerY);
    // The position-capture key went down.
    static void CapturePosition();

    void BuildEvent();
    void OnOK();
    void OnWheel();
    void OnButtonChange();
    void OnVirtualScreen();

    QComboBox& ButtonCombo() const { return *m_button; }
    QRadioButton& Action(UINT id) const;
    QCheckBox& Check(UINT id) const;
    QRadioButton& WheelDirection(bool up) const { return up ? *m_wheelUp : *m_wheelDown; }
    QLineEdit& Field(UINT id) const;

protected:
    bool OnInitDialog() override;

private:
    void EnablePositionControls(bool enable);
    void ChooseAction(UINT id);
    void ChooseWheelDirection(bool up);
    void StoreGameResolution();

    QLabel* m_title;
    QLabel* m_hint;
    QComboBox* m_button;
    QRadioButton* m_press;
    QRadioButton* m_release;
    QRadioButton* m_click;
    QLineEdit* m_delay;
    QCheckBox* m_includePosition;
    QLabel* m_liveLabel;
    QLineEdit* m_liveX;
    QLineEdit* m_liveY;
    QLineEdit* m_x;
    QLineEdit* m_y;
    QCheckBox* m_absolute;
    QLabel* m_gameLabel;
    QLineEdit* m_gameWidth;
    QLineEdit* m_gameHeight;
    QPushButton* m_virtualScreen;
    QCheckBox* m_wheel;
    QRadioButton* m_wheelUp;
    QRadioButton* m_wheelDown;
};

// The open Add Mouse dialog, or null.
extern CAddMouse* g_pAddMouse;

// The button combo's flags: press, release, click of each item (none for DISABLE).
struct MouseButtonFlagsRow {
    std::int32_t press;
    std::int32_t release;
    std::int32_t click;
};
MouseButtonFlagsRow AddMouseButtonFlags(int item);
