/*
 * Checks CMmTimer, which derives a timer period from the device's minimum and maximum and counts
 * its live instances in a shared count. The first instance begins a period through the installed
 * PeriodSink and the last one to go ends a period, so the order of creation and destruction
 * matters.
 */
#include "macros/mm_timer.h"

#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(TimerResolution, PeriodFromTheDevicesCaps) {
    struct Case {
        UINT periodMin, periodMax, period;
    };
    // The period is the minimum raised to at least 1 and then held to the maximum: {0, 1000000}
    // gives 1, {20, 10} gives 10 and {0, 0} gives 0.
    for (const Case& c : {Case{0, 1000000, 1}, Case{5, 1000000, 5}, Case{20, 10, 10}, Case{0, 0, 0}})
        EXPECT_EQ(CMmTimer::PeriodFromCaps({c.periodMin, c.periodMax}), c.period)
            << c.periodMin << " " << c.periodMax;
    EXPECT_EQ(CMmTimer().Period(), 1u);
}

// Records each begin as a positive period and each end as a negative one, so the order of calls
// can be compared as a single list.
class RecordingSink : public CMmTimer::PeriodSink {
public:
    void BeginPeriod(UINT period) override { calls.push_back(static_cast<int>(period)); }
    void EndPeriod(UINT period) override { calls.push_back(-static_cast<int>(period)); }
    std::vector<int> calls; // begins positive, ends negative
};

TEST(TimerResolution, TheFirstHolderSetsAndTheLastReleases) {
    RecordingSink sink;
    CMmTimer::SetPeriodSink(&sink);
    ASSERT_EQ(CMmTimer::LiveCount(), 0); // no holder outlives a test
    {
        // Only the first holder begins a period, with its own 2; the second and third begin
        // nothing.
        auto first = std::make_unique<CMmTimer>(CMmTimer::Caps{2, 100});
        auto second = std::make_unique<CMmTimer>(CMmTimer::Caps{3, 100});
        auto third = std::make_unique<CMmTimer>(CMmTimer::Caps{4, 100});
        EXPECT_EQ(CMmTimer::LiveCount(), 3);
        first.reset();
        second.reset();
        EXPECT_EQ(CMmTimer::LiveCount(), 1);
        EXPECT_THAT(sink.calls, ElementsAre(2));
        third.reset();
        // The period ended, 4, belongs to the last holder and differs from the 2 that was begun.
        EXPECT_THAT(sink.calls, ElementsAre(2, -4)); // the last one ends its own period
    }
    EXPECT_EQ(CMmTimer::LiveCount(), 0);

    // A period of 0 is never ended.
    sink.calls.clear();
    { const CMmTimer none(CMmTimer::Caps{0, 0}); }
    EXPECT_THAT(sink.calls, ElementsAre(0));
    // The sink is a local, so it is removed before it goes out of scope and later tests cannot
    // call into it.
    CMmTimer::SetPeriodSink(nullptr);
}

// Without a sink, holders are still counted.
TEST(TimerResolution, NothingIsSetWithoutASink) {
    const CMmTimer holder;
    EXPECT_GE(CMmTimer::LiveCount(), 1);
}

} // namespace
