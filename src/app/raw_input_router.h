#pragma once

#include "platform/raw_input_filter.h"
#include "platform/raw_input_targets.h"

#include <functional>

namespace rawinput {

// Applies the six button bits in the order left down, left up, right down, right up,
// middle down, middle up (a record with both bits of a button leaves it up). True when
// at least one of them was present.
bool ApplyButtonFlags(std::uint16_t buttonFlags, MouseButtonFlags& flags);

// A key event to the Zephyk page, the NumPad page, the BLE NumPad page, the floating
// key-combination window and the Marrowin page, in that order. While the key picker is
// open, the key pages (Zephyk, NumPad, Marrowin) hand the event to it instead: it gets
// it once, at the first of them that exists.
void ForwardRawKeyboard(const RAWKEYBOARD& record, const Targets& targets);

// Button changes to the NumPad, BLE NumPad and Marrowin pages, in that order.
void ForwardRawMouse(const RAWMOUSE& record, const Targets& targets);

// Whether window is one of the program's own message boxes and file dialogs, or a popup of
// one: what is typed there is an answer to the program, not a key for the pages to show.
bool IsPromptWindow(const QObject& window);

// The windows that exist now: the pages in their slots and the key-combination window
// that take raw input, the open key picker and the macro routing.
Targets TargetsOfExistingWindows();

} // namespace rawinput

// The hub's end of raw input: asks which windows exist at each event, forwards the event
// to them and then, while a macro manager exists, to the macro routing.
class CRawInputRouter final : public RawInputSink {
public:
    using TargetsProvider = std::function<rawinput::Targets()>;

    explicit CRawInputRouter(TargetsProvider provider) : m_provider(std::move(provider)) {}

    void OnRawKeyboard(const RAWKEYBOARD& record) override;
    void OnRawMouse(const RAWMOUSE& record) override;

private:
    TargetsProvider m_provider;
};
