/*
 * Checks where the data file dialog starts and what name a save gets. DataFileDialogStartFrom
 * splits a remembered path into a folder and a file name, falling back to a default folder and
 * name. WithDefaultSuffix adds a page's type to a chosen name that has none.
 */
#include "devicepage/data_file_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(DataFileDialogStart, FolderAndProposedName) {
    struct Case {
        const char* what;
        QString remembered;
        QString folder;
        QString fileName;
    };
    const Case cases[] = {
        {"nothing remembered", {}, "/home/u/Data", "NumPad.QXN"},
        {"the file saved last", "/media/keys/game.QXN", "/media/keys", "game.QXN"},
        {"a type in other letters", "/media/keys/game.qxn", "/media/keys", "game.qxn"},
        {"a bare name", "game.QXN", "/home/u/Data", "game.QXN"},
        // The split keyboard's SAVE shares the remembered path: its folder, but not its name.
        {"another page's file", "/media/keys/layer.QXD", "/media/keys", "NumPad.QXN"},
        {"a name without a type", "/media/keys/game", "/media/keys", "NumPad.QXN"},
        {"a folder", "/media/keys/", "/media/keys", "NumPad.QXN"},
    };
    for (const Case& c : cases) {
        const DataFileDialogStart start =
            DataFileDialogStartFrom(c.remembered, QStringLiteral("/home/u/Data/"), "NumPad.QXN");
        EXPECT_EQ(start.folder, c.folder) << c.what;
        EXPECT_EQ(start.fileName, c.fileName) << c.what;
        EXPECT_EQ(start.path(), c.folder + QLatin1Char('/') + c.fileName) << c.what;
    }
    // With an empty folder, path() is the bare name with no leading '/'.
    EXPECT_EQ((DataFileDialogStart{{}, QStringLiteral("a.QXN")}).path(), QStringLiteral("a.QXN"));
}

TEST(DataFileDialogStart, ASavedNameWithoutATypeGetsThePages) {
    struct Case {
        QString chosen;
        QString saved;
    };
    // A trailing dot counts as no type, and a dot inside a folder name is not a type.
    const Case cases[] = {
        {"/tmp/keys", "/tmp/keys.QXK"},
        {"/tmp/keys.", "/tmp/keys.QXK"},
        {"/tmp/keys.QXK", "/tmp/keys.QXK"},
        {"/tmp/keys.qxk", "/tmp/keys.qxk"},
        {"/tmp/keys.bin", "/tmp/keys.bin"},
        {"/tmp/my.maps/keys", "/tmp/my.maps/keys.QXK"},
        {{}, {}}, // a cancelled dialog stays cancelled
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultSuffix(c.chosen, "QXK"), c.saved) << c.chosen.toStdString();
}

} // namespace
