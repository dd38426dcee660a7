// ".mac" and ".mcr" files on odd paths and full disks.
#include "macros/macro_file.h"
#include "macros/mcr_import.h"
#include "support/odd_files.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets only the name, so two lists built with the same name compare equal and show whether a
// failed load touched the list.
MacroList oneMacro(const QString& name) {
    CMacro macro;
    macro.name = name;
    return {macro};
}

// A FIFO and /dev/zero never end like a regular file; the .mac loader and the .mcr importer must
// both report failure and leave the list as it was.
TEST(OddMacroFiles, PipesAndDevicesGetAMessageAndChangeNothing) {
    testsupport::Fifo fifo;
    // Without the FIFO the first path would merely be missing and prove nothing about pipes.
    ASSERT_TRUE(fifo.made());
    for (const QString& path : {fifo.path(), QStringLiteral("/dev/zero")}) {
        MacroList macros = oneMacro(QStringLiteral("kept"));
        const MacroFileResult loaded = LoadMacroFile(path, macros);
        EXPECT_FALSE(loaded.ok()) << path.toStdString();
        // The message must name the refused path.
        EXPECT_TRUE(loaded.message().contains(path)) << loaded.message().toStdString();
        EXPECT_EQ(macros, oneMacro(QStringLiteral("kept")));

        const McrImportResult imported = ImportMcrFile(path, macros);
        // Any status other than Done passes, whatever kind of failure the importer reports.
        EXPECT_NE(macroFileStatus(imported), MacroFileStatus::Done) << path.toStdString();
        EXPECT_FALSE(imported.message().isEmpty());
        EXPECT_EQ(macros, oneMacro(QStringLiteral("kept")));
    }
}

TEST(MacroFileOnAFullDisk, ASaveFailsAndTheEarlierFileStaysByteForByte) {
    // Needs a small file system it can mount; where that cannot be made the test is skipped, not
    // failed.
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.path(QStringLiteral("macros.mac"));
    ASSERT_TRUE(SaveMacroFile(path, oneMacro(QStringLiteral("first"))));
    const QByteArray before = testsupport::fileBytes(path);
    // A non-empty earlier file makes the comparison below able to notice a truncated file.
    ASSERT_FALSE(before.isEmpty());
    // With no free space left, the second save cannot write its bytes.
    disk.fill();
    const MacroFileResult saved = SaveMacroFile(path, oneMacro(QStringLiteral("second")));
    EXPECT_EQ(macroFileStatus(saved), MacroFileStatus::Failed);
    // The message must tell the user the earlier file was kept.
    EXPECT_TRUE(saved.message().contains(QStringLiteral("earlier"))) << saved.message().toStdString();
    EXPECT_EQ(testsupport::fileBytes(path), before);
}

// A macro file without its owner's write bit is not replaced, whoever runs the program (root
// may write it): the save fails with a message that says why, and the file stays as it was.
TEST(WriteProtectedMacroFile, ASaveFailsAndTheFileStaysByteForByte) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("macros.mac"));
    ASSERT_TRUE(SaveMacroFile(path, oneMacro(QStringLiteral("first"))));
    // 0400 leaves the owner only the read bit.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    const QByteArray before = testsupport::fileBytes(path);
    const MacroFileResult saved = SaveMacroFile(path, oneMacro(QStringLiteral("second")));
    EXPECT_EQ(macroFileStatus(saved), MacroFileStatus::Failed);
    EXPECT_TRUE(saved.message().contains(QStringLiteral("write-protected"))) << saved.message().toStdString();
    EXPECT_EQ(testsupport::fileBytes(path), before);
    // The failed save must not have restored the owner's write bit.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::WriteOwner | QFileDevice::ReadOwner),
              QFileDevice::ReadOwner);
}

} // namespace
