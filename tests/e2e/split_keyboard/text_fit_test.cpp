#include "split_fixture.h"
#include "support/text_fit/text_fit.h"

namespace splittest {
namespace {

using testing::IsEmpty;

// The split keyboard's page, read from its keyboard: every key legend ("Scroll", "Pause" and
// the rest) and every text of the page fits its box and stays clear of the others.
TEST_F(SplitPageTest, EveryTextFits) {
    plugSplit();
    testsupport::TextFitCheck check;
    CDorlaniteDlg& page = openPage();
    EXPECT_THAT(check.faults(page), IsEmpty());
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(page, QStringLiteral("fit_split_keyboard")));
}

} // namespace
} // namespace splittest
