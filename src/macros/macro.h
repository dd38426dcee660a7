#pragma once

#include "macros/macro_event.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

// A PC macro: its events, its name, nine option words that it only carries, and its repeat
// word (MacroRepeat).

inline constexpr std::size_t MACRO_OPTION_COUNT = 9;
using MacroOptions = std::array<std::int32_t, MACRO_OPTION_COUNT>;
inline constexpr MacroOptions NEW_MACRO_OPTIONS = {113, 114, 0, 0, 0, 0, 0, 0, 0};

// MacroRepeat: the mode in the low 16 bits (written together with MACRO_REPEAT_MARK), the play
// count in the high 16 bits, which counts only in the fixed mode.
inline constexpr std::int32_t MACRO_REPEAT_UNTIL_STOPPED = 0x0100;
inline constexpr std::int32_t MACRO_REPEAT_WHILE_HELD = 0x0200;
inline constexpr std::int32_t MACRO_REPEAT_FIXED = 0x0400;
inline constexpr std::int32_t MACRO_REPEAT_MARK = 0x0024;
inline constexpr int MACRO_REPEAT_COUNT_MAX = 0xFFFF;
// Fixed mode, played once.
inline constexpr std::int32_t NEW_MACRO_REPEAT = 0x10424;

// The radios of the editor, recorder and viewer, in their order.
enum class MacroRepeatMode { UntilStopped = 1, WhileHeld = 2, Fixed = 3 };

// Bit 0x100 first, then 0x200, otherwise the fixed count.
MacroRepeatMode macroRepeatMode(std::int32_t repeat);
// The high 16 bits, 0 to 65535.
int macroRepeatCount(std::int32_t repeat);
// The word the editor (minCount 1) and the recorder (minCount 0) store: the count limited to
// minCount..65535 in the high half, the mode with its mark in the low half.
std::int32_t makeMacroRepeat(MacroRepeatMode mode, long long count, int minCount);

class CMacro {
public:
    std::vector<MacroEvent> events;
    QString name;
    MacroOptions options{};
    std::int32_t repeat = 0;

    // A macro as the program creates it: the new options, played once, one start event.
    static CMacro New(const QString& name = {});

    // The sum of p1 over the plain delays (type 3 with p2 exactly 0); the spread is not
    // counted. 64 bits, so that no sum of 32-bit delays overflows.
    std::int64_t GetTotalDelay() const;

    friend bool operator==(const CMacro&, const CMacro&) = default;
};

// Screen sizes the position helpers fall back on when the given one is not positive.
inline constexpr int MACRO_FALLBACK_SCREEN_WIDTH = 1920;
inline constexpr int MACRO_FALLBACK_SCREEN_HEIGHT = 1080;

// A pixel position of a screen of screenWidth x screenHeight turned, in place, into the
// 0..65535 range of absolute mouse coordinates: (v + 0.5) x 65536 / size for v > 0,
// (v - 0.5) x 65536 / size otherwise, truncated towards zero and limited to 32 bits.
void NormalizeToAbsolute(std::int32_t& x, std::int32_t& y, int screenWidth, int screenHeight);
