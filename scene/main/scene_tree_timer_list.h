#pragma once
// SceneTreeTimerList: the scene tree's waiting SceneTreeTimers and their countdown, run by
// the tree in every physics pass and every frame pass under its lock.
//
// The timers wait in a linked list in creation order, so that a fired timer leaves it in
// the middle of the walk without copying the list. A walk handles only the timers that
// were there when it began: one made inside a "timeout" handler is first counted in the
// next pass of its kind. Clearing the list from inside a handler (the tree finishing) is
// put off until the running walk has ended, and a pass started from inside a handler leaves
// the timers alone, so the walk never holds a freed element.
//
// Threads: the main thread, under the tree's lock.

#include "core/templates/list.h"
#include "scene/main/scene_tree_timer.h"

class SceneTreeTimerList {
	List<Ref<SceneTreeTimer>> timers;
	bool walking = false; // An update is running its handlers.
	bool clear_pending = false;

public:
	// A new waiting timer; a time of 0 or below fires at the first update of its kind.
	Ref<SceneTreeTimer> create_timer(double p_time, bool p_process_while_paused = true, bool p_use_physics_frames = false, bool p_ignore_time_scale = false);

	// One pass: timers of that kind (and, while paused, only those that run while paused)
	// lose the pass's delta, or the frame's unscaled step when they ignore the time scale;
	// each that reaches 0 or below emits "timeout" and leaves the list.
	void update(bool p_physics_pass, double p_delta, double p_unscaled_step, bool p_paused);

	// Disconnects every waiting timer's signals and forgets them (the tree finishing).
	void clear();

	int32_t size() const { return timers.size(); }
	bool has(const Ref<SceneTreeTimer> &p_timer) const;
};
