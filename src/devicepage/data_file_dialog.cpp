/*
 * Works out the starting folder and proposed name for the key-map pages' file dialogs from a
 * remembered path, and adds a file type to a saved name; the work is string and path handling
 * only.
 */
#include "devicepage/data_file_dialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Converted with an explicit size, because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString DataFileDialogStart::path() const {
    // An empty folder leaves the bare name.
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

DataFileDialogStart DataFileDialogStartFrom(const QString& rememberedPath, const QString& fallbackFolder,
                                            std::string_view defaultName) {
    const QString fallback = fallbackFolder.isEmpty() ? fallbackFolder : QDir::cleanPath(fallbackFolder);
    const QString defaultFileName = fromUtf8(defaultName);
    if (rememberedPath.isEmpty())
        return {fallback, defaultFileName};
    const QFileInfo remembered(rememberedPath);
    // Only '/' marks a folder here, so a path written with backslashes counts as a bare name.
    const QString folder = rememberedPath.contains(QLatin1Char('/')) ? remembered.path() : fallback;
    // Example: a remembered "d/old.txt" with default "keys.QXN" gives folder "d" and name
    // "keys.QXN"; suffixes compare without case, so "d/a.qxn" keeps "a.qxn".
    const bool sameType =
        remembered.suffix().compare(QFileInfo(defaultFileName).suffix(), Qt::CaseInsensitive) == 0;
    return {folder, sameType && !remembered.fileName().isEmpty() ? remembered.fileName() : defaultFileName};
}

DataFileDialogStart DataFileDialogStartIn(const QString& folder, const QString& rememberedPath,
                                          std::string_view defaultName) {
    DataFileDialogStart start = DataFileDialogStartFrom(rememberedPath, folder, defaultName);
    // Only the folder is replaced; the name is chosen as in DataFileDialogStartFrom.
    start.folder = folder.isEmpty() ? folder : QDir::cleanPath(folder);
    return start;
}

QString DataFileSaveTitle() {
    return QStringLiteral("파일저장");
}

QString WithDefaultSuffix(const QString& path, std::string_view suffix) {
    // Example: "keys" and "keys." both become "keys.QXN", and an empty path stays empty.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // "keys." is a name that asked for a type and gave none.
    return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + fromUtf8(suffix);
}
