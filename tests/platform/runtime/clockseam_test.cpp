// A process of its own: the fixed clock is read once, at the first call of Now().
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/datetime/DateTime.h"

namespace {

TEST(ClockSeam, TestBuildsTakeNowFromTheEnvironment) {
    _wputenv(L"SUITE_TEST_NOW=2021-01-03T10:20:30");
    EXPECT_EQ(rtl::Now(), rtl::EncodeDateTime(2021, 1, 3, 10, 20, 30, 0));
    EXPECT_EQ(rtl::Today(), rtl::EncodeDate(2021, 1, 3));
}

}  // namespace
