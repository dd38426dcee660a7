#pragma once

// A firmware write cut by the program's end (killed, or the power gone) leaves its device
// in its boot loader, and the note of the update standing. Tells the user which device waits
// there and that its page finishes the update; opens nothing and starts nothing. Looks at the
// device list the program's watcher has, enumerating once only when it has none yet, and only
// when a note stands.
void tellDeviceWaitingInBootLoader();
