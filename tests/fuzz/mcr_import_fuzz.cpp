// ".mcr" text import: lines it cannot read are listed once each, in order; lines of other
// kinds add nothing; the import puts its macro in place of its namesake and moves no other.
#include "fuzz_input.h"
#include "macros/mcr_import.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

bool isKnownKind(const QString& line) {
    const QString kind = line.section(QLatin1Char(':'), 0, 0).toUpper();
    return kind.contains(QLatin1String("MOUSE")) || kind.contains(QLatin1String("DELAY")) ||
           kind.contains(QLatin1String("KEYBOARD"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    const McrParse parse = ParseMcrLines(QStringLiteral("Macro 2"), lines);
    FUZZ_CHECK(!parse.macro.events.empty() && parse.macro.events.front().type == MACRO_EVENT_START);
    FUZZ_CHECK(parse.macro.name == QLatin1String("Macro 2"));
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
    const MacroList before = list;
    const McrImportResult imported = ImportMcrFile(path, list);
    FUZZ_CHECK(imported.ok());
    FUZZ_CHECK(imported->index == 1 && list.size() == before.size());
    FUZZ_CHECK(list[0] == before[0] && list[2] == before[2]);
    FUZZ_CHECK(list[1].name == QLatin1String("Macro 2"));
    FUZZ_CHECK(list[1].events == parse.macro.events);
    FUZZ_CHECK(imported->skippedLines == parse.skippedLines);
    return 0;
}
