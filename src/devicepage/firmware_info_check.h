#pragma once

#include "device/firmware_update_info.h"
#include "platform/result.h"

#include <atomic>
#include <chrono>
#include <optional>

#include <QString>

// The largest information file a page reads; one line per firmware needs far less.
inline constexpr qint64 kMaxFirmwareInfoBytes = 1 << 20;

// What the download of a model's firmware information brought: the parsed information, or
// a message a user can act on.
using FirmwareInfoFetch = Result<FirmwareUpdateInfo>;

// Worker side of the check: downloads url into a private temporary folder, reads the file,
// removes it and parses it. The first progress must come within firstDeadline, every later
// one within 60 s; cancel (may be null) aborts.
FirmwareInfoFetch fetchFirmwareUpdateInfo(const QString& url, const std::atomic<bool>* cancel,
                                          std::chrono::milliseconds firstDeadline = std::chrono::seconds(60));

// What the information offers a page: its line, where the firmware file is downloaded from
// and kept, and whether it is newer than the device's version (unsigned comparison).
struct FirmwareInfoOffer {
    FirmwareInfoLine line;
    QString firmwareUrl;
    QString firmwarePath;
    bool newer = false;
};

// The offer for the page's product id; nullopt when no usable line names it.
std::optional<FirmwareInfoOffer> firmwareOfferFor(const FirmwareUpdateInfo& info, WORD productId,
                                                  int updateKind, const QString& serverBase,
                                                  const QString& dataFolder, DWORD currentVersion);
