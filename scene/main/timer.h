#pragma once
// Timer: a node that counts a wait time down and emits "timeout" when it runs out, once or
// repeatedly.
//
// The timer does no work between frames of its own: it rides on the node's internal process
// or internal physics-process notification, whichever `process_callback` selects. The one
// invariant every operation keeps is that the selected mode's internal flag is on exactly
// while the timer runs unpaused and the other mode's flag is off; the script-visible
// processing flags are never touched, so a script on a timer keeps its own `_process`.
//
// A repeating timer reloads by adding the wait time to whatever is left, so an overshoot is
// carried into the next period instead of being lost; it fires at most once per step, so a
// wait time shorter than the step lets `time_left` drift below zero rather than burst.
//
// Threads: none of its own; the countdown runs on the thread that delivers the node's
// internal process notifications.

#include "scene/main/node.h"

class Timer : public Node {
	VXCLASS(Timer, Node);

public:
	enum TimerProcessCallback {
		TIMER_PROCESS_PHYSICS,
		TIMER_PROCESS_IDLE,
	};

private:
	double wait_time = 1.0; // Loaded into `time_left` by a start or a reload.
	bool one_shot = false;
	bool autostart = false; // Start at the next ready notification, once.
	bool running = false;
	bool paused = false; // Frozen while running.
	bool ignore_time_scale = false;
	double time_left = -1.0; // -1 while stopped; may dip below 0 inside a step.
	TimerProcessCallback process_callback = TIMER_PROCESS_IDLE;

	void _countdown(double p_step);
	// The step of a physics-mode timer that ignores the time scale.
	double _unscaled_physics_step() const;

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	// Sets the internal flag of the selected mode to (p_running and not paused), then stores
	// p_running.
	void update_processing(bool p_running);

	void set_wait_time(double p_time);
	double get_wait_time() const { return wait_time; }
	void set_one_shot(bool p_one_shot) { one_shot = p_one_shot; }
	bool is_one_shot() const { return one_shot; }
	void set_autostart(bool p_autostart) { autostart = p_autostart; }
	bool has_autostart() const { return autostart; }

	// Starts or restarts from the full period; a positive argument becomes the wait time.
	void start(double p_time = -1);
	void stop();

	void set_paused(bool p_paused);
	bool is_paused() const { return paused; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	bool is_stopped() const { return time_left <= 0; }
	double get_time_left() const { return time_left > 0 ? time_left : 0.0; }

	void set_timer_process_callback(TimerProcessCallback p_callback);
	TimerProcessCallback get_timer_process_callback() const { return process_callback; }

	// The editor's warnings about this node's set-up.
	PackedStringArray get_configuration_warnings() const override;
};
