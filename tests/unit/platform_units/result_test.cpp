/*
 * Exercises Result, which holds either a value or a failure message with optional context and a
 * typed detail. The void and move-only forms are covered too. It also tests the soft-check switch,
 * which either logs a failed check and returns false or stops the process.
 */
#include "platform/result.h"
#include "platform/soft_check.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct TransferDetail {
    int attempts = 0;
};

// Odd input fails with the context "Halving" and a detail recording 3 attempts. Even input
// converts implicitly from int into a successful Result.
Result<int, TransferDetail> halfOf(int n) {
    if (n % 2 != 0)
        return Result<int, TransferDetail>::failed(QStringLiteral("%1 is odd.").arg(n),
                                                   QStringLiteral("Halving"), TransferDetail{3});
    return n / 2;
}

TEST(Result, ValueOrFailureWithContextAndDetail) {
    const auto half = halfOf(8);
    ASSERT_TRUE(half.ok());
    EXPECT_EQ(half.value(), 4);
    EXPECT_TRUE(half.message().isEmpty());
    // A successful Result has an empty message and no detail.
    EXPECT_EQ(half.detail(), nullptr);

    const auto odd = halfOf(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.message(), QStringLiteral("7 is odd."));
    // text() joins the context and the message with ": ", while message() gives the message alone.
    EXPECT_EQ(odd.text(), QStringLiteral("Halving: 7 is odd."));
    ASSERT_NE(odd.detail(), nullptr);
    EXPECT_EQ(odd.detail()->attempts, 3);
}

TEST(Result, VoidAndMoveOnlyValues) {
    Result<> done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.text().isEmpty());
    const Result<> failed = Result<>::failed(QStringLiteral("No reply."));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.text(), QStringLiteral("No reply."));

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    // value() is called on an rvalue so the unique_ptr can be moved out of the Result.
    std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 5);

    Result<std::vector<int>> bytes = Result<std::vector<int>>::failed(QStringLiteral("Short."));
    EXPECT_FALSE(bytes.ok());
}

TEST(SoftCheck, LogsAndGoesOnWhenNotStopping) {
    // Saves the process-wide stop setting and restores it at the end, so later tests, the death
    // test among them, see the mode they started with.
    const bool stopping = platform::softChecksStop();
    platform::setSoftChecksStop(false);
    EXPECT_TRUE(platform::softCheck(true, "holds"));
    EXPECT_FALSE(platform::softCheck(false, "broken on purpose"));
    platform::setSoftChecksStop(stopping);
}

TEST(SoftCheckDeathTest, StopsTheTests) {
    EXPECT_TRUE(platform::softChecksStop()) << "the tests run with TOLVARN_SOFT_CHECKS=stop";
    // EXPECT_DEATH matches the text on the dying process's stderr, so the failed check must both
    // print its message and stop.
    EXPECT_DEATH(platform::softCheck(false, "broken in a test"), "broken in a test");
}

} // namespace
