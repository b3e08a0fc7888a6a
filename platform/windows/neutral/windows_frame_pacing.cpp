// Pure sums; the callers hold the clock and do the sleeping.

#include "platform/windows/neutral/windows_frame_pacing.h"

namespace os_windows_internal {

uint32_t delay_msec_for_usec(uint32_t p_usec) {
	return p_usec < 1000 ? 1 : p_usec / 1000;
}

uint64_t frame_coarse_sleep_usec(uint64_t p_target_ticks, uint64_t p_now, uint64_t p_resolution) {
	// This check also keeps the unsigned subtraction below from wrapping. With target 10000, now
	// 2500 and resolution 1000, 6500 is left and 6000 is returned.
	if (p_resolution == 0 || p_target_ticks <= p_now + p_resolution) {
		return 0;
	}
	const uint64_t left = p_target_ticks - p_resolution - p_now;
	return left - left % p_resolution;
}

uint64_t frame_clamped_target(uint64_t p_target_ticks, uint64_t p_now, uint64_t p_delay) {
	// Stops at 0, since the unsigned difference would wrap early in the clock's life.
	const uint64_t earliest = p_now > p_delay ? p_now - p_delay : 0;
	const uint64_t latest = p_now + p_delay;
	if (p_target_ticks < earliest) {
		return earliest;
	}
	return p_target_ticks > latest ? latest : p_target_ticks;
}

uint64_t counter_to_usec(uint64_t p_counter_delta, uint64_t p_frequency) {
	if (p_frequency == 0) {
		return 0;
	}
	// Whole seconds convert first, so only a remainder smaller than the frequency is multiplied:
	// 25000000 ticks at 10000000 Hz give 2000000 + 500000.
	return (p_counter_delta / p_frequency) * 1000000 + (p_counter_delta % p_frequency) * 1000000 / p_frequency;
}

} // namespace os_windows_internal
