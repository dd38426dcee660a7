/*
 * Joins the documents location and the folder name, then creates the folder on every call; a
 * folder that already exists is left as it is.
 */
#include "platform/data_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString documentsDataFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QString::fromLatin1(kDataFolderName);
    const QString folder = documents.isEmpty() ? name : documents + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform
