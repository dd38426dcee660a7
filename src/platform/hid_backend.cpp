#include "platform/hid_backend.h"

#include "platform/hidapi_backend.h"
#include "platform/virtual_hid_bus.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_backendMutex;
std::shared_ptr<HidBackend> g_backend;

std::shared_ptr<HidBackend> makeDefaultBackend() {
    const char* folder = std::getenv("TOLVARN_VHID_DIR");
    if (folder != nullptr && *folder != '\0')
        return std::make_shared<VirtualHidBus>(folder);
    return std::make_shared<HidapiBackend>();
}

} // namespace

std::unique_ptr<HidConnection> connectionOf(HidOpenResult&& opened) {
    return opened ? std::move(opened).value() : nullptr;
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
    if (!g_backend)
        g_backend = makeDefaultBackend();
    return g_backend;
}

void setHidBackendForTesting(std::shared_ptr<HidBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

} // namespace platform
