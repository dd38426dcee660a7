// The block routine: a key-map read against the simulator at a USB frame's reply delay, and
// the routine's own cost per piece against a device that answers at once.
#include "device/block_transfer.h"
#include "devsim/simulator.h"
#include "platform/virtual_hid_bus.h"

#include <chrono>
#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);
// Kept as a double for the budget and per-piece counters below.
constexpr double kPieces = flashPieceCount(FULL_REPROGRAM_BLOCK_SIZE);

// The budget: each piece waits one reply delay, the routine may add a tenth to the whole.
constexpr double kBudgetFactor = 1.1;

struct SimulatedZephyk {
    // folder is declared before simulator, so the temporary folder exists when the simulator is
    // built on its path.
    explicit SimulatedZephyk(std::chrono::milliseconds replyDelay) : simulator(folder.path().toStdString()) {
        devsim::Device& device = simulator.addDevice(devsim::Product::Zephyk);
        devsim::Faults faults;
        faults.replyDelay = replyDelay;
        device.setFaults(faults);
        simulator.setTranscriptLimit(0);
        // The program's HID calls go to the virtual bus over that folder until the destructor
        // clears the override with null.
        platform::setHidBackendForTesting(
            std::make_shared<platform::VirtualHidBus>(folder.path().toStdString()));
    }
    ~SimulatedZephyk() { platform::setHidBackendForTesting(nullptr); }

    QTemporaryDir folder;
    devsim::Simulator simulator;
};

void BlockReadKeyMap(benchmark::State& state) {
    // range(0) is the reply delay in milliseconds: 0 measures the simulated exchange alone, and 1
    // is about a USB frame.
    SimulatedZephyk zephyk{std::chrono::milliseconds(state.range(0))};
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    for (auto _ : state) {
        if (!ReadBlock(kZephyk, REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block))
            state.SkipWithError("block read failed");
    }
    // With a 1 ms delay the budget is 1.1 × pieces × 1 ms. At 0 the budget is 0, so that run only
    // shows the simulator's own cost.
    state.counters["budget_ms"] = kBudgetFactor * kPieces * static_cast<double>(state.range(0));
}
BENCHMARK(BlockReadKeyMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A device in the process that answers every packet at once, as an accepting device does.
class InstantConnection final : public platform::HidConnection {
public:
    // Every write is accepted whole and leaves a reply for the next read; the timeout is ignored
    // because nothing waits.
    platform::HidTransfer write(const platform::HidReport& report, std::chrono::milliseconds) override {
        m_reply.fill(0);
        m_reply[1] = report[1]; // echo
        m_reply[2] = 1;         // status: accepted
        return platform::hidTransferred(static_cast<int>(report.size()));
    }
    platform::HidTransfer read(platform::HidReport& report, std::chrono::milliseconds) override {
        // A read before any write returns the zero-filled report.
        report = m_reply;
        return platform::hidTransferred(static_cast<int>(report.size()));
    }

private:
    platform::HidReport m_reply{};
};

class InstantBackend final : public platform::HidBackend {
public:
    // Offers one interface whatever ids are asked for.
    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t, std::uint16_t) override {
        platform::HidInterfaceInfo info;
        info.path = "instant";
        info.vendorId = HID_VID;
        info.productId = PID_ZEPHYK;
        info.interfaceNumber = 1;
        info.usagePage = 0xFF00;
        return {info};
    }
    platform::HidOpenResult open(const std::string&) override {
        // Each open gets a fresh connection, so no reply is left over from an earlier connection.
        return std::unique_ptr<platform::HidConnection>(std::make_unique<InstantConnection>());
    }
};

struct InstantZephyk {
    InstantZephyk() { platform::setHidBackendForTesting(std::make_shared<InstantBackend>()); }
    ~InstantZephyk() { platform::setHidBackendForTesting(nullptr); }
};

void perPiece(benchmark::State& state) {
    // kIsIterationInvariantRate multiplies by the iterations and divides by the time, and kInvert
    // turns that rate over: with, say, 8 pieces and 80 µs per iteration, this shows 10 µs per
    // piece.
    state.counters["per_piece"] = benchmark::Counter(kPieces, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

void BlockReadCostPerPiece(benchmark::State& state) {
    InstantZephyk zephyk;
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    for (auto _ : state) {
        if (!ReadBlock(kZephyk, REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block))
            state.SkipWithError("block read failed");
    }
    perPiece(state);
}
BENCHMARK(BlockReadCostPerPiece)->Unit(benchmark::kMicrosecond);

void BlockWriteCostPerPiece(benchmark::State& state) {
    InstantZephyk zephyk;
    const std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE, 0x5A);
    // The pieces and the finish, without the sequence's pause after the erase.
    BlockWritePlan plan;
    plan.steps.emplace_back(BlockPieces{REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block});
    plan.finish = BlockFinish{HIDCMD_APPLY, 0};
    for (auto _ : state) {
        // Against InstantConnection every piece and the finish are accepted at once, so the time
        // is the routine's own.
        if (!WriteBlock(kZephyk, plan))
            state.SkipWithError("block write failed");
    }
    perPiece(state);
}
BENCHMARK(BlockWriteCostPerPiece)->Unit(benchmark::kMicrosecond);

} // namespace
