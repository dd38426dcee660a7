#pragma once

#include "device/device_update.h"
#include "device/id_block.h"
#include "mouse/mouse_model_params.h"
#include "platform/result.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QString>

// A mouse's firmware update from a ".suf" file through its boot loader: the file check at
// OPEN, the hand-over to the boot loader and the write. The exchanges run on a device job.

// The file must be for this mouse before anything is sent to it.
enum class MouseFileCheck { Accepted, Unreadable, TooShort, EmptyBody, TooLarge, WrongTag, OtherDevice };
MouseFileCheck checkMouseFirmwareFile(std::span<const BYTE> file, DeviceId mouse);

// "[Harvex 3360] %s" and the like: the model's prefix of the refused-file text.
QString mouseRefusalPrefix(MouseModel model);
// The text the page shows for a refused file; empty for an accepted one.
QString mouseFileRefusalText(MouseModel model, MouseFileCheck check);

// Whether the mouse waiting in the boot loader bootLoader is this one: its id block's owner word (the
// profile tag at the block's start reads as another model's id), or the kept owner where the
// word is erased. Fails when the block cannot be read.
BootLoaderOwnerAnswer checkMouseBootLoader(DeviceId bootLoader, DeviceId mouse,
                                           std::optional<DeviceId> keptOwner,
                                           const BlockOptions& options = {});

// Where the prepare step left the mouse; a failure says why nothing was changed.
enum class MousePrepareResult {
    BootLoaderWaiting, // the mouse already waits in its boot loader: write now
    HandedOver,        // its boot loader was checked and it was told to restart into it
};
struct MousePrepared {
    MousePrepareResult result = MousePrepareResult::BootLoaderWaiting;
    QString note; // for the user, or empty (the boot-loader image is not installed)
};
using MousePrepareOutcome = Result<MousePrepared>;
// The owner id the boot loader goes by: the word at the end of the mouse's profile table,
// or, where that word is erased (a cut write), the one of the table the window kept from its
// last whole read (keptOwner).
//
// With the mouse in application mode its owner id must name it before anything is changed
// (the boot loader would refuse it after the restart); then its boot-loader area is
// compared with the installed image and rewritten when it differs (bounded), and it
// restarts into its boot loader. With its boot loader present, the id block must name this
// mouse.
MousePrepareOutcome prepareMouseUpdate(CDeviceUpdate& device, DeviceId mouse,
                                       std::optional<DeviceId> keptOwner);

struct MouseFlashFault {
    // The file itself cannot be written (its body or tag): trying it again is no use.
    bool fileUnusable = false;
};
// A failure says what happened in one text.
using MouseFlashOutcome = Result<void, MouseFlashFault>;
// Through the waiting boot loader: the id block must name the file's mouse; the body is
// checked, unscrambled and written; only after a complete write is the mouse reset into
// its application. progress gets whole percents as they change. A boot loader that is not
// this mouse's is sent back to its application when heldByUs (the update restarted an
// intact application into it), else left as it was found, and the text says which.
MouseFlashOutcome flashMouseFirmware(CDeviceUpdate& device, const std::vector<BYTE>& file, DeviceId mouse,
                                     std::optional<DeviceId> keptOwner, bool heldByUs,
                                     std::function<void(int)> progress);

// The two restarts: the mouse in its application restarts into its boot loader and stays
// there (the boot hold); the boot loader starts the application. Neither needs an answer;
// the reset tells whether it went out.
void sendMouseBootHold(CDeviceUpdate& device, DeviceId mouse);
bool sendMouseResetToApplication(CDeviceUpdate& device);

enum class MouseReadBack { Matches, Differs, NoBootLoader, Unreadable, FileUnusable };
// The service check: the mouse is held in its boot loader, its application flash is read
// back and compared with the file's body, and it is sent back into its application.
MouseReadBack checkMouseFirmwareReadBack(CDeviceUpdate& device, const std::vector<BYTE>& file,
                                         DeviceId mouse);

// The mouse's flash is erased after 1320 ms; a complete write waits 100 ms before the reset
// into the application.
inline constexpr int MOUSE_APROM_ERASE_PAUSE_MS = 1320;
inline constexpr int MOUSE_RESET_PAUSE_MS = 100;
// How long the read-back check waits for the boot loader after the boot hold.
inline constexpr int MOUSE_BOOT_HOLD_WAIT_MS = 5000;
