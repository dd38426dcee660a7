// ".mcr" text import: every line gives the events a reading of its own of the line format
// gives, and the same lines are listed as unreadable; lines of other kinds add nothing; the
// import puts its macro in place of its namesake and moves no other.
#include "fuzz_input.h"
#include "keytables/key_names.h"
#include "macros/mcr_import.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Line kinds, told apart by the first colon-separated field.
enum class LineKind { Mouse, Delay, Keyboard, Other };

// Matches by substring of the upper-cased first field, tested in the order Mouse, Delay, Keyboard,
// so a field holding both MOUSE and DELAY counts as Mouse. A line with no colon is its own first
// field, so "Delay 50" is a Delay line. split always gives at least one field, so front() is never
// on an empty list.
LineKind kindOf(const QStringList& fields) {
    const QString kind = fields.front().toUpper();
    if (kind.contains(QLatin1String("MOUSE")))
        return LineKind::Mouse;
    if (kind.contains(QLatin1String("DELAY")))
        return LineKind::Delay;
    if (kind.contains(QLatin1String("KEYBOARD")))
        return LineKind::Keyboard;
    return LineKind::Other;
}

bool isKnownKind(const QString& line) {
    return kindOf(line.split(QLatin1Char(':'))) != LineKind::Other;
}

struct ButtonAction {
    QLatin1String name;
    std::uint32_t flags = 0;
};
// Only these six exact, case-sensitive names give a single button event; Click and RightClick are
// handled on their own.
constexpr ButtonAction kButtons[] = {
    {QLatin1String("LeftButtonDown"), MOUSE_LEFTDOWN},     {QLatin1String("LeftButtonUp"), MOUSE_LEFTUP},
    {QLatin1String("RightButtonDown"), MOUSE_RIGHTDOWN},   {QLatin1String("RightButtonUp"), MOUSE_RIGHTUP},
    {QLatin1String("MiddleButtonDown"), MOUSE_MIDDLEDOWN}, {QLatin1String("MiddleButtonUp"), MOUSE_MIDDLEUP},
};

// The number strtol would read at the start of text, saturated to 32 bits.
std::optional<std::int32_t> cNumber(const QString& text) {
    QString rest = text;
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    // Only one sign is taken, so "+-5" leaves no digits and gives no number.
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative || rest.startsWith(QLatin1Char('+')))
        rest.remove(0, 1);
    QString digits;
    for (const QChar c : rest) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits.append(c);
    }
    // Nothing after the blanks and sign is a digit, for example " x" or "-" alone: strtol would
    // read nothing.
    if (digits.isEmpty())
        return std::nullopt;
    // Leading zeros are dropped so the length test counts only significant digits: "00012" becomes
    // "12".
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    // More than ten significant digits is past any 32-bit magnitude, so the result saturates
    // without parsing; "99999999999999" gives 2147483647. Ten digits or fewer fit in long long and
    // are clamped below.
    if (digits.size() > 10)
        return negative ? low : high;
    const long long magnitude = digits.toLongLong();
    const long long value = negative ? -magnitude : magnitude;
    // Example: "-2147483649" has magnitude 2147483649, and -2147483649 is below low, so the result
    // is -2147483648.
    return static_cast<std::int32_t>(value > high ? high : value < low ? low : value);
}

// A position field: the number after its last 'C', or 0.
std::int32_t position(const QStringList& fields, qsizetype index) {
    // "C120" has its last C at 0, so "120" is read as 120. With no C, -1 + 1 = 0 and the whole
    // field is read, so "1" gives 1. Anything after the C that is no number gives 0.
    const QString text = fields.value(index).trimmed();
    return cNumber(text.mid(text.lastIndexOf(QLatin1Char('C')) + 1)).value_or(0);
}

// What the lines must give, read line by line after the format: the events after the start
// event, and the numbers of the lines of a known kind that give none.
struct Expected {
    // Each line's events are appended in line order, so one line can add several, as Click and
    // KeyPress do.
    std::vector<MacroEvent> events;
    // Line numbers start at 1 and rise. Only Delay and Keyboard lines can land here; a Mouse line
    // with an unknown action adds nothing and is not listed.
    std::vector<int> skipped;
};

Expected readLines(const QStringList& lines) {
    Expected expected;
    // Carried across lines: a Keyboard line whose name matches no key reuses the last key matched.
    // Before any match, such a line is skipped.
    std::optional<std::int32_t> lastKey;
    const auto add = [&](std::initializer_list<MacroEvent> events) {
        expected.events.insert(expected.events.end(), events);
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const QStringList fields = line.split(QLatin1Char(':'));
        bool read = true;
        switch (kindOf(fields)) {
        case LineKind::Mouse: {
            const std::int32_t x = position(fields, 1);
            const std::int32_t y = position(fields, 2);
            const QString action = fields.value(3).trimmed();
            const auto mouse = [&](std::uint32_t flags) {
                return MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags));
            };
            const MacroEvent pause = MacroEvent::delay(MCR_SPLIT_DELAY_MS);
            const auto button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                             [&](const ButtonAction& known) { return action == known.name; });
            // The wheel amount goes into the flags through mouseFlagsWithHigh; a missing fifth
            // field, or one that is no number, gives 0.
            if (button != std::end(kButtons))
                add({mouse(button->flags)});
            else if (action == QLatin1String("Wheel"))
                add({MacroEvent::mouse(
                    x, y, mouseFlagsWithHigh(MOUSE_WHEEL, cNumber(fields.value(4).trimmed()).value_or(0)))});
            else if (action == QLatin1String("Click"))
                add({mouse(MOUSE_LEFTDOWN), pause, mouse(MOUSE_LEFTUP)});
            else if (action == QLatin1String("RightClick"))
                add({mouse(MOUSE_RIGHTDOWN), pause, mouse(MOUSE_RIGHTUP)});
            break;
        }
        case LineKind::Delay: {
            // The number is whatever follows the last blank, so "DELAY : 100" and "Delay 100" both
            // read 100. "DELAY :" leaves ":" and is skipped, and so is a negative delay, but "-0"
            // gives 0 and is kept.
            const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
            const std::optional<std::int32_t> ms = blank < 0 ? std::nullopt : cNumber(line.mid(blank + 1));
            read = ms && *ms >= 0;
            if (read)
                add({MacroEvent::delay(*ms)});
            break;
        }
        case LineKind::Keyboard: {
            const QString name = fields.value(1).trimmed();
            // The trimmed second field must equal a ShortName exactly, and the first match wins.
            for (const KeyNameEntry& key : KeyNames) {
                if (key.ShortName() == name) {
                    lastKey = macroKeyCode(key.vk, key.scan);
                    break;
                }
            }
            // The action comes from the last field and is matched by substring, so "Keyboard : A :
            // x : KeyUp" still reads as a release.
            const QString action = fields.size() > 1 ? fields.back().toUpper() : QString();
            // A line with no colon, such as "Keyboard A", is skipped even after a key was found. A
            // key with an unknown action counts as read but adds nothing.
            read = lastKey.has_value() && fields.size() > 1;
            if (!read)
                break;
            if (action.contains(QLatin1String("KEYDOWN")))
                add({MacroEvent::key(*lastKey, MACRO_KEY_PRESS)});
            else if (action.contains(QLatin1String("KEYUP")))
                add({MacroEvent::key(*lastKey, MACRO_KEY_RELEASE)});
            else if (action.contains(QLatin1String("KEYPRESS")))
                add({MacroEvent::key(*lastKey, MACRO_KEY_PRESS), MacroEvent::delay(MCR_SPLIT_DELAY_MS),
                     MacroEvent::key(*lastKey, MACRO_KEY_RELEASE)});
            break;
        }
        case LineKind::Other:
            break;
        }
        if (!read)
            expected.skipped.push_back(static_cast<int>(n + 1));
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Splitting on '\n' and dropping one trailing '\r' makes CRLF and LF files give the same
    // lines; a '\r' inside a line stays.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    const McrParse parse = ParseMcrLines(QStringLiteral("Macro 2"), lines);
    FUZZ_CHECK(!parse.macro.events.empty() && parse.macro.events.front().type == MACRO_EVENT_START);
    FUZZ_CHECK(parse.macro.name == QLatin1String("Macro 2"));
    const Expected expected = readLines(lines);
    // The expected list leaves out the start event, so the comparison begins one past it.
    FUZZ_CHECK(std::equal(parse.macro.events.begin() + 1, parse.macro.events.end(), expected.events.begin(),
                          expected.events.end()));
    FUZZ_CHECK(parse.skippedLines == expected.skipped);
    // Starting from 0, each listed line must be above the one before it and within the file, which
    // rules out duplicates and zero.
    int previous = 0;
    for (const int line : parse.skippedLines) {
        FUZZ_CHECK(line > previous && line <= lines.size());
        FUZZ_CHECK(isKnownKind(lines[line - 1]));
        previous = line;
    }
    bool anyKnown = false;
    for (const QString& line : lines)
        anyKnown = anyKnown || isKnownKind(line);
    if (!anyKnown)
        FUZZ_CHECK(parse.macro.events.size() == 1 && parse.skippedLines.empty());

    // Named "Macro 2.mcr" so that McrMacroName gives the second list entry's name and the import
    // lands at index 1.
    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Macro 2.mcr"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    FUZZ_CHECK(McrMacroName(path) == QLatin1String("Macro 2"));
    MacroList list(3);
    list[0].name = QStringLiteral("Macro 1");
    list[1].name = QStringLiteral("Macro 2");
    list[2].name = QStringLiteral("Macro 3");
    // A copy taken before the import, so entries 0 and 2 can be checked as left untouched.
    const MacroList before = list;
    const McrImportResult imported = ImportMcrFile(path, list);
    FUZZ_CHECK(imported.ok());
    FUZZ_CHECK(imported->index == 1 && list.size() == before.size());
    FUZZ_CHECK(list[0] == before[0] && list[2] == before[2]);
    FUZZ_CHECK(list[1].name == QLatin1String("Macro 2"));
    // The file on disk must import to the same events the in-memory parse gave for the same bytes.
    FUZZ_CHECK(list[1].events == parse.macro.events);
    FUZZ_CHECK(imported->skippedLines == parse.skippedLines);
    return 0;
}
