/*
 * Builds the ".QXK" file dialogs' filter and start places from a page's own file names.
 */
#include "keyboards/qxk_file.h"

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString QxkFileFilter(const QxkPageFiles& files) {
    return QStringLiteral("%1 (*.%2)").arg(fromUtf8(files.filterDescription), fromUtf8(QXK_SUFFIX));
}

DataFileDialogStart QxkOpenDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files) {
    // The data folder leads here; the save start below leads with the last saved path instead.
    return DataFileDialogStartIn(dataFolder, lastSavedPath, files.defaultFileName);
}

DataFileDialogStart QxkSaveDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files) {
    return DataFileDialogStartFrom(lastSavedPath, dataFolder, files.defaultFileName);
}
