/*
 * Checks that wait durations are rounded to two decimals and that durations with the same rounded
 * key share one object.
 */
#include <gtest/gtest.h>

#include "game/core/Yielders.h"

TEST(YieldersTest, DurationsAreKeyedToTwoDecimalsWithHalvesToEven) {
    EXPECT_EQ(&Yielders::Get(0.254f), &Yielders::Get(0.25f));
    EXPECT_FLOAT_EQ(Yielders::Get(0.254f).seconds, 0.25f);
    // 12.5 hundredths is an exact tie and goes to the even 12.
    EXPECT_FLOAT_EQ(Yielders::Key(0.125f), 0.12f);
    EXPECT_EQ(&Yielders::Get(0.125f), &Yielders::Get(0.12f));
    EXPECT_FLOAT_EQ(Yielders::Key(0.375f), 0.38f);  // 37.5 -> 38 (even)
    EXPECT_FLOAT_EQ(Yielders::Key(2.5f), 2.5f);
    EXPECT_NE(&Yielders::Get(0.25f), &Yielders::Get(0.26f));
    EXPECT_EQ(&Yielders::Get(7), &Yielders::Get(7.001f));
}
