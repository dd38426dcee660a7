#pragma once

#include "devicepage/device_channel.h"

#include <array>
#include <cstddef>

// The mouse families, in the order their objects are built.
enum class MouseFamilyIndex { Harvex3389, Harvex, HarvexPro, Jostrel };
inline constexpr std::size_t kMouseFamilyCount = 4;

// What each mouse family keeps for its model dialog, the dialog's pages and their workers:
// one command layer addressed to the family's mouse, used in turn.
struct MouseFamily : DeviceChannel {
    using DeviceChannel::DeviceChannel;
};

// The four family objects. The program-wide objects own them for the program's life; the
// mouse windows reach them through mouseFamily().
class MouseFamilies {
public:
    MouseFamilies();
    ~MouseFamilies();
    MouseFamilies(const MouseFamilies&) = delete;
    MouseFamilies& operator=(const MouseFamilies&) = delete;

    static MouseFamilies* Current();
    MouseFamily& operator[](MouseFamilyIndex family) { return m_families[static_cast<std::size_t>(family)]; }

private:
    std::array<MouseFamily, kMouseFamilyCount> m_families;
};

// The family's object; nullptr outside the life of the program-wide objects.
MouseFamily* mouseFamily(MouseFamilyIndex family);
