#pragma once

#include "devicepage/data_file_dialog.h"
#include "devicepage/device_jobs.h"
#include "devicepage/key_map_state.h"
#include "devicepage/ui/device_page.h"
#include "platform/prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

// One block's bytes as a write sends them.
struct KeyMapImage {
    BlockPlace place;
    std::vector<BYTE> bytes;
    // Of the unit written; set when the write ended.
    QString serialNumber;
};

// What one APPLY writes, made on the user-interface thread from what the page holds at the
// moment the write starts.
struct KeyMapWrite {
    // Runs on the page's apply worker, holding the device's lock; writes through the block
    // routine. It owns copies of what it writes.
    std::function<BlockResult(const BlockOptions& options)> write;
    // Runs on the user-interface thread after the write went through, and only then: what
    // was written becomes the device's.
    std::function<void()> taken;
    // The blocks it writes: kept as their last whole maps once it went through, held to
    // rebuild them from when it failed.
    std::vector<KeyMapImage> images;
};

// Where a key-map page's file dialog starts and what it offers.
struct KeyMapFileDialog {
    QString title;
    DataFileDialogStart start;
    QString filter;
    // Save: the file type a name without one gets, and the settings value that remembers
    // the saved path (section and name; empty: none).
    std::string_view suffix;
    QString profileSection;
    QString profileValue;
};

// The key-map layer of the device-page base: the pages of the keyboards, the keypads and the
// split keyboard stand on it. It holds the steps these pages share: the question before
// leaving with edits, the one APPLY rule, the version read and the boot-loader owner check
// as device jobs, the hand-over of the device macro list to the user-interface thread, and
// the open and save of the page's data file. A page keeps its own handlers and calls these
// from them; it supplies what is its own: whether its blocks differ, what a write of its key
// map is, and how a failed write is told.
//
// Reads and edits: while a read of the key map runs (StartKeyMapRead), APPLY and the
// commands a page marks as edits wait; once the read was taken they run in the order given,
// on what the page holds then. So a read never takes back an edit made while it ran, and no
// write sends a key map that the read had cleared. After a read that did not bring the key
// map whole, what waited is dropped: it was meant for a key map the page does not hold.
class KeyMapPage : public DevicePage {
    Q_OBJECT
public:
    // The base's workers; a key-map page numbers its own from kFirstKeyMapPageWorker.
    static constexpr WorkerKind kKeyMapApplyWorker = kFirstPageWorker;
    static constexpr WorkerKind kVersionWorker = kFirstPageWorker + 1;
    static constexpr WorkerKind kOwnerCheckWorker = kFirstPageWorker + 2;
    static constexpr WorkerKind kKeyMapReadWorker = kFirstPageWorker + 3;
    static constexpr WorkerKind kFirstKeyMapPageWorker = kFirstPageWorker + 4;

    using DevicePage::DevicePage;

    // A write of the key map runs, or waits to.
    bool IsApplying() const { return m_apply.Running(); }
    // Writes that ended, and whether the last one went through.
    int KeyMapWritesEnded() const { return m_writesEnded; }
    bool LastKeyMapWriteOk() const { return m_lastWriteOk; }
    // A read of the key map runs, or its result was not taken yet.
    bool IsReadingKeyMap() const { return IsWorkerRunning(kKeyMapReadWorker); }
    // Commands and APPLYs waiting for the running read.
    std::size_t HeldDuringRead() const { return m_held.size(); }

    bool OnCommand(UINT id) override;

protected:
    // ---- The page's contract.
    // The working block differs from the device block.
    virtual bool KeyMapChanged() const = 0;
    // The write of scope (see ApplyKeyMap) of what the page holds now, magic stamped.
    virtual KeyMapWrite PrepareKeyMapWrite(int scope) = 0;
    // A write ended: after success the written block is the device's already, after a
    // failure the failure was told. The default does nothing.
    virtual void OnKeyMapWriteEnded(const BlockResult& result) { (void)result; }
    // The write sent at least one report to the device.
    static bool WriteReachedDevice(const BlockResult& result);
    // Tells the user that a write failed; the default shows the routine's message.
    virtual void ShowKeyMapWriteFailure(const BlockResult& result);

    // ---- Leaving.
    enum class LeaveChoice {
        Unchanged, // nothing to apply: no question was asked
        Apply,     // Yes
        Discard,   // No
        Stay,      // Cancel
    };
    // With unapplied edits asks "Your data has changed. Do you want to apply?" (Yes, No,
    // Cancel).
    LeaveChoice AskToApplyBeforeLeaving();
    // Minimise: unchanged or No sends the page to the tray; Yes posts applyCommand to the
    // page and sends it to the tray; Cancel keeps it.
    void MinimiseAskingToApply(UINT applyCommand);

    // ---- APPLY: the one rule. The write runs on the apply worker through the block
    // routine; the written block becomes the device's only after it went through; an APPLY
    // asked for meanwhile writes, once that write ended, what the page holds then. A failed
    // write keeps the device block (so the edits show as unapplied) and drops what waited.
    // scope: how much the write covers, the page's own numbers (0: the key map shown);
    // of two waiting requests the higher is written. afterWritten runs once every write
    // asked for so far went through; a failure drops it.
    void ApplyKeyMap(int scope = 0, std::function<void()> afterWritten = {});
    // Writes started so far: a read that began before a write started is out of date.
    int KeyMapWritesStarted() const { return m_writesStarted; }

    // ---- Reads. Runs work, a device job, on the read worker; take gets its result on the
    // user-interface thread and returns whether the page now holds the device's key map.
    // Then what waited for the read runs (or, when take returned false, is dropped). False
    // when a read runs already or the page is going.
    template <class Work, class Take>
    bool StartKeyMapRead(Work work, Take take) {
        return RunDeviceJob(kKeyMapReadWorker, std::move(work),
                            [this, take = std::move(take)](auto result) mutable {
                                KeyMapReadEnded(take(std::move(result)));
                            });
    }
    // Marks the command as an edit of the key map (or its write or save): it waits for a
    // running read.
    void HoldDuringKeyMapRead(UINT id) { m_heldIds.insert(id); }
    // Marks the command as one that may ask before leaving: while a write of the key map
    // runs it waits for the write to end, so the question is asked only about edits that no
    // write carries (a write under way leaves the device block behind until it went through).
    void HoldDuringKeyMapWrite(UINT id) { m_leaveIds.insert(id); }
    // Runs action now, or after the running read as the commands held for it.
    void AfterKeyMapRead(std::function<void()> action);
    // An edit through the page's modal key picker: pick runs the picker and returns what was
    // chosen (nothing: cancelled), edit makes the edit of it. A read may begin while the
    // picker is open (a replug, the poll): the edit then waits for it and lands on the key map
    // it brought, as a held command does. Nothing is edited when the page went meanwhile.
    template <class Pick, class Edit>
    void EditThroughPicker(Pick pick, Edit edit) {
        const QPointer<KeyMapPage> alive(this);
        auto chosen = pick();
        if (!alive || !chosen)
            return;
        AfterKeyMapRead([edit = std::move(edit), chosen = std::move(*chosen)] { edit(chosen); });
    }

    // ---- Damaged maps. A map read whole is kept (in the data folder, per unit and block)
    // with KeepKeyMap; a map written whole is kept by the APPLY rule. serialNumber is the
    // unit's, as the read or write reports it (BlockResult::serialNumber).
    void KeepKeyMap(BlockPlace place, std::span<const BYTE> image, const QString& serialNumber);
    // What a damaged block of size bytes of the unit is rebuilt from: the map the page was
    // writing to it when that write failed, else its kept copy; nothing without either (the
    // page then takes the empty map). For a unit without a serial number either may be
    // another unit's: the page asks before it writes it (RestoreMayBeAnotherUnits).
    std::optional<std::vector<BYTE>> KeyMapToRestore(BlockPlace place, std::size_t size,
                                                     const QString& serialNumber) const;
    // What the question before such a write says of the map KeyMapToRestore gives: "the
    // last one this program knew whole for <target>, which may be another <unit>." or, when
    // it is what a write of this session was writing, that one. target names the units it
    // may belong to ("a keyboard of this model"), unit their kind ("keyboard").
    QString RestoredKeyMapOrigin(BlockPlace place, std::size_t size, const QString& serialNumber,
                                 const QString& target, const QString& unit) const;
    static bool RestoreMayBeAnotherUnits(const QString& serialNumber) { return serialNumber.isEmpty(); }
    // The buttons of the question whether to write a restored map: No is the default where
    // the map may be another unit's.
    static platform::PromptButtons RestoreQuestionButtons(bool mayBeAnotherUnits) {
        return mayBeAnotherUnits ? platform::PromptButtons::YesNoDefaultNo : platform::PromptButtons::YesNo;
    }

    // ---- Device jobs: then runs on the user-interface thread with the result. False when
    // the job of that kind runs already (or the page is going).
    // The version is empty when the device gave no reply that holds one (none, too short, or
    // not echoing the request): nothing is taken from such a reply.
    bool StartVersionRead(std::function<void(std::optional<DWORD> version)> then);
    // Reads only the version of a connected device and shows it, 0 when it gave none (after
    // a firmware dialog that did not end with OK the device may run another firmware than
    // before it); then runs with the version once it is shown, while the device is still
    // there.
    void ReadVersionToShow(std::function<void(std::optional<DWORD> version)> then = {});
    // then gets true when the boot loader waiting on the page's ids holds this device, false
    // for another device, a failure when its id block could not be read.
    bool StartOwnerCheck(const BootLoaderOwnerCheck& check,
                         std::function<void(const BootLoaderOwnerAnswer&)> then);

    // ---- The page's data file. OPEN proposes the file that its own settings value (in
    // section) names, a value that no page writes, so a SAVE never changes what OPEN
    // proposes; in that file's folder, or with inDataFolder always in the data folder. SAVE
    // proposes the file saved last and remembers the one it saves in its value. Before
    // anything is remembered both propose defaultName in the data folder.
    KeyMapFileDialog OpenFileDialog(const QString& section, const QString& value,
                                    std::string_view defaultName, bool inDataFolder) const;
    KeyMapFileDialog SaveFileDialog(const QString& section, const QString& value,
                                    std::string_view defaultName, std::string_view suffix) const;
    // take reads the chosen file into the working block and
    // returns why it could not (empty: taken); a refused file changes nothing. write writes
    // the working block and returns why it could not; a saved path is remembered. False
    // when nothing was chosen or the file was refused.
    bool OpenKeyMapFile(const KeyMapFileDialog& dialog,
                        const std::function<QString(const QString& path)>& take);
    bool SaveKeyMapFile(const KeyMapFileDialog& dialog,
                        const std::function<QString(const QString& path)>& write);
    // How the file failures are shown; the default is an error message.
    virtual void ShowFileFailure(const QString& message);

private:
    void StartKeyMapWrite(int scope);
    void KeyMapWriteEnded(const BlockResult& result, const std::function<void()>& taken,
                          const std::vector<KeyMapImage>& images);
    void KeyMapReadEnded(bool taken);
    // The writes asked for so far have all ended: what waited for them runs.
    void KeyMapWritesDone();
    const KeyMapImage* UnwrittenKeyMap(BlockPlace place, std::size_t size, const QString& serialNumber) const;
    QString KeptKeyMapPath(BlockPlace place, const QString& serialNumber) const;

    KeyMapApplyQueue m_apply;
    std::vector<std::function<void()>> m_afterWritten;
    // What failed writes were writing, for each block the latest.
    std::vector<KeyMapImage> m_unwritten;
    int m_writesStarted = 0;
    int m_writesEnded = 0;
    bool m_lastWriteOk = false;
    std::set<UINT> m_heldIds;
    std::deque<std::function<void()>> m_held;
    std::set<UINT> m_leaveIds;
    std::vector<UINT> m_heldForWrite;
    // The next write of the queue, waiting for a read begun while the one before ran.
    std::optional<int> m_heldWrite;
};
