// Renders one icon of the skin manifest in the sizes of the desktop's icon theme:
// tolvarn-icongen MANIFEST ICON_ID NAME OUTPUT_FOLDER SIZE... writes
// OUTPUT_FOLDER/<size>x<size>/apps/NAME.png for each size.
#include "manifest.h"
#include "painters.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

// Returns 2 for usage errors (fewer than six arguments, or a size that is not a positive whole
// number) and 1 when the manifest cannot be read, the icon is missing or a file cannot be written.
int main(int argc, char* argv[]) {
    // Text needs fonts, fonts need a platform; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Program name, manifest, id, name and folder take five places, so six means at least one
    // size.
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: tolvarn-icongen MANIFEST ICON_ID NAME OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    QFile manifestFile(arguments[1]);
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(arguments[1]));
        return 1;
    }
    QStringList problems;
    const std::vector<SkinEntry> entries = parseManifest(QString::fromUtf8(manifestFile.readAll()), problems);
    // A non-numeric id converts to 0, which parseManifest never accepts, so it ends in "no icon".
    const unsigned iconId = arguments[2].toUInt();
    const auto icon = std::find_if(entries.begin(), entries.end(), [iconId](const SkinEntry& entry) {
        return entry.id == iconId && entry.kind == QLatin1String("icon");
    });
    // A problem on any manifest line rejects the run, even when this icon's own line parsed.
    if (!problems.isEmpty() || icon == entries.end()) {
        std::fprintf(stderr, "%s: no icon %u\n", qPrintable(arguments[1]), iconId);
        return 1;
    }

    const QDir output(arguments[4]);
    for (qsizetype i = 5; i < arguments.size(); ++i) {
        bool isNumber = false;
        const int side = arguments[i].toInt(&isNumber);
        // Sizes are checked as they are reached, so sizes before a bad one are already written.
        if (!isNumber || side <= 0) {
            std::fprintf(stderr, "%s: not a size\n", qPrintable(arguments[i]));
            return 2;
        }
        // The manifest's own width and height are ignored; each output is a square of the
        // requested side.
        SkinEntry sized = *icon;
        sized.size = QSize(side, side);
        // For example, side 48 and name "app" give OUTPUT_FOLDER/48x48/apps/app.png.
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        const QString path =
            output.filePath(folder + QLatin1Char('/') + arguments[3] + QStringLiteral(".png"));
        QDir().mkpath(output.filePath(folder));
        const QImage image = renderSkin(sized);
        QSaveFile file(path);
        // An unknown style makes renderSkin return a null image, whose size never matches, so it
        // is reported as "cannot write"; QSaveFile leaves an existing file untouched unless commit
        // succeeds.
        if (image.size() != sized.size || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
            !file.commit()) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
