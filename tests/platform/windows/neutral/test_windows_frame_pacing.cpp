#include "platform/windows/neutral/windows_frame_pacing.h"

#include <gtest/gtest.h>

using namespace os_windows_internal;

TEST(WindowsFramePacing, SleepsWholeMillisecondsAndNeverNone) {
	const uint32_t cases[][2] = { { 0, 1 }, { 1, 1 }, { 999, 1 }, { 1000, 1 }, { 1999, 1 }, { 2000, 2 }, { 16666, 16 } };
	for (const auto &c : cases) {
		EXPECT_EQ(delay_msec_for_usec(c[0]), c[1]) << c[0];
	}
}

TEST(WindowsFramePacing, SleepsCoarselyInWholePeriodsShortOfTheTarget) {
	// 16666 µs ahead with a 1 ms period: sleep 15 ms, spin the rest.
	EXPECT_EQ(frame_coarse_sleep_usec(116666, 100000, 1000), 15000u);
	// Within one period of the target, or past it: spin only.
	EXPECT_EQ(frame_coarse_sleep_usec(101000, 100000, 1000), 0u);
	EXPECT_EQ(frame_coarse_sleep_usec(101999, 100000, 1000), 0u);
	EXPECT_EQ(frame_coarse_sleep_usec(90000, 100000, 1000), 0u);
	// A coarser timer rounds down to its own period.
	EXPECT_EQ(frame_coarse_sleep_usec(140000, 100000, 15600), 15600u);
}

TEST(WindowsFramePacing, KeepsTheTargetWithinOneFrameOfNow) {
	// After a long stall the target is pulled up: at most one frame is made up.
	EXPECT_EQ(frame_clamped_target(1000, 500000, 16666), 500000u - 16666u);
	EXPECT_EQ(frame_clamped_target(900000, 500000, 16666), 500000u + 16666u);
	EXPECT_EQ(frame_clamped_target(505000, 500000, 16666), 505000u);
	// Early in the clock's life the lower bound stops at 0.
	EXPECT_EQ(frame_clamped_target(0, 100, 16666), 0u);
}

TEST(WindowsFramePacing, ConvertsCounterTicksWithoutOverflow) {
	EXPECT_EQ(counter_to_usec(10000000, 10000000), 1000000u);
	EXPECT_EQ(counter_to_usec(15, 10), 1500000u);
	// A year of a 10 MHz counter times 1000000 would overflow 64 bits if multiplied first.
	const uint64_t year = 10000000ULL * 60 * 60 * 24 * 365;
	EXPECT_EQ(counter_to_usec(year + 1, 10000000), 1000000ULL * 60 * 60 * 24 * 365);
	EXPECT_EQ(counter_to_usec(123, 0), 0u);
}
