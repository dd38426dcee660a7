/*
 * Builds the instructions shown to the user for putting the udev rule in place. It prefers a copy
 * of the installed rule file and otherwise quotes the rule text built into the program.
 */
#include "platform/udev_rule.h"

#include "platform/udev_rule_text.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

// TOLVARN_UDEV_RULE_FROM_PROGRAM is joined onto programFolder and cleanPath folds any .. parts.
// Anything other than a regular file at that path gives an empty string.
QString installedUdevRule(const QString& programFolder) {
    const QString rule =
        QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(TOLVARN_UDEV_RULE_FROM_PROGRAM));
    return QFileInfo(rule).isFile() ? rule : QString();
}

QString udevRuleSteps(const QString& installedRule) {
    const QString target = QStringLiteral("/etc/udev/rules.d/") + QStringLiteral(TOLVARN_UDEV_RULE_NAME);
    const QString reload = QStringLiteral("    sudo udevadm control --reload && sudo udevadm trigger\n\n");
    if (!installedRule.isEmpty()) {
        return QStringLiteral("Install the program's udev rule once; it came with the program as \"%1\":\n\n"
                              "    sudo cp '%1' /etc/udev/rules.d/\n")
                   .arg(installedRule) +
               reload;
    }
    // Each non-empty line of the built-in text is indented four spaces, like the commands, so
    // blank lines of the rule are left out.
    QString lines;
    for (const QString& line : QString::fromUtf8(kUdevRuleText).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines += QStringLiteral("    ") + line + QLatin1Char('\n');
    return QStringLiteral("Install the program's udev rule once: save these lines as %1\n\n").arg(target) +
           lines + QStringLiteral("\nthen run\n\n") + reload;
}

} // namespace platform
