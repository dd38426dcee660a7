/*
 * Checks the page table and NewPage for each known page index, and for indexes that have no page.
 * Each Row holds one index with the template id, model name, product id and window title that its
 * page must give back. The test reads the table row, builds the page, and checks that it is a
 * DevicePage with the matching device id and title. The second test feeds in indexes outside the
 * table and expects null, zero and empty results, and AfterFirstCreate must simply return.
 */
#include "app/page_factory.h"
#include "devicepage/ui/device_page.h"
#include "platform/ui/page_slots.h"

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace {

struct Row {
    int pageIndex;
    UINT templateId;
    const char* modelName;
    WORD productId;
    // Every window tells its model apart in the task bar and the window list.
    const char* title;
};

// Googletest calls this to name a parameter in its output, so a failing row shows up by its model
// name alone.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.modelName;
}

class PageFactoryRow : public ::testing::TestWithParam<Row> {};

TEST_P(PageFactoryRow, BuildsThatModelsPage) {
    const Row& expected = GetParam();
    const PageRow* row = pageRow(expected.pageIndex);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->pageIndex, expected.pageIndex);
    EXPECT_EQ(PageTemplate(expected.pageIndex), expected.templateId);
    EXPECT_STREQ(PageModelName(expected.pageIndex), expected.modelName);
    // The page is built with no parent, so the unique_ptr alone deletes it when the test ends,
    // whether it passes or fails.
    const std::unique_ptr<platform::CommandDialog> page(NewPage(expected.pageIndex, nullptr));
    // If the page is some other CommandDialog, the cast gives null and the ASSERT stops the test
    // before either member is called.
    const auto* devicePage = dynamic_cast<const DevicePage*>(page.get());
    ASSERT_NE(devicePage, nullptr);
    EXPECT_EQ(devicePage->ApplicationId(), makeDeviceId(HID_VID, expected.productId));
    EXPECT_EQ(devicePage->windowTitle(), QString::fromLatin1(expected.title));
}

// The model name and the title need not match: the HarvexPro row expects "HarvexPro" from the
// table and "Harvex 3360" as its window title.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageFactoryRow,
    ::testing::Values(Row{PAGE_INDEX_DORLANITE, 102, "Split Keyboard", PID_DORLANITE, "Split Keyboard"},
                      Row{PAGE_INDEX_NUMPAD, 197, "NumPad", PID_NUMPAD, "NumPad"},
                      Row{PAGE_INDEX_QUILLET, 846, "BLE NumPad", PID_BLE_NUMPAD, "BLE NumPad"},
                      Row{PAGE_INDEX_AMBREL_FULL, 814, "Marrowin", PID_MARROWIN, "Marrowin"},
                      Row{PAGE_INDEX_ZEPHYK, 848, "Zephyk", PID_ZEPHYK, "Zephyk"},
                      Row{PAGE_INDEX_JOSTREL, 822, "Jostrel", PID_JOSTREL, "Jostrel"},
                      Row{PAGE_INDEX_HARVEX, 838, "Harvex", PID_HARVEX, "Harvex"},
                      Row{PAGE_INDEX_HARVEXPRO, 839, "HarvexPro", PID_HARVEXPRO, "Harvex 3360"},
                      Row{PAGE_INDEX_HARVEX3389, 855, "Harvex3389", PID_HARVEX3389, "Harvex 3389"}));

TEST(PageFactory, NothingForAnIndexWithoutAPage) {
    // The cast gives the braced list a single element type of int. Besides PAGE_INDEX_NONE, the
    // list tries one past PAGE_INDEX_LAST and -1.
    for (const int index : {static_cast<int>(PAGE_INDEX_NONE), PAGE_INDEX_LAST + 1, -1}) {
        EXPECT_EQ(pageRow(index), nullptr);
        EXPECT_EQ(NewPage(index, nullptr), nullptr);
        EXPECT_EQ(PageTemplate(index), 0u);
        EXPECT_STREQ(PageModelName(index), "");
        AfterFirstCreate(index);
    }
}

} // namespace
