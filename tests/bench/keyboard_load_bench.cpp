// A keyboard page's LOAD (the key map and the device macros) against the simulator at a USB
// frame's reply delay: it should cost little more than the bus time of its exchanges.
#include "devsim/simulator.h"
#include "keyboards/keymap_load.h"
#include "platform/virtual_hid_bus.h"

#include <chrono>
#include <memory>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);
constexpr double kBudgetFactor = 1.1;

void KeyboardLoad(benchmark::State& state) {
    QTemporaryDir folder;
    devsim::Simulator simulator(folder.path().toStdString());
    devsim::Device& device = simulator.addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.replyDelay = std::chrono::milliseconds(state.range(0));
    device.setFaults(faults);
    platform::setHidBackendForTesting(std::make_shared<platform::VirtualHidBus>(folder.path().toStdString()));
    CDeviceUpdate update;

    // One load first, to count its exchanges.
    simulator.clearTranscript();
    if (!LoadKeyMap(kZephyk, update).read)
        state.SkipWithError("load failed");
    double exchanges = 0;
    for (const auto& entry : simulator.transcript())
        exchanges += entry.toDevice ? 1 : 0;
    simulator.setTranscriptLimit(0);

    for (auto _ : state) {
        if (!LoadKeyMap(kZephyk, update).read)
            state.SkipWithError("load failed");
    }
    state.counters["exchanges"] = exchanges;
    state.counters["budget_ms"] = kBudgetFactor * exchanges * static_cast<double>(state.range(0));
    platform::setHidBackendForTesting(nullptr);
}
BENCHMARK(KeyboardLoad)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
