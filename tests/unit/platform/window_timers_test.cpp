/*
 * Tests WindowTimers, which runs numbered timers as children of an owner QObject and reports each
 * firing to one callback with the timer's id. The fixture sets the clock scale to 0.01 and records
 * the fired ids. The cases check firing until a timer is killed, replacing a running id, killing a
 * timer from its own handler, and stopping when the owner or the WindowTimers object goes.
 */
#include "platform/clock.h"
#include "platform/window_timers.h"

#include <memory>
#include <vector>

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowTimersTest : public testing::Test {
protected:
    // The waits below assume that at scale 0.01 a period of 100 fires within about 1 ms, so 30
    // quiet milliseconds show that a timer has stopped. The destructor sets the scale back to 1.0
    // for later tests.
    WindowTimersTest() { platform::Clock::setScaleForTesting(0.01); }
    ~WindowTimersTest() override { platform::Clock::setScaleForTesting(1.0); }

    QObject m_owner;
    std::vector<UINT> m_fired;
    // Declared last, so it is built after, and destroyed before, the owner and the vector its
    // callback writes to.
    platform::WindowTimers m_timers{&m_owner, [this](UINT id) { m_fired.push_back(id); }};
};

TEST_F(WindowTimersTest, FireWithTheirOwnIdsUntilKilled) {
    // Timer 7's long period keeps it from firing during the test, so every recorded id must be
    // 101.
    ASSERT_TRUE(m_timers.SetTimer(101, 1000));
    ASSERT_TRUE(m_timers.SetTimer(7, 60000));
    EXPECT_EQ(m_timers.Period(101), 1000);
    QTRY_VERIFY(m_fired.size() >= 2);
    for (const UINT id : m_fired)
        EXPECT_EQ(id, 101u);
    m_timers.KillTimer(101);
    EXPECT_FALSE(m_timers.IsRunning(101));
    EXPECT_TRUE(m_timers.IsRunning(7));
    const auto count = m_fired.size();
    QTest::qWait(50);
    EXPECT_EQ(m_fired.size(), count);
}

TEST_F(WindowTimersTest, SettingARunningIdReplacesIt) {
    m_timers.SetTimer(3, 60000);
    // The second call replaces the 60000 period, and the firing expected below can come only from
    // the shorter one.
    m_timers.SetTimer(3, 500);
    EXPECT_EQ(m_timers.Period(3), 500);
    QTRY_VERIFY(!m_fired.empty());
}

TEST_F(WindowTimersTest, AHandlerMayKillItsOwnTimer) {
    std::unique_ptr<platform::WindowTimers> timers;
    // The lambda reaches timers by reference, and the pointer is set before the first firing runs.
    timers = std::make_unique<platform::WindowTimers>(&m_owner, [&](UINT id) {
        m_fired.push_back(id);
        timers->KillTimer(id);
    });
    timers->SetTimer(9, 100);
    QTRY_COMPARE(m_fired.size(), 1u);
    QTest::qWait(30);
    EXPECT_EQ(m_fired.size(), 1u);
    EXPECT_FALSE(timers->IsRunning(9));
}

// The timers stop with their owner or when they go themselves; an owner whose timers were
// never set is left as it was.
TEST_F(WindowTimersTest, StopWithTheirOwnerOrThemselves) {
    auto owner = std::make_unique<QObject>();
    int fired = 0;
    platform::WindowTimers timers(owner.get(), [&fired](UINT) { ++fired; });
    EXPECT_TRUE(owner->children().isEmpty());
    timers.SetTimer(1, 100);
    EXPECT_EQ(owner->children().size(), 1);
    // Deleting the owner takes its child timer with it, so nothing fires afterwards; KillAll must
    // still return normally once the owner is gone.
    owner.reset();
    QTest::qWait(30);
    EXPECT_EQ(fired, 0);
    timers.KillAll();

    QObject lasting;
    {
        // Destroying the WindowTimers object removes its child from the owner, which lives on.
        platform::WindowTimers gone(&lasting, [&fired](UINT) { ++fired; });
        gone.SetTimer(2, 100);
    }
    EXPECT_TRUE(lasting.children().isEmpty());
    QTest::qWait(30);
    EXPECT_EQ(fired, 0);
}

} // namespace
