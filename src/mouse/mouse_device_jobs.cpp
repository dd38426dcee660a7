#include "mouse/mouse_device_jobs.h"

#include "device/kram_table.h"
#include "devicepage/device_jobs.h"
#include "mouse/settings_by_page.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

#include <array>

#include <QObject>

namespace {

constexpr BlockPlace kTablePlace = blockPlaceOf(PROFILE_TABLE_SEQUENCE);
const QString kProfileNoteKey = QStringLiteral("activeProfile=");

// What a table write leaves with its record: the profile that it selects at its end.
QString profileNote(int activeProfile) {
    return kProfileNoteKey + QString::number(activeProfile);
}

std::optional<int> profileOfNote(const std::optional<QString>& note) {
    if (!note || !note->startsWith(kProfileNoteKey))
        return std::nullopt;
    bool ok = false;
    const int profile = note->mid(kProfileNoteKey.size()).trimmed().toInt(&ok);
    return ok && isProfileNumber(profile) ? std::optional<int>(profile) : std::nullopt;
}

BlockOptions optionsWith(const CancelCheck& cancelled) {
    BlockOptions options;
    options.cancelled = cancelled;
    return options;
}

// cutNote, where given, receives the note of the cut write of this unit that the table read
// shows (block_write_record.h), nothing when it shows none.
Result<ProfileTable> readTable(CDeviceUpdate& device, const CancelCheck& cancelled,
                               std::optional<QString>* cutNote = nullptr, QString* serialNumber = nullptr) {
    ProfileTableImage image{};
    const BlockResult result =
        ReadBlock(device.Target(), REGION_DATAFLASH, PROFILE_TABLE_ADDR, image, optionsWith(cancelled));
    if (!result)
        return Result<ProfileTable>::failed(result.message);
    if (cutNote != nullptr)
        *cutNote = CutBlockWriteNote({device.Target(), result.serialNumber}, kTablePlace, image);
    if (serialNumber != nullptr)
        *serialNumber = result.serialNumber;
    return ProfileTable::decode(image);
}

// The window has no APPLY: it writes again what it shows at the user's next step.
QString writtenAgainText() {
    return QObject::tr(
        "Nothing is written again by itself: your next change, a LOAD, or a click on a settings "
        "tab (which reads the mouse again) writes them again. Do that before using the mouse's "
        "profiles.");
}

QString notReadMessage(const QString& why) {
    return QObject::tr("The mouse's settings could not be read whole, so nothing was written to it. %1")
        .arg(why);
}

std::optional<DWORD> readRegisterValue(CDeviceUpdate& device, BYTE reg) {
    std::array<BYTE, MOUSE_REGISTER_SIZE> value{};
    if (!device.ReadRegister(getRegisterPacket(reg), value))
        return std::nullopt;
    return platform::getU32(value, 0);
}

void setRegister(CDeviceUpdate& device, BYTE reg, DWORD value) {
    // The mouse answers register writes with nothing worth checking.
    device.SendCommand(setRegisterPacket(reg, value));
}

// How a table write ends: with the commit that follows it (its record stands until then),
// and which profile it selects at its end.
struct TableWriteEnd {
    bool committed = false;
    std::optional<int> activeProfile;
};

// Erase and pieces, no finishing command: the callers send what has to come between.
MouseWriteOutcome writeTable(CDeviceUpdate& device, const ProfileTable& table, int erasePauseMs,
                             const CancelCheck& cancelled, const TableWriteEnd& end) {
    const ProfileTableImage image = table.encode();
    BlockWriteSequence sequence = PROFILE_TABLE_SEQUENCE;
    sequence.pauseAfterEraseMs = erasePauseMs;
    BlockWritePlan plan = BlockWritePlan::of(sequence, image);
    plan.finish.reset();
    plan.finishedLater = end.committed;
    if (end.activeProfile)
        plan.recordNote = profileNote(*end.activeProfile);
    const BlockResult result = WriteBlock(device.Target(), plan, optionsWith(cancelled));
    if (!result)
        return MouseWriteOutcome::failed(
            QObject::tr("The mouse's settings were not written completely: %1 %2")
                .arg(result.message, writtenAgainText()),
            {}, MouseWriteFault{result.stage != BlockStage::Open, std::nullopt});
    return MouseWritten{table, table.slotRecords[0].settings};
}

MouseWriteOutcome notRead(const Result<WriteBase>& read) {
    return MouseWriteOutcome::failed(notReadMessage(read.message()));
}

// The table a write or load starts from: the mouse's, or the kept one where the mouse's has
// lost its slots (writeBaseFor).
Result<WriteBase> readWriteBase(CDeviceUpdate& device, const std::optional<ProfileTable>& kept,
                                const CancelCheck& cancelled) {
    std::optional<QString> cutNote;
    const Result<ProfileTable> read = readTable(device, cancelled, &cutNote);
    if (!read)
        return read.failure();
    return writeBaseFor(read.value(), kept, cutNote.has_value());
}

// The mouse takes the written table at the commit. Unanswered, the write did not end: its
// record stays, so the next read takes the table as cut.
MouseWriteOutcome commitTable(CDeviceUpdate& device, const CancelCheck& cancelled,
                              const MouseWritten& written) {
    BlockWritePlan commit;
    // Its acceptance ends the table's write: the record the table's pieces left goes.
    commit.addBlock(kTablePlace);
    commit.finish = BlockFinish{PROFILE_TABLE_SEQUENCE.finishCode, MOUSE_COMMIT_PAUSE_MS};
    const BlockResult result = WriteBlock(device.Target(), commit, optionsWith(cancelled));
    if (!result)
        return MouseWriteOutcome::failed(
            QObject::tr("The mouse's settings were not written completely: the mouse did not answer the "
                        "command that finishes the write (sent %1 times), so the write did not finish. %2")
                .arg(result.attempts)
                .arg(writtenAgainText()),
            {}, MouseWriteFault{true, written.table});
    return written;
}

} // namespace

Result<MouseRead> readMouse(CDeviceUpdate& device, const CancelCheck& cancelled, bool withMacros,
                            bool withDpiStage, const QString& keptMacroStore) {
    const Result<DWORD> version = device.ReadFirmwareVersion(cancelled);
    if (!version)
        return version.failure();
    MouseRead read;
    read.firmwareVersion = version.value();

    if (const std::optional<DWORD> profile = readRegisterValue(device, MOUSEREG_PROFILE))
        read.profileRegister = *profile;

    std::optional<QString> cutNote;
    read.table = readTable(device, cancelled, &cutNote, &read.serialNumber);
    read.tableWriteCut = cutNote.has_value();
    read.profileOfCutWrite = profileOfNote(cutNote);
    if (withMacros) {
        read.macros = ReadDeviceMacroList(device, device.Target(), KRAM_CAPACITY_MOUSE, keptMacroStore,
                                          optionsWith(cancelled));
    }
    if (withDpiStage)
        read.dpiStage = readDpiStage(device);
    return read;
}

std::optional<DWORD> readDpiStage(CDeviceUpdate& device) {
    return readRegisterValue(device, MOUSEREG_DPI_STAGE);
}

MouseWriteOutcome applyToMouse(CDeviceUpdate& device, const ApplyRequest& request,
                               const CancelCheck& cancelled) {
    setRegister(device, MOUSEREG_1F, 1);
    const Result<WriteBase> read = readWriteBase(device, request.kept, cancelled);
    if (!read)
        return notRead(read);
    const WriteBase& base = read.value();
    const ProfileTable& table = base.table;
    const MouseSettings pending =
        request.keepSlot ? slotSettingsOrDefault(table, 0, request.tag, request.edited) : request.edited;
    setRegister(device, MOUSEREG_PROFILE, 0);
    ProfileTable out = withSlotReplaced(table, 0, request.tag, pending);
    if (!request.profileLoading)
        propagateProfileCycles(out, request.edited, 0);
    // The table, its registers and its commit are one write for the program's end.
    BlockWriteInProgress wholeWrite;
    wholeWrite.start();
    MouseWriteOutcome outcome = writeTable(device, out, MOUSE_TABLE_ERASE_PAUSE_MS, cancelled,
                                           TableWriteEnd{true, request.activeProfile});
    if (!outcome)
        return outcome;
    // SAVE ALL: the working slot is selected again for the commit, whatever came before.
    setRegister(device, MOUSEREG_PROFILE, 0);
    outcome = commitTable(device, cancelled, outcome.value());
    // A table the mouse did not take leaves it on the working slot, as a cut write does.
    if (outcome)
        setRegister(device, MOUSEREG_PROFILE, static_cast<DWORD>(request.activeProfile));
    return outcome;
}

MouseWriteOutcome saveProfile(CDeviceUpdate& device, const SaveRequest& request,
                              const CancelCheck& cancelled) {
    const Result<WriteBase> read = readWriteBase(device, request.kept, cancelled);
    if (!read)
        return notRead(read);
    const WriteBase& base = read.value();
    const ProfileTable& table = base.table;
    const int slot = profileSlotFor(request.profile);
    MouseSettings pending = slotSettingsOrDefault(table, slot, request.tag, request.edited);
    copySavedFields(pending, request.edited, request.pageIndex);
    setRegister(device, MOUSEREG_PROFILE, static_cast<DWORD>(slot));
    platform::Clock::sleepMs(MOUSE_SAVE_SELECT_PAUSE_MS);
    // The table, its registers and its commit are one write for the program's end.
    BlockWriteInProgress wholeWrite;
    wholeWrite.start();
    MouseWriteOutcome outcome = writeTable(device, withSlotReplaced(table, slot, request.tag, pending),
                                           MOUSE_SAVE_ERASE_PAUSE_MS, cancelled, TableWriteEnd{false, slot});
    // SAVE leaves the working slot as it was.
    if (outcome)
        outcome->deviceSlot = table.slotRecords[0].settings;
    return outcome;
}

MouseWriteOutcome writeDefaults(CDeviceUpdate& device, const DefaultRequest& request,
                                const CancelCheck& cancelled) {
    setRegister(device, MOUSEREG_1F, 1);
    const Result<WriteBase> read = readWriteBase(device, request.kept, cancelled);
    if (!read)
        return notRead(read);
    const WriteBase& base = read.value();
    ProfileTable out = base.table;
    if (request.everySlot)
        setEverySlot(out, request.tag, request.reset);
    else
        out = withSlotReplaced(out, 0, request.tag, request.reset);
    setRegister(device, MOUSEREG_PROFILE, 0);
    // The table, its registers and its commit are one write for the program's end.
    BlockWriteInProgress wholeWrite;
    wholeWrite.start();
    MouseWriteOutcome outcome =
        writeTable(device, out, MOUSE_TABLE_ERASE_PAUSE_MS, cancelled, TableWriteEnd{true, std::nullopt});
    if (!outcome)
        return outcome;
    return commitTable(device, cancelled, outcome.value());
}

MouseCommitOutcome commitMouse(CDeviceUpdate& device, const std::optional<ProfileTable>& kept,
                               const CancelCheck& cancelled) {
    setRegister(device, MOUSEREG_1F, 1);
    BlockWriteInProgress wholeWrite;
    wholeWrite.start();
    std::optional<MouseWritten> rewritten;
    // A commit would end a write whose table is known to be cut: the table is written first.
    std::optional<QString> cutNote;
    const Result<ProfileTable> table = readTable(device, cancelled, &cutNote);
    if (!table)
        return MouseCommitOutcome::failed(notReadMessage(table.message()));
    if (cutNote) {
        const WriteBase base = writeBaseFor(table.value(), kept, true);
        setRegister(device, MOUSEREG_PROFILE, 0);
        MouseWriteOutcome outcome = writeTable(device, base.table, MOUSE_TABLE_ERASE_PAUSE_MS, cancelled,
                                               TableWriteEnd{true, std::nullopt});
        if (!outcome)
            return MouseCommitOutcome::failed(outcome.message(), {}, *outcome.detail());
        rewritten = outcome.value();
    }
    // Without a rewrite the mouse holds the table as read.
    const MouseWriteOutcome committed =
        commitTable(device, cancelled,
                    rewritten.value_or(MouseWritten{table.value(), table.value().slotRecords[0].settings}));
    if (!committed)
        return MouseCommitOutcome::failed(committed.message(), {}, *committed.detail());
    return rewritten;
}

Result<LoadedProfile> loadProfile(CDeviceUpdate& device, DWORD tag, int profile,
                                  const MouseSettings& previous, const std::optional<ProfileTable>& kept,
                                  const CancelCheck& cancelled) {
    const Result<WriteBase> read = readWriteBase(device, kept, cancelled);
    if (!read)
        return read.failure();
    const ProfileTable& table = read->table;
    return LoadedProfile{slotSettingsOrDefault(table, 0, tag, previous),
                         slotSettingsOrDefault(table, profileSlotFor(profile), tag, previous)};
}
