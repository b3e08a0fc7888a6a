// SceneTree's main-loop side: what one physics step and one frame run, and in which order;
// the timers, the deletion queue, pause and quit.
//
// The order inside a frame matters to games: the process callbacks run before the deferred
// work they caused (unique group calls, deferred calls), a scene change lands after that
// work and before the timers, so a scene's first frame sees its timers already counted, and
// deletions come last, so nothing a callback of this frame still holds is freed under it.

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

namespace {
const StringNameConstant scene_tree_signal_physics_frame("physics_frame");
const StringNameConstant scene_tree_signal_process_frame("process_frame");
const StringNameConstant scene_tree_group_picking_viewports("_picking_viewports");
const StringNameConstant scene_tree_method_process_picking("_process_picking");

// The unscaled step of the current frame, as the frame loop stored it; timers that ignore the
// time scale count with it in both kinds of pass.
double scene_tree_unscaled_step(double p_fallback) {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr ? engine->get_process_step() : p_fallback;
}
} // namespace

SceneTree::IdleCallback SceneTree::idle_callbacks[SceneTree::MAX_IDLE_CALLBACKS] = {};
int32_t SceneTree::idle_callback_count = 0;

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callbacks[idle_callback_count++] = p_callback;
}

void SceneTree::_call_idle_callbacks() {
	for (int32_t i = 0; i < idle_callback_count; i++) {
		idle_callbacks[i]();
	}
}

void SceneTree::_flush_deferred_calls() {
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue != nullptr) {
		queue->flush();
	}
}

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	if (!root->is_inside_tree()) {
		root->_switch_tree(this);
	}
}

bool SceneTree::physics_process(double p_time) {
	frame_counter++;
	_flush_transform_notifications();
	if (MainLoop::physics_process(p_time)) {
		quit_requested = true;
	}
	physics_process_time = p_time;
	emit_signal(scene_tree_signal_physics_frame);
	call_group_flagsp(GROUP_CALL_DEFAULT, scene_tree_group_picking_viewports, scene_tree_method_process_picking, nullptr, 0);
	_process_groups(true);
	_flush_unique_group_calls();
	_flush_deferred_calls();
	{
		MutexLock mutex_lock(lock);
		timer_list.update(true, p_time, scene_tree_unscaled_step(p_time), paused);
	}
	_flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();
	return quit_requested;
}

bool SceneTree::process(double p_time) {
	if (MainLoop::process(p_time)) {
		quit_requested = true;
	}
	process_time = p_time;
	if (multiplayer_poll) {
		_poll_multiplayers();
	}
	emit_signal(scene_tree_signal_process_frame);
	_flush_deferred_calls();
	_flush_transform_notifications();
	_process_groups(false);
	_flush_unique_group_calls();
	_flush_deferred_calls();
	_flush_transform_notifications();
	if (incoming_scene != nullptr) {
		_install_incoming_scene();
	}
	{
		MutexLock mutex_lock(lock);
		timer_list.update(false, p_time, scene_tree_unscaled_step(p_time), paused);
	}
	_flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();
	return quit_requested;
}

void SceneTree::finalize() {
	_flush_delete_queue();
	_flush_unique_group_calls();
	if (root != nullptr) {
		// The root leaves and, when the tree made it, goes; objects queued while the tree was
		// taken down are freed with it.
		set_root(nullptr);
		_flush_delete_queue();
	}
	MainLoop::finalize();
	MutexLock mutex_lock(lock);
	timer_list.clear();
}

Ref<SceneTreeTimer> SceneTree::create_timer(double p_time, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	MutexLock mutex_lock(lock);
	return timer_list.create_timer(p_time, p_process_always, p_process_in_physics, p_ignore_time_scale);
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	MutexLock mutex_lock(lock);
	p_object->set_queued_for_deletion(true);
	// An object queued twice is found freed the second time and skipped.
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	// Objects queued while others are freed (by their destructors) go in the same flush. The
	// lock is held throughout, so destructors run on this thread while others wait to queue.
	MutexLock mutex_lock(lock);
	for (uint32_t i = 0; i < delete_queue.size(); i++) {
		Object *object = ObjectDB::get_instance(delete_queue[i]);
		if (object != nullptr) {
			memdelete(object);
		}
	}
	delete_queue.clear();
}

void SceneTree::set_pause(bool p_paused) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	if (paused == p_paused) {
		return;
	}
	paused = p_paused;
	// The physics servers are switched with the pause once they exist.
	if (root != nullptr) {
		root->_spread_pause_change(p_paused);
	}
}

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	if (p_enabled == physics_interpolation) {
		return;
	}
	physics_interpolation = p_enabled;
	if (root != nullptr) {
		root->reset_physics_interpolation();
	}
}

void SceneTree::quit(int32_t p_exit_code) {
	MutexLock mutex_lock(lock);
	if (OS::get_singleton() != nullptr) {
		OS::get_singleton()->set_exit_code(p_exit_code);
	}
	quit_requested = true;
}

void SceneTree::_on_root_close_requested() {
	if (auto_accept_quit) {
		quit_requested = true;
	}
}

void SceneTree::_on_root_go_back_requested() {
	if (quit_on_go_back) {
		quit_requested = true;
	}
}

void SceneTree::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_OS_MEMORY_WARNING:
		case NOTIFICATION_TRANSLATION_CHANGED:
		case NOTIFICATION_WM_ABOUT:
		case NOTIFICATION_CRASH:
		case NOTIFICATION_OS_IME_UPDATE:
		case NOTIFICATION_APPLICATION_RESUMED:
		case NOTIFICATION_APPLICATION_PAUSED:
		case NOTIFICATION_APPLICATION_FOCUS_IN:
		case NOTIFICATION_APPLICATION_FOCUS_OUT:
			if (root != nullptr) {
				root->propagate_notification(p_what);
			}
			break;
		default:
			break;
	}
}

// --- Transform-change notifications ---

void SceneTree::add_transform_change(SelfList<Node> *p_link) {
	MutexLock mutex_lock(lock);
	xform_change_list.add_last(p_link);
}

void SceneTree::remove_transform_change(SelfList<Node> *p_link) {
	MutexLock mutex_lock(lock);
	xform_change_list.remove(p_link);
}

void SceneTree::_flush_transform_notifications() {
	// Each node leaves the list before it is notified, so a handler may queue it again for
	// the next flush; the lock is not held while a handler runs.
	while (true) {
		Node *node = nullptr;
		{
			MutexLock mutex_lock(lock);
			SelfList<Node> *first = xform_change_list.first();
			if (first == nullptr) {
				break;
			}
			node = first->self();
			xform_change_list.remove(first);
		}
		node->notification(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED);
	}
}
