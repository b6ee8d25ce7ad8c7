/*
 * Checks that the test program builds, starts and calls Windows.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, Runs) { EXPECT_NE(GetTickCount(), 0u); }
