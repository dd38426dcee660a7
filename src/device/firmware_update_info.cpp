/*
 * Parses a firmware-update info text into lines of device id, version and file name, and finds the
 * line for a product. Parse decodes the bytes as CP949 (or Latin-1) and splits them into numbered
 * lines. It then sorts the lines case-insensitively by text and reads each one's tab-separated
 * fields. A line it cannot read is recorded as a problem with its number and reason instead of
 * being kept. Find returns the first kept line, in sorted order, whose productId matches, or null.
 */
#include "device/firmware_update_info.h"

#include "device/firmware_update_target.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <QList>
#include <QStringDecoder>

namespace {

struct TextLine {
    int number = 0;
    QString text;
};

QString decodeInfoText(const QByteArray& contents) {
    QStringDecoder decoder("CP949");
    if (decoder.isValid())
        return decoder.decode(contents);
    // Without the code page the numbers and ASCII names still read.
    return QString::fromLatin1(contents);
}

// Lines are numbered from 1 in file order before any sorting, and a trailing "\r" is removed from
// each, so CRLF and LF files give the same lines.
std::vector<TextLine> splitLines(const QString& text) {
    std::vector<TextLine> lines;
    int number = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.push_back({number, line.toString()});
    }
    // A final newline ends the last line; it starts none.
    if (!lines.empty() && lines.back().text.isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.pop_back();
    return lines;
}

// The characters isspace accepts in the C locale: space, tab, newline, vertical tab, form feed and
// carriage return.
bool isCSpace(QChar c) {
    return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// atoi's reading, cut to 8 bits.
BYTE versionPart(QStringView text) {
    // Leading C spaces, one optional sign, then decimal digits, with anything after them ignored.
    // The value saturates to int range and its low 8 bits are kept: "300" gives 44, "-1" gives 255
    // and "x" gives 0.
    qsizetype i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping at INT_MAX + 1 keeps long digit runs from overflowing, and after negation the
        // clamp still lands on INT_MIN or INT_MAX.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1)
            value = static_cast<std::int64_t>(INT_MAX) + 1; // enough to saturate either way
    }
    if (negative)
        value = -value;
    value = std::clamp<std::int64_t>(value, INT_MIN, INT_MAX);
    return static_cast<BYTE>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFF);
}

// The index of the first non-empty field at or after from; -1 when there is none.
qsizetype firstNonEmpty(const QList<QStringView>& fields, qsizetype from) {
    for (qsizetype i = from; i < fields.size(); ++i) {
        if (!fields[i].isEmpty())
            return i;
    }
    return -1;
}

} // namespace

std::optional<DWORD> parseInfoDeviceId(QStringView field) {
    qsizetype i = 0;
    while (i < field.size() && isCSpace(field[i]))
        ++i;
    // "0x" or "0X" is skipped only when both characters are present; hex digits are then read up
    // to the first other character, so "0x1C6Cz" reads 0x1C6C and "0x" alone has no digits.
    if (i + 1 < field.size() && field[i] == QLatin1Char('0') &&
        (field[i + 1] == QLatin1Char('x') || field[i + 1] == QLatin1Char('X')))
        i += 2;
    std::uint64_t value = 0;
    qsizetype digits = 0;
    for (; i < field.size() && hexDigit(field[i]) >= 0; ++i, ++digits) {
        value = value << 4 | static_cast<std::uint64_t>(hexDigit(field[i]));
        // A value above 0xFFFFFFFF fails the whole field instead of wrapping; leading zeros do no
        // harm.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<DWORD>(value);
}

std::optional<DWORD> parseInfoVersion(QStringView field) {
    const qsizetype firstDot = field.indexOf(QLatin1Char('.'));
    if (firstDot < 0)
        return std::nullopt;
    const qsizetype secondDot = field.indexOf(QLatin1Char('.'), firstDot + 1);
    const qsizetype lastDot = field.lastIndexOf(QLatin1Char('.'));
    const QStringView major = field.first(firstDot);
    const QStringView minor =
        secondDot < 0 ? field.sliced(firstDot + 1) : field.sliced(firstDot + 1, secondDot - firstDot - 1);
    const QStringView patch = field.sliced(lastDot + 1);
    return versionFromBytes(versionPart(major), versionPart(minor), versionPart(patch));
}

FirmwareUpdateInfo FirmwareUpdateInfo::Parse(const QByteArray& contents) {
    std::vector<TextLine> lines = splitLines(decodeInfoText(contents));
    // The stable sort keeps lines with equal text in file order, and each line keeps its original
    // number for problem reports.
    std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });

    FirmwareUpdateInfo info;
    for (const TextLine& line : lines) {
        // Blank and whitespace-only lines are skipped without a problem.
        if (line.text.trimmed().isEmpty())
            continue;
        auto refuse = [&](const char* reason) {
            info.m_problems.push_back({line.number, QString::fromLatin1(reason)});
        };
        const QList<QStringView> fields = QStringView(line.text).split(QLatin1Char('\t'));
        if (fields.size() < 2) {
            refuse("no TAB");
            continue;
        }
        // Field 0 is never read. The id is the first non-empty field after it, and the version the
        // first non-empty field after the id, so repeated tabs do no harm.
        const qsizetype idField = firstNonEmpty(fields, 1);
        if (idField < 0) {
            refuse("no device id");
            continue;
        }
        const std::optional<DWORD> deviceId = parseInfoDeviceId(fields[idField]);
        if (!deviceId) {
            refuse("the device id is not a hexadecimal number");
            continue;
        }
        const qsizetype versionField = firstNonEmpty(fields, idField + 1);
        if (versionField < 0) {
            refuse("no version");
            continue;
        }
        const std::optional<DWORD> version = parseInfoVersion(fields[versionField]);
        if (!version) {
            refuse("the version has no \".\"");
            continue;
        }
        // The file name is always the last field, so at least one field must follow the version;
        // any fields between them are ignored.
        if (versionField == fields.size() - 1) {
            refuse("no file name after the version");
            continue;
        }
        const QString fileName = fields.back().toString();
        if (!isBareFileName(fileName)) {
            refuse("the file name is not a bare name");
            continue;
        }
        info.m_lines.push_back({line.number, *deviceId, *version, fileName});
    }
    return info;
}

const FirmwareInfoLine* FirmwareUpdateInfo::Find(WORD productId) const {
    // The first match in the sorted order, not the first in the file.
    const auto line = std::find_if(m_lines.begin(), m_lines.end(), [productId](const FirmwareInfoLine& l) {
        return l.productId() == productId;
    });
    return line != m_lines.end() ? &*line : nullptr;
}
