/*
 * Each frame passes through here in one direction: the tick difference becomes a process step,
 * that step is added to the accumulated time, and whole physics steps are taken out of it.
 * FrameDeltaFilter sits at the front and only alters the measured delta. FrameTimer first picks a
 * step count that fits its history, then bends the process step to suit and carries the difference
 * into the next frame. The frame's ticks have to be set before next_frame is called, because the
 * measurement moves the last ticks up to the current ones.
 */
#include "main/main_timer_sync.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "servers/display_server.h"

#include <cmath>

namespace {

// Tests the lower bound first: a value below p_low becomes p_low even when p_high < p_low.
double clamp_low_first(double p_value, double p_low, double p_high) {
	if (p_value < p_low) {
		return p_low;
	}
	if (p_value > p_high) {
		return p_high;
	}
	return p_value;
}

bool os_delta_smoothing_enabled() {
	const OS *os = OS::get_singleton();
	return os != nullptr && os->is_delta_smoothing_enabled();
}

// Only VSYNC_ENABLED counts; with another vsync mode, or no display server, the measured deltas
// stay raw.
bool display_main_window_vsync_enabled() {
	const DisplayServer *display = DisplayServer::get_singleton();
	return display != nullptr && display->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID) == DisplayServer::VSYNC_ENABLED;
}

double engine_jitter_fix() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr ? engine->get_physics_jitter_fix() : 0.5;
}

} // namespace

// --- FrameDeltaFilter ---

int64_t FrameDeltaFilter::filter_delta(int64_t p_delta_usec) {
	// Runs ahead of the early return so that a later check can turn snapping back on; while it is
	// off, the rate estimate is not fed either.
	rate_check(p_delta_usec);
	if (!check_allows_smoothing || p_delta_usec < 1000) {
		return p_delta_usec;
	}
	update_rate_estimate(p_delta_usec);
	if (!rate_known) {
		return p_delta_usec;
	}
	// With a 16666 interval, a delta of 17000 gives one unit and leaves 334. A delta of 15000 from
	// zero also gives one unit, leaving -1666, which the following deltas pay back.
	leftover_usec += p_delta_usec;
	int64_t units = leftover_usec / refresh_interval_usec;
	if (units < 1) {
		units = 1; // A frame is always worth an interval; the debt is paid by later frames.
	}
	leftover_usec -= units * refresh_interval_usec;
	return units * refresh_interval_usec;
}

void FrameDeltaFilter::rate_check(int64_t p_delta_usec) {
	check_time_usec += p_delta_usec;
	check_frames++;
	if (check_frames != next_check_frame) {
		return;
	}
	// Compares the mean of the last 64 frames with the estimate. 64 frames in 1280000 usec average
	// 20000, which is 50 Hz; against an estimate of 60 the ratio is 0.83, so snapping stops until
	// a later check passes. A zero average keeps the previous verdict.
	if (rate_known) {
		const int64_t average = (check_time_usec - check_start_usec) / 64;
		if (average != 0) {
			const double measured_rate = 1000000.0 / double(average);
			const double ratio = measured_rate / double(estimated_rate);
			check_allows_smoothing = ratio > 0.95 && ratio < 1.05;
		}
	}
	check_start_usec = check_time_usec;
	next_check_frame += 64;
}

// Keeps estimated_rate and clears only the evidence for it. Deltas pass through raw until the new
// value has gathered three matches.
void FrameDeltaFilter::restart_estimate() {
	matches_at_rate = 0;
	matches_above = 0;
	matches_below = 0;
	matches_one_above = 0;
	matches_one_below = 0;
	rate_known = false;
}

void FrameDeltaFilter::update_rate_estimate(int64_t p_delta_usec) {
	if (rate_locked) {
		return;
	}
	average_sum_usec += p_delta_usec;
	average_count++;
	if (average_count < 60) {
		return;
	}
	// One rate comes out of every 60 deltas: an average of 16667 usec rounds to 60 Hz. The filter
	// passes on no delta below 1000 usec, so the average cannot be zero here.
	const int64_t average = average_sum_usec / 60;
	average_sum_usec = 0;
	average_count = 0;
	const int32_t rate = int32_t(std::round(1000000.0 / double(average)));

	if (estimated_rate == 0) {
		// A first average under 50 Hz is dropped and the next 60 deltas try again. An accepted one
		// goes on to count as its own first match.
		if (rate < 50) {
			return;
		}
		estimated_rate = rate;
	}

	if (rate == estimated_rate) {
		matches_at_rate++;
		if (rate_known) {
			// Without a restart, the third match turns snapping on after 180 deltas and the
			// twentieth locks the estimate after 1200.
			if (matches_at_rate == 20) {
				rate_locked = true;
			}
		} else if (matches_at_rate > 2) {
			rate_known = true;
			refresh_interval_usec = int32_t(1000000) / estimated_rate;
		}
		return;
	}

	if (rate < estimated_rate) {
		if (rate == estimated_rate - 1) {
			matches_one_below++;
			if (matches_one_below > matches_at_rate && matches_one_below > 2) {
				estimated_rate--;
				restart_estimate();
			}
			return;
		}
		matches_below++;
		// An established estimate is never lowered by large drops: those are missed frames.
		if (rate_known && matches_at_rate > 10) {
			return;
		}
		// The integer division makes this slow on purpose: with no match at the rate it takes 8
		// low averages, with one match 16, and each success lowers the estimate by just 1.
		if (matches_below / 8 > matches_at_rate && matches_below > 2) {
			estimated_rate--;
			restart_estimate();
		}
		return;
	}

	if (rate == estimated_rate + 1) {
		matches_one_above++;
		if (matches_one_above > matches_at_rate && matches_one_above > 1) {
			estimated_rate++;
			restart_estimate();
		}
		return;
	}
	matches_above++;
	if (matches_above > matches_at_rate && matches_above > 1) {
		// Closes half the gap each time: from 60 towards a measured 144 the estimate goes to 102,
		// then 123, then 133. Once the gap is 1, the branch above takes over.
		int32_t change = (rate - estimated_rate) / 2;
		if (change < 1) {
			change = 1;
		}
		estimated_rate += change;
		restart_estimate();
	}
}

// --- FrameTimer ---

FrameTimer::FrameTimer() {
	// Starts with a history of about one step per frame: i steps over i + 1 frames, which
	// typical_step_bounds reads as 11/12 to 1 step per frame.
	for (int i = 0; i < CONTROL_STEPS; i++) {
		accumulated_steps[i] = i;
		typical_steps[i] = i;
	}
	sources.delta_smoothing_enabled = os_delta_smoothing_enabled;
	sources.main_window_vsync_enabled = display_main_window_vsync_enabled;
	sources.jitter_fix = engine_jitter_fix;
}

// Moves both tick values, so time before p_usec is not counted in the next delta.
void FrameTimer::reset_ticks(uint64_t p_usec) {
	last_ticks_usec = p_usec;
	current_ticks_usec = p_usec;
}

double FrameTimer::_jitter_fix() const {
	const double fix = sources.jitter_fix != nullptr ? sources.jitter_fix() : 0.5;
	// The fix is used as a half-width around the process step, so a negative setting counts as
	// zero.
	return fix < 0.0 ? 0.0 : fix;
}

double FrameTimer::measure_process_step() {
	int64_t delta = int64_t(current_ticks_usec - last_ticks_usec);
	last_ticks_usec = current_ticks_usec;
	// A delta above a second (a resumed pause) would upset the rate estimate: left raw.
	const bool smoothing = sources.delta_smoothing_enabled != nullptr && sources.delta_smoothing_enabled();
	const bool vsync = sources.main_window_vsync_enabled != nullptr && sources.main_window_vsync_enabled();
	if (smoothing && vsync && delta <= 1000000) {
		delta = filter.filter_delta(delta);
	}
	return double(delta) / 1000000.0;
}

FrameSteps FrameTimer::next_frame(double p_physics_step, int32_t p_physics_ticks_per_second) {
	return next_frame_with_step(p_physics_step, p_physics_ticks_per_second, measure_process_step());
}

// Entry i allows between typical / (i + 1) and (typical + 1) / (i + 1) steps per frame. The ranges
// are intersected from the shortest span up, stopping at the first that no longer overlaps, so low
// never exceeds high. Typical counts of 1, 2, 3 give low 1 and high 4/3.
void FrameTimer::typical_step_bounds(double &r_count, double &r_low, double &r_high) const {
	r_low = typical_steps[0];
	r_high = r_low + 1;
	for (int i = 1; i < CONTROL_STEPS; i++) {
		const double lower = double(typical_steps[i]) / double(i + 1);
		if (lower > r_high) {
			r_count = i;
			return;
		}
		r_low = MAX(r_low, lower);
		const double upper = double(typical_steps[i] + 1) / double(i + 1);
		if (r_low > upper) {
			r_count = i;
			return;
		}
		r_high = MIN(r_high, upper);
	}
	r_count = CONTROL_STEPS;
}

FrameSteps FrameTimer::count_physics_steps(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step) {
	FrameSteps result;
	result.process_delta = p_process_step;
	accumulated_time += p_process_step;
	int32_t steps = int32_t(std::floor(accumulated_time * p_physics_ticks_per_second));

	int32_t min_typical = typical_steps[0];
	int32_t max_typical = min_typical + 1;
	bool update = false;
	for (int i = 0; i < CONTROL_STEPS - 1; i++) {
		// The steps this frame needs for the last i + 2 frames to add up to their typical count;
		// one more is also accepted. A range that misses the earlier ones marks the history as
		// outdated.
		const int32_t left = typical_steps[i + 1] - accumulated_steps[i];
		if (left > max_typical || left + 1 < min_typical) {
			update = true;
			break;
		}
		min_typical = MAX(min_typical, left);
		max_typical = MIN(max_typical, left + 1);
	}

	const double jitter_fix = _jitter_fix();
	// A count outside the typical range is pulled to its edge only if the jitter fix can cover the
	// gap. With a fix of 0.5 and a minimum of 1, 0.9 steps of time gives 1, while 0.3 gives 0 and
	// updates the history.
	if (steps < min_typical) {
		const int32_t possible = int32_t(std::floor(accumulated_time * p_physics_ticks_per_second + jitter_fix));
		if (possible < min_typical) {
			steps = possible;
			update = true;
		} else {
			steps = min_typical;
		}
	} else if (steps > max_typical) {
		const int32_t possible = int32_t(std::floor(accumulated_time * p_physics_ticks_per_second - jitter_fix));
		if (possible > max_typical) {
			steps = possible;
			update = true;
		} else {
			steps = max_typical;
		}
	}
	if (steps < 0) {
		steps = 0;
	}
	// Goes negative when the count was rounded up; the next frame's time makes up for it.
	accumulated_time -= steps * p_physics_step;

	// Runs from the longest span down, since each entry needs its neighbour's value from before
	// this frame.
	for (int i = CONTROL_STEPS - 1; i > 0; i--) {
		accumulated_steps[i] = accumulated_steps[i - 1] + steps;
	}
	accumulated_steps[0] = steps;
	if (update) {
		// Moves each typical count just far enough that the real count equals it or is one more:
		// typical 1 with 3 handed out becomes 2.
		for (int i = CONTROL_STEPS - 1; i >= 0; i--) {
			if (typical_steps[i] > accumulated_steps[i]) {
				typical_steps[i] = accumulated_steps[i];
			} else if (typical_steps[i] < accumulated_steps[i] - 1) {
				typical_steps[i] = accumulated_steps[i] - 1;
			}
		}
	}
	result.physics_step_count = steps;
	return result;
}

FrameSteps FrameTimer::next_frame_with_step(double p_physics_step, int32_t p_physics_ticks_per_second, double p_process_step) {
	if (fixed_rate > 0) {
		p_process_step = 1.0 / fixed_rate;
	}
	// The floor applies to the step as measured, before the deficit of the last frame.
	float minimum = float(p_process_step / 8);
	if (minimum < 1e-6f) {
		minimum = 1e-6f;
	}
	p_process_step += process_deficit;

	FrameSteps result = count_physics_steps(p_physics_step, p_physics_ticks_per_second, p_process_step);
	// Shifting the process step by some amount shifts the leftover time equally, and base is the
	// process step that would leave exactly zero.
	const double base = result.process_delta - accumulated_time;

	double count, low, high;
	typical_step_bounds(count, low, high);
	if (count > 3) {
		// The clamps run from weakest to strongest: typical pace, then the jitter band around the
		// real step, then a leftover between zero and one physics step. A later one overrides an
		// earlier one.
		result.process_delta = clamp_low_first(result.process_delta, low * p_physics_step, high * p_physics_step);
	}
	const double band = _jitter_fix() * p_physics_step;
	result.process_delta = clamp_low_first(result.process_delta, p_process_step - band, p_process_step + band);
	result.process_delta = clamp_low_first(result.process_delta, base, base + p_physics_step);
	if (result.process_delta < minimum) {
		result.process_delta = minimum;
	}

	accumulated_time = result.process_delta - base;
	// Reached when the minimum step pushed the leftover past one physics step; the surplus is
	// handed out as whole steps.
	if (accumulated_time > p_physics_step) {
		const int32_t extra = int32_t(std::floor(accumulated_time * p_physics_ticks_per_second));
		accumulated_time -= extra * p_physics_step;
		result.physics_step_count += extra;
	}
	// Added to the next frame's step, so a frame given 1 ms too much is followed by one that
	// starts 1 ms short.
	process_deficit = p_process_step - result.process_delta;
	result.interpolation_fraction = accumulated_time / p_physics_step;
	return result;
}
