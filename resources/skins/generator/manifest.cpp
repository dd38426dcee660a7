/*
 * Turns the tab-separated manifest text into SkinEntry values, adding one message per bad line to
 * problems instead of stopping. Each data line needs seven fields: id, kind, width, height, style,
 * text and what it shows. The checks run in order and the line is dropped at the first failure, so
 * a line yields at most one problem. Repeats are caught on the pair of kind and id, the same pair
 * skinFileName turns into a relative output path.
 */
#include "manifest.h"

#include <set>
#include <utility>

std::vector<SkinEntry> parseManifest(const QString& content, QStringList& problems) {
    std::vector<SkinEntry> entries;
    std::set<std::pair<QString, unsigned>> seen;
    // Splitting on '\n' and chopping a trailing '\r' reads both LF and CRLF files; a final newline
    // leaves an empty last line, which is skipped.
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a '#' in the first column makes a comment; an indented '#' line is parsed as data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // One-based file line, counting blank and comment lines; it goes into messages and
        // entry.line.
        const int number = static_cast<int>(index + 1);
        const auto problem = [&](const QString& what) {
            problems.append(QStringLiteral("line %1: %2").arg(number).arg(what));
        };
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 7) {
            problem(QStringLiteral("%1 fields instead of 7").arg(fields.size()));
            continue;
        }
        // A semicolon anywhere in the line rejects it, whatever field it is in.
        if (line.contains(QLatin1Char(';'))) {
            problem(QStringLiteral("a semicolon"));
            continue;
        }
        SkinEntry entry;
        bool idOk = false;
        bool widthOk = false;
        bool heightOk = false;
        entry.id = fields[0].toUInt(&idOk);
        entry.kind = fields[1];
        entry.size = QSize(fields[2].toInt(&widthOk), fields[3].toInt(&heightOk));
        entry.style = fields[4];
        entry.text = fields[5];
        entry.shows = fields[6];
        entry.line = number;
        // A failed conversion also yields 0, so one message covers both non-numbers and
        // out-of-range ids.
        if (!idOk || entry.id == 0 || entry.id > 0xFFFF) {
            problem(QStringLiteral("the id must be 1 to 65535"));
            continue;
        }
        if (entry.kind != QLatin1String("png") && entry.kind != QLatin1String("icon")) {
            problem(QStringLiteral("the kind must be png or icon"));
            continue;
        }
        if (!widthOk || !heightOk || entry.size.width() <= 0 || entry.size.height() <= 0 ||
            entry.size.width() > 4096 || entry.size.height() > 4096) {
            problem(QStringLiteral("the size must be 1 to 4096 pixels each way"));
            continue;
        }
        // The key is kind plus id, so "png 5" and "icon 5" may both exist; on a repeat the first
        // line is kept and later ones are reported.
        if (!seen.insert({entry.kind, entry.id}).second) {
            problem(QStringLiteral("%1 %2 is listed twice").arg(entry.kind).arg(entry.id));
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

QString skinFileName(const SkinEntry& entry) {
    // For example, kind "icon" and id 7 give "icon/7.png".
    return QStringLiteral("%1/%2.png").arg(entry.kind).arg(entry.id);
}
