// The frame timer: steady physics step counts, a game clock that stays with the wall clock,
// the fixed-rate mode, the step floor, and the refresh-rate snapping of FrameDeltaFilter.

#include "main/main_timer_sync.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool timer_smoothing_on() {
	return true;
}
bool timer_smoothing_off() {
	return false;
}
double timer_jitter_half() {
	return 0.5;
}
double timer_jitter_zero() {
	return 0.0;
}

// A timer that reads no engine: smoothing and vsync as given, jitter fix 0.5.
FrameTimer make_timer(bool p_smoothing, double (*p_jitter)() = timer_jitter_half) {
	FrameTimer timer;
	timer.sources.delta_smoothing_enabled = p_smoothing ? timer_smoothing_on : timer_smoothing_off;
	timer.sources.main_window_vsync_enabled = timer_smoothing_on;
	timer.sources.jitter_fix = p_jitter;
	timer.set_fixed_rate(-1);
	timer.reset_ticks(0);
	return timer;
}

void expect_typical_steps_follow_history(const FrameTimer &p_timer) {
	for (int i = 0; i < FrameTimer::CONTROL_STEPS; i++) {
		EXPECT_LE(p_timer.typical_steps[i], p_timer.accumulated_steps[i]) << i;
		EXPECT_GE(p_timer.typical_steps[i], p_timer.accumulated_steps[i] - 1) << i;
	}
}

} // namespace

// Steady frame times at 60 ticks per second: per-frame counts settle to the steps the frame
// time is worth, the game clock never leaves the wall clock by more than the jitter band, and
// the interpolation fraction is what is left of the accumulator.
TEST(FrameTimer, SteadyFrameTimesGiveSteadyStepsAndKeepTheClock) {
	struct Case {
		const char *name;
		uint64_t frame_usec;
		int32_t min_steps; // Per frame, once settled.
		int32_t max_steps;
	};
	const Case cases[] = {
		{ "60 Hz", 16667, 1, 1 },
		{ "30 Hz", 33333, 2, 2 },
		{ "120 Hz", 8333, 0, 1 },
		{ "144 Hz", 6944, 0, 1 },
		{ "20 Hz", 50000, 3, 3 },
		{ "45 Hz", 22222, 1, 2 },
	};
	const double step = 1.0 / 60;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FrameTimer timer = make_timer(false);
		double game_time = 0.0;
		int64_t steps_total = 0;
		uint64_t ticks = 0;
		for (int frame = 0; frame < 600; frame++) {
			ticks += c.frame_usec;
			timer.set_frame_ticks(ticks);
			const FrameSteps steps = timer.next_frame(step, 60);
			game_time += steps.process_delta;
			steps_total += steps.physics_step_count;
			if (frame >= 24) {
				EXPECT_GE(steps.physics_step_count, c.min_steps) << frame;
				EXPECT_LE(steps.physics_step_count, c.max_steps) << frame;
			}
			EXPECT_GE(steps.interpolation_fraction, 0.0);
			EXPECT_LE(steps.interpolation_fraction, 1.0);
			EXPECT_NEAR(steps.interpolation_fraction * step, timer.accumulated_time, 1e-12);
			// The process clock and the physics clock agree up to the accumulator.
			EXPECT_NEAR(game_time, steps_total * step + timer.accumulated_time, 1e-9);
			// And the game clock stays within the jitter band of the wall clock.
			EXPECT_NEAR(game_time, ticks / 1e6, 0.5 * step + 1e-9) << frame;
		}
		expect_typical_steps_follow_history(timer);
	}
}

// A fixed rate ignores the wall clock: at 30 frames per second and 60 ticks every frame runs
// two steps once the counts settled, with a process step near 1/30 s.
TEST(FrameTimer, FixedRateIgnoresTheWallClock) {
	FrameTimer timer = make_timer(false);
	uint64_t ticks = 0;
	for (int frame = 0; frame < 60; frame++) {
		ticks += (frame % 3 == 0) ? 1000 : 90000; // Wildly uneven real frames.
		timer.set_frame_ticks(ticks);
		timer.set_fixed_rate(30);
		const FrameSteps steps = timer.next_frame(1.0 / 60, 60);
		EXPECT_NEAR(steps.process_delta, 1.0 / 30, 0.5 / 60 + 1e-9);
		if (frame >= 12) {
			EXPECT_EQ(steps.physics_step_count, 2) << frame;
			EXPECT_NEAR(steps.process_delta, 1.0 / 30, 1e-9) << frame;
		}
	}
}

// The process step never drops below an eighth of the measured step (or 1 µs), and whatever
// the clamps moved is carried to the next frame.
TEST(FrameTimer, ProcessStepHasAFloorAndCarriesTheDeficit) {
	FrameTimer timer = make_timer(false, timer_jitter_zero);
	FrameSteps steps = timer.next_frame_with_step(1.0 / 60, 60, 0.0);
	EXPECT_NEAR(steps.process_delta, 1e-6, 1e-12);
	EXPECT_NEAR(timer.process_deficit, -1e-6, 1e-12);

	FrameTimer settled = make_timer(false);
	for (int i = 0; i < 30; i++) {
		settled.next_frame_with_step(1.0 / 60, 60, 1.0 / 60);
	}
	// A frame worth one and a half steps is clamped to the band; the rest is owed.
	steps = settled.next_frame_with_step(1.0 / 60, 60, 1.5 / 60);
	EXPECT_GE(steps.process_delta, 1.5 / 60 / 8);
	EXPECT_NEAR(settled.process_deficit, 1.5 / 60 - steps.process_delta, 1e-12);
}

// With no jitter fix the count is the accumulator's whole steps, bounded only by the typical
// counts, and the process step is the compensated step unless the accumulator clamp moves it.
TEST(FrameTimer, ZeroJitterFixFollowsTheAccumulator) {
	FrameTimer timer = make_timer(false, timer_jitter_zero);
	const double step = 1.0 / 60;
	for (int frame = 0; frame < 120; frame++) {
		const double before = timer.accumulated_time + timer.process_deficit;
		const FrameSteps steps = timer.next_frame_with_step(step, 60, step);
		EXPECT_NEAR(steps.process_delta, step, 1e-9) << frame;
		EXPECT_EQ(steps.physics_step_count, int32_t(std::floor((before + step) * 60 + 1e-9))) << frame;
	}
}

// Delta smoothing: at a steady 60 Hz the estimate appears after 60 deltas, is complete after
// three matching averages and locks after 20; snapped deltas are multiples of 16666 µs.
TEST(FrameDeltaFilter, LearnsTheRefreshRateAndSnapsToIt) {
	FrameDeltaFilter filter;
	for (int i = 0; i < 60; i++) {
		EXPECT_EQ(filter.filter_delta(16667), 16667);
	}
	EXPECT_EQ(filter.estimated_rate, 60);
	EXPECT_FALSE(filter.rate_known);
	for (int i = 0; i < 120; i++) {
		filter.filter_delta(16667);
	}
	EXPECT_TRUE(filter.rate_known);
	EXPECT_EQ(filter.refresh_interval_usec, 16666);
	for (int i = 0; i < 17 * 60; i++) {
		EXPECT_EQ(filter.filter_delta(16000 + (i % 3) * 700) % 16666, 0);
	}
	EXPECT_TRUE(filter.rate_locked);
	// Snapping hands out whole intervals; what it held back or paid ahead is in the
	// leftover, so no time is lost or made up.
	const int64_t leftover_before = filter.leftover_usec;
	int64_t real = 0;
	int64_t snapped = 0;
	for (int64_t delta : { 30000, 4000, 16666, 16000, 17500, 33000 }) {
		real += delta;
		snapped += filter.filter_delta(delta);
	}
	EXPECT_EQ(snapped + filter.leftover_usec - leftover_before, real);
}

TEST(FrameDeltaFilter, IgnoresWhatCannotBeAFrameOfTheDisplay) {
	// A first average below 50 frames per second never starts an estimate.
	FrameDeltaFilter slow;
	for (int i = 0; i < 120; i++) {
		slow.filter_delta(25000);
	}
	EXPECT_EQ(slow.estimated_rate, 0);

	// Below a millisecond: counted by the rate check, never snapped nor estimated from.
	FrameDeltaFilter tiny;
	EXPECT_EQ(tiny.filter_delta(500), 500);
	EXPECT_EQ(tiny.check_frames, 1);
	EXPECT_EQ(tiny.average_count, 0);

	// Above a second, or without smoothing or vsync, the timer hands the raw delta on and
	// the filter never sees it.
	FrameTimer resumed = make_timer(true);
	resumed.set_frame_ticks(2000000);
	resumed.next_frame(1.0 / 60, 60);
	EXPECT_EQ(resumed.filter.check_frames, 0);
	FrameTimer unsmoothed = make_timer(false);
	unsmoothed.set_frame_ticks(16667);
	unsmoothed.next_frame(1.0 / 60, 60);
	EXPECT_EQ(unsmoothed.filter.check_frames, 0);
	FrameTimer smoothed = make_timer(true);
	smoothed.set_frame_ticks(16667);
	smoothed.next_frame(1.0 / 60, 60);
	EXPECT_EQ(smoothed.filter.check_frames, 1);
}
