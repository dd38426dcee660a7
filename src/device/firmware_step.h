#pragma once

#include <QString>

// The outcome of one step of a firmware update: on failure a message a user can act on;
// on success an optional note for the status line.
struct FirmwareStep {
    bool ok = false;
    QString message;

    static FirmwareStep success(QString note = {}) { return {true, std::move(note)}; }
    static FirmwareStep failure(QString why) { return {false, std::move(why)}; }
};

// What a boot loader's id records say about the device waiting in it.
enum class BootLoaderIdentity { Matches, OtherDevice, Unreadable };

enum class LdromUpdateResult { Matches, Rewritten, ImageMissing, ImageUnusable, Failed };
struct LdromUpdate {
    LdromUpdateResult result = LdromUpdateResult::Failed;
    QString detail; // the image's path, or why it cannot be used
    bool ok() const { return result == LdromUpdateResult::Matches || result == LdromUpdateResult::Rewritten; }
};
