// A show request from a second copy: it opens what a show opens, or else the hub itself.
#include "controls/ui/gdip_button.h"
#include "hub_fixture.h"

#include <ostream>

namespace hubtest {
namespace {

using devsim::Product;
using testing::ElementsAre;
using testing::IsEmpty;

struct NoPageCase {
    const char* what;
    std::vector<Product> devices;
    int updateChecks;
};

std::ostream& operator<<(std::ostream& out, const NoPageCase& c) {
    return out << c.what;
}

class ShowRequestWithoutAPage : public HubTest, public testing::WithParamInterface<NoPageCase> {};

TEST_P(ShowRequestWithoutAPage, ShowsTheHub) {
    for (const Product product : GetParam().devices)
        plug(product);
    startHub(QStringLiteral("/hide"));
    updateChecks = 0;
    ASSERT_FALSE(hub().isVisible());

    hub().OnShowRequest();
    settle();
    EXPECT_TRUE(hub().isVisible());
    EXPECT_FALSE(hub().isMinimized());
    EXPECT_THAT(createdPages(), IsEmpty());
    EXPECT_EQ(updateChecks, GetParam().updateChecks);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ShowRequestWithoutAPage,
    testing::Values(NoPageCase{"several devices, no page opened yet", {Product::NumPad, Product::Zephyk}, 0},
                    // The update check runs as well, as a show starts it.
                    NoPageCase{"no device", {}, 1}));

TEST_F(HubTest, ASecondCopyOpensThePageAShowWouldOpen) {
    plug(Product::NumPad);
    plug(Product::Zephyk);
    startHub(QStringLiteral("/hide"));
    post(ID_TRAY_NUMPAD);
    post(IDC_HUB_TO_TRAY);

    hub().OnShowRequest();
    settle();
    EXPECT_THAT(visiblePages(), ElementsAre(PAGE_INDEX_NUMPAD));
    EXPECT_FALSE(hub().isVisible());
}

TEST_F(HubTest, TheHubShrunkForOneDeviceComesBackWholeWithItsTiles) {
    devsim::Device& jostrel = plug(Product::Jostrel);
    startHub(QStringLiteral("/hide"));
    ASSERT_LE(hub().width(), 1);
    // Unplugged, and a tray menu has counted again since.
    jostrel.unplug();
    hub().SetDeviceCount(0);

    hub().OnShowRequest();
    settle();
    EXPECT_TRUE(hub().isVisible());
    EXPECT_EQ(hub().size(), QSize(800, 681));
    EXPECT_TRUE(hub().Tile(IDC_HUB_JOSTREL)->isVisible());
    EXPECT_FALSE(hub().Tile(IDC_HUB_SPLITKEYBOARD)->isVisible());
}

} // namespace
} // namespace hubtest
