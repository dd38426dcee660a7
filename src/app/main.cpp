#include "device/hid_transport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    struct Model {
        const char* name;
        WORD productId;
    };
    static constexpr Model models[] = {
        {"Zephyk", PID_ZEPHYK},   {"Marrowin", PID_MARROWIN},   {"NumPad", PID_NUMPAD},
        {"BLE NumPad", PID_BLE_NUMPAD}, {"Harvex", PID_HARVEX}, {"HarvexPro", PID_HARVEXPRO},
        {"Harvex3389", PID_HARVEX3389}, {"Jostrel", PID_JOSTREL},
    };
    for (const Model& model : models) {
        const bool present = FindHidDevice(makeDeviceId(HID_VID, model.productId));
        std::printf("%-10s %s\n", model.name, present ? "connected" : "-");
    }
    return 0;
}
