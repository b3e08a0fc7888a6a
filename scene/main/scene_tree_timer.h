#pragma once
// SceneTreeTimer: a counted one-shot countdown that emits "timeout" once, handed out by the
// scene tree in place of a timer node in the tree. The object only holds the countdown's
// state; the tree counts it down in its frame passes (SceneTreeTimerList) and drops it once
// it fired, and whoever still holds a reference keeps the object alive.
//
// Threads: the main thread; the tree's timer update runs under the tree's lock.

#include "core/object/ref_counted.h"

class SceneTreeTimer : public RefCounted {
	VXCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0;			  // May fall below 0 when the last step overshoots.
	bool process_while_paused = true; // Also counted while the tree is paused.
	bool use_physics_frames = false;  // Counted in physics passes instead of frames.
	bool ignore_time_scale = false;	  // Counted with the frame's unscaled step.

protected:
	static void _bind_methods();

public:
	// Stored as given, negative values included: a negative time fires at the next update.
	void set_time_left(double p_time) { time_left = p_time; }
	// Never below 0.
	double get_time_left() const { return time_left > 0 ? time_left : 0.0; }
	// The stored value, overshoot included; for the tree's update.
	double get_raw_time_left() const { return time_left; }

	void set_process_while_paused(bool p_enable) { process_while_paused = p_enable; }
	bool is_process_while_paused() const { return process_while_paused; }
	void set_use_physics_frames(bool p_enable) { use_physics_frames = p_enable; }
	bool is_using_physics_frames() const { return use_physics_frames; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	// Disconnects every connection of every signal of the timer, so that a timer its holder
	// gives up on fires into nothing.
	void disconnect_all();
};
