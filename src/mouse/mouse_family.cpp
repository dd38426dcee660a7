/*
 * Builds the four family channels in MouseFamilyIndex order, which operator[] relies on, and
 * publishes the live MouseFamilies through a file-wide pointer, so mouseFamily() gives nullptr
 * outside its life.
 */
#include "mouse/mouse_family.h"

namespace {

// Constant-initialised: set only while the families exist.
MouseFamilies* g_mouseFamilies = nullptr;

} // namespace

MouseFamilies::MouseFamilies()
    : m_families{MouseFamily(makeDeviceId(HID_VID, PID_HARVEX3389)),
                 MouseFamily(makeDeviceId(HID_VID, PID_HARVEX)),
                 MouseFamily(makeDeviceId(HID_VID, PID_HARVEXPRO)),
                 MouseFamily(makeDeviceId(HID_VID, PID_JOSTREL))} {
    g_mouseFamilies = this;
}

MouseFamilies::~MouseFamilies() {
    // Cleared only if it still names this object, so destroying another instance leaves the
    // registered one reachable.
    if (g_mouseFamilies == this)
        g_mouseFamilies = nullptr;
}

MouseFamilies* MouseFamilies::Current() {
    return g_mouseFamilies;
}

MouseFamily* mouseFamily(MouseFamilyIndex family) {
    MouseFamilies* families = MouseFamilies::Current();
    return families != nullptr ? &(*families)[family] : nullptr;
}
