/*
 * Checks how a device page runs background jobs in slots by worker kind. RunJob refuses a second
 * job of a kind while one is running. It keeps the kind busy until the job's result has been
 * delivered on the user-interface thread, not merely until the thread ends. Different kinds run
 * side by side, except that device jobs take turns on the command layer. Closing the window
 * cancels and joins every worker, refuses new jobs and discards results that never arrived.
 */
#include "e2e/devicepage/page_fixture.h"

#include <atomic>
#include <thread>

namespace pagetest {
namespace {

// Two distinct slots: kRead and kPoll can run at the same time.
constexpr DevicePage::WorkerKind kRead = DevicePage::kFirstPageWorker;
constexpr DevicePage::WorkerKind kPoll = DevicePage::kFirstPageWorker + 1;

// Spins until released or cancelled; the cancellation check lets DestroyWindow end a job that
// would otherwise never be released.
void waitUntil(const std::atomic<bool>& flag, const platform::Worker& worker) {
    while (!flag.load() && !worker.cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(PageTest, AWorkerOfTheSameKindIsRefusedWhileOneRuns) {
    TestPage& page = openPage();
    std::atomic<bool> release{false};
    std::vector<int> applied;
    const auto record = [&applied](int value) { applied.push_back(value); };
    ASSERT_TRUE(page.RunJob(
        kRead,
        [&release](platform::Worker& worker) {
            waitUntil(release, worker);
            return 1;
        },
        record));
    // Refused while the first kRead job is still held, so 9 is never recorded.
    EXPECT_FALSE(page.RunJob(
        kRead, [](platform::Worker&) { return 9; }, record));
    // Another kind runs beside it.
    ASSERT_TRUE(page.RunJob(
        kPoll, [](platform::Worker&) { return 2; }, record));
    // The kPoll result arrives while kRead is still blocked, which is why the final order is {2,
    // 1}.
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 1; }, kPatienceMs));
    EXPECT_TRUE(page.IsWorkerRunning(kRead));

    release.store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 2; }, kPatienceMs));
    EXPECT_EQ(applied, (std::vector<int>{2, 1}));
    // Its result arrives after it ended: the next one of its kind may start from there.
    EXPECT_TRUE(page.RunJob(
        kRead, [](platform::Worker&) {}, [&applied] { applied.push_back(3); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 3; }, kPatienceMs));
}

// Its worker ends before its result reaches the page: a page that sees the kind free must
// have the result already, else an edit made in between is taken back when it lands.
TEST_F(PageTest, AJobCountsAsRunningUntilItsResultReachedThePage) {
    TestPage& page = openPage();
    std::atomic<bool> ended{false};
    int applied = 0;
    ASSERT_TRUE(page.RunJob(
        kRead,
        [&ended](platform::Worker&) {
            ended.store(true);
            return 1;
        },
        [&applied](int value) { applied = value; }));
    // Without handling events the result cannot arrive, however long the thread has ended.
    while (!ended.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Extra time without event handling changes nothing: the result is still queued, so the kind
    // stays busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(page.IsWorkerRunning(kRead));
    EXPECT_TRUE(page.AnyWorkerRunning());
    EXPECT_FALSE(page.RunJob(
        kRead, [](platform::Worker&) { return 9; }, [&applied](int value) { applied = value; }));
    // qWaitFor handles events, which delivers the queued result and only then frees the kind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied != 0; }, kPatienceMs));
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(page.IsWorkerRunning(kRead));
}

TEST_F(PageTest, DeviceJobsTakeTurnsOnTheCommandLayer) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    TestPage& page = openPage();
    std::atomic<bool> firstHolds{false};
    std::atomic<bool> release{false};
    std::atomic<bool> secondRan{false};
    DWORD version = 0;
    // This job holds the device until released; device jobs of other kinds wait their turn behind
    // it.
    ASSERT_TRUE(page.RunDeviceJob(
        kRead,
        [&](CDeviceUpdate&, platform::Worker& worker) {
            firstHolds.store(true);
            waitUntil(release, worker);
        },
        [] {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHolds.load(); }, kPatienceMs));
    // Accepted, because the kind differs, but its body must not run before the first job lets go
    // of the device.
    ASSERT_TRUE(page.RunDeviceJob(
        kPoll,
        [&](CDeviceUpdate& device, platform::Worker&) {
            secondRan.store(true);
            std::array<BYTE, 3> bytes{};
            // A real read through the simulator; 0 stands for failure, so a non-zero value shows
            // that the second job ran.
            return device.GetVersion(commandPacket(HIDCMD_GET_VERSION), bytes)
                       ? versionFromBytes(bytes[0], bytes[1], bytes[2])
                       : DWORD{0};
        },
        [&version](DWORD read) { version = read; }));
    QTest::qWait(50);
    EXPECT_FALSE(secondRan.load());
    release.store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return version != 0; }, kPatienceMs));
    EXPECT_EQ(version, bench.simulator().device(0).firmwareVersion());
}

TEST_F(PageTest, ClosingCancelsAndJoinsTheWorkersAndDropsTheirResults) {
    TestPage& page = openPage();
    std::atomic<bool> never{false};
    std::atomic<bool> ended{false};
    bool applied = false;
    ASSERT_TRUE(page.RunJob(
        kRead,
        [&](platform::Worker& worker) {
            // The flag is never set, so only cancellation ends the wait; the 20 ms afterwards
            // shows that DestroyWindow waited for the thread to end rather than only signalling
            // it.
            waitUntil(never, worker);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended.store(true);
        },
        [&applied] { applied = true; }));
    page.DestroyWindow();
    // DestroyWindow returned only after the job set ended.
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(page.IsWorkerRunning(kRead));
    // After closing, new jobs and info checks are refused.
    EXPECT_FALSE(page.RunJob(
        kRead, [](platform::Worker&) {}, [&applied] { applied = true; }));
    EXPECT_FALSE(page.StartFirmwareInfoCheck());
    // Gives any queued result a chance to land; none may be applied.
    QTest::qWait(20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
}

} // namespace
} // namespace pagetest
