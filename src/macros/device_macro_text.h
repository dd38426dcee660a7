#pragma once

#include "device/device_macro.h"
#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

// The lines by which the macro viewer shows a device macro: one per step and one per pause.
// Keyboard reports carry the whole set of held keys, so each report is shown as the keys
// that went down or up since the report before; the decoder keeps that state from step to
// step.

// The images of the viewer's lines.
inline constexpr int DEVICE_MACRO_LINE_NO_IMAGE = 0;
inline constexpr int DEVICE_MACRO_LINE_KEYBOARD = 1;
inline constexpr int DEVICE_MACRO_LINE_MOUSE = 2;
inline constexpr int DEVICE_MACRO_LINE_PAUSE = 3;

struct DeviceMacroLine {
    QString text;
    int image = DEVICE_MACRO_LINE_NO_IMAGE;

    friend bool operator==(const DeviceMacroLine&, const DeviceMacroLine&) = default;
};

// What absolute positions are shown in: the game area (its fallback size for a size that is
// not 1..65535).
struct DeviceMacroArea {
    std::int32_t gameWidth = 1920;
    std::int32_t gameHeight = 1080;

    static DeviceMacroArea FromSettings(); // GameWidth and GameHeight of g_AppIni
};

class DeviceMacroStepReader {
public:
    DeviceMacroStepReader(DeviceMacroArea area, LANGID language) : m_area(area), m_language(language) {}

    // The line of one step (without its pause line).
    DeviceMacroLine Describe(const DeviceMacroItem& item, int previousImage);

    // Keys held from one report to the next; empty at the start of every macro shown.
    std::array<BYTE, DEVICE_MACRO_DATA_SIZE> prevReport{};
    std::vector<std::uint32_t> prevKeys;

private:
    QString KeyboardReport(const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& report);
    QString KeyRelease(const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& report);
    QString MouseStep(DeviceMacroWord word, const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& data) const;

    DeviceMacroArea m_area;
    LANGID m_language;
};

// "    Delay 200 ms ": the line after a step with a pause.
QString DeviceMacroPauseLine(DWORD delay, LANGID language);

// Every line of the macro, steps in order, each followed by its pause line when it has a
// pause. Only the steps the record holds are read, whatever its count says.
std::vector<DeviceMacroLine> DeviceMacroLines(const DeviceMacro& macro, DeviceMacroArea area,
                                              LANGID language);

// The sum of the steps' pauses in milliseconds.
std::uint64_t DeviceMacroTotalDelay(const DeviceMacro& macro);

// The play count shown for a repeat code: the code plus one as an unsigned 16-bit number
// (0 for endless, 65535 while held).
int DeviceMacroPlayCount(std::int16_t repeat);
