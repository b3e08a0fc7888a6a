// SceneTreeTimerList: creating, counting down and dropping the tree's timers.

#include "scene/main/scene_tree_timer_list.h"

Ref<SceneTreeTimer> SceneTreeTimerList::create_timer(double p_time, bool p_process_while_paused, bool p_use_physics_frames, bool p_ignore_time_scale) {
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->set_process_while_paused(p_process_while_paused);
	timer->set_time_left(p_time);
	timer->set_use_physics_frames(p_use_physics_frames);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	timers.push_back(timer);
	return timer;
}

void SceneTreeTimerList::update(bool p_physics_pass, double p_delta, double p_unscaled_step, bool p_paused) {
	List<Ref<SceneTreeTimer>>::Element *last = timers.back();
	// A pass started from inside a "timeout" handler would remove elements under the running
	// walk: the timers are counted once per pass, by the outer one.
	if (last == nullptr || walking) {
		return;
	}
	walking = true;
	List<Ref<SceneTreeTimer>>::Element *E = timers.front();
	while (E != nullptr) {
		List<Ref<SceneTreeTimer>>::Element *next = E->next();
		const bool was_last = E == last;
		// Held here too: a handler may drop every other reference.
		const Ref<SceneTreeTimer> timer = E->get();
		const bool skipped = (p_paused && !timer->is_process_while_paused()) || timer->is_using_physics_frames() != p_physics_pass;
		if (!skipped) {
			const double time = MAX(timer->get_raw_time_left(), 0.0) - (timer->is_ignoring_time_scale() ? p_unscaled_step : p_delta);
			timer->set_time_left(time);
			if (time <= 0) {
				timer->emit_signal("timeout");
				timers.erase(E);
			}
		}
		if (was_last || clear_pending) {
			break;
		}
		E = next;
	}
	walking = false;
	if (clear_pending) {
		clear_pending = false;
		timers.clear();
	}
}

void SceneTreeTimerList::clear() {
	for (const Ref<SceneTreeTimer> &timer : timers) {
		timer->disconnect_all();
	}
	if (walking) {
		clear_pending = true;
		return;
	}
	timers.clear();
}

bool SceneTreeTimerList::has(const Ref<SceneTreeTimer> &p_timer) const {
	for (const Ref<SceneTreeTimer> &timer : timers) {
		if (timer == p_timer) {
			return true;
		}
	}
	return false;
}
