#pragma once

#include "keyboards/ui/full_keyboard_page.h"

// The Marrowin page; its physical layout follows the interface language, and its strip
// also names the mouse buttons held.
class CAmbrelFull : public FullKeyboardPage, public rawinput::MouseButtonTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 814;
    static const FullPageSettings kSettings;

    explicit CAmbrelFull(QWidget* hub);
    ~CAmbrelFull() override;

    rawinput::MouseButtonFlags& RawMouseButtons() override { return MouseButtons(); }
    void UpdatePressedKeysText() override { FullKeyboardPage::UpdatePressedKeysText(); }
};
