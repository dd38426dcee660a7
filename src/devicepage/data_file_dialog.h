#pragma once

#include <string_view>

#include <QString>

// Where a key-map page's file dialogs start and the names they propose, and the file type a
// saved name gets. The pages remember paths in their settings values; a value may hold the
// path of another page's file, as the keypads and the split keyboard share the one their
// SAVE writes.

struct DataFileDialogStart {
    QString folder;
    QString fileName;

    // The two joined, as a file dialog takes a proposed file.
    QString path() const;
};

// The folder and name of rememberedPath, or fallbackFolder and defaultName when nothing is
// remembered. A remembered bare name keeps fallbackFolder. A remembered name of another file
// type than defaultName's gives way to defaultName, so that a dialog never proposes a name
// that would save a file of the wrong type.
DataFileDialogStart DataFileDialogStartFrom(const QString& rememberedPath, const QString& fallbackFolder,
                                            std::string_view defaultName);

// The title of the key-map pages' Save dialog, the same in every language: "save file" in
// Korean.
QString DataFileSaveTitle();

// The same name, proposed in folder whatever the remembered path's folder: the key-map
// pages' OPEN starts in the data folder.
DataFileDialogStart DataFileDialogStartIn(const QString& folder, const QString& rememberedPath,
                                          std::string_view defaultName);

// A name saved without a file type gets suffix ("QXN"): "keys" becomes "keys.QXN". A name
// with one of its own keeps it.
QString WithDefaultSuffix(const QString& path, std::string_view suffix);
