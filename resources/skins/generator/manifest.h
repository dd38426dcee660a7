#pragma once

#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>

// One image of the skin manifest.
struct SkinEntry {
    unsigned id = 0;
    QString kind; // "png" or "icon"
    QSize size;
    QString style;
    QString text;
    QString shows;
    int line = 0;
};

// Reads the manifest; every problem (bad field, repeated id) is added to problems.
std::vector<SkinEntry> parseManifest(const QString& content, QStringList& problems);

// Where an entry's file goes below the output folder: "png/305.png".
QString skinFileName(const SkinEntry& entry);
