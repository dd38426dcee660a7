// A mouse's largest firmware written through its boot loader at a USB frame's reply delay:
// the id block, the erase with its pause, every piece, the pause before the reset. Reports
// the connections and requests of one write and, with a reply delay, the time over the bus
// time (a reply delay per request) plus the pauses, and over a bare client's time for as many
// requests on one connection plus the pauses.
#include "device/hid_protocol.h"
#include "device/suf_file.h"
#include "devsim/simulator.h"
#include "mouse/mouse_firmware_update.h"
#include "platform/virtual_hid_bus.h"
#include "support/counting_hid_backend.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr DeviceId kHarvex = makeDeviceId(HID_VID, PID_HARVEX);
constexpr double kPieces = flashPieceCount(APROM_MAX_SIZE) + flashPieceCount(ID_BLOCK_SIZE);
constexpr double kPausesMs = MOUSE_APROM_ERASE_PAUSE_MS + MOUSE_RESET_PAUSE_MS;
constexpr double kBudgetFactor = 1.1;

std::vector<BYTE> largestFile() {
    std::vector<BYTE> file(SUF_HEADER_SIZE + APROM_MAX_SIZE, 0x3C);
    const SufTag& tag = SufFamilyTags[SUF_COMPARED_TAG];
    std::copy(tag.begin(), tag.end(), file.begin());
    file[SUF_PRODUCT_ID_OFFSET] = static_cast<BYTE>(PID_HARVEX);
    file[SUF_PRODUCT_ID_OFFSET + 1] = static_cast<BYTE>(PID_HARVEX >> 8);
    file[SUF_VENDOR_ID_OFFSET] = static_cast<BYTE>(HID_VID);
    file[SUF_VENDOR_ID_OFFSET + 1] = static_cast<BYTE>(HID_VID >> 8);
    return file;
}

// A bare client: as many write pieces to the waiting boot loader over one connection, and
// nothing else. What the bus gives on this machine now, timer wake-ups included.
double bareClientMs(devsim::Device& mouse, int requests) {
    mouse.waitForMode(devsim::Mode::Application, std::chrono::seconds(5));
    mouse.setMode(devsim::Mode::BootLoader);
    mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5));
    platform::HidBackend& backend = platform::hidBackend();
    std::unique_ptr<platform::HidConnection> connection;
    for (const platform::HidInterfaceInfo& info : backend.enumerate(BOOT_VID, BOOT_PID))
        if (info.usage == 0 && !connection)
            connection = platform::connectionOf(backend.open(info.path));
    if (!connection)
        return 0;
    const std::vector<BYTE> piece(FLASH_PIECE_MAX, 0x3C);
    platform::HidReport report{};
    platform::HidReport reply{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < requests; ++i) {
        const DWORD offset = static_cast<DWORD>(i % flashPieceCount(APROM_MAX_SIZE)) * FLASH_PIECE_MAX;
        const HID_CMD_PACKET packet = writePacket(REGION_APROM, offset, piece);
        std::copy_n(packet.begin(), platform::kHidPayloadSize, report.begin() + 1);
        if (!connection->write(report, std::chrono::seconds(2)).ok() ||
            !connection->read(reply, std::chrono::seconds(2)).ok())
            return 0;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void MouseFlashLargestBody(benchmark::State& state) {
    QTemporaryDir folder;
    devsim::Simulator simulator(folder.path().toStdString());
    devsim::Device& mouse = simulator.addDevice(devsim::Product::Harvex);
    devsim::Faults faults;
    faults.replyDelay = std::chrono::milliseconds(state.range(0));
    mouse.setFaults(faults);
    simulator.setTranscriptLimit(0);
    auto counting = std::make_shared<testsupport::CountingHidBackend>(
        std::make_shared<platform::VirtualHidBus>(folder.path().toStdString()));
    platform::setHidBackendForTesting(counting);
    const std::vector<BYTE> file = largestFile();
    CDeviceUpdate device;
    int connections = 0;
    int requests = 0;
    double writeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last write's reset first brings the mouse back to its application.
        if (mouse.mode() != devsim::Mode::BootLoader || !mouse.present())
            mouse.waitForMode(devsim::Mode::Application, std::chrono::seconds(5));
        mouse.setMode(devsim::Mode::BootLoader);
        mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5));
        counting->reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const MouseFlashOutcome outcome = flashMouseFirmware(device, file, kHarvex, std::nullopt, false, {});
        writeMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!outcome) {
            state.SkipWithError(outcome.message().toStdString().c_str());
            break;
        }
        connections = counting->connections.load();
        requests = counting->writes.load();
    }
    const double delayMs = static_cast<double>(state.range(0));
    const double bareMs = delayMs > 0 && requests > 0 ? bareClientMs(mouse, requests) : 0;
    platform::setHidBackendForTesting(nullptr);
    // The id block read, the image and the reset: one connection each.
    state.counters["connections"] = connections;
    state.counters["requests"] = requests;
    state.counters["budget_ms"] = kBudgetFactor * kPieces * delayMs + kPausesMs;
    if (delayMs > 0 && state.iterations() > 0) {
        const double busMs = static_cast<double>(requests) * delayMs;
        state.counters["bus_plus_pauses_ms"] = busMs + kPausesMs;
        state.counters["ratio"] = writeMs / static_cast<double>(state.iterations()) / (busMs + kPausesMs);
        if (bareMs > 0) {
            state.counters["bare_client_plus_pauses_ms"] = bareMs + kPausesMs;
            state.counters["ratio_to_bare_client"] =
                writeMs / static_cast<double>(state.iterations()) / (bareMs + kPausesMs);
        }
    }
}
BENCHMARK(MouseFlashLargestBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0)->Arg(1);

} // namespace
