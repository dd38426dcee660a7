#pragma once

#include "device/block_transfer.h"
#include "device/device_macro.h"
#include "device/device_update.h"
#include "device/kept_macro_store.h"
#include "mouse/profile_table.h"
#include "platform/result.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>

// What a mouse window does on its mouse, each a whole exchange run on a worker with the
// family's command layer held. The profile table is written only from a table that was
// read whole just before: a partial read would put stale bytes into the profiles and the
// owner id. A read that a cut write left behind (profile_table.h) is rebuilt from the
// table the window kept from its last whole read before anything is written.

using CancelCheck = std::function<bool()>;

struct MouseRead {
    DWORD firmwareVersion = 0;
    DWORD profileRegister = 0;
    // The whole table, or why it could not be read whole.
    Result<ProfileTable> table = Result<ProfileTable>::failed({});
    // The device macros when they were asked for, in store order: the window hands them to
    // theDeviceMacros on the user-interface thread. A store without a table, or one that could
    // not be read or is damaged, gives an empty list.
    std::optional<MacroStoreRead> macros;
    // The mouse's current DPI stage when it was asked for and the mouse answered.
    std::optional<DWORD> dpiStage;
    // A write of the table began and did not end (block_write_record.h): the table is taken
    // as damaged whatever it holds.
    bool tableWriteCut = false;
    // The profile that the cut write was to select at its end: the write set the active
    // profile register to 0 first, so the register no longer says.
    std::optional<int> profileOfCutWrite;
    // Of the mouse read (empty: it has none): its kept table is its own.
    QString serialNumber;
};

// Version, active profile, the whole table, withMacros the device macros (a whole store kept at
// keptMacroStore) and withDpiStage the current DPI stage. Writes nothing but that file. Fails
// when the mouse does not answer the version read (CDeviceUpdate::ReadFirmwareVersion). Runs on
// a worker: it touches nothing that the user-interface thread reads.
Result<MouseRead> readMouse(CDeviceUpdate& device, const CancelCheck& cancelled, bool withMacros,
                            bool withDpiStage = false, const QString& keptMacroStore = {});

// The register holding the current DPI stage; nullopt when the mouse did not answer.
std::optional<DWORD> readDpiStage(CDeviceUpdate& device);

// Pauses of the table writes: after each erase, and SAVE's longer ones.
inline constexpr int MOUSE_TABLE_ERASE_PAUSE_MS = 40;
inline constexpr int MOUSE_SAVE_SELECT_PAUSE_MS = 20;
inline constexpr int MOUSE_SAVE_ERASE_PAUSE_MS = 40 + 50;
inline constexpr int MOUSE_COMMIT_PAUSE_MS = 500;

struct MouseWritten {
    ProfileTable table;       // what the mouse holds afterwards
    MouseSettings deviceSlot; // slot 0 as the mouse holds it (read or written)
};
struct MouseWriteFault {
    bool erased = false; // the write got as far as the erase: the table may be incomplete
    // Every piece went and only the commit was not answered: the table the mouse holds.
    std::optional<ProfileTable> uncommitted;
};
// The message of a failure says what the user can do.
using MouseWriteOutcome = Result<MouseWritten, MouseWriteFault>;

// Apply: the working slot gets pending (the edited record unless keepSlot), the profile
// cycles of edited are carried to the other slots, the table is committed and the active
// profile selected again.
struct ApplyRequest {
    DWORD tag = 0;
    MouseSettings edited;
    bool keepSlot = false; // write slot 0 back as the mouse holds it
    int activeProfile = 1;
    bool profileLoading = false; // after a LOAD: the profile cycles are not carried
    std::optional<ProfileTable> kept;
};
MouseWriteOutcome applyToMouse(CDeviceUpdate& device, const ApplyRequest& request,
                               const CancelCheck& cancelled);

// SAVE: profile slot gets its record with the shown page's fields of edited; no commit, the
// mouse is left on that profile.
struct SaveRequest {
    DWORD tag = 0;
    MouseSettings edited;
    int pageIndex = 0;
    int profile = 1;
    std::optional<ProfileTable> kept;
};
MouseWriteOutcome saveProfile(CDeviceUpdate& device, const SaveRequest& request,
                              const CancelCheck& cancelled);

// Default: the working slot (every slot from the Status page) gets the reset record, then the
// commit; the mouse stays on the working slot.
struct DefaultRequest {
    DWORD tag = 0;
    MouseSettings reset;
    bool everySlot = false;
    std::optional<ProfileTable> kept;
};
MouseWriteOutcome writeDefaults(CDeviceUpdate& device, const DefaultRequest& request,
                                const CancelCheck& cancelled);

// Default on the Update tab: the mouse commits what it holds. A table whose write record
// stands is written first (from kept where the mouse's is cut): what it wrote, or nullopt
// when only the commit went.
using MouseCommitOutcome = Result<std::optional<MouseWritten>, MouseWriteFault>;
MouseCommitOutcome commitMouse(CDeviceUpdate& device, const std::optional<ProfileTable>& kept,
                               const CancelCheck& cancelled);

// LOAD: the working slot and the profile, as the table holds them now.
struct LoadedProfile {
    MouseSettings workingSlot;
    MouseSettings profile;
};
// A table that a cut write left behind is read as rebuilt from kept.
Result<LoadedProfile> loadProfile(CDeviceUpdate& device, DWORD tag, int profile,
                                  const MouseSettings& previous, const std::optional<ProfileTable>& kept,
                                  const CancelCheck& cancelled);
