/*
 * Coordinates a key-map device page's reads, writes and leave commands so they never overlap.
 * While a read runs, edit commands and APPLY requests wait in m_held and replay in order once the
 * read is taken, or are dropped if it is not. APPLY requests pass through m_apply, which hands out
 * one scope at a time. StartKeyMapWrite runs the job, and KeyMapWriteEnded keeps or holds the
 * written images, starts the next queued scope and finally releases afterWritten callbacks and
 * leave commands held during the write. The rest restores damaged maps, reads the version, checks
 * the boot-loader owner and drives the data-file dialogs.
 */
#include "devicepage/ui/key_map_page.h"

#include "device/kept_block.h"
#include "platform/command_ids.h"
#include "platform/profile_settings.h"
#include "platform/prompts.h"

#include <algorithm>

void KeyMapPage::ShowKeyMapWriteFailure(const BlockResult& result) {
    platform::prompts().message(result.message, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

void KeyMapPage::ShowFileFailure(const QString& message) {
    platform::prompts().message(message, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

// With no unapplied edit no prompt appears; otherwise any answer other than Yes or No, such as
// Cancel or closing the prompt, falls to Stay.
KeyMapPage::LeaveChoice KeyMapPage::AskToApplyBeforeLeaving() {
    if (!KeyMapChanged())
        return LeaveChoice::Unchanged;
    switch (platform::prompts().message(QStringLiteral("Your data has changed. Do you want to apply?"),
                                        platform::PromptButtons::YesNoCancel,
                                        platform::PromptIcon::Question)) {
    case platform::PromptAnswer::Yes:
        return LeaveChoice::Apply;
    case platform::PromptAnswer::No:
        return LeaveChoice::Discard;
    default:
        return LeaveChoice::Stay;
    }
}

// The apply command is posted rather than run here, so the page handles it as it would a click.
void KeyMapPage::MinimiseAskingToApply(UINT applyCommand) {
    switch (AskToApplyBeforeLeaving()) {
    case LeaveChoice::Apply:
        platform::PostCommand(this, applyCommand);
        PostToHub(IDC_HUB_TO_TRAY);
        return;
    case LeaveChoice::Unchanged:
    case LeaveChoice::Discard:
        PostToHub(IDC_HUB_TO_TRAY);
        return;
    case LeaveChoice::Stay:
        return;
    }
}

bool KeyMapPage::OnCommand(UINT id) {
    // Returning true stops the base from acting on it; the id comes back through KeyMapWritesDone
    // once every write has ended.
    if (IsApplying() && m_leaveIds.contains(id)) {
        // A second click while the first waits is the same request: it would ask twice.
        if (std::find(m_heldForWrite.begin(), m_heldForWrite.end(), id) == m_heldForWrite.end())
            m_heldForWrite.push_back(id);
        return true;
    }
    // Commands not marked as edits, or arriving with no read running, go straight to the base.
    if (!IsReadingKeyMap() || !m_heldIds.contains(id))
        return DevicePage::OnCommand(id);
    // The replay calls the base directly, not this OnCommand, so a replayed edit is never held a
    // second time.
    m_held.emplace_back([this, id] { DevicePage::OnCommand(id); });
    return true;
}

void KeyMapPage::AfterKeyMapRead(std::function<void()> action) {
    if (IsReadingKeyMap())
        m_held.push_back(std::move(action));
    else
        action();
}

// When the read did not bring the map whole, a write held behind it also ends as failed: its queue
// entry closes, its afterWritten callbacks go and held leave commands rerun.
void KeyMapPage::KeyMapReadEnded(bool taken) {
    // Cleared first, so a write started from here sees no held write left behind.
    const std::optional<int> write = std::exchange(m_heldWrite, std::nullopt);
    if (!taken) {
        m_held.clear();
        if (write) {
            m_apply.Finished(false);
            m_afterWritten.clear();
            KeyMapWritesDone();
        }
        return;
    }
    // The held write starts before the held actions, so an APPLY among them queues behind it in
    // m_apply.
    if (write)
        StartKeyMapWrite(*write);
    // One of them may start another read: the rest wait for that one.
    while (!m_held.empty() && !IsReadingKeyMap()) {
        const std::function<void()> action = std::move(m_held.front());
        m_held.pop_front();
        action();
    }
}

// A request made during a read replays this whole method afterwards, so its callback is stored
// only when the request really reaches the queue.
void KeyMapPage::ApplyKeyMap(int scope, std::function<void()> afterWritten) {
    if (IsReadingKeyMap()) {
        m_held.emplace_back(
            [this, scope, afterWritten = std::move(afterWritten)] { ApplyKeyMap(scope, afterWritten); });
        return;
    }
    if (afterWritten)
        m_afterWritten.push_back(std::move(afterWritten));
    // A scope comes back only when the write can start now; otherwise the queue keeps the request
    // and Finished returns it later.
    if (const std::optional<int> now = m_apply.Request(scope))
        StartKeyMapWrite(*now);
}

// A scope parked in m_heldWrite is resumed by KeyMapReadEnded.
void KeyMapPage::StartKeyMapWrite(int scope) {
    // A write that was waiting for another one goes out after a read begun meanwhile.
    if (IsReadingKeyMap()) {
        m_heldWrite = scope;
        return;
    }
    // Counted before the job starts, so a read compared against KeyMapWritesStarted already sees
    // this write.
    ++m_writesStarted;
    KeyMapWrite prepared = PrepareKeyMapWrite(scope);
    // The worker lambda owns the prepared write; taken and images travel by value to the
    // completion on the user-interface thread.
    const bool started = RunDeviceJob(
        kKeyMapApplyWorker,
        [write = std::move(prepared.write)](CDeviceUpdate&, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return write(options);
        },
        [this, taken = std::move(prepared.taken), images = std::move(prepared.images)](
            const BlockResult& result) { KeyMapWriteEnded(result, taken, images); });
    if (!started) {
        // Only a page that is going refuses a job here: nothing was written.
        m_apply.Finished(false);
        m_afterWritten.clear();
        KeyMapWritesDone();
    }
}

// The order matters: images are settled and taken runs before OnKeyMapWriteEnded, and the next
// queued scope starts before any afterWritten callback runs.
void KeyMapPage::KeyMapWriteEnded(const BlockResult& result, const std::function<void()>& taken,
                                  const std::vector<KeyMapImage>& images) {
    ++m_writesEnded;
    m_lastWriteOk = result.ok();
    // A write that reached the device may have left its blocks cut: what it was writing is
    // held to rebuild them from.
    const bool reachedDevice = WriteReachedDevice(result);
    // Each image is copied so its serial number can be filled in from the result.
    for (KeyMapImage image : images) {
        // A failure before the first packet left the device block untouched: nothing is kept or
        // held.
        if (!result && !reachedDevice)
            continue;
        image.serialNumber = result.serialNumber;
        // Any earlier entry for the same place and unit goes, so m_unwritten holds at most the
        // latest image per block, and none once a write of it succeeded.
        std::erase_if(m_unwritten, [&image](const KeyMapImage& held) {
            return held.place == image.place && held.serialNumber == image.serialNumber;
        });
        if (result)
            KeepKeyMap(image.place, image.bytes, image.serialNumber);
        else
            m_unwritten.push_back(std::move(image));
    }
    if (result && taken)
        taken();
    if (!result) {
        m_afterWritten.clear();
        // The failure is shown only when TellRequestRefused returns false.
        if (!TellRequestRefused())
            ShowKeyMapWriteFailure(result);
    }
    // With another scope waiting, afterWritten and the leave commands wait for it too, so they run
    // only after a run of writes that all succeeded.
    const std::optional<int> next = m_apply.Finished(result.ok());
    OnKeyMapWriteEnded(result);
    if (next) {
        StartKeyMapWrite(*next);
        return;
    }
    if (result) {
        for (const std::function<void()>& action : std::exchange(m_afterWritten, {}))
            action();
    }
    KeyMapWritesDone();
}

// The list is taken out first, so an id held again during its replay lands in a fresh list.
void KeyMapPage::KeyMapWritesDone() {
    // Each one runs as if given now: it may wait again for a write that began meanwhile.
    for (const UINT id : std::exchange(m_heldForWrite, {}))
        OnCommand(id);
}

// NotConnected, Cancelled and BadRequest mean nothing was sent; any other fault counts as having
// reached the device.
bool KeyMapPage::WriteReachedDevice(const BlockResult& result) {
    // A write looks for a cancel only before its first packet.
    return result.fault != BlockFault::NotConnected && result.fault != BlockFault::Cancelled &&
           result.fault != BlockFault::BadRequest;
}

QString KeyMapPage::KeptKeyMapPath(BlockPlace place, const QString& serialNumber) const {
    return keptBlockPath(DataFolder(), {ApplicationId(), serialNumber}, place);
}

// An empty serial number marks a unit the model shares, so its shared copy is not overwritten
// while a cut write waits for repair.
void KeyMapPage::KeepKeyMap(BlockPlace place, std::span<const BYTE> image, const QString& serialNumber) {
    // The model's copy stays the last whole map of a unit whose cut write waits for its repair
    // (its record ends once its block is known whole): another unit's map is not taken for it.
    if (serialNumber.isEmpty() && CutWriteAwaitsRepair(ApplicationId(), place))
        return;
    // A copy that cannot be saved is told once (saveKeptBlock); nothing to ask.
    saveKeptBlock(KeptKeyMapPath(place, serialNumber), image);
}

// The image matches only on place, unit and exact size; a held image of another size is ignored.
const KeyMapImage* KeyMapPage::UnwrittenKeyMap(BlockPlace place, std::size_t size,
                                               const QString& serialNumber) const {
    for (const KeyMapImage& held : m_unwritten) {
        if (held.place == place && held.serialNumber == serialNumber && held.bytes.size() == size)
            return &held;
    }
    return nullptr;
}

// A map held from a failed write of this session comes before the kept copy on disk.
std::optional<std::vector<BYTE>> KeyMapPage::KeyMapToRestore(BlockPlace place, std::size_t size,
                                                             const QString& serialNumber) const {
    if (const KeyMapImage* held = UnwrittenKeyMap(place, size, serialNumber))
        return held->bytes;
    return loadKeptBlock(KeptKeyMapPath(place, serialNumber), size);
}

QString KeyMapPage::RestoredKeyMapOrigin(BlockPlace place, std::size_t size, const QString& serialNumber,
                                         const QString& target, const QString& unit) const {
    // The write that did not finish may have gone to another unit than the one now asked.
    if (UnwrittenKeyMap(place, size, serialNumber) != nullptr)
        return QStringLiteral("the one this program was writing, in this session, to %1, which may be "
                              "another %2; that write did not finish.")
            .arg(target, unit);
    return QStringLiteral("the last one this program knew whole for %1, which may be another %2.")
        .arg(target, unit);
}

// The job points the device at this application and stops reading when the worker is cancelled; a
// failed read yields an empty version.
bool KeyMapPage::StartVersionRead(std::function<void(std::optional<DWORD> version)> then) {
    return RunDeviceJob(
        kVersionWorker,
        [target = ApplicationId()](CDeviceUpdate& device, platform::Worker& worker) {
            device.SetTarget(target);
            const auto read = device.ReadFirmwareVersion([&worker] { return worker.cancelled(); });
            return read ? std::optional<DWORD>(read.value()) : std::nullopt;
        },
        std::move(then));
}

// Connection is checked before the read and again on its result, since the device may go
// meanwhile; then is skipped in either case, and a missing version shows as 0.
void KeyMapPage::ReadVersionToShow(std::function<void(std::optional<DWORD> version)> then) {
    if (!IsConnected())
        return;
    StartVersionRead([this, then = std::move(then)](std::optional<DWORD> version) {
        if (!IsConnected())
            return;
        UpdateTarget().dwCurrentVersion = version.value_or(0);
        update();
        if (then)
            then(version);
    });
}

bool KeyMapPage::StartOwnerCheck(const BootLoaderOwnerCheck& check,
                                 std::function<void(const BootLoaderOwnerAnswer&)> then) {
    return RunDeviceJob(
        kOwnerCheckWorker,
        [check, owner = ApplicationId()](CDeviceUpdate& device, platform::Worker& worker) {
            const BlockOptions options = BlockOptionsFor(worker);
            return AskBootLoaderOwner(device, check, owner, options);
        },
        std::move(then));
}

// The remembered path is only read here; title and filter stay default.
KeyMapFileDialog KeyMapPage::OpenFileDialog(const QString& section, const QString& value,
                                            std::string_view defaultName, bool inDataFolder) const {
    const QString remembered = platform::GetProfileString(section, value);
    KeyMapFileDialog dialog;
    dialog.start = inDataFolder ? DataFileDialogStartIn(DataFolder(), remembered, defaultName)
                                : DataFileDialogStartFrom(remembered, DataFolder(), defaultName);
    return dialog;
}

KeyMapFileDialog KeyMapPage::SaveFileDialog(const QString& section, const QString& value,
                                            std::string_view defaultName, std::string_view suffix) const {
    KeyMapFileDialog dialog;
    dialog.title = DataFileSaveTitle();
    dialog.profileSection = section;
    dialog.profileValue = value;
    dialog.start =
        DataFileDialogStartFrom(platform::GetProfileString(section, value), DataFolder(), defaultName);
    dialog.suffix = suffix;
    return dialog;
}

// An empty path means the dialog was cancelled; take returns an empty string when it accepted the
// file.
bool KeyMapPage::OpenKeyMapFile(const KeyMapFileDialog& dialog,
                                const std::function<QString(const QString& path)>& take) {
    const QString path = platform::prompts().openFileName(dialog.title, dialog.start.path(), dialog.filter);
    if (path.isEmpty())
        return false;
    const QString refused = take(path);
    if (refused.isEmpty())
        return true;
    ShowFileFailure(refused);
    return false;
}

// The path is remembered only after write succeeded and only when the dialog names a settings
// value.
bool KeyMapPage::SaveKeyMapFile(const KeyMapFileDialog& dialog,
                                const std::function<QString(const QString& path)>& write) {
    const QString path = WithDefaultSuffix(
        platform::prompts().saveFileName(dialog.title, dialog.start.path(), dialog.filter), dialog.suffix);
    if (path.isEmpty())
        return false;
    const QString failed = write(path);
    if (!failed.isEmpty()) {
        ShowFileFailure(failed);
        return false;
    }
    if (!dialog.profileValue.isEmpty())
        platform::WriteProfileString(dialog.profileSection, dialog.profileValue, path);
    return true;
}
