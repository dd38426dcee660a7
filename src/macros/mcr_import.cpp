/*
 * Turns a line-based macro text into one new macro, then places it in a list by name. ReadMcrFile
 * reads the file within MCR_FILE_SIZE_MAX, splits it into lines and hands them to McrParser
 * through ParseMcrLines. McrParser appends events line by line and records the lines it could not
 * read. PlaceMcrMacro then puts the result into a list with PutMacroByName. McrSkippedLinesText
 * turns the skipped lines into a message. Reading never touches a list, so it can run away from
 * the list's thread.
 */
#include "macros/mcr_import.h"

#include "keytables/key_names.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The leading decimal number of text, as the C library reads one: blanks, a sign, digits,
// and whatever follows is ignored. Limited to 32 bits; nothing when there are no digits.
std::optional<std::int32_t> leadingNumber(QStringView text) {
    // Leading blanks are skipped, so " 42" reads as 42.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        digits = true;
        // Capping at 2^32 keeps the sum from overflowing however many digits follow. For example,
        // "-99999999999" caps at 4294967296, is negated and then clamped to INT32_MIN.
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL << 32);
    }
    if (!digits)
        return std::nullopt;
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Field i of the line, trimmed; empty when the line has fewer fields.
QString field(const QString& line, qsizetype index) {
    // Fields are numbered from 0 at each ':', and an index past the last field yields an empty
    // string.
    return line.section(QLatin1Char(':'), index, index).trimmed();
}

std::int32_t coordinate(const QString& text) {
    // Only what follows the last 'C' counts. A field "C640" gives 640, and a field without 'C' is
    // read whole. A field with no digits gives 0, so a bad coordinate never drops the line.
    const qsizetype c = text.lastIndexOf(QLatin1Char('C'));
    return leadingNumber(c >= 0 ? QStringView(text).mid(c + 1) : QStringView(text)).value_or(0);
}

struct KeyCode {
    BYTE vk = 0;
    BYTE scan = 0;
};

std::optional<KeyCode> keyByShortName(const QString& name) {
    // Returns the first entry whose short name matches exactly.
    for (const KeyNameEntry& entry : KeyNames) {
        if (entry.ShortName() == name)
            return KeyCode{entry.vk, entry.scan};
    }
    return std::nullopt;
}

class McrParser {
public:
    explicit McrParser(const QString& name) { m_result.macro = CMacro::New(name); }

    void parse(const QString& line, int number) {
        const QString kind = line.section(QLatin1Char(':'), 0, 0).toUpper();
        bool read = true;
        // The order matters because the tests are by containment: a kind field such as
        // "MOUSEDELAY" is taken as a mouse line.
        if (kind.contains(QLatin1String("MOUSE")))
            read = mouse(line);
        else if (kind.contains(QLatin1String("DELAY")))
            read = delay(line);
        else if (kind.contains(QLatin1String("KEYBOARD")))
            read = keyboard(line);
        // Lines of no known kind keep read true, so they are passed over without being listed.
        if (read)
            return;
        // Only the first skipped line's text is kept; later ones add just their numbers.
        if (m_result.skippedLines.empty())
            m_result.firstSkippedLine = line;
        m_result.skippedLines.push_back(number);
    }

    McrParse take() { return std::move(m_result); }

private:
    void add(const MacroEvent& event) { m_result.macro.events.push_back(event); }

    bool mouse(const QString& line) {
        const std::int32_t x = coordinate(field(line, 1));
        const std::int32_t y = coordinate(field(line, 2));
        const QString action = field(line, 3);
        const auto button = [&](std::uint32_t flags) {
            add(MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags)));
        };
        // One click becomes three events: down, a delay of MCR_SPLIT_DELAY_MS, then up.
        const auto click = [&](std::uint32_t down, std::uint32_t up) {
            button(down);
            add(MacroEvent::delay(MCR_SPLIT_DELAY_MS));
            button(up);
        };
        if (action == QLatin1String("LeftButtonDown"))
            button(MOUSE_LEFTDOWN);
        else if (action == QLatin1String("LeftButtonUp"))
            button(MOUSE_LEFTUP);
        else if (action == QLatin1String("RightButtonDown"))
            button(MOUSE_RIGHTDOWN);
        else if (action == QLatin1String("RightButtonUp"))
            button(MOUSE_RIGHTUP);
        else if (action == QLatin1String("MiddleButtonDown"))
            button(MOUSE_MIDDLEDOWN);
        else if (action == QLatin1String("MiddleButtonUp"))
            button(MOUSE_MIDDLEUP);
        else if (action == QLatin1String("Wheel"))
            add(MacroEvent::mouse(
                x, y, mouseFlagsWithHigh(MOUSE_WHEEL, leadingNumber(field(line, 4)).value_or(0))));
        else if (action == QLatin1String("Click"))
            click(MOUSE_LEFTDOWN, MOUSE_LEFTUP);
        else if (action == QLatin1String("RightClick"))
            click(MOUSE_RIGHTDOWN, MOUSE_RIGHTUP);
        // Other actions (a recorder's pointer moves among them) are passed over: no fault.
        return true;
    }

    bool delay(const QString& line) {
        // The number is read after the last blank. "Delay 250" gives 250, and trailing text is
        // ignored, so "Delay 250ms" also gives 250.
        const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            return false;
        const std::optional<std::int32_t> ms = leadingNumber(QStringView(line).mid(blank + 1));
        // A missing or negative number fails the line, which parse then lists as skipped.
        if (!ms || *ms < 0)
            return false;
        add(MacroEvent::delay(*ms));
        return true;
    }

    bool keyboard(const QString& line) {
        // A name that matches no key keeps the previous match, so the action below applies to the
        // last key that matched.
        if (const std::optional<KeyCode> key = keyByShortName(field(line, 1)))
            m_lastKey = key;
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        // This fails only before any key has matched, or when the line has no ':' at all.
        if (!m_lastKey || colon < 0)
            return false;
        const QString action = line.mid(colon + 1).toUpper();
        const std::int32_t code = macroKeyCode(m_lastKey->vk, m_lastKey->scan);
        // KEYDOWN is tested before KEYUP and KEYPRESS, and neither of those two contains the
        // others, so each action picks exactly one branch.
        if (action.contains(QLatin1String("KEYDOWN"))) {
            add(MacroEvent::key(code, MACRO_KEY_PRESS));
        } else if (action.contains(QLatin1String("KEYUP"))) {
            add(MacroEvent::key(code, MACRO_KEY_RELEASE));
        } else if (action.contains(QLatin1String("KEYPRESS"))) {
            add(MacroEvent::key(code, MACRO_KEY_PRESS));
            add(MacroEvent::delay(MCR_SPLIT_DELAY_MS));
            add(MacroEvent::key(code, MACRO_KEY_RELEASE));
        }
        // Other actions are passed over, as the mouse's are.
        return true;
    }

    McrParse m_result;
    // Carried across lines for the whole parse; it starts empty, so key lines fail until one name
    // matches.
    std::optional<KeyCode> m_lastKey;
};

} // namespace

McrParse ParseMcrLines(const QString& macroName, const QStringList& lines) {
    McrParser parser(macroName);
    for (qsizetype i = 0; i < lines.size(); ++i)
        parser.parse(lines[i], static_cast<int>(i + 1));
    return parser.take();
}

QString McrMacroName(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last '.' is cut: "Login.v2.mcr" gives "Login.v2", and ".mcr" gives an empty name.
    return dot >= 0 ? fileName.left(dot) : fileName;
}

McrFileRead ReadMcrFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const platform::FileRead file = platform::readRegularFile(path, MCR_FILE_SIZE_MAX);
    switch (file.status) {
    case platform::FileReadStatus::Read:
        break;
    case platform::FileReadStatus::Missing:
        return McrFileRead::failed(QStringLiteral("The file \"%1\" does not exist.").arg(shown), {},
                                   MacroFileStatus::Missing);
    // An oversized file is reported as Damaged rather than Failed.
    case platform::FileReadStatus::TooLarge:
        return McrFileRead::failed(
            QStringLiteral("The file \"%1\" is too large for a macro text. It was not imported.").arg(shown),
            {}, MacroFileStatus::Damaged);
    case platform::FileReadStatus::NotRegular:
    case platform::FileReadStatus::Failed:
        return McrFileRead::failed(
            QStringLiteral("The file \"%1\" could not be read: %2.").arg(shown, file.error), {},
            MacroFileStatus::Failed);
    }
    const QByteArray& bytes = file.bytes;
    // Splitting on '\n' and then dropping a trailing '\r' reads both LF and CRLF files alike.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return ParseMcrLines(McrMacroName(path), lines);
}

McrImportResult PlaceMcrMacro(McrFileRead read, MacroList& macros) {
    // A failed read is passed on before the list is touched.
    if (!read)
        return read.failure();
    McrImport imported;
    // The macro takes the place of the first macro of the same name; when there is none, it is
    // appended.
    imported.index = PutMacroByName(macros, read->macro);
    imported.skippedLines = std::move(read->skippedLines);
    imported.firstSkippedLine = std::move(read->firstSkippedLine);
    return imported;
}

QString McrSkippedLinesText(const QString& path, const McrImport& imported) {
    if (imported.skippedLines.empty())
        return {};
    // A line of a damaged file may be of any length: the message shows its start.
    constexpr qsizetype kShownMax = 120;
    QString shown = imported.firstSkippedLine;
    // Longer lines are cut to 120 characters and marked with an ellipsis (U+2026).
    if (shown.size() > kShownMax)
        shown = shown.left(kShownMax) + QChar(0x2026);
    const std::size_t count = imported.skippedLines.size();
    const QString lines = count == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(count);
    // The first arg call fills %1 to %3, and the next two fill %4 with the first skipped line
    // number and %5 with its text.
    return QStringLiteral("\"%1\" was imported, but %2 of it could not be read and %3 left out. The first "
                          "is line %4:\n%5")
        .arg(QFileInfo(path).fileName(), lines, count == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(imported.skippedLines.front())
        .arg(shown);
}

McrImportResult ImportMcrFile(const QString& path, MacroList& macros) {
    return PlaceMcrMacro(ReadMcrFile(path), macros);
}
