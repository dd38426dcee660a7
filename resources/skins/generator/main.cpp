// Renders the program's skins from the manifest: tolvarn-skingen MANIFEST OUTPUT_FOLDER.
#include "manifest.h"
#include "painters.h"
#include "png_writer.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

int main(int argc, char* argv[]) {
    // Text needs fonts, fonts need a platform; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly two arguments; unlike the icon tool, extra ones are refused.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tolvarn-skingen MANIFEST OUTPUT_FOLDER\n");
        return 2;
    }
    QFile manifestFile(arguments[1]);
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(arguments[1]));
        return 1;
    }
    QStringList problems;
    const std::vector<SkinEntry> entries = parseManifest(QString::fromUtf8(manifestFile.readAll()), problems);
    // Styles are checked before anything is rendered, so one unknown style stops the run with no
    // file written, and every problem is printed, not just the first.
    for (const SkinEntry& entry : entries) {
        if (!knownStyle(entry.style))
            problems.append(QStringLiteral("line %1: unknown style %2").arg(entry.line).arg(entry.style));
    }
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[1]), qPrintable(problem));
        return 1;
    }

    const QDir output(arguments[2]);
    for (const SkinEntry& entry : entries) {
        // skinFileName gives paths such as "png/305.png", so mkpath creates the kind's folder
        // below the output folder.
        const QString path = output.filePath(skinFileName(entry));
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QImage image = renderSkin(entry);
        QSaveFile file(path);
        // The size check also catches a null image; the loop stops at the first failing entry,
        // leaving the files already written in place.
        if (image.size() != entry.size || !file.open(QIODevice::WriteOnly) ||
            file.write(encodePng(image)) < 0 || !file.commit()) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
