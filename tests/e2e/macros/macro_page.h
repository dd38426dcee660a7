#pragma once

// A device page's side of the macro manager, and the hub's raw input, as the program wires them.

#include "app/raw_input_router.h"
#include "manager_fixture.h"
#include "platform/raw_input_filter.h"

namespace macrotest {

// Opens the manager as the pages do: on its stack, with itself as parent.
class MacroPage : public platform::CommandDialog {
public:
    int RunMacroManager(const Device& device, const std::function<void(CMacroDlg&)>& user) {
        CMacroDlg manager(this);
        manager.m_DeviceUpdate.SetTarget(idOf(device.product));
        manager.m_DeviceUpdate.m_nEraseStep = device.eraseBlock;
        manager.m_nDeviceKind = device.deviceKind;
        theDeviceMacros.clear();
        whenShown<CMacroDlg>([user](CMacroDlg& shown) { user(shown); });
        return manager.DoModal();
    }
};

// Every key and button event of the program reaches the windows through the hub's router.
class HubInput {
public:
    HubInput() { m_filter.Install(); }

private:
    CRawInputRouter m_router{&rawinput::TargetsOfExistingWindows};
    RawInputFilter m_filter{m_router};
};

} // namespace macrotest
