// The block routine and the LED command against a device whose every reply, length, echo,
// time-out and unplug comes from the input. From the exchanges the backend kept, the target
// works out what the program must have concluded: a read is whole and carries the bytes of
// the accepted replies, or changes nothing; a write reports success only when every packet
// was accepted, and sends nothing after a packet that was not. Writes go out in the order of
// their plan, key maps and the macro store with their head last or in address order; the flash
// the exchanges leave behind, cut at any packet, is judged as the damaged-block rules promise:
// a key map cut with its head last is found cut, one cut in address order is found cut where a
// counted record is erased under its written head, a cut macro store has no magic, and a cut
// mouse table is rebuilt from its kept copy without a record half old and half new.
#include "app/led_switches.h"
#include "device/block_transfer.h"
#include "device/device_update.h"
#include "device/keymap_block_check.h"
#include "device/kram_table.h"
#include "fuzz_input.h"
#include "keyboards/full_reprogram_block.h"
#include "keyboards/split_reprogram_block.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_reprogram_block.h"
#include "mouse/profile_table.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "scripted_hid_backend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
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

// An erase or write piece counts as accepted when the reply's status is set.
bool statusSet(const Exchange& exchange) {
    return exchange.writeOk && exchange.readOk && exchange.received >= 2 && replyByte(exchange, 1) != 0;
}

// Checks a block write against the packets its plan must send, the finishing command (when
// there is one) last; returns whether every packet was accepted.
bool checkWrite(const std::vector<Exchange>& exchanges, const std::vector<HID_CMD_PACKET>& expected,
                bool finished, int resendLimit, const BlockResult& result) {
    std::vector<Run> runs;
    FUZZ_CHECK(splitRuns(exchanges, expected, runs));
    const auto accepted = [&](std::size_t r, const Exchange& exchange) {
        if (finished && r + 1 == expected.size())
            return exchange.writeOk && exchange.readOk;
        return statusSet(exchange);
    };
    const bool whole = checkRuns(exchanges, expected, runs, resendLimit, accepted);
    FUZZ_CHECK(result.ok() == whole);
    FUZZ_CHECK(result.ok() == result.message.isEmpty());
    return whole;
}

// The packets of data written at address: in address order, or with its first piece last.
void addPieces(std::vector<HID_CMD_PACKET>& packets, BYTE region, DWORD address, std::span<const BYTE> data,
               bool headLast) {
    const std::size_t head = headLast && data.size() > FLASH_PIECE_MAX ? FLASH_PIECE_MAX : 0;
    for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(data.size() - head)))
        packets.push_back(writePacket(region, static_cast<DWORD>(address + head + piece.offset),
                                      data.subspan(head + piece.offset, piece.length)));
    if (head != 0)
        packets.push_back(writePacket(region, address, data.first(head)));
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
    checkWrite(backend->exchanges(), expected, true, options.resendLimit, result);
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
            FUZZ_CHECK(read.value() == std::min(reply.received, info.size()));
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

// Flash that a write may have changed, and what the device did with the packets: with
// acceptedOnly it carried out only those it accepted, else every packet it was sent (the
// reply may be what got lost). The rules must hold either way.
struct FlashArea {
    BYTE region = REGION_DATAFLASH;
    DWORD address = 0;
    std::vector<BYTE> bytes;
};

// An erase packet and the bytes of the area it clears.
struct EraseEffect {
    HID_CMD_PACKET packet{};
    DWORD from = 0;
    DWORD to = 0;
};

// What the packets that were carried out did to the area: whether an erase cleared it, and
// where the write pieces that landed in it end.
struct Replayed {
    bool erased = false;
    std::size_t writtenEnd = 0;
};

Replayed replay(FlashArea& area, const std::vector<Exchange>& exchanges, std::span<const EraseEffect> erases,
                bool acceptedOnly) {
    Replayed replayed;
    const auto land = [&](DWORD address, BYTE value) {
        if (address < area.address || address - area.address >= area.bytes.size())
            return false;
        area.bytes[address - area.address] = value;
        return true;
    };
    for (const Exchange& exchange : exchanges) {
        if (!(acceptedOnly ? statusSet(exchange) : exchange.writeOk))
            continue;
        for (const EraseEffect& erase : erases) {
            if (!sends(exchange, erase.packet))
                continue;
            for (DWORD address = erase.from; address < erase.to; ++address)
                replayed.erased = land(address, 0xFF) || replayed.erased;
        }
        const std::span<const BYTE> packet = std::span<const BYTE>(exchange.written).subspan(1);
        if (packet[0] != HIDCMD_WRITE || packet[2] != area.region)
            continue;
        const DWORD address = platform::getU32(packet, 4);
        for (std::size_t i = 0; i < std::min<std::size_t>(packet[1], FLASH_PIECE_MAX); ++i) {
            if (land(static_cast<DWORD>(address + i), packet[FLASH_PIECE_HEADER_SIZE + i]))
                replayed.writtenEnd =
                    std::max<std::size_t>(replayed.writtenEnd, address + i + 1 - area.address);
        }
    }
    return replayed;
}

bool allErased(std::span<const BYTE> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 0xFF; });
}

// Bytes of a block from the input: a pattern with a run of erased bytes, as unused space may be.
std::vector<BYTE> patternBytes(FuzzInput& input, std::size_t size) {
    const BYTE start = input.byte();
    const BYTE step = input.byte();
    const std::size_t erasedFrom = input.u16();
    const std::size_t erasedTo = erasedFrom + input.u16();
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i >= erasedFrom && i < erasedTo ? BYTE{0xFF} : static_cast<BYTE>(start + i * step);
    return bytes;
}

// A valid key map: the layout's magic and a count, and no counted record erased.
std::vector<BYTE> keyMapImage(FuzzInput& input, const KeyMapBlockLayout& layout, std::size_t size) {
    std::vector<BYTE> image = patternBytes(input, size);
    std::copy(layout.magic.begin(), layout.magic.end(), image.begin());
    const std::size_t count = input.u16() % (layout.recordCountMax + 1);
    platform::putU16(image, layout.countOffset, static_cast<WORD>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = layout.recordsOffset + i * layout.recordSize;
        if (allErased(std::span(image).subspan(offset, layout.recordSize)))
            image[offset] = 0;
    }
    return image;
}

struct KeyMapBlock {
    BlockWriteSequence sequence;
    KeyMapBlockLayout layout;
    std::vector<BYTE> before; // the device's block before the write
    std::vector<BYTE> image;
};

// Whether a record counted by image's head is erased whole in block.
bool countedRecordErased(std::span<const BYTE> block, std::span<const BYTE> image,
                         const KeyMapBlockLayout& layout) {
    const std::size_t count =
        std::min<std::size_t>(platform::getU16(image, layout.countOffset), layout.recordCountMax);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = layout.recordsOffset + i * layout.recordSize;
        if (offset + layout.recordSize <= block.size() && allErased(block.subspan(offset, layout.recordSize)))
            return true;
    }
    return false;
}

// A key-map write as the pages make it: one block, or the NumPad's two layers in one plan,
// each with its head last, or in address order as a device whose storage keeps its own order
// may take it. Whatever packet the write stops at, every block is the old one, the new one,
// erased, or found cut: with its head last always, in address order where a record its new
// head counts is still erased (a block whose counted records all arrived is whole by its
// content); and a write reported whole left the new one.
void fuzzKeyMapWrite(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 4);
    const PieceOrder order = input.byte() % 4 == 0 ? PieceOrder::InOrder : PieceOrder::HeadLast;
    std::vector<KeyMapBlock> blocks;
    const auto add = [&](BlockWriteSequence sequence, const KeyMapBlockLayout& layout, std::size_t size) {
        // The pauses only wait for the device.
        sequence.pauseAfterEraseMs = 0;
        sequence.pauseAfterFinishMs = 0;
        KeyMapBlock block{sequence, layout, {}, {}};
        block.before = input.byte() & 1 ? keyMapImage(input, layout, size) : std::vector<BYTE>(size, 0xFF);
        block.image = keyMapImage(input, layout, size);
        blocks.push_back(std::move(block));
    };
    switch (input.byte() % 4) {
    case 0:
        add(FULL_REPROGRAM_SEQUENCE, FULL_KEYMAP_LAYOUT, FULL_REPROGRAM_BLOCK_SIZE);
        break;
    case 1:
        add(splitLayerSequence(input.byte() % SPLIT_LAYER_COUNT), SPLIT_KEYMAP_LAYOUT,
            SPLIT_REPROGRAM_BLOCK_SIZE);
        break;
    case 2:
        add(keypadLayerWriteSequence(KeypadKind::BleNumPad, 0), keypadKeyMapLayout(KeypadKind::BleNumPad),
            KEYPAD_REPROGRAM_BLOCK_SIZE);
        break;
    default: {
        const std::size_t first = input.byte() % 2;
        const std::size_t count = 1 + input.byte() % 2;
        for (std::size_t layer = first; layer < first + count; ++layer)
            add(keypadLayerWriteSequence(KeypadKind::NumPad, layer % 2),
                keypadKeyMapLayout(KeypadKind::NumPad), KEYPAD_REPROGRAM_BLOCK_SIZE);
    }
    }
    BlockWritePlan plan;
    for (const KeyMapBlock& block : blocks)
        plan.append(block.sequence, block.image, order);
    const BlockResult result = WriteBlock(kTarget, plan, options);

    std::vector<HID_CMD_PACKET> expected;
    for (const KeyMapBlock& block : blocks) {
        const BlockWriteSequence& sequence = block.sequence;
        expected.push_back(erasePacket(sequence.region, sequence.eraseLength, sequence.eraseAddress));
        addPieces(expected, sequence.region, sequence.writeAddress, block.image,
                  order == PieceOrder::HeadLast);
    }
    expected.push_back(commandPacket(blocks.back().sequence.finishCode));
    checkWrite(backend->exchanges(), expected, true, options.resendLimit, result);

    for (const KeyMapBlock& block : blocks) {
        const BlockWriteSequence& sequence = block.sequence;
        const DWORD end = static_cast<DWORD>(sequence.writeAddress + block.image.size());
        const EraseEffect erase{erasePacket(sequence.region, sequence.eraseLength, sequence.eraseAddress),
                                sequence.writeAddress, end};
        for (const bool acceptedOnly : {false, true}) {
            FlashArea flash{sequence.region, sequence.writeAddress, block.before};
            replay(flash, backend->exchanges(), std::span(&erase, 1), acceptedOnly);
            const bool settled =
                flash.bytes == block.before || flash.bytes == block.image || allErased(flash.bytes);
            const bool cut = order == PieceOrder::HeadLast
                                 ? !settled
                                 : !settled && countedRecordErased(flash.bytes, block.image, block.layout);
            FUZZ_CHECK(IsCutKeyMapBlock(flash.bytes, block.layout) == cut);
            if (result.ok())
                FUZZ_CHECK(flash.bytes == block.image);
        }
    }
}

// A macro-store rewrite: erases, the table with its magic last, the finish. A rewrite reported
// whole reads back as the macros written; one that stopped leaves the old store, the new one,
// or a store without its magic, which reads as empty.
void fuzzKramWrite(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 4);
    const auto macrosFrom = [&input] {
        std::vector<DeviceMacro> macros(input.byte() % 4);
        for (DeviceMacro& macro : macros) {
            macro.repeat = static_cast<std::int16_t>(input.u16());
            macro.name[0] = static_cast<char>(input.byte());
            macro.items.resize(input.byte() % 6);
            for (DeviceMacroItem& item : macro.items) {
                item.word = input.u16();
                item.delay = input.u16();
                // The short form keeps no data bytes.
                if (!isShortMacroItem(item.word))
                    item.data[0] = input.byte();
            }
            macro.itemCount = macro.items.empty() && input.byte() & 1 ? DEVICE_MACRO_NO_STEPS
                                                                      : static_cast<WORD>(macro.items.size());
        }
        return macros;
    };
    const auto storeOf = [](const std::vector<DeviceMacro>& macros) {
        std::vector<BYTE> store(KRAM_MAGIC_SIZE);
        platform::putU32(store, 0, KRAM_MAGIC);
        const std::vector<BYTE> image = buildKramImage(macros);
        store.insert(store.end(), image.begin(), image.end());
        return image.empty() ? std::vector<BYTE>{} : store;
    };
    const std::vector<BYTE> before = storeOf(macrosFrom());
    theDeviceMacros = macrosFrom();
    const std::vector<DeviceMacro> macros = theDeviceMacros;
    const UINT capacity = input.byte() & 1 ? KRAM_CAPACITY_MOUSE : input.u16();
    CDeviceUpdate update;
    update.SetTarget(kTarget);
    const BlockResult result = update.RewriteKramTable(capacity, options);
    if (kramWriteProblem(macros, capacity)) {
        FUZZ_CHECK(result.fault == BlockFault::BadRequest && backend->exchanges().empty());
        return;
    }

    const std::vector<BYTE> store = storeOf(macros);
    std::vector<HID_CMD_PACKET> expected;
    std::vector<EraseEffect> erases;
    for (const DWORD address : kramEraseAddresses(kramTableSize(macros), KRAM_ERASE_STEP)) {
        erases.push_back({erasePacket(REGION_DATAFLASH, KRAM_ERASE_STEP, address), address,
                          static_cast<DWORD>(address + KRAM_ERASE_STEP)});
        expected.push_back(erases.back().packet);
    }
    if (!store.empty()) {
        addPieces(expected, REGION_DATAFLASH, KRAM_TABLE_ADDR + KRAM_MAGIC_SIZE,
                  std::span(store).subspan(KRAM_MAGIC_SIZE), false);
        addPieces(expected, REGION_DATAFLASH, KRAM_TABLE_ADDR, std::span(store).first(KRAM_MAGIC_SIZE),
                  false);
    }
    expected.push_back(commandPacket(HIDCMD_APPLY));
    checkWrite(backend->exchanges(), expected, true, options.resendLimit, result);

    const std::size_t size = std::max({before.size(), store.size(), KRAM_READ_HEAD_SIZE});
    for (const bool acceptedOnly : {false, true}) {
        FlashArea flash{REGION_DATAFLASH, KRAM_TABLE_ADDR, before};
        flash.bytes.resize(size, 0xFF);
        const std::vector<BYTE> untouched = flash.bytes;
        replay(flash, backend->exchanges(), erases, acceptedOnly);
        const bool isNew = std::equal(store.begin(), store.end(), flash.bytes.begin()) &&
                           (!store.empty() || platform::getU32(flash.bytes, 0) == 0xFFFFFFFF);
        FUZZ_CHECK(flash.bytes == untouched || isNew || platform::getU32(flash.bytes, 0) != KRAM_MAGIC);
        if (!result.ok())
            continue;
        FUZZ_CHECK(isNew);
        std::vector<DeviceMacro> read;
        const KramParseStatus status = parseKramTable(flash.bytes, read);
        FUZZ_CHECK(status == (macros.empty() ? KramParseStatus::NoMagic : KramParseStatus::Complete));
        if (!macros.empty())
            FUZZ_CHECK(read == macros);
    }
}

ProfileTable tableFrom(FuzzInput& input, bool withOwner) {
    const std::vector<BYTE> bytes = patternBytes(input, PROFILE_TABLE_SIZE);
    ProfileTableImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    if (withOwner) {
        platform::putU16(image, PROFILE_TABLE_OWNER_OFFSET, PID_JOSTREL);
        platform::putU16(image, PROFILE_TABLE_OWNER_OFFSET + 2, HID_VID);
    } else {
        platform::putU32(image, PROFILE_TABLE_OWNER_OFFSET, PROFILE_TABLE_ERASED_WORD);
    }
    return ProfileTable::decode(image);
}

// The mouse's profile table, written in address order as the mouse jobs write it, then read
// back: a table the write cut is rebuilt from the kept copy, when there is one that names its
// owner; what the cut write had written stays, from the cut on the kept copy's bytes come
// back, and no slot's record is part the new one and part the kept one.
void fuzzProfileTableWrite(FuzzInput& input, const std::shared_ptr<ScriptedHidBackend>& backend) {
    BlockOptions options;
    options.resendLimit = static_cast<int>(input.byte() % 4);
    const ProfileTable before = tableFrom(input, true);
    // The kept copy: none, the table as read before, or another one, naming its owner or not.
    std::optional<ProfileTable> kept;
    bool keptNamesOwner = true;
    switch (input.byte() % 4) {
    case 0:
        keptNamesOwner = false;
        break;
    case 1:
        kept = before;
        break;
    default:
        keptNamesOwner = input.byte() & 1;
        kept = tableFrom(input, keptNamesOwner);
    }
    const MouseSettings settings = tableFrom(input, true).slotRecords[0].settings;
    const DWORD tag = input.byte() & 1 ? ProfileTag(HID_VID, PID_JOSTREL) : DWORD{input.u16()};
    const ProfileTable table = withSlotReplaced(before, input.byte() % PROFILE_SLOT_COUNT, tag, settings);
    const ProfileTableImage image = table.encode();
    BlockWriteSequence sequence = PROFILE_TABLE_SEQUENCE;
    sequence.pauseAfterEraseMs = 0;
    BlockWritePlan plan = BlockWritePlan::of(sequence, image);
    plan.finish.reset();
    const BlockResult result = WriteBlock(kTarget, plan, options);

    const HID_CMD_PACKET erasePiece =
        erasePacket(sequence.region, sequence.eraseLength, sequence.eraseAddress);
    std::vector<HID_CMD_PACKET> expected{erasePiece};
    addPieces(expected, sequence.region, sequence.writeAddress, image, false);
    checkWrite(backend->exchanges(), expected, false, options.resendLimit, result);

    const ProfileTableImage old = before.encode();
    const EraseEffect erase{erasePiece, PROFILE_TABLE_ADDR, PROFILE_TABLE_ADDR + PROFILE_TABLE_SIZE};
    for (const bool acceptedOnly : {false, true}) {
        FlashArea flash{sequence.region, PROFILE_TABLE_ADDR, {old.begin(), old.end()}};
        const Replayed replayed = replay(flash, backend->exchanges(), std::span(&erase, 1), acceptedOnly);
        // The pieces go out in address order: those that arrived end at the cut. The flash
        // reads erased from erasedFrom on, which may come before the cut.
        const std::size_t cut = replayed.writtenEnd;
        std::size_t erasedFrom = PROFILE_TABLE_SIZE;
        while (erasedFrom > 0 && flash.bytes[erasedFrom - 1] == 0xFF)
            --erasedFrom;
        ProfileTableImage readImage{};
        std::copy(flash.bytes.begin(), flash.bytes.end(), readImage.begin());
        const ProfileTable read = ProfileTable::decode(readImage);
        const WriteBase base = writeBaseFor(read, kept);
        const bool cutShort = replayed.erased && cut < PROFILE_TABLE_SIZE;
        FUZZ_CHECK(base.restored == (cutShort && keptNamesOwner));
        if (result.ok())
            FUZZ_CHECK(read == table);
        if (!base.restored) {
            FUZZ_CHECK(base.table == read);
            continue;
        }
        const ProfileTableImage restored = base.table.encode();
        const ProfileTableImage keptImage = kept->encode();
        for (std::size_t slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
            const std::size_t start = profileSlotOffset(slot);
            const std::size_t end = start + PROFILE_SLOT_TAIL_OFFSET;
            const auto same = [&](const ProfileTableImage& other, std::size_t from, std::size_t to) {
                return std::equal(restored.begin() + from, restored.begin() + to, other.begin() + from);
            };
            // The record (tag and settings) comes whole from one table.
            FUZZ_CHECK(same(image, start, end) || same(keptImage, start, end));
            if (end <= erasedFrom)
                FUZZ_CHECK(same(image, start, end));
            if (start >= cut)
                FUZZ_CHECK(same(keptImage, start, end));
            for (std::size_t i = end; i < start + PROFILE_SLOT_SIZE; ++i) {
                FUZZ_CHECK(i >= erasedFrom || restored[i] == image[i]);
                FUZZ_CHECK(i < cut || restored[i] == keptImage[i]);
                FUZZ_CHECK(restored[i] == image[i] || restored[i] == keptImage[i]);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input({data, size});
    // The pauses of a write sequence only wait for a device.
    platform::Clock::setScaleForTesting(1e-9);
    const std::uint8_t mode = input.byte();
    // A path remembered from the run before would skip this run's enumeration.
    ForgetHidDevicePath(kTarget);
    const auto backend = std::make_shared<ScriptedHidBackend>(input, HID_VID, PID_DORLANITE);
    platform::setHidBackendForTesting(backend);
    using Mode = void (*)(FuzzInput&, const std::shared_ptr<ScriptedHidBackend>&);
    constexpr std::array<Mode, 8> modes{fuzzRead,     fuzzWrite,       fuzzLeds,      fuzzCommands,
                                        fuzzKramRead, fuzzKeyMapWrite, fuzzKramWrite, fuzzProfileTableWrite};
    modes[mode % modes.size()](input, backend);
    platform::setHidBackendForTesting(nullptr);
    return 0;
}
