#pragma once

#include "app/split_keyboard_ware.h"
#include "device/device_watcher.h"
#include "device/hid_transport.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/ui/page_slots.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <gmock/gmock.h>

namespace hubtest {

// Runs what is queued, and what those calls queue in turn (a show posts a tile, the tile
// opens a page, the page posts to the hub).
inline void settle() {
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The hub against simulated devices on a temporary bus, with scripted prompts, the test
// clock and a desktop that has a notification area.
class HubTest : public testing::Test {
protected:
    HubTest() {
        platform::Clock::setScaleForTesting(0.05);
        // Four pages reading at once on a loaded machine missed the scaled 100 ms now and then,
        // and a page told a read error the test did not expect.
        CHidCmd::SetTransferTimeoutForTesting(std::chrono::milliseconds(CHidCmd::kTransferTimeoutMs));
        CSplitKeyboardWare::AssumeTrayHostForTesting(true);
        // The program's one watcher outlives a test: it starts from this test's empty bus, not
        // from the devices an earlier test left on its own.
        DeviceWatcher::Instance().Poll();
    }
    ~HubTest() override {
        m_hub.reset();
        settle();
        CSplitKeyboardWare::AssumeTrayHostForTesting(false);
        CHidCmd::SetTransferTimeoutForTesting(std::chrono::milliseconds(0));
    }

    devsim::Device& plug(devsim::Product product) { return bus.simulator().addDevice(product); }

    // What DoModal does before it enters its loop: make the window and show it.
    CSplitKeyboardWare& startHub(const QString& commandLine = {}) {
        m_hub = std::make_unique<CSplitKeyboardWare>(commandLine);
        m_hub->SetProgramUpdateCheck([this] { ++updateChecks; });
        m_hub->Create();
        if (!m_hub->IsEnded())
            m_hub->show();
        settle();
        return *m_hub;
    }

    CSplitKeyboardWare& hub() { return *m_hub; }

    // The program's end as far as its windows go: the hub and its pages are gone, what the
    // data folder holds stays for the next startHub.
    void stopHub() {
        m_hub.reset();
        settle();
    }

    void post(UINT id) {
        platform::PostCommand(m_hub.get(), id);
        settle();
    }

    // The pages that exist, and those of them on screen, by PageIndex.
    static std::vector<int> createdPages() {
        std::vector<int> pages;
        for (int index = PAGE_INDEX_FIRST; index <= PAGE_INDEX_LAST; ++index) {
            if (pageSlot(index) != nullptr)
                pages.push_back(index);
        }
        return pages;
    }
    static std::vector<int> visiblePages() {
        std::vector<int> pages;
        for (int index = PAGE_INDEX_FIRST; index <= PAGE_INDEX_LAST; ++index) {
            if (pageSlot(index) != nullptr && pageSlot(index)->isVisible())
                pages.push_back(index);
        }
        return pages;
    }

    testsupport::ScopedScriptedPrompts prompts;
    testsupport::SimulatedBus bus;
    int updateChecks = 0;

private:
    std::unique_ptr<CSplitKeyboardWare> m_hub;
};

} // namespace hubtest
