#pragma once
// The frame timer: turns the wall-clock time between two frames into what the frame runs,
// a process step, a whole number of fixed-rate physics steps and the fraction of a physics
// step left over for interpolation.
//
// Three aims shape it. The number of physics steps per frame stays steady: the timer keeps,
// over a control window of the last 12 frames, how many steps were handed out and how many
// are typical, and new counts stay consistent with both. The game clock never drifts from
// the wall clock by more than the jitter band. And, with vsync, measured deltas are snapped
// to whole refresh intervals of an estimated display rate (FrameDeltaFilter), so that the
// scheduling noise of the OS does not show up as uneven motion.
//
// Threads: main thread only; no locks, no allocation.

#include <cstdint>

struct FrameSteps {
	double process_delta = 0.0;
	int32_t physics_step_count = 0;
	double interpolation_fraction = 0.0;
};

// Snaps frame deltas to whole refresh intervals once the display's rate is known. The
// estimate moves from none, to estimating (a first guess of at least 50 Hz), to known
// (snapping on), to locked (frozen for the rest of the run); any change of the estimate
// returns it to estimating. A check over every 64 frames turns snapping off while the real
// frame rate strays more than 5 % from the estimate.
struct FrameDeltaFilter {
	int64_t refresh_interval_usec = 16666;
	int64_t leftover_usec = 0;
	int64_t check_time_usec = 0;
	int64_t check_frames = 0;
	int64_t next_check_frame = 64;
	int64_t check_start_usec = 0;
	bool check_allows_smoothing = true;
	int32_t estimated_rate = 0;
	int32_t matches_at_rate = 0;
	int32_t matches_above = 0;
	int32_t matches_below = 0;
	int32_t matches_one_above = 0;
	int32_t matches_one_below = 0;
	bool rate_known = false;
	bool rate_locked = false;
	int64_t average_sum_usec = 0;
	int32_t average_count = 0;

	// The delta to use for a measured one, in microseconds.
	int64_t filter_delta(int64_t p_delta_usec);

private:
	void rate_check(int64_t p_delta_usec);
	void update_rate_estimate(int64_t p_delta_usec);
	void restart_estimate();
};

class FrameTimer {
public:
	static constexpr int CONTROL_STEPS = 12;

	FrameDeltaFilter filter;
	uint64_t last_ticks_usec = 0;
	uint64_t current_ticks_usec = 0;
	double accumulated_time = 0.0; // Game time not yet consumed by physics steps.
	double process_deficit = 0.0;  // What the clamps took from the last compensated step.
	// Entry i: physics steps handed out over the last i + 1 frames, and how many are typical.
	int32_t accumulated_steps[CONTROL_STEPS];
	int32_t typical_steps[CONTROL_STEPS];
	int32_t fixed_rate = 0; // Frames per second of "--fixed-fps"; -1 for none.

	// Where the timer reads what can change during the run. The defaults read the OS, the
	// main window and the engine; tests put their own in.
	struct Sources {
		bool (*delta_smoothing_enabled)() = nullptr;
		bool (*main_window_vsync_enabled)() = nullptr;
		double (*jitter_fix)() = nullptr;
	};
	Sources sources;

	void reset_ticks(uint64_t p_usec);
	void set_frame_ticks(uint64_t p_usec) { current_ticks_usec = p_usec; }
	void set_fixed_rate(int32_t p_rate) { fixed_rate = p_rate; }
	// The frame's steps; p_physics_step is 1 / p_physics_ticks_per_second.
	FrameSteps next_frame(double p_physics_step, int32_t p_physics_ticks_per_second);
	// The same with a process step already measured, in seconds.
	FrameSteps next_frame_with_step(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step);

	FrameTimer();

private:
	double measure_process_step();
	FrameSteps count_physics_steps(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step);
	// (count, low, high): over how many frames of the window the typical counts agree, and
	// the bounds they set on this frame's steps.
	void typical_step_bounds(double &r_count, double &r_low, double &r_high) const;
	double _jitter_fix() const;
};
