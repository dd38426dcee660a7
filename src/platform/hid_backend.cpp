/*
 * Keeps one HID backend per process behind a mutex and makes it on first use: the virtual bus when
 * TOLVARN_VHID_DIR is set and not empty, else hidapi. Tests may swap it. The other functions build
 * and read the transfer and open results that backends return, so that a failed transfer built
 * here names a nonzero errno.
 */
#include "platform/hid_backend.h"

#include "platform/hidapi_backend.h"
#include "platform/system_error.h"
#include "platform/virtual_hid_bus.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_backendMutex;
std::shared_ptr<HidBackend> g_backend;

std::shared_ptr<HidBackend> makeDefaultBackend() {
    // An unset variable and an empty one both fall back to hidapi.
    const char* folder = std::getenv("TOLVARN_VHID_DIR");
    if (folder != nullptr && *folder != '\0')
        return std::make_shared<VirtualHidBus>(folder);
    return std::make_shared<HidapiBackend>();
}

} // namespace

HidTransfer hidTransferred(int count) {
    // Zero or a negative count becomes EIO. For example, hidTransferred(0) fails with EIO, while
    // hidTransferred(65) succeeds with 65.
    return count > 0 ? HidTransfer(count) : hidTransferFailed(EIO);
}

HidTransfer hidTransferFailed(int errorCode) {
    const int error = errorCode != 0 ? errorCode : EIO;
    return HidTransfer::failed(systemErrorText(error), {}, error);
}

int hidTransferError(const HidTransfer& transfer) {
    if (!transfer.ok())
        return *transfer.detail();
    // A success holding a count of 0 or less, if one was built without hidTransferred, still reads
    // as EIO.
    return transfer.value() > 0 ? 0 : EIO;
}

std::unique_ptr<HidConnection> connectionOf(HidOpenResult&& opened) {
    return opened ? std::move(opened).value() : nullptr;
}

HidOpenResult hidOpenGone() {
    return HidOpenResult::failed({}, {}, HidOpenFault::Gone);
}

HidOpenResult hidOpenRefused(QString message) {
    return HidOpenResult::failed(std::move(message), {}, HidOpenFault::Refused);
}

std::unique_ptr<HidChangeMonitor> HidBackend::watchChanges(std::string& why) {
    why = "this HID backend tells no changes";
    return nullptr;
}

HidBackend& hidBackend() {
    return *currentHidBackend();
}

std::shared_ptr<HidBackend> currentHidBackend() {
    std::lock_guard lock(g_backendMutex);
    // The backend is made under the lock, so callers racing to be first all get the same object.
    // After setHidBackendForTesting(nullptr), the next call makes the default again.
    if (!g_backend)
        g_backend = makeDefaultBackend();
    return g_backend;
}

void setHidBackendForTesting(std::shared_ptr<HidBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

} // namespace platform
