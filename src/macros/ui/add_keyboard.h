#pragma once

#include "macros/macro_event.h"
#include "platform/raw_input.h"
#include "platform/ui/command_dialog.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// The editor's item dialog for key events. In add mode every key the user presses and
// releases (raw input, or one picked on the on-screen keyboard) goes into the editor at
// once, each followed by a delay of the delay field; in edit mode it changes the key of
// one key event, keeping its press/release flags, and OK hands it back.
class CAddKeyboard : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 847;
    static constexpr UINT IDC_HINT = 1523;
    static constexpr UINT IDC_KEY_FIELD = 1042;
    static constexpr UINT IDC_KEY = 1097;
    static constexpr UINT IDC_DELAY_LABEL = 1521;
    static constexpr UINT IDC_DELAY = 1006;
    static constexpr UINT IDC_DELAY_RANGE = 1522;
    static constexpr UINT IDC_FOCUS_KEY_FIELD = 1043;
    static constexpr UINT IDS_HINT = 208;
    static constexpr std::size_t kMaxHeldKeys = 6;

    explicit CAddKeyboard(QWidget* parent = nullptr);
    ~CAddKeyboard() override;

    std::vector<int> heldKeys;
    int delay = 33;
    int x = 0;
    int y = 0;
    bool down = false;
    bool editMode = false;
    int usage = 0;
    MacroEvent event{0, 0, 0, 0};

    // The last key taken, carried from one dialog to the next.
    static int LastKeyVk;
    static int LastKeyScan;
    static int LastKeyFlags;

    // Every raw keyboard record while the dialog exists.
    static void OnRawKeyboard(const RAWKEYBOARD* record);
    void OnRawKeyboard(const RAWKEYBOARD& record);

    void OnKey();
    void OnOK();

    QLineEdit& KeyField() const { return *m_keyField; }
    QLineEdit& DelayEdit() const { return *m_delay; }
    QPushButton& KeyButton() const { return *m_key; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KeyDown(int vk, int rawFlags, int makeCode);
    void KeyUp(int vk, int rawFlags, int makeCode);
    void OnKeyCaptured();
    void OnKeyReleased();
    // The usage's key becomes the last key and shows in the key field; false when the key
    // table has no such key.
    bool TakeUsage(int keyUsage);
    void InsertIntoEditor(const MacroEvent& keyEvent);
    MacroEvent LastKeyEvent() const;

    QLabel* m_hint;
    QLineEdit* m_keyField;
    QPushButton* m_key;
    QLabel* m_delayLabel;
    QLineEdit* m_delay;
    QLabel* m_delayRange;
};

// The open Add Keyboard dialog, or null.
extern CAddKeyboard* g_pAddKeyboard;
