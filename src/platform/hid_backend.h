#pragma once

#include "platform/result.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One report on the wire: the report id followed by the 64-byte payload.
inline constexpr std::size_t kHidReportSize = 65;
inline constexpr std::size_t kHidPayloadSize = kHidReportSize - 1;
using HidReport = std::array<std::uint8_t, kHidReportSize>;

// Tells one life of a device node from the next under the same path: the system makes the
// node afresh (a new file) each time a device appears, and node numbers are given out again.
// All zero when the path is no file.
struct HidNodeStamp {
    std::uint64_t fileSystem = 0;
    std::uint64_t inode = 0;
    std::int64_t madeSeconds = 0;
    std::uint32_t madeNanoseconds = 0;
    friend bool operator==(const HidNodeStamp&, const HidNodeStamp&) = default;
};

struct HidInterfaceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = -1;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    // Entries with the same ids, interface number and key are the top-level collections of
    // one interface, in the order listed. Empty: the path is the key (hidraw lists one node
    // once per collection).
    std::string interfaceKey;
    HidNodeStamp stamp;
    // The unit's serial number as the device reports it (UTF-8); empty where it has none.
    std::string serialNumber;
};

// One transfer: the bytes moved (report id included), or the failure with the system's words
// for it and its errno value as detail (ETIMEDOUT when the wait ran out), which callers show
// as the system's last error. Success builds no string: this runs once per report.
using HidTransfer = Result<int, int>;
// count bytes moved; none is a failure (EIO), as a transfer must move something.
HidTransfer hidTransferred(int count);
// A failed transfer; 0 becomes EIO, so a failure always names an error.
HidTransfer hidTransferFailed(int errorCode);
// The errno value of a transfer that moved nothing, 0 when it moved bytes.
int hidTransferError(const HidTransfer& transfer);

class HidConnection {
public:
    virtual ~HidConnection() = default;
    virtual HidTransfer write(const HidReport& report, std::chrono::milliseconds timeout) = 0;
    // Fills report with one input report, report id first.
    virtual HidTransfer read(HidReport& report, std::chrono::milliseconds timeout) = 0;
};

// Tells the device watcher when interfaces may have come or gone, so that it lists them only
// then and nothing wakes the program while nothing changes.
class HidChangeMonitor {
public:
    virtual ~HidChangeMonitor() = default;
    // Becomes readable when something may have changed.
    virtual int descriptor() const = 0;
    // Reads what made the descriptor readable; true when the interfaces may have changed.
    virtual bool takeEvents() = 0;
    // False once changes can no longer be told (the bus folder and its parent are gone).
    virtual bool working() const = 0;
    // What is watched, for the log.
    virtual std::string description() const = 0;
};

// Why an interface gave no connection. Gone: it is no longer there, which is no error to
// show. Refused: it exists but could not be opened; the message is one a user can act on.
enum class HidOpenFault { Gone, Refused };
// Never a null connection on success.
using HidOpenResult = Result<std::unique_ptr<HidConnection>, HidOpenFault>;
// The connection, or nullptr when there is none.
std::unique_ptr<HidConnection> connectionOf(HidOpenResult&& opened);
// An interface that is no longer there.
HidOpenResult hidOpenGone();
// An interface that is there but could not be opened, and why, in words a user can act on.
HidOpenResult hidOpenRefused(QString message);

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Interfaces with these ids in the system's order; 0 for both lists every interface.
    virtual std::vector<HidInterfaceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual HidOpenResult open(const std::string& path) = 0;
    // A monitor of what enumerate lists; nullptr, with the reason in why, when this backend
    // cannot tell changes (the watcher then polls).
    virtual std::unique_ptr<HidChangeMonitor> watchChanges(std::string& why);
};

// The virtual HID bus when TOLVARN_VHID_DIR names a folder, else hidapi.
HidBackend& hidBackend();

// The same, shared: a watcher tells by it that the backend was replaced.
std::shared_ptr<HidBackend> currentHidBackend();

// Replaces the backend of the process (tests); nullptr goes back to the default choice.
void setHidBackendForTesting(std::shared_ptr<HidBackend> backend);

} // namespace platform
