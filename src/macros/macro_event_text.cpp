/*
 * Builds the one-line list text of a macro event from string-table words, key names and raw
 * numbers, each event line starting with a four-space indent. FormatMacroEvent dispatches by type
 * to one helper per kind; mouse lines add the wheel, each standard button, the extra button and
 * the position in that order, and delay lines branch on the kind bits of p2. The action helpers
 * turn a two-bit press/release value into a word, and FormatMacroSummary builds the line with the
 * count and the total seconds.
 */
#include "macros/macro_event_text.h"

#include "keytables/key_names.h"
#include "macros/macro_strings.h"
#include "platform/language.h"
#include "platform/string_table.h"

#include <algorithm>

namespace {

const QString kIndent = QStringLiteral("    ");

// Only the low byte counts, so the make code and any flag bits above it are ignored: 0x1E41 and
// 0x120041 name the same key.
QString keyLongName(std::int32_t code) {
    return GetKeyLongName(KeyIndexFromVk(code & 0xFF));
}

QString keyEventText(const MacroEvent& event, LANGID language) {
    QString text = kIndent + platform::loadString(IDS_MACRO_KEYBOARD, language) + QLatin1Char(' ') +
                   keyLongName(event.p1) + QLatin1Char(' ');
    // p2 & 3 picks the word; 3, an unsplit press-and-release, gives none, and p2 0 adds nothing,
    // so the line ends in its trailing space.
    if (event.p2 != 0)
        text += GetKeyActionText(event.p2 & 3, language);
    return text;
}

QString mouseEventText(const MacroEvent& event, LANGID language) {
    const auto text = [language](UINT id) { return platform::loadString(id, language); };
    const auto flags = static_cast<std::uint32_t>(event.p3);
    const std::int16_t high = mouseFlagsHigh(event.p3);
    QString line = kIndent + text(IDS_MACRO_MOUSE) + QLatin1Char(' ');

    // The high half is read as a signed delta: positive reads as up, zero or negative as down.
    if ((flags & MOUSE_WHEEL) != 0)
        line += text(high > 0 ? IDS_MACRO_WHEEL_UP : IDS_MACRO_WHEEL_DOWN) + QLatin1Char(' ');
    struct Button {
        int shift;
        UINT name;
    };
    // shift picks the down and up bit pair: 1 for 0x2 and 0x4, 3 for 0x8 and 0x10, 5 for 0x20 and
    // 0x40; value 1 is down, 2 up, 3 click.
    for (const Button button : {Button{1, IDS_MACRO_LEFT_BUTTON}, Button{3, IDS_MACRO_RIGHT_BUTTON},
                                Button{5, IDS_MACRO_MIDDLE_BUTTON}}) {
        const int value = static_cast<int>(flags >> button.shift & 3);
        if (value != 0)
            line += text(button.name) + QLatin1Char('_') + GetButtonActionText(value, language) +
                    QLatin1Char(' ');
    }
    // Bits 7 and 8; the extra button is named only when the high half is exactly 1 or 2, and those
    // names are fixed English.
    const int extra = static_cast<int>(flags >> 7 & 3);
    const std::uint32_t extraButton = flags >> 16;
    if (extra != 0 && extraButton == MOUSE_XBUTTON_BACK)
        line += QStringLiteral("BACK_BUTTON %1 ").arg(GetButtonActionText(extra, language));
    else if (extra != 0 && extraButton == MOUSE_XBUTTON_FORWARD)
        line += QStringLiteral("FORWARD_BUTTON %1 ").arg(GetButtonActionText(extra, language));
    // Example: an absolute prescaled move to (100, 200) ends in "(100, 200) *SI".
    if ((flags & MOUSE_MOVE) != 0) {
        line += QStringLiteral("%1(%2, %3) %4")
                    .arg(text((flags & MOUSE_ABSOLUTE) != 0 ? IDS_MACRO_ABSOLUTE_POSITION
                                                            : IDS_MACRO_RELATIVE_POSITION))
                    .arg(event.p1)
                    .arg(event.p2)
                    .arg((flags & MOUSE_PRESCALED) != 0 ? QStringLiteral("*SI") : QString());
    }
    return line;
}

QString delayEventText(const MacroEvent& event, LANGID language) {
    const auto text = [language](UINT id) { return platform::loadString(id, language); };
    const QString delay = text(IDS_MACRO_DELAY);
    switch (event.p2 & MACRO_DELAY_KIND_MASK) {
    case MACRO_DELAY_PLAIN: {
        QString line = kIndent + QStringLiteral("%1 %2 ms ").arg(delay).arg(event.p1);
        // The spread shows as tenths times 10, capped: p3 4 gives 40%, p3 25 gives 100%.
        if (event.p3 > 0)
            line += QStringLiteral(", %1 +- %2% %3")
                        .arg(text(IDS_MACRO_RANDOM_DELAY))
                        .arg(std::min(event.p3, MACRO_DELAY_SPREAD_MAX) * 10)
                        .arg(text(IDS_MACRO_ADD));
        return line;
    }
    case MACRO_DELAY_UNTIL: {
        // p1 is taken as milliseconds of a day: 45296000 gives 12, 34 and 56.
        const int hours = (event.p1 / 3600000) % 24;
        const int minutes = (event.p1 / 60000) % 60;
        const int seconds = (event.p1 / 1000) % 60;
        const QString hour = text(IDS_MACRO_HOUR);
        const QString minute = text(IDS_MACRO_MINUTE);
        const QString sec = text(IDS_MACRO_SEC);
        const QString till = text(IDS_MACRO_TILL);
        // Bits 1 and 2 of p2, outside the kind mask: 3 shows all three parts, 2 minutes and
        // seconds, 1 seconds only, 0 none, each missing part as "--". The two-string arg fills the
        // lowest remaining markers in order.
        switch ((event.p2 >> 1) & 3) {
        case 3:
            return kIndent + QStringLiteral("%1 %2%3 %4%5 %6%7 %8")
                                 .arg(delay)
                                 .arg(hours)
                                 .arg(hour)
                                 .arg(minutes)
                                 .arg(minute)
                                 .arg(seconds)
                                 .arg(sec, till);
        case 2:
            return kIndent + QStringLiteral("%1 --%2 %3%4 %5%6 %7")
                                 .arg(delay, hour)
                                 .arg(minutes)
                                 .arg(minute)
                                 .arg(seconds)
                                 .arg(sec, till);
        case 1:
            return kIndent + QStringLiteral("%1 --%2 --%3 %4%5 %6")
                                 .arg(delay, hour, minute)
                                 .arg(seconds)
                                 .arg(sec, till);
        default:
            return kIndent + QStringLiteral("%1 --%2 --%3 --%4 %5").arg(delay, hour, minute, sec, till);
        }
    }
    case MACRO_DELAY_KEY: {
        const auto p1 = static_cast<std::uint32_t>(event.p1);
        QString line = kIndent + QStringLiteral("%1 %2 %3")
                                     .arg(text(IDS_MACRO_KEY_WAIT), keyLongName(event.p1),
                                          text((p1 & 1u << 16) != 0 ? IDS_MACRO_UP : IDS_MACRO_DOWN));
        // Example: p1 0x1A0041 has bit 20 with bits 17 and 19, giving ", Ctrl , Shift ", and bit
        // 16 clear, so it waits for down.
        if ((p1 & 1u << 20) != 0) {
            if ((p1 & 1u << 17) != 0)
                line += QStringLiteral(", Ctrl ");
            if ((p1 & 1u << 18) != 0)
                line += QStringLiteral(", Alt ");
            if ((p1 & 1u << 19) != 0)
                line += QStringLiteral(", Shift ");
        }
        return line;
    }
    // Other kinds, such as 0x11, give an empty line.
    default:
        return {};
    }
}

} // namespace

QString GetKeyActionText(int value, LANGID language) {
    if (value == 1)
        return platform::loadString(IDS_MACRO_DOWN, language);
    if (value == 2)
        return platform::loadString(IDS_MACRO_UP, language);
    return {};
}

QString GetButtonActionText(int value, LANGID language) {
    // A button reads 3 as a click; other values read as they do for a key.
    if (value == 3)
        return platform::loadString(IDS_MACRO_CLICK, language);
    return GetKeyActionText(value, language);
}

QString FormatMacroEvent(const MacroEvent& event, LANGID language) {
    switch (event.type) {
    case MACRO_EVENT_START:
        return kIndent + QStringLiteral("(Start)");
    case MACRO_EVENT_KEY:
        return keyEventText(event, language);
    case MACRO_EVENT_MOUSE:
        return mouseEventText(event, language);
    case MACRO_EVENT_DELAY:
        return delayEventText(event, language);
    default:
        return {};
    }
}

QString FormatMacroEvent(const MacroEvent& event) {
    return FormatMacroEvent(event, GetUiLangId());
}

QString FormatMacroSummary(int rows, std::int64_t totalDelayMs, LANGID language) {
    return QStringLiteral("%1 %2 (%3 %4)")
        .arg(rows)
        .arg(platform::loadString(IDS_MACRO_ITEMS_RECORDED, language))
        .arg(QString::asprintf("%g", static_cast<double>(totalDelayMs) / 1000.0))
        .arg(platform::loadString(IDS_MACRO_SEC, language));
}

QString FormatMacroSummary(int rows, std::int64_t totalDelayMs) {
    return FormatMacroSummary(rows, totalDelayMs, GetUiLangId());
}
