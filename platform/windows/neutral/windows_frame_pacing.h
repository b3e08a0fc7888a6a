#pragma once
// The arithmetic of sleeping on Windows: Sleep counts whole milliseconds and the scheduler
// wakes a thread only on its timer's period, so precise frame pacing sleeps coarsely in
// whole periods and spins the rest. Kept apart from the clock and Sleep themselves so that
// the sums are checked on any host.

#include <cstdint>

namespace os_windows_internal {

// The milliseconds to Sleep for a delay: whole milliseconds, and never 0 (a Sleep of 0 only
// yields, which would make a short delay no delay at all).
uint32_t delay_msec_for_usec(uint32_t p_usec);
// The coarse part of a wait until p_target_ticks: the time left short of one timer period,
// rounded down to whole periods; 0 when the target is within one period of p_now.
uint64_t frame_coarse_sleep_usec(uint64_t p_target_ticks, uint64_t p_now, uint64_t p_resolution);
// The pacing target after a frame, kept within p_delay of p_now so that a stall is made up
// by at most one frame and an early frame does not push the target ahead.
uint64_t frame_clamped_target(uint64_t p_target_ticks, uint64_t p_now, uint64_t p_delay);
// Microseconds of a performance-counter difference, split so that the product cannot
// overflow for any realistic counter frequency.
uint64_t counter_to_usec(uint64_t p_counter_delta, uint64_t p_frequency);

} // namespace os_windows_internal
