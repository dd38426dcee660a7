/*
 * Delivers each raw keyboard and mouse record to the program windows that exist at that moment.
 * CRawInputRouter asks its provider for a fresh Targets at every event and passes it to
 * ForwardRawKeyboard or ForwardRawMouse. It then asks again for the macro routing. The forwarders
 * skip every null entry, so a closed page simply drops out.
 */
#include "app/raw_input_router.h"

#include "platform/ui/page_slots.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace rawinput {

// Each rule pairs one flag bit with a pointer to the button field it sets, and a button's down
// rule comes before its up rule. A record with left down and right up gives left true and right
// false. A record with no button bits changes nothing and returns false.
bool ApplyButtonFlags(std::uint16_t buttonFlags, MouseButtonFlags& flags) {
    struct Rule {
        std::uint16_t bit;
        bool MouseButtonFlags::*button;
        bool held;
    };
    static constexpr Rule kRules[] = {
        {RI_MOUSE_LEFT_BUTTON_DOWN, &MouseButtonFlags::left, true},
        {RI_MOUSE_LEFT_BUTTON_UP, &MouseButtonFlags::left, false},
        {RI_MOUSE_RIGHT_BUTTON_DOWN, &MouseButtonFlags::right, true},
        {RI_MOUSE_RIGHT_BUTTON_UP, &MouseButtonFlags::right, false},
        {RI_MOUSE_MIDDLE_BUTTON_DOWN, &MouseButtonFlags::middle, true},
        {RI_MOUSE_MIDDLE_BUTTON_UP, &MouseButtonFlags::middle, false},
    };
    bool any = false;
    for (const Rule& rule : kRules) {
        if ((buttonFlags & rule.bit) == 0)
            continue;
        flags.*rule.button = rule.held;
        any = true;
    }
    return any;
}

void ForwardRawKeyboard(const RAWKEYBOARD& record, const Targets& targets) {
    const RawKeyBytes bytes = rawKeyBytes(record);
    // Two deliveries would toggle the picker's key twice.
    bool pickerServed = false;
    // pickerServed is set on the first call, so the later key pages skip the picker. The BLE
    // NumPad and the key-combination window are never diverted to it.
    auto toPickerOnce = [&] {
        if (!pickerServed)
            targets.keyPicker->KeyDown(record);
        pickerServed = true;
    };

    if (targets.zephyk != nullptr) {
        if (targets.keyPicker != nullptr)
            toPickerOnce();
        else
            targets.zephyk->OnRawKey(bytes.virtualKey, bytes.down, bytes.makeCode);
    }
    if (targets.numPad != nullptr) {
        if (targets.keyPicker != nullptr)
            toPickerOnce();
        else
            targets.numPad->OnRawKeyboard(record);
    }
    if (targets.bleNumPad != nullptr) {
        // Only a down value of exactly 1 counts as a press; every other value is sent as a
        // release.
        if (bytes.down == 1)
            targets.bleNumPad->KeyDown(bytes.virtualKey, bytes.makeCode);
        else
            targets.bleNumPad->KeyUp(bytes.virtualKey, bytes.makeCode);
    }
    if (targets.buttonKeyboard != nullptr)
        targets.buttonKeyboard->OnRawKeyboard(record);
    if (targets.marrowin != nullptr) {
        if (targets.keyPicker != nullptr)
            toPickerOnce();
        else
            targets.marrowin->OnRawKey(bytes.virtualKey, bytes.down, bytes.makeCode);
    }
}

void ForwardRawMouse(const RAWMOUSE& record, const Targets& targets) {
    for (MouseButtonTarget* page :
         {targets.numPadButtons, targets.bleNumPadButtons, targets.marrowinButtons}) {
        // The pressed-keys text is redone only for a page whose button flags this record changed.
        if (page != nullptr && ApplyButtonFlags(record.usButtonFlags, page->RawMouseButtons()))
            page->UpdatePressedKeysText();
    }
}

bool IsPromptWindow(const QObject& window) {
    const auto* handle = qobject_cast<const QWindow*>(&window);
    if (handle == nullptr)
        return false;
    // Only the first top-level widget on that window is examined. Its owners are followed through
    // parents, or through the focus proxy where there is no parent.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != handle)
            continue;
        // A popup (a file dialog's folder list) belongs to the window that opened it; a name
        // completer's list has no parent and belongs to the window of the field it completes,
        // to which it hands its focus.
        constexpr int kStepsMax = 64; // a focus proxy may lead back into the same windows
        const QWidget* owner = top;
        for (int step = 0; owner != nullptr && step < kStepsMax; ++step) {
            if (qobject_cast<const QFileDialog*>(owner) != nullptr ||
                qobject_cast<const QMessageBox*>(owner) != nullptr)
                return true;
            owner = owner->parentWidget() != nullptr ? owner->parentWidget() : owner->focusProxy();
        }
        return false;
    }
    return false;
}

Targets TargetsOfExistingWindows() {
    Targets targets;
    // A dynamic_cast of an empty slot gives nullptr, and so does a page without the interface. The
    // same slot is cast once for keys and once for mouse buttons.
    targets.zephyk = dynamic_cast<KeyBytesTarget*>(pageSlot(PAGE_INDEX_ZEPHYK));
    targets.numPad = dynamic_cast<KeyRecordTarget*>(pageSlot(PAGE_INDEX_NUMPAD));
    targets.bleNumPad = dynamic_cast<KeyDownUpTarget*>(pageSlot(PAGE_INDEX_QUILLET));
    targets.buttonKeyboard = dynamic_cast<KeyRecordTarget*>(buttonKeyboardWindow());
    targets.marrowin = dynamic_cast<KeyBytesTarget*>(pageSlot(PAGE_INDEX_AMBREL_FULL));
    targets.numPadButtons = dynamic_cast<MouseButtonTarget*>(pageSlot(PAGE_INDEX_NUMPAD));
    targets.bleNumPadButtons = dynamic_cast<MouseButtonTarget*>(pageSlot(PAGE_INDEX_QUILLET));
    targets.marrowinButtons = dynamic_cast<MouseButtonTarget*>(pageSlot(PAGE_INDEX_AMBREL_FULL));
    targets.keyPicker = openKeyPicker();
    targets.macros = macroRouting();
    return targets;
}

} // namespace rawinput

void CRawInputRouter::OnRawKeyboard(const RAWKEYBOARD& record) {
    rawinput::ForwardRawKeyboard(record, m_provider());
    // Asked again: a window may have gone while the event was forwarded.
    if (rawinput::MacroRouteTarget* macros = m_provider().macros)
        macros->RouteRawKeyboard(record);
}

void CRawInputRouter::OnRawMouse(const RAWMOUSE& record) {
    rawinput::ForwardRawMouse(record, m_provider());
    if (rawinput::MacroRouteTarget* macros = m_provider().macros)
        macros->RouteRawMouse(record);
}
