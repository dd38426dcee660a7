/*
 * Exercises command routing. A CommandMap in a receiver hands ids to handlers registered for
 * single ids or for id ranges. PostCommand and PostCall queue delivery for the event loop and drop
 * it if the receiver is destroyed first. SendCommand delivers at once, but only to a
 * CommandReceiver. Page slots hold pages by index and read null once a page is deleted.
 */
#include "platform/command_ids.h"
#include "platform/commands.h"
#include "platform/ui/page_slots.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records each id its handlers get. IDC_HUB_NUMPAD lies inside the range, so the range handler,
// registered first, takes it.
class Receiver : public QObject, public platform::CommandReceiver {
public:
    Receiver() {
        m_commands.on(ID_TRAY_SHOW, [this](UINT id) { received.push_back(id); });
        m_commands.onRange(IDC_HUB_SPLITKEYBOARD, IDC_HUB_HARVEX3389,
                           [this](UINT id) { received.push_back(id); });
        // A later entry for an id already mapped is never reached.
        m_commands.on(IDC_HUB_NUMPAD, [this](UINT) { received.push_back(0); });
    }
    std::vector<UINT> received;
};

// OnCommand returns false for any id without an entry, including the one just past the range's
// end.
TEST(CommandMap, RunsTheFirstEntryThatHoldsTheId) {
    Receiver receiver;
    EXPECT_TRUE(receiver.OnCommand(IDC_HUB_NUMPAD));
    EXPECT_TRUE(receiver.OnCommand(IDC_HUB_HARVEX3389));
    EXPECT_TRUE(receiver.OnCommand(ID_TRAY_SHOW));
    EXPECT_FALSE(receiver.OnCommand(ID_TRAY_EXIT));
    EXPECT_FALSE(receiver.OnCommand(IDC_HUB_HARVEX3389 + 1));
    EXPECT_EQ(receiver.received, (std::vector<UINT>{IDC_HUB_NUMPAD, IDC_HUB_HARVEX3389, ID_TRAY_SHOW}));
}

// A second on() for the same single id keeps only the later handler, unlike a single id that falls
// inside an earlier range.
TEST(CommandMap, ALaterHandlerForTheSameIdReplacesTheEarlier) {
    std::vector<UINT> received;
    platform::CommandMap map;
    map.on(IDOK, [&received](UINT) { received.push_back(1); });
    map.on(IDCANCEL, [&received](UINT) { received.push_back(2); });
    map.on(IDOK, [&received](UINT) { received.push_back(3); });
    EXPECT_TRUE(map.dispatch(IDOK));
    EXPECT_TRUE(map.dispatch(IDCANCEL));
    EXPECT_EQ(received, (std::vector<UINT>{3, 2}));
}

TEST(PostedCommands, ArriveFromTheEventLoopInOrder) {
    Receiver receiver;
    platform::PostCommand(&receiver, IDC_HUB_ZEPHYK);
    platform::PostCommand(&receiver, ID_TRAY_SHOW);
    // Nothing arrives before the event loop runs; then both commands arrive in posting order.
    EXPECT_TRUE(receiver.received.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, (std::vector<UINT>{IDC_HUB_ZEPHYK, ID_TRAY_SHOW}));
}

TEST(PostedCommands, ToAWindowThatIsGoneAreDropped) {
    auto receiver = std::make_unique<Receiver>();
    platform::PostCommand(receiver.get(), ID_TRAY_SHOW);
    bool called = false;
    platform::PostCall(receiver.get(), [&called] { called = true; });
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // A null receiver is accepted, and no delivery is made.
    platform::PostCommand(nullptr, ID_TRAY_SHOW);
    QCoreApplication::processEvents();
}

TEST(SentCommands, RunAtOnceAndNeedAReceiver) {
    Receiver receiver;
    EXPECT_TRUE(platform::SendCommand(&receiver, ID_TRAY_SHOW));
    EXPECT_EQ(receiver.received.size(), 1u);
    QObject plain;
    // A plain QObject is not a CommandReceiver, so SendCommand returns false.
    EXPECT_FALSE(platform::SendCommand(&plain, ID_TRAY_SHOW));
}

// The slot reads null once its page is deleted, so it never hands back a deleted page.
TEST(PageSlots, ReadEmptyOnceThePageIsGone) {
    auto page = std::make_unique<QWidget>();
    setPageSlot(PAGE_INDEX_HARVEX, page.get());
    EXPECT_EQ(pageSlot(PAGE_INDEX_HARVEX), page.get());
    page.reset();
    EXPECT_EQ(pageSlot(PAGE_INDEX_HARVEX), nullptr);
    // Indexes outside 1 to 9 hold nothing and take nothing.
    QWidget other;
    setPageSlot(0, &other);
    setPageSlot(10, &other);
    EXPECT_EQ(pageSlot(0), nullptr);
    EXPECT_EQ(pageSlot(10), nullptr);
}

} // namespace
