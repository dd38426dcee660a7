#include "app/start_up_warm_up.h"

#include <gtest/gtest.h>

namespace {

// A start that ends before the application stands (a second copy, a switch that shows
// nothing) must not wait on what is read ahead; one that stood lets it end with it.
TEST(StartUpWarmUp, EndsWhetherTheApplicationStoodOrNot) {
    { const StartUpWarmUp neverReady("tolvarn-control-center"); }
    {
        StartUpWarmUp ready("tolvarn-control-center");
        ready.ApplicationReady();
        ready.ApplicationReady(); // told twice: nothing more
    }
    SUCCEED();
}

} // namespace
