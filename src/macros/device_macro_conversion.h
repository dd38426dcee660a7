#pragma once

#include "device/device_macro.h"
#include "macros/macro.h"
#include "platform/macro_name_codec.h"

#include <cstddef>
#include <cstdint>

// A PC macro in the form a device plays it: a list of 12-byte steps, each followed by a
// pause.
//   key press / release   0x8001 with the whole keyboard report held from then on (modifier
//                         bits, then up to five other keys in press order);
//   mouse button, wheel   0x4000 group words (see below), no data;
//   relative move         0x5000 + button word less 0x4000, int16 dx, dy;
//   absolute position     0x6000 + button word less 0x4000, uint16 x, y in ten-thousandths
//                         of the game area (GameWidth x GameHeight);
//   delay                 sets (or, after another delay, lengthens) the pause of the step
//                         before it; before any step it becomes a pause step 0x5000.
// A step whose pause is below 10 ms when it is added gets 33 ms.

inline constexpr DeviceMacroWord DMW_LEFT_DOWN = 0x4001;
inline constexpr DeviceMacroWord DMW_RIGHT_DOWN = 0x4002;
inline constexpr DeviceMacroWord DMW_MIDDLE_DOWN = 0x4004;
inline constexpr DeviceMacroWord DMW_BACK_DOWN = 0x4008;
inline constexpr DeviceMacroWord DMW_FORWARD_DOWN = 0x4010;
inline constexpr DeviceMacroWord DMW_LEFT_UP = 0x4020;
inline constexpr DeviceMacroWord DMW_RIGHT_UP = 0x4040;
inline constexpr DeviceMacroWord DMW_MIDDLE_UP = 0x4080;
inline constexpr DeviceMacroWord DMW_BACK_UP = 0x4100;
inline constexpr DeviceMacroWord DMW_FORWARD_UP = 0x4200;
inline constexpr DeviceMacroWord DMW_WHEEL_FORWARD = 0x4400;
inline constexpr DeviceMacroWord DMW_WHEEL_BACK = 0x4800;
inline constexpr DeviceMacroWord DMW_RELATIVE_MOVE = 0x5000;
inline constexpr DeviceMacroWord DMW_ABSOLUTE_POSITION = 0x6000;

inline constexpr DWORD DEVICE_MACRO_SHORTEST_DELAY_MS = 10;
inline constexpr DWORD DEVICE_MACRO_STEP_DELAY_MS = 33;
inline constexpr std::size_t DEVICE_MACRO_HELD_KEYS_MAX = 5;
inline constexpr std::uint16_t DEVICE_MACRO_POSITION_SCALE = 10000;

// What the conversion depends on besides the macro.
struct DeviceMacroConversion {
    // The game area that absolute positions are measured in. A size outside 1..65535 is not
    // used: the fallback size takes its place.
    std::int32_t gameWidth = MACRO_FALLBACK_SCREEN_WIDTH;
    std::int32_t gameHeight = MACRO_FALLBACK_SCREEN_HEIGHT;
    // The code page of the 20-byte name field.
    platform::MacroNameCodePage codePage = platform::MacroNameCodePage::Western;

    // GameWidth and GameHeight of g_AppIni and the code page of the interface language.
    static DeviceMacroConversion FromSettings();
};

DeviceMacro ConvertToDeviceMacro(const CMacro& macro, const DeviceMacroConversion& conversion);

// The device's repeat code: -1 until stopped, -2 while held, otherwise the plays minus one.
// A fixed count of 0 plays once, as a count of 1 does; counts above DEVICE_MACRO_PLAYS_MAX
// play that often (their codes would read as -1 or -2).
inline constexpr int DEVICE_MACRO_PLAYS_MAX = 0xFFFE;
std::int16_t DeviceMacroRepeat(std::int32_t macroRepeat);

// One coordinate of an absolute position in ten-thousandths of size (its fallback used as
// described above), truncated towards zero and limited to 0..65535. A prescaled coordinate
// (0..65535 over the screen) is scaled from that range instead.
std::uint16_t DevicePositionCoordinate(std::int32_t value, bool prescaled, std::int32_t size,
                                       int fallbackSize);
