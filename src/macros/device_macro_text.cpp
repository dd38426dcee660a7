/*
 * Turns device macro records into the viewer's lines. DeviceMacroLines walks the steps, asks one
 * DeviceMacroStepReader for each step's line, and adds a pause line after each step with a delay.
 * The reader keeps the previous keyboard report and its key list, so key reports are shown as
 * changes and must be described in step order. Mouse words are matched against a button table, and
 * move and position words are also decoded from the step's data. Absolute positions are turned
 * from ten-thousandths back into game-area coordinates.
 */
#include "macros/device_macro_text.h"

#include "keytables/key_names.h"
#include "macros/macro_strings.h"
#include "platform/app_ini.h"
#include "platform/byte_order.h"
#include "platform/string_table.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT IDS_MACRO_FORWARD = 136;
constexpr UINT IDS_MACRO_BACK = 137;
// Bit n of a report's first byte is usage 0xE0 + n; for example, bit 1 gives 0xE1.
constexpr std::uint32_t kFirstModifierUsage = 0xE0;

struct ButtonText {
    DeviceMacroWord mask;
    UINT button;
    UINT action;
};
// The first mask the word holds whole names the action.
constexpr ButtonText kButtonTexts[] = {
    {0x4001, IDS_MACRO_LEFT_BUTTON, IDS_MACRO_DOWN},   {0x4002, IDS_MACRO_RIGHT_BUTTON, IDS_MACRO_DOWN},
    {0x4004, IDS_MACRO_MIDDLE_BUTTON, IDS_MACRO_DOWN}, {0x4010, IDS_MACRO_FORWARD, IDS_MACRO_DOWN},
    {0x4008, IDS_MACRO_BACK, IDS_MACRO_DOWN},          {0x4400, IDS_MACRO_WHEEL_UP, IDS_MACRO_DOWN},
    {0x4800, IDS_MACRO_WHEEL_DOWN, IDS_MACRO_DOWN},    {0x4020, IDS_MACRO_LEFT_BUTTON, IDS_MACRO_UP},
    {0x4040, IDS_MACRO_RIGHT_BUTTON, IDS_MACRO_UP},    {0x4080, IDS_MACRO_MIDDLE_BUTTON, IDS_MACRO_UP},
    {0x4200, IDS_MACRO_FORWARD, IDS_MACRO_UP},         {0x4100, IDS_MACRO_BACK, IDS_MACRO_UP},
};

// A size of zero, a negative size or one above 65535 gives the fallback; for example,
// usableSize(0, 1920) is 1920.
std::int32_t usableSize(std::int32_t size, std::int32_t fallback) {
    return size >= 1 && size <= 0xFFFF ? size : fallback;
}

// v = size x stored / 10000, shown one higher from 1 up, kept in 16 bits.
int absoluteCoordinate(std::int32_t size, std::uint16_t stored) {
    // The product is 64-bit, so it cannot overflow. For example, size 1920 and stored 5000 give
    // 960.0, which is shown as 961. Stored 3 gives 0.576, which is below 1 and shown as 0.
    const double value = static_cast<double>(static_cast<std::int64_t>(size) * stored) / 10000.0;
    const auto whole = static_cast<std::int64_t>(std::trunc(value));
    const std::int64_t shown = value >= 1.0 ? whole + 1 : whole;
    // Only the low 16 bits are kept, read as signed, so a value above 32767 is shown as negative.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(shown & 0xFFFF));
}

} // namespace

DeviceMacroArea DeviceMacroArea::FromSettings() {
    return {g_AppIni.GameWidth, g_AppIni.GameHeight};
}

QString DeviceMacroStepReader::MouseStep(DeviceMacroWord word,
                                         const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& data) const {
    QString text = platform::loadString(IDS_MACRO_MOUSE, m_language);
    // The table's order decides the name for a word with several bits: the first entry whose bits
    // are all set wins, and the loop stops. For example, 0x4003 is shown only as left down.
    for (const ButtonText& entry : kButtonTexts) {
        if ((word & entry.mask) != entry.mask)
            continue;
        text += QStringLiteral("%1_%2 ").arg(platform::loadString(entry.button, m_language),
                                             platform::loadString(entry.action, m_language));
        break;
    }
    // The 0x5000 test comes first, so a word such as 0x7000, which passes both tests, is shown as
    // a relative move.
    if ((word & 0x5000) == 0x5000) {
        // dx and dy are the first two 16-bit values of the data, read as signed.
        const auto dx = static_cast<std::int16_t>(platform::getU16(data, 0));
        const auto dy = static_cast<std::int16_t>(platform::getU16(data, 2));
        text += QStringLiteral("%1(%2,%3) ")
                    .arg(platform::loadString(IDS_MACRO_RELATIVE_POSITION, m_language))
                    .arg(dx)
                    .arg(dy);
    } else if ((word & 0x6000) == 0x6000) {
        const int x = absoluteCoordinate(usableSize(m_area.gameWidth, 1920), platform::getU16(data, 0));
        const int y = absoluteCoordinate(usableSize(m_area.gameHeight, 1080), platform::getU16(data, 2));
        text += QStringLiteral("%1(%2,%3) ")
                    .arg(platform::loadString(IDS_MACRO_ABSOLUTE_POSITION, m_language))
                    .arg(x)
                    .arg(y);
    }
    return text;
}

QString DeviceMacroStepReader::KeyboardReport(const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& report) {
    const QString down = platform::loadString(IDS_MACRO_DOWN, m_language);
    const QString up = platform::loadString(IDS_MACRO_UP, m_language);
    QString text =
        platform::loadString(IDS_MACRO_KEYBOARD, m_language) + QLatin1Char(' ') + down + QLatin1Char(' ');
    const auto keyText = [](std::uint32_t usage, const QString& action) {
        return QLatin1Char(' ') + GetKeyNameByUsage(usage) + QLatin1Char(' ') + action;
    };
    // Saved before the comparison, so that KeyRelease compares the next release against this
    // report.
    prevReport = report;

    std::vector<std::uint32_t> current;
    // Modifier bits become usages 0xE0 to 0xE7. Other slots count only when they name a key, so
    // zero and unknown usages drop out.
    for (std::uint32_t bit = 0; bit < 8; ++bit)
        if ((report[0] & (1u << bit)) != 0)
            current.push_back(kFirstModifierUsage + bit);
    for (std::size_t slot = 1; slot < report.size(); ++slot)
        if (!GetKeyNameByUsage(report[slot]).isEmpty())
            current.push_back(report[slot]);

    // An all-zero report lists every key held before as going up, although the line still starts
    // with the down label set above.
    const bool allZero = std::all_of(report.begin(), report.end(), [](BYTE b) { return b == 0; });
    if (allZero) {
        for (std::uint32_t usage : prevKeys)
            text += keyText(usage, up);
    } else if (prevKeys.empty()) {
        for (std::uint32_t usage : current)
            text += keyText(usage, down);
    } else {
        // Keys held before but not now go up. std::erase removes every copy of each one, and each
        // copy gets its own up entry.
        std::vector<std::uint32_t> released;
        for (std::uint32_t usage : prevKeys)
            if (std::find(current.begin(), current.end(), usage) == current.end())
                released.push_back(usage);
        for (std::uint32_t usage : released) {
            const auto removed = std::erase(prevKeys, usage);
            for (std::size_t i = 0; i < removed; ++i)
                text += keyText(usage, up);
        }
        // Compared against prevKeys after the released keys were removed, so only keys that are
        // newly held are shown as going down.
        for (std::uint32_t usage : current)
            if (std::find(prevKeys.begin(), prevKeys.end(), usage) == prevKeys.end())
                text += keyText(usage, down);
    }
    // The new set replaces the old, so the next report is compared with this one.
    prevKeys = current;
    return text;
}

// Lists the keys that the last report held and this one does not, comparing modifier bit by bit
// and slot by slot. Each key is cleared from prevReport so it is listed only once. prevKeys is
// left as it was.
QString DeviceMacroStepReader::KeyRelease(const std::array<BYTE, DEVICE_MACRO_DATA_SIZE>& report) {
    QString text = platform::loadString(IDS_MACRO_KEYBOARD, m_language) + QLatin1Char(' ') +
                   platform::loadString(IDS_MACRO_UP, m_language);
    for (std::uint32_t bit = 0; bit < 8; ++bit) {
        const BYTE mask = static_cast<BYTE>(1u << bit);
        if ((prevReport[0] & mask) == 0 || (report[0] & mask) != 0)
            continue;
        prevReport[0] = static_cast<BYTE>(prevReport[0] & ~mask);
        text += QLatin1Char(' ') + GetKeyNameByUsage(kFirstModifierUsage + bit);
    }
    for (std::size_t slot = 1; slot < report.size(); ++slot) {
        if (prevReport[slot] == 0 || report[slot] != 0)
            continue;
        const QString name = GetKeyNameByUsage(prevReport[slot]);
        if (!name.isEmpty())
            text += QLatin1Char(' ') + name;
        prevReport[slot] = 0;
    }
    return text;
}

// The mouse test comes first, so any word with bit 0x4000, including the move and position forms,
// is a mouse step. Other words with bit 0x8000 show only the keyboard label. A word that matches
// nothing gives empty text and keeps the previous line's image.
DeviceMacroLine DeviceMacroStepReader::Describe(const DeviceMacroItem& item, int previousImage) {
    const DeviceMacroWord word = item.word;
    if ((word & 0x4000) != 0)
        return {MouseStep(word, item.data), DEVICE_MACRO_LINE_MOUSE};
    if (word == DMW_KEY_REPORT)
        return {KeyboardReport(item.data), DEVICE_MACRO_LINE_KEYBOARD};
    if (word == DMW_KEY_RELEASE)
        return {KeyRelease(item.data), DEVICE_MACRO_LINE_KEYBOARD};
    if ((word & 0x8000) != 0)
        return {platform::loadString(IDS_MACRO_KEYBOARD, m_language), DEVICE_MACRO_LINE_KEYBOARD};
    return {QString(), previousImage};
}

QString DeviceMacroPauseLine(DWORD delay, LANGID language) {
    return QStringLiteral("    %1 %2 ms ").arg(platform::loadString(IDS_MACRO_DELAY, language)).arg(delay);
}

std::vector<DeviceMacroLine> DeviceMacroLines(const DeviceMacro& macro, DeviceMacroArea area,
                                              LANGID language) {
    DeviceMacroStepReader reader(area, language);
    std::vector<DeviceMacroLine> lines;
    // The smaller of the count and the stored steps, so a count larger than items cannot read past
    // the array.
    const std::size_t steps = std::min<std::size_t>(macro.itemCount, macro.items.size());
    for (std::size_t i = 0; i < steps; ++i) {
        const DeviceMacroItem& item = macro.items[i];
        // A step that matches no known word takes this image.
        const int previousImage = lines.empty() ? DEVICE_MACRO_LINE_NO_IMAGE : lines.back().image;
        lines.push_back(reader.Describe(item, previousImage));
        // A pause of zero gets no line.
        if (item.delay != 0)
            lines.push_back({DeviceMacroPauseLine(item.delay, language), DEVICE_MACRO_LINE_PAUSE});
    }
    return lines;
}

std::uint64_t DeviceMacroTotalDelay(const DeviceMacro& macro) {
    std::uint64_t total = 0;
    const std::size_t steps = std::min<std::size_t>(macro.itemCount, macro.items.size());
    for (std::size_t i = 0; i < steps; ++i)
        total += macro.items[i].delay;
    return total;
}

int DeviceMacroPlayCount(std::int16_t repeat) {
    // repeat + 1 as an unsigned 16-bit number: -1 gives 0, -2 gives 65535, and 4 gives 5.
    return static_cast<std::uint16_t>(repeat + 1);
}
