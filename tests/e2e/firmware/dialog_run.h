#pragma once

// Running the firmware-update dialog as a page does, to its end.

#include "device/ui/update_dialog.h"
#include "devsim/simulator.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace firmwaretest {

inline constexpr auto kDialogLimit = std::chrono::seconds(60);

// DoModal; a failure that leaves the dialog open is closed with its Close button, as the
// user would, after beforeClose has looked at it. A dialog that does not end in time fails
// the test.
inline int runToEnd(CUpdate& dialog, std::chrono::milliseconds limit = kDialogLimit,
                    const std::function<void()>& beforeClose = {}) {
    QTimer poke;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (dialog.IsEnded())
            return;
        if (dialog.Failed() && dialog.CloseButton().isVisible()) {
            if (beforeClose)
                beforeClose();
            dialog.CloseButton().click();
            return;
        }
        if (clock.elapsed() > limit.count()) {
            ADD_FAILURE() << "the dialog did not end; status: "
                          << dialog.StatusHistory().join(QStringLiteral(" | ")).toStdString();
            dialog.EndDialog(-1);
        }
    });
    poke.start(5);
    return dialog.DoModal();
}

// The loopback update server of the test process, made on first use.
inline UpdateServer& firmwareServer() {
    static UpdateServer server;
    return server;
}

// As a page fills its fields: the file offered on the update server, to be downloaded to
// localPath. Each offer has an address of its own.
inline void offerFirmware(FirmwareUpdateTarget& target, const QString& localPath,
                          const std::vector<BYTE>& file) {
    static std::atomic<int> offers{0};
    const std::string path = "/FW_SW_Download/offer" + std::to_string(++offers) + "/fw.suf";
    firmwareServer().serve(
        path, QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
    target.strFirmwareUrl = firmwareServer().base() + QString::fromStdString(path);
    target.strFirmwarePath = localPath;
}

inline int runUpdate(FirmwareUpdateTarget& target, int kind, WORD productId, QStringList* status = nullptr) {
    CUpdate dialog(target);
    dialog.m_nUpdateKind = kind;
    dialog.m_dwDeviceId = makeDeviceId(HID_VID, productId);
    const int result = runToEnd(dialog);
    if (status != nullptr)
        *status = dialog.StatusHistory();
    return result;
}

// The page's fields before an update that offers 1.2A over 1.29.
inline FirmwareUpdateTarget pageFields() {
    FirmwareUpdateTarget target;
    target.bUpdatePending = true;
    target.dwCurrentVersion = 0x010209;
    target.dwAvailableVersion = 0x01020A;
    target.bUpdateAvailable = true;
    return target;
}

inline bool untouched(const FirmwareUpdateTarget& target) {
    return target.dwCurrentVersion == 0x010209 && target.bUpdateAvailable;
}

inline bool updated(const FirmwareUpdateTarget& target) {
    return target.dwCurrentVersion == 0x01020A && !target.bUpdateAvailable;
}

// Reports the program sent to the device, oldest first.
inline std::vector<std::vector<BYTE>> reportsToDevice(const devsim::Simulator& simulator) {
    std::vector<std::vector<BYTE>> packets;
    for (const auto& entry : simulator.transcript()) {
        if (entry.toDevice && entry.size == devsim::kReportSize)
            packets.emplace_back(entry.report.begin() + 1, entry.report.end());
    }
    return packets;
}

inline std::size_t countPackets(const std::vector<std::vector<BYTE>>& packets, BYTE code, int region = -1) {
    std::size_t count = 0;
    for (const auto& packet : packets) {
        if (packet[0] != code)
            continue;
        // Erase packets carry the region in byte 1, read and write packets in byte 2.
        const BYTE packetRegion = code == HIDCMD_ERASE ? packet[1] : packet[2];
        if (region < 0 || packetRegion == region)
            ++count;
    }
    return count;
}

} // namespace firmwaretest
