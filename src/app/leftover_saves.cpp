/*
 * Cleans up the temporary files left when a save was cut short. RemoveLeftoverSaves scans the
 * folders of both settings files, the documents data folder and the remembered macro file's
 * folder. For each folder it hands platform::removeLeftoverSaves a predicate that decides which
 * file names are the program's own, then logs every path that was removed. In the settings and
 * macro folders, only the one named file qualifies. In the data folder, IsOwnDataFileName decides.
 */
#include "app/leftover_saves.h"

#include "app/hub_log.h"
#include "macros/macro_file.h"
#include "platform/data_folder.h"
#include "platform/profile_settings.h"
#include "platform/safe_file.h"
#include "platform/settings_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

bool IsOwnDataFileName(const QString& name) {
    // The forms of blockFileKey, unitFileTag and keptCopyPath.
    static const QRegularExpression own(QStringLiteral(
        "^(BlockWrite_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{2}_[0-9A-F]{8}(_[NS][0-9A-F]{16})?\\.rec|"
        "KeptBlock_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{2}_[0-9A-F]{8}(_S[0-9A-F]{16})?\\.bin|"
        "(MouseProfileTable|MacroStore)_[0-9A-F]{4}_[0-9A-F]{4}(_S[0-9A-F]{16})?\\.bin)$"));
    // The macro file's fixed name must match exactly. Any other name must match the whole pattern,
    // with uppercase hex digits only.
    return name == QLatin1String(kMacroFileName) || own.match(name).hasMatch();
}

namespace {

// The leftovers of one file, beside it.
QStringList removeLeftoversOf(const QFileInfo& file, const timespec& start) {
    const QString name = file.fileName();
    return platform::removeLeftoverSaves(
        file.absolutePath(), [&name](const QString& own) { return own == name; }, start);
}

} // namespace

void RemoveLeftoverSaves(const timespec& start) {
    QStringList removed;
    for (const QString& settings :
         {platform::settingsFilePath(QString::fromLatin1(platform::kSettingsOrganization),
                                     QString::fromLatin1(platform::kSettingsApplication)),
          platform::settingsFilePath(QString::fromLatin1(platform::kProfileOrganization),
                                     QCoreApplication::applicationName())})
        removed += removeLeftoversOf(QFileInfo(settings), start);
    removed += platform::removeLeftoverSaves(platform::documentsDataFolder(), IsOwnDataFileName, start);
    // The macro file the person chose, wherever it is.
    const QString macros = RememberedMacroFile();
    // With no remembered macro file, there is no folder to scan.
    if (!macros.isEmpty())
        removed += removeLeftoversOf(QFileInfo(macros), start);
    for (const QString& path : removed)
        qCInfo(lcHub).noquote() << "removed" << path << "left by a save cut short";
}
