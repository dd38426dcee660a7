#pragma once

#include "device/hid_protocol.h"

#include <QString>

// A device that is there but may not be opened (no permission on its node), told to the user.
// While the last open of id was refused: the reason, with what to do about it, once for its
// node in a run; after that, for a read or write the user asked for (onRequest), one sentence
// that begins with outcome (by default that nothing was read or written) and says that the node
// cannot be opened. Background retries tell nothing after the first time. True while the device
// cannot be opened, so that the caller says nothing else; false otherwise, telling nothing.
bool tellOpenRefused(DeviceId id, bool onRequest, const QString& outcome = {});
