// Timer: the countdown, the transitions between stopped, running and paused, and the script
// interface.

#include "scene/main/timer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/translation_server.h"

// Counts time_left down by one step per internal process or physics notification and emits
// "timeout" once it falls below zero. process_callback chooses which of the node's two internal
// processing flags drives the countdown. The flag is on only while the timer is running and not
// paused, and start(), stop() and update_processing() keep it in step with running. A pause
// therefore turns the notifications off but leaves running and time_left alone, which is what lets
// the countdown resume.
VARIANT_ENUM_CAST(Timer::TimerProcessCallback);

void Timer::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			// start() requires the tree, which is given by the time the node is ready. The request
			// is used up afterwards, so another ready notification does not restart the timer.
			if (autostart) {
				start();
				autostart = false;
			}
		} break;
		case NOTIFICATION_INTERNAL_PROCESS: {
			// Checks the state again on delivery, so a notification that arrives after the timer
			// was stopped, paused or moved to physics does not count a step.
			if (!running || process_callback == TIMER_PROCESS_PHYSICS || !is_processing_internal()) {
				return;
			}
			const Engine *engine = Engine::get_singleton();
			// Without an engine the node's own delta is used even when the time scale is to be
			// ignored.
			_countdown(ignore_time_scale && engine != nullptr ? engine->get_process_step() : get_process_delta_time());
		} break;
		case NOTIFICATION_INTERNAL_PHYSICS_PROCESS: {
			if (!running || process_callback == TIMER_PROCESS_IDLE || !is_physics_processing_internal()) {
				return;
			}
			_countdown(ignore_time_scale ? _unscaled_physics_step() : get_physics_process_delta_time());
		} break;
	}
}

double Timer::_unscaled_physics_step() const {
	// The tree's physics step is already stretched by the time scale, and dividing it back
	// fails at a scale of 0; the fixed rate itself is the step the scale would stretch.
	const Engine *engine = Engine::get_singleton();
	// A rate of zero or less cannot be inverted, so the tree's step serves instead. At 60 ticks
	// per second the result is about 0.0167 s, whatever the time scale.
	if (engine == nullptr || engine->get_physics_ticks_per_second() <= 0) {
		return get_physics_process_delta_time();
	}
	return 1.0 / engine->get_physics_ticks_per_second();
}

void Timer::_countdown(double p_step) {
	time_left -= p_step;
	// Strictly below zero: a countdown that lands exactly on 0 waits for one more step. With a
	// wait of 1.0 and steps of 0.25, the fourth step gives 0 and the fifth gives -0.25, which
	// fires.
	if (!(time_left < 0)) {
		return;
	}
	if (one_shot) {
		stop();
	} else {
		// Adding rather than assigning carries the overshoot into the next round: -0.25 becomes
		// 0.75, so the following timeout comes four steps later, not five. There is at most one
		// timeout per step: with a wait of 0.1 and a step of 0.25, time_left goes from 0.1 to
		// -0.15, is reloaded to -0.05, and fires again on the next step.
		time_left += wait_time;
	}
	// Last, so that a handler sees the timer already stopped or reloaded and may restart it.
	emit_signal("timeout");
}

// Leaves time_left alone, so a countdown under way finishes at its old length; the new time counts
// from the next reload or start. A rejected value keeps the previous one.
void Timer::set_wait_time(double p_time) {
	ERR_FAIL_COND_MSG(p_time <= 0, "Time should be greater than zero.");
	wait_time = p_time;
}

void Timer::start(double p_time) {
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Timer was not added to the SceneTree. Either add it or set autostart to true.");
	// A positive argument replaces wait_time for good, so later rounds and starts use it too. Zero
	// or a negative value, like the bound default of -1, means the stored time.
	if (p_time > 0) {
		set_wait_time(p_time);
	}
	// Starting a timer that is already running begins its countdown again from the full time.
	time_left = wait_time;
	// A mode outside the two constants touches neither flag.
	if (process_callback == TIMER_PROCESS_PHYSICS) {
		set_physics_process_internal(!paused);
	} else if (process_callback == TIMER_PROCESS_IDLE) {
		set_process_internal(!paused);
	}
	// Set even while paused, when the flag above stays off; set_paused(false) then finds running
	// true and turns the flag on.
	running = true;
}

void Timer::stop() {
	time_left = -1.0;
	if (process_callback == TIMER_PROCESS_PHYSICS) {
		set_physics_process_internal(false);
	} else if (process_callback == TIMER_PROCESS_IDLE) {
		set_process_internal(false);
	}
	// Stopping before the node is ready thus also cancels a pending automatic start.
	autostart = false;
	running = false;
}

// p_running is the state without regard to pause, which is applied here. For a paused timer,
// passing true leaves the flag off but still records it as running.
void Timer::update_processing(bool p_running) {
	if (process_callback == TIMER_PROCESS_PHYSICS) {
		set_physics_process_internal(p_running && !paused);
	} else if (process_callback == TIMER_PROCESS_IDLE) {
		set_process_internal(p_running && !paused);
	}
	running = p_running;
}

void Timer::set_paused(bool p_paused) {
	if (paused == p_paused) {
		return;
	}
	paused = p_paused;
	// Passes the current state back, so only the processing flag changes. A timer paused with 0.4
	// s left resumes with 0.4 s.
	update_processing(running);
}

void Timer::set_timer_process_callback(TimerProcessCallback p_callback) {
	if (process_callback == p_callback) {
		return;
	}
	// Move a live countdown to the other notification; a stopped or paused timer has no flag
	// on, so nothing moves.
	if (process_callback == TIMER_PROCESS_IDLE && is_processing_internal()) {
		set_process_internal(false);
		set_physics_process_internal(true);
	} else if (process_callback == TIMER_PROCESS_PHYSICS && is_physics_processing_internal()) {
		set_physics_process_internal(false);
		set_process_internal(true);
	}
	// Assigned last, because the tests above read the flag that belongs to the old mode.
	process_callback = p_callback;
}

PackedStringArray Timer::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	// The small margin keeps a wait of 0.05 that was rounded slightly down from triggering the
	// warning: 0.049995 passes, 0.04 warns.
	if (wait_time < 0.05 - 0.00001) {
		warnings.push_back(RTR("Very low timer wait times (< 0.05 seconds) may behave in significantly different ways depending on the rendered or physics frame rate.\nConsider using a script's process loop instead of relying on a Timer for very low wait times."));
	}
	return warnings;
}

void Timer::_bind_methods() {
	const StringName timer_class = get_class_static();

	ClassDB::bind_method("set_wait_time", &Timer::set_wait_time);
	ClassDB::bind_method("get_wait_time", &Timer::get_wait_time);
	ClassDB::bind_method("set_one_shot", &Timer::set_one_shot);
	ClassDB::bind_method("is_one_shot", &Timer::is_one_shot);
	ClassDB::bind_method("set_autostart", &Timer::set_autostart);
	ClassDB::bind_method("has_autostart", &Timer::has_autostart);
	ClassDB::bind_method("start", &Timer::start, -1.0);
	ClassDB::bind_method("stop", &Timer::stop);
	ClassDB::bind_method("set_paused", &Timer::set_paused);
	ClassDB::bind_method("is_paused", &Timer::is_paused);
	ClassDB::bind_method("set_ignore_time_scale", &Timer::set_ignore_time_scale);
	ClassDB::bind_method("is_ignoring_time_scale", &Timer::is_ignoring_time_scale);
	ClassDB::bind_method("is_stopped", &Timer::is_stopped);
	ClassDB::bind_method("get_time_left", &Timer::get_time_left);
	ClassDB::bind_method("set_timer_process_callback", &Timer::set_timer_process_callback);
	ClassDB::bind_method("get_timer_process_callback", &Timer::get_timer_process_callback);

	ClassDB::add_signal(timer_class, MethodInfo("timeout"));

	ClassDB::add_property(timer_class, PropertyInfo(Variant::INT, "process_callback", PROPERTY_HINT_ENUM, "Physics,Idle"), "set_timer_process_callback", "get_timer_process_callback");
	// The range only guides the editor, and or_greater lets it go past 4096. The setter itself
	// refuses nothing but values of zero or less.
	ClassDB::add_property(timer_class, PropertyInfo(Variant::FLOAT, "wait_time", PROPERTY_HINT_RANGE, "0.001,4096,0.001,or_greater,exp,suffix:s"), "set_wait_time", "get_wait_time");
	ClassDB::add_property(timer_class, PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "is_one_shot");
	ClassDB::add_property(timer_class, PropertyInfo(Variant::BOOL, "autostart"), "set_autostart", "has_autostart");
	// With no usage flags, the pause state is neither saved with the scene nor shown in the
	// inspector, but scripts can still use it.
	ClassDB::add_property(timer_class, PropertyInfo(Variant::BOOL, "paused", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_paused", "is_paused");
	ClassDB::add_property(timer_class, PropertyInfo(Variant::BOOL, "ignore_time_scale"), "set_ignore_time_scale", "is_ignoring_time_scale");
	// The empty setter name makes the property read-only.
	ClassDB::add_property(timer_class, PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s", PROPERTY_USAGE_NONE), "", "get_time_left");

	const StringName callback_enum = "TimerProcessCallback";
	ClassDB::bind_integer_constant(timer_class, callback_enum, "TIMER_PROCESS_PHYSICS", TIMER_PROCESS_PHYSICS);
	ClassDB::bind_integer_constant(timer_class, callback_enum, "TIMER_PROCESS_IDLE", TIMER_PROCESS_IDLE);
}
