#pragma once

#include "device/hid_protocol.h"
#include "platform/hid_backend.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include <QString>

// The device's vendor collection, open for one exchange. While open it holds the
// device's lock, so an exchange (open, write, read, close) is never interleaved with
// another one on the same device.
class CHidIO {
public:
    CHidIO() = default;
    virtual ~CHidIO();
    CHidIO(const CHidIO&) = delete;
    CHidIO& operator=(const CHidIO&) = delete;

    // True when a device with these ids is present, even when its vendor collection
    // could not be opened (OpenError() then says why, when there is something to say).
    bool Open(WORD vendorId, WORD productId);
    // Harmless when already closed.
    void Close();
    // Opens the same collection afresh, keeping the device's lock: replies still on their
    // way to the old connection are dropped with it. False when the device is no longer
    // there under its ids (the connection is then closed, the lock still held).
    bool Reconnect();

    bool IsOpen() const { return m_connection != nullptr; }
    // The serial number of the unit opened last (empty: it has none), and the life of its
    // node, which tells a unit plugged in again, or another one, from the one opened before.
    const QString& SerialNumber() const { return m_serialNumber; }
    const platform::HidNodeStamp& NodeStamp() const { return m_stamp; }
    const std::string& Path() const { return m_path; }
    const QString& OpenError() const { return m_openError; }
    platform::HidConnection* Connection() const { return m_connection.get(); }

private:
    std::unique_lock<std::mutex> m_deviceLock;
    std::unique_ptr<platform::HidConnection> m_connection;
    std::string m_path;
    QString m_serialNumber;
    platform::HidNodeStamp m_stamp;
    WORD m_vendorId = 0;
    WORD m_productId = 0;
    QString m_openError;
};

class CHidCmd {
public:
    // How long a single transfer may take before it counts as failed.
    static constexpr int kTransferTimeoutMs = 2000;

    // For tests whose clock runs fast but whose many devices answer on a loaded machine: a
    // transfer then waits this long, unscaled (0 ms: the scaled time-out again).
    static void SetTransferTimeoutForTesting(std::chrono::milliseconds timeout);

    CHidCmd() = default;
    virtual ~CHidCmd() = default;
    CHidCmd(const CHidCmd&) = delete;
    CHidCmd& operator=(const CHidCmd&) = delete;

    // Sends one output report: report id 0, the first min(size, 64) bytes of data, the
    // rest of the payload 0xCC. sent receives the payload bytes transferred.
    bool WriteReport(std::span<const BYTE> data, DWORD& sent);
    // Receives one input report and copies its payload to out. got receives the bytes
    // transferred, the report id included; 0 bytes count as failure.
    bool ReadReport(std::span<BYTE, HID_REPLY_PACKET_SIZE> out, DWORD& got);

    // The error code of the last failed transfer (errno values), for messages.
    int LastError() const { return m_lastError; }

    platform::HidReport m_Report{};
    CHidIO m_Io;

private:
    int m_lastError = 0;
};

// How long a path found by enumeration is used for its ids without enumerating again.
inline constexpr int kRememberedPathTrustMs = 1000;
// A device that is told to restart leaves its path behind: the next exchange enumerates.
void ForgetHidDevicePath(DeviceId deviceId);

// A device that was found but could not be opened: its node, and what the user can do
// about it (the backend's words, such as the missing permission and how to grant it).
struct HidOpenRefusal {
    std::string path;
    QString message;
};
// The refusal of the last open of this device that found it, while no open of it has
// succeeded since; nothing otherwise.
std::optional<HidOpenRefusal> LastHidOpenRefusal(DeviceId deviceId);

// Presence probe: is a device with this id connected? It only lists the devices: it neither
// opens one nor waits for a device's lock, so the user-interface thread may ask while a
// worker is in the middle of an exchange.
bool FindHidDevice(DeviceId deviceId);
