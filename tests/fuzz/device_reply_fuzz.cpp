// The block routine and the LED command against a device whose every reply, length, echo,
// time-out and unplug comes from the input. From the exchanges the backend kept, the target
// works out what the program must have concluded: a read is whole and carries the bytes of
// the accepted replies, or changes nothing; a write reports success only when every packet
// was accepted, and sends nothing after a packet that was not.
#include "app/led_switches.h"
#include "device/block_transfer.h"
#include "device/device_update.h"
#include "device/kram_table.h"
#include "fuzz_input.h"
#include "scripted_hid_backend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DeviceId kTarget = makeDeviceId(HID_VID, PID_DORLANITE);

using Exchange = ScriptedHidBackend::Exchange;

// Whether the exchange began with the first length bytes of packet.
bool sends(const Exchange& exchange, const HID_CMD_PACKET& packet, std::size_t length = HID_CMD_PACKET_SIZE) {
    return exchange.written[0] == 0 &&
           std::equal(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(length),
                      exchange.written.begin() + 1);
}

BYTE replyByte(const Exchange& exchange, std::size_t index) {
    return exchange.reply[1 + index];
}

// The exchanges of one packet and its resends.
struct Run {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Splits the exchanges into runs that follow the expected packets in order; false when a
// packet went out that was not due.
bool splitRuns(const std::vector<Exchange>& exchanges, const std::vector<HID_CMD_PACKET>& expected,
               std::vector<Run>& runs) {
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        if (!runs.empty() && sends(exchanges[i], expected[runs.size() - 1])) {
            ++runs.back().count;
            continue;
        }
        if (runs.size() >= expected.size() || !sends(exchanges[i], expected[runs.size()]))
            return false;
        runs.push_back({i, 1});
    }
    return true;
}

// Checks what every block transfer promises; accepted tells whether an exchange of the
// packet with that number was the device's acceptance. Returns whether every packet was
// accepted.
bool checkRuns(const std::vector<Exchange>& exchanges, const std::vector<HID_CMD_PACKET>& expected,
               const std::vector<Run>& runs, int resendLimit, const auto& accepted) {
    const std::size_t attemptsMax = 1 + static_cast<std::size_t>(std::max(resendLimit, 0));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        FUZZ_CHECK(runs[r].count <= attemptsMax);
        // Resent only until accepted; and nothing goes out after a packet that never was.
        for (std::size_t i = 0; i + 1 < runs[r].count; ++i)
            FUZZ_CHECK(!accepted(r, exchanges[runs[r].first + i]));
        const bool last = accepted(r, exchanges[runs[r].first + runs[r].count - 1]);
        FUZZ_CHECK(last || r + 1 == runs.size());
        if (!last)
            return false;
    }
    return runs.size() == expected.size();
}

void fuzzRead(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    const BYTE region = input.byte();
    const DWORD address = static_cast<DWORD>(input.u16()) << 4;
    const std::size_t size = 1 + input.u16() % 300;
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 8) - 2;

    std::vector<BYTE> out(size, 0xA5);
    const BlockResult result = ReadBlock(kTarget, region, address, out, options);

    std::vector<HID_CMD_PACKET> expected;
    const std::vector<FlashPiece> pieces = flashPieces(static_cast<DWORD>(size));
    for (const FlashPiece& piece : pieces)
        expected.push_back(readPacket(region, address + piece.offset, piece.length));
    std::vector<Run> runs;
    FUZZ_CHECK(splitRuns(backend->exchanges(), expected, runs));
    const auto accepted = [&](std::size_t r, const Exchange& exchange) {
        return exchange.writeOk && exchange.readOk && replyByte(exchange, 0) == HIDCMD_READ &&
               exchange.received >= 2u + pieces[r].length;
    };
    const bool whole = checkRuns(backend->exchanges(), expected, runs, options.resendLimit, accepted);
    FUZZ_CHECK(result.ok() == whole);
    if (!result.ok()) {
        FUZZ_CHECK(!result.message.isEmpty());
        FUZZ_CHECK(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xA5; }));
        return;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Exchange& answer = backend->exchanges()[runs[r].first + runs[r].count - 1];
        FUZZ_CHECK(std::equal(out.begin() + pieces[r].offset,
                              out.begin() + pieces[r].offset + pieces[r].length, answer.reply.begin() + 3));
    }
}

void fuzzWrite(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    const BYTE region = input.byte();
    const DWORD address = static_cast<DWORD>(input.u16()) << 4;
    const std::size_t size = 1 + input.u16() % 400;
    const DWORD eraseLength = static_cast<DWORD>(size + input.byte());
    const BYTE finishCode = input.byte() & 1 ? HIDCMD_MOUSE_COMMIT : HIDCMD_APPLY;
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 8) - 2;
    std::vector<BYTE> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<BYTE>(i * 7 + 1);

    BlockWritePlan plan;
    plan.steps.emplace_back(BlockErase{region, eraseLength, address, 0});
    plan.steps.emplace_back(BlockPieces{region, address, data});
    plan.finish = BlockFinish{finishCode, 0};
    const BlockResult result = WriteBlock(kTarget, plan, options);

    std::vector<HID_CMD_PACKET> expected{erasePacket(region, eraseLength, address)};
    for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(size)))
        expected.push_back(writePacket(region, address + piece.offset,
                                       std::span<const BYTE>(data).subspan(piece.offset, piece.length)));
    expected.push_back(commandPacket(finishCode));
    std::vector<Run> runs;
    FUZZ_CHECK(splitRuns(backend->exchanges(), expected, runs));
    const auto accepted = [&](std::size_t r, const Exchange& exchange) {
        if (r + 1 == expected.size())
            return exchange.writeOk && exchange.readOk;
        return exchange.writeOk && exchange.readOk && exchange.received >= 2 && replyByte(exchange, 1) != 0;
    };
    const bool whole = checkRuns(backend->exchanges(), expected, runs, options.resendLimit, accepted);
    FUZZ_CHECK(result.ok() == whole);
    FUZZ_CHECK(result.ok() == result.message.isEmpty());
}

void fuzzLeds(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    LedStates states{};
    for (BYTE& state : states)
        state = input.byte();
    const LedStates before = states;
    const bool read = ReadLedStates(states);

    const auto& exchanges = backend->exchanges();
    const bool answered = !exchanges.empty() && sends(exchanges[0], commandPacket(HIDCMD_LED, LED_READ)) &&
                          exchanges[0].writeOk && exchanges[0].readOk && exchanges[0].received >= LED_COUNT;
    FUZZ_CHECK(exchanges.size() <= 1);
    FUZZ_CHECK(read == answered);
    if (read)
        FUZZ_CHECK(std::equal(states.begin(), states.end(), exchanges[0].reply.begin() + 1));
    else
        FUZZ_CHECK(states == before);

    const std::size_t sentBefore = exchanges.size();
    const bool written = WriteLedStates(states);
    FUZZ_CHECK(exchanges.size() <= sentBefore + 1);
    FUZZ_CHECK(!written || (exchanges.size() == sentBefore + 1 && exchanges.back().writeOk &&
                            sends(exchanges.back(), ledSetPacket(states), LED_SET_PACKET_SIZE)));
}

// The command layer: a reply is used only when it echoes the command and is long enough for
// what it must carry, and then byte for byte.
void fuzzCommands(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    CDeviceUpdate update;
    update.SetTarget(kTarget);
    const BYTE kind = input.byte() % 5;
    if (kind == 4) {
        std::array<BYTE, DEVICE_INFO_SIZE> info{};
        info.fill(0xA5);
        const DeviceInfoRead read = update.ReadDeviceInfo(info);
        const auto& exchanges = backend->exchanges();
        const bool answered = !exchanges.empty() && exchanges.back().writeOk && exchanges.back().readOk;
        FUZZ_CHECK(static_cast<bool>(read) == answered);
        if (read) {
            const Exchange& reply = exchanges.back();
            for (std::size_t i = 0; i < info.size(); ++i)
                FUZZ_CHECK(info[i] == (i < reply.received ? reply.reply[1 + i] : 0));
        }
        return;
    }
    const BYTE code = input.byte();
    const BYTE length = input.byte() % 80;
    HID_CMD_PACKET command = commandPacket(code, length);
    command[2] = length; // ReadRegister's length
    std::vector<BYTE> out(input.byte() % 70, 0xA5);
    // Where each kind takes its bytes from and how many.
    std::size_t offset = 0;
    std::size_t wanted = 0;
    bool got = false;
    switch (kind) {
    case 0:
        got = update.GetVersion(command, out);
        offset = 1;
        wanted = 3;
        break;
    case 1:
        got = update.ReadData(command, out);
        offset = 2;
        wanted = length;
        break;
    case 2:
        got = update.Query(command, out);
        offset = 1;
        wanted = length;
        break;
    default:
        got = update.ReadRegister(command, out);
        offset = 3;
        wanted = length;
    }
    wanted = std::min(wanted, HID_REPLY_PACKET_SIZE - offset);
    const auto& exchanges = backend->exchanges();
    FUZZ_CHECK(exchanges.size() <= 1);
    const bool usable = exchanges.size() == 1 && sends(exchanges[0], command) && exchanges[0].writeOk &&
                        exchanges[0].readOk && exchanges[0].received >= 1 &&
                        replyByte(exchanges[0], 0) == code && exchanges[0].received >= offset + wanted &&
                        out.size() >= wanted;
    FUZZ_CHECK(got == usable);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const BYTE expected = got && i < wanted ? replyByte(exchanges[0], offset + i) : BYTE{0xA5};
        FUZZ_CHECK(out[i] == expected);
    }
}

// The macro store read: the macros come from the bytes the device's accepted replies carried,
// and a store that could not be read leaves the program's macros as they were.
void fuzzKramRead(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 4);
    const UINT capacity = KRAM_READ_HEAD_SIZE + input.u16() % 2000;
    theDeviceMacros.assign(2, DeviceMacro{});
    theDeviceMacros[1].repeat = 9;
    const std::vector<DeviceMacro> before = theDeviceMacros;
    CDeviceUpdate update;
    update.SetTarget(kTarget);
    const KramRead read = update.ReadKramTable(capacity, options);

    // The store as the device gave it, from the last reply to every read packet.
    std::vector<BYTE> table;
    bool whole = true;
    const auto& exchanges = backend->exchanges();
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        const Exchange& exchange = exchanges[i];
        if (i + 1 < exchanges.size() && exchanges[i + 1].written == exchange.written)
            continue; // resent
        const BYTE length = exchange.written[2];
        const DWORD address = exchange.written[5] | exchange.written[6] << 8 | exchange.written[7] << 16 |
                              static_cast<DWORD>(exchange.written[8]) << 24;
        const bool accepted = exchange.writeOk && exchange.readOk && replyByte(exchange, 0) == HIDCMD_READ &&
                              exchange.received >= 2u + length;
        if (!accepted || address != KRAM_TABLE_ADDR + table.size()) {
            whole = false;
            break;
        }
        table.insert(table.end(), exchange.reply.begin() + 3, exchange.reply.begin() + 3 + length);
    }
    const KramReadStatus readStatus = kramReadStatus(read);
    if (readStatus == KramReadStatus::Read || readStatus == KramReadStatus::Partial) {
        FUZZ_CHECK(whole);
        std::vector<DeviceMacro> expected;
        const KramParseStatus status = parseKramTable(table, expected);
        FUZZ_CHECK(status == (readStatus == KramReadStatus::Read ? KramParseStatus::Complete
                                                                 : KramParseStatus::Partial));
        FUZZ_CHECK(theDeviceMacros == expected);
    } else {
        FUZZ_CHECK(theDeviceMacros == before);
        FUZZ_CHECK(readStatus == KramReadStatus::Empty || !read.message().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input({data, size});
    const std::uint8_t mode = input.byte();
    // A path remembered from the run before would skip this run's enumeration.
    ForgetHidDevicePath(kTarget);
    const auto backend = std::make_shared<ScriptedHidBackend>(input, HID_VID, PID_DORLANITE);
    platform::setHidBackendForTesting(backend);
    switch (mode % 5) {
    case 0:
        fuzzRead(input, backend);
        break;
    case 1:
        fuzzWrite(input, backend);
        break;
    case 2:
        fuzzLeds(input, backend);
        break;
    case 3:
        fuzzCommands(input, backend);
        break;
    default:
        fuzzKramRead(input, backend);
    }
    platform::setHidBackendForTesting(nullptr);
    return 0;
}
