#pragma once

// A firmware write cut by the program's end (killed, or the power gone) leaves its device
// in its boot loader. Tells the user which device waits there and that its page finishes
// the update; opens nothing and starts nothing. Looks at the device list the program's
// watcher has, enumerating once only when it has none yet.
void tellDeviceWaitingInBootLoader();
