// A start decodes its settings files ahead; a read takes what was decoded only while the file
// still holds those bytes.
#include "platform/safe_file.h"
#include "platform/settings_file.h"
#include "platform/settings_read_ahead.h"

#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOrganization = QStringLiteral("TOLVARN");
const QString kFirst = QStringLiteral("First");
const QString kSecond = QStringLiteral("Second");

class SettingsReadAheadTest : public testing::Test {
protected:
    SettingsReadAheadTest() {
        // Points native user-scope settings at the temporary folder, so every file these tests
        // write and read stays inside it and is removed with it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

    // The path the organization and application map to; the test writes there, and
    // SettingsFile(kOrganization, application) reads from the same place.
    QString path(const QString& application) const {
        return platform::settingsFilePath(kOrganization, application);
    }
    void write(const QString& application, const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(application)).path()));
        // An empty result from saveFileWhole counts as success here; any text fails the test at
        // this point.
        ASSERT_TRUE(platform::saveFileWhole(path(application), bytes).isEmpty());
    }
    // Files are decoded in the order given: once the second is read, the first was decoded.
    static platform::SettingsReadAhead both() {
        // The list is of organization and application pairs, decoded in this order.
        return platform::SettingsReadAhead({{kOrganization, kFirst}, {kOrganization, kSecond}});
    }

    // Removed with everything in it when the fixture is destroyed, after each test.
    QTemporaryDir m_folder;
};

TEST_F(SettingsReadAheadTest, AReadGetsTheFileAsItIsWhenItIsRead) {
    struct Case {
        const char* name;
        std::optional<QByteArray> ahead; // nullopt: no file while it is read ahead
        QByteArray now;
    };
    const Case cases[] = {
        {"unchanged", QByteArray("[Keys]\nName=old\n"), QByteArray("[Keys]\nName=old\n")},
        {"saved meanwhile", QByteArray("[Keys]\nName=old\n"), QByteArray("[Keys]\nName=new\n")},
        {"made meanwhile", std::nullopt, QByteArray("[Keys]\nName=new\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so the "made meanwhile" case really has no first file while the
        // read-ahead runs, whatever an earlier case left.
        QFile::remove(path(kFirst));
        if (c.ahead)
            write(kFirst, *c.ahead);
        write(kSecond, QByteArray("[Keys]\nOther=1\n"));
        const platform::SettingsReadAhead ahead = both();
        // Reading the second file waits for its decoding, and by the order in both() the first
        // file has been decoded by then too.
        EXPECT_EQ(platform::SettingsFile(kOrganization, kSecond).text(QStringLiteral("Keys/Other")),
                  QStringLiteral("1"));
        // Rewritten after the read-ahead; in "unchanged" the bytes are the same, so the decoded
        // result still matches the file.
        write(kFirst, c.now);
        const platform::SettingsFile first(kOrganization, kFirst);
        // Opened by path rather than by organization and application, so it reads the file
        // directly and serves as the reference the first read must equal.
        const platform::SettingsFile alone(path(kFirst));
        EXPECT_EQ(first.text(QStringLiteral("Keys/Name")), alone.text(QStringLiteral("Keys/Name")));
        EXPECT_EQ(first.keys(), alone.keys());
    }
}

// The hub and the first window read the same file several times; a save between two reads is
// seen by the second.
TEST_F(SettingsReadAheadTest, EveryReadGetsTheFileAsItIsWhenItIsRead) {
    write(kFirst, QByteArray("[Keys]\nName=old\n"));
    write(kSecond, QByteArray("[Keys]\nOther=1\n"));
    const platform::SettingsReadAhead ahead = both();
    const auto name = [] {
        return platform::SettingsFile(kOrganization, kFirst).text(QStringLiteral("Keys/Name"));
    };
    EXPECT_EQ(name(), QStringLiteral("old"));
    // A repeated read with no save in between gives the same answer.
    EXPECT_EQ(name(), QStringLiteral("old"));
    write(kFirst, QByteArray("[Keys]\nName=new\n"));
    EXPECT_EQ(name(), QStringLiteral("new"));
    write(kFirst, QByteArray("[Keys]\nName=old\n"));
    // Going back to the first bytes gives "old" again, so a read follows the file's current bytes,
    // not just the newest save.
    EXPECT_EQ(name(), QStringLiteral("old"));
}

TEST_F(SettingsReadAheadTest, LinesThatAreNoSettingAreToldAsWithoutIt) {
    // The last line has no "=", so it holds no setting; both files get these same bytes.
    const QByteArray bytes("[Keys]\nName=kept\nno setting here\n");
    write(kFirst, bytes);
    write(kSecond, bytes);
    const platform::SettingsReadAhead ahead = both();
    const platform::SettingsFile read(kOrganization, kFirst);
    // The second file, read by path, is the reference for what the read-ahead copy of the first
    // must report.
    const platform::SettingsFile alone(path(kSecond));
    EXPECT_EQ(read.text(QStringLiteral("Keys/Name")), QStringLiteral("kept"));
    EXPECT_EQ(read.readWhole(), alone.readWhole());
    // Only whether a problem is reported is compared, not its wording.
    EXPECT_EQ(read.problem().isEmpty(), alone.problem().isEmpty());
}

} // namespace
