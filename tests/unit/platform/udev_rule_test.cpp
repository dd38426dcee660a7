// The permission message names the installed udev rule, or gives its text to a program that
// was not installed, never a source folder its user does not have.
#include "platform/hidapi_backend.h"
#include "platform/udev_rule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rule file's name, used both in the source tree and in an installed prefix.
const QString kRuleName = QStringLiteral("70-tolvarn-control-center.rules");

// Returns the non-empty, non-'#' lines of the rule file in the source tree, which are the lines
// the message must carry.
QStringList ruleLines() {
    QFile rules(QStringLiteral(TOLVARN_SOURCE_DIR "/../resources/linux/") + kRuleName);
    EXPECT_TRUE(rules.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : rules.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromUtf8(line);
    }
    // An empty result would make the caller's loop check nothing.
    EXPECT_FALSE(lines.isEmpty());
    return lines;
}

TEST(UdevRule, AnInstalledProgramNamesTheRuleInstalledWithIt) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // A prefix with bin and lib/udev/rules.d laid out side by side.
    const QString rules = prefix.filePath(QStringLiteral("lib/udev/rules.d"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(rules));
    // Without the rule file, installedUdevRule gives an empty string.
    EXPECT_EQ(platform::installedUdevRule(bin), QString());

    const QString rule = rules + QLatin1Char('/') + kRuleName;
    QFile file(rule);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Once the file exists under the same prefix as bin, its path is found.
    EXPECT_EQ(platform::installedUdevRule(bin), rule);
    const QString steps = platform::udevRuleSteps(rule);
    // The steps copy that file, quoted, into /etc/udev/rules.d/ and then reload udev.
    EXPECT_TRUE(steps.contains(QStringLiteral("sudo cp '%1' /etc/udev/rules.d/").arg(rule)))
        << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("udevadm control --reload"))) << steps.toStdString();
}

TEST(UdevRule, AProgramNotInstalledGivesTheRuleItself) {
    const std::string message = platform::hidPermissionMessage("/dev/hidraw3");
    const QString shown = QString::fromStdString(message);
    EXPECT_FALSE(shown.contains(QStringLiteral("source folder"))) << message;
    EXPECT_TRUE(shown.contains(QStringLiteral("/dev/hidraw3"))) << message;
    EXPECT_TRUE(shown.contains(QStringLiteral("save these lines as /etc/udev/rules.d/") + kRuleName))
        << message;
    for (const QString& line : ruleLines())
        EXPECT_TRUE(shown.contains(QStringLiteral("    ") + line + QLatin1Char('\n'))) << line.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("udevadm control --reload"))) << message;
    // The message ends with the instruction to plug the device in again.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("plug it in again."))) << message;
}

} // namespace
