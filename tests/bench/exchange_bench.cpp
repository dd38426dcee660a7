// Cost of the program's own side of an exchange, against the in-process simulator.
#include "device/device_update.h"
#include "devsim/simulator.h"
#include "platform/virtual_hid_bus.h"

#include <chrono>
#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Bench {
    // folder precedes simulator among the members, so it is made first and the simulator starts on
    // an existing path.
    explicit Bench(std::chrono::milliseconds replyDelay) : simulator(folder.path().toStdString()) {
        devsim::Device& device = simulator.addDevice(devsim::Product::Zephyk);
        devsim::Faults faults;
        faults.replyDelay = replyDelay;
        device.setFaults(faults);
        platform::setHidBackendForTesting(
            std::make_shared<platform::VirtualHidBus>(folder.path().toStdString()));
        // SetTarget runs only after the virtual bus is installed.
        update.SetTarget(makeDeviceId(HID_VID, PID_ZEPHYK));
    }
    ~Bench() { platform::setHidBackendForTesting(nullptr); }

    QTemporaryDir folder;
    devsim::Simulator simulator;
    CDeviceUpdate update;
};

bool readBlock(CDeviceUpdate& update, std::vector<BYTE>& block) {
    // Reads the block piece by piece. Each packet is addressed at the key-map block address plus
    // the piece's offset and fills the matching span of block, and the first failed piece ends the
    // read with false.
    for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(block.size()))) {
        const HID_CMD_PACKET packet =
            readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + piece.offset, piece.length);
        if (!update.ReadData(packet, std::span(block).subspan(piece.offset, piece.length)))
            return false;
    }
    return true;
}

void OneExchange(benchmark::State& state) {
    Bench bench(std::chrono::milliseconds(0));
    // The packet is built once, outside the loop, so only the exchanges are timed.
    const HID_CMD_PACKET packet = commandPacket(HIDCMD_GET_VERSION);
    BYTE version[3] = {};
    for (auto _ : state) {
        if (!bench.update.GetVersion(packet, version))
            state.SkipWithError("no reply");
    }
}
BENCHMARK(OneExchange)->Unit(benchmark::kMicrosecond);

void KeyMapBlockRead(benchmark::State& state) {
    Bench bench(std::chrono::milliseconds(state.range(0)));
    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    for (auto _ : state) {
        if (!readBlock(bench.update, block))
            state.SkipWithError("block read failed");
    }
    // The simulated bus alone needs one reply delay per piece.
    state.counters["bus_ms"] =
        static_cast<double>(flashPieceCount(FULL_REPROGRAM_BLOCK_SIZE) * state.range(0));
}
BENCHMARK(KeyMapBlockRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Supplies the main() that runs every benchmark registered above.
BENCHMARK_MAIN();
