#pragma once

// The macro manager against a simulated device, with its macro file in a temporary folder.

#include "controls/ui/gdip_button.h"
#include "devsim/faults.h"
#include "devsim/product.h"
#include "macro_test_support.h"
#include "macros/device_macro_list.h"
#include "macros/device_macro_store.h"
#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"
#include "support/when_shown.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace macrotest {

// Replies are awaited 2000 ms of program time, 100 ms here.
constexpr double kTimeScale = 0.05;

inline DeviceId idOf(devsim::Product product) {
    const devsim::UsbIds ids = devsim::applicationIds(product);
    return makeDeviceId(ids.vendorId, ids.productId);
}

inline CMacro typing(const QString& name, int keys) {
    CMacro macro = CMacro::New(name);
    for (int i = 0; i < keys; ++i) {
        const std::int32_t code = macroKeyCode(static_cast<BYTE>(0x41 + i % 26), 0);
        macro.events.push_back(MacroEvent::key(code, MACRO_KEY_PRESS));
        macro.events.push_back(MacroEvent::delay(40));
        macro.events.push_back(MacroEvent::key(code, MACRO_KEY_RELEASE));
    }
    return macro;
}

// A test's start: one PC macro ("Beta") in the remembered macro file, and the program's macro
// lists empty.
inline void startWithOneRememberedMacro(const QString& macroFile) {
    EXPECT_TRUE(SaveMacroFile(macroFile, {typing(QStringLiteral("Beta"), 30)}));
    EXPECT_TRUE(RememberMacroFile(macroFile));
    theMacros.clear();
    theDeviceMacros.clear();
}

// What a device holds from 0x10000 after a write of these macros.
inline std::vector<BYTE> storeImage(const std::vector<DeviceMacro>& macros) {
    std::vector<BYTE> expected = {'K', 'R', 'A', 'M'};
    const auto image = buildKramImage(macros);
    expected.insert(expected.end(), image.begin(), image.end());
    return expected;
}

// A device whose flash takes no write over written bytes, as a real one.
inline devsim::Faults strictFlash() {
    devsim::Faults faults;
    faults.refuseUnerasedWrites = true;
    return faults;
}

// With strict flash, a store write that stops at this piece: the device takes no piece from
// there on.
inline devsim::Faults cutAtPiece(std::uint32_t piece) {
    devsim::Faults faults = strictFlash();
    faults.refuseWritePiece = piece;
    faults.refuseWritePieceCount = 0;
    return faults;
}

// OK on the manager while the device takes its store write only up to piece 7; the manager
// tells the cut, as the prompts are told to expect.
template <class Prompts>
void clickOkWithTheWriteCutAtPiece8(CMacroDlg& manager, devsim::Device& device, Prompts& prompts) {
    device.setFaults(cutAtPiece(8));
    prompts->expectMessage(QStringLiteral("piece 8/"));
    manager.Button(IDOK)->click();
}

inline QStringList rowTexts(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

inline QStringList names(const MacroList& macros) {
    QStringList texts;
    for (const CMacro& macro : macros)
        texts << macro.name;
    return texts;
}

inline QStringList deviceNames() {
    QStringList texts;
    for (const DeviceMacro& macro : theDeviceMacros)
        texts << DeviceMacroName(macro);
    return texts;
}

using testsupport::findShown;
using testsupport::whenShown;

struct Device {
    devsim::Product product;
    int deviceKind;
    UINT eraseBlock;
};
inline constexpr Device kZephyk{devsim::Product::Zephyk, MACRO_DEVICE_KEYBOARD, MACRO_ERASE_BLOCK_KEYBOARD};

class ManagerTest : public testing::Test {
protected:
    ManagerTest() {
        platform::Clock::setScaleForTesting(kTimeScale);
        theMacros.clear();
        theDeviceMacros.clear();
        m_macroFile = m_folder.filePath(QStringLiteral("macros.mac"));
        theMacros = {typing(QStringLiteral("Alpha"), 1), typing(QStringLiteral("Beta"), 2)};
        EXPECT_TRUE(SaveMacroFile(m_macroFile, theMacros));
        EXPECT_TRUE(RememberMacroFile(m_macroFile));
        theMacros.clear();
    }
    ~ManagerTest() override {
        m_dialog.reset();
        theMacros.clear();
        theDeviceMacros.clear();
        platform::Clock::setScaleForTesting(1.0);
    }

    devsim::Device& plug(const Device& device = kZephyk) {
        return m_bus.simulator().addDevice(device.product);
    }

    // Writes these macros into the device's store as the program would.
    void seedStore(const std::vector<CMacro>& macros, const Device& device = kZephyk) {
        CDeviceUpdate link;
        link.SetTarget(idOf(device.product));
        link.m_nEraseStep = device.eraseBlock;
        DeviceMacroStore store(link, device.deviceKind);
        ASSERT_NE(kramReadStatus(store.Read()), KramReadStatus::Failed);
        for (const CMacro& macro : macros)
            ASSERT_TRUE(::AddDeviceMacro(macro, device.deviceKind));
        ASSERT_TRUE(store.SendToDevice());
        theDeviceMacros.clear();
    }

    // The manager as a keyboard page opens it.
    CMacroDlg& open(const Device& device = kZephyk) {
        m_dialog = std::make_unique<CMacroDlg>();
        m_dialog->m_DeviceUpdate.SetTarget(idOf(device.product));
        m_dialog->m_DeviceUpdate.m_nEraseStep = device.eraseBlock;
        m_dialog->m_nDeviceKind = device.deviceKind;
        m_dialog->Create(CMacroDlg::IDD, nullptr);
        m_dialog->show();
        return *m_dialog;
    }

    MacroList fileMacros(const QString& path) const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        DecodedMacroFile decoded =
            DecodeMacroFile(std::span(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()));
        EXPECT_TRUE(decoded.ok()) << decoded.message().toStdString();
        return decoded.ok() ? decoded.value() : MacroList{};
    }

    static void click(CMacroDlg& dialog, UINT id) { dialog.Button(id)->click(); }

    testsupport::ScopedScriptedPrompts m_prompts;
    testsupport::SimulatedBus m_bus;
    QTemporaryDir m_folder;
    QString m_macroFile;
    std::unique_ptr<CMacroDlg> m_dialog;
};

} // namespace macrotest
