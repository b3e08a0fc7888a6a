// Camera2D: the current-camera negotiation, the camera's life in the tree, which
// notification drives its updates, and its settings.

#include "scene/2d/camera_2d.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

namespace {

// Sent by the node level together with NOTIFICATION_PAUSED; treated the same.
constexpr int32_t camera_2d_notification_paused_too = 9003;

const StringName &camera_2d_make_current_method() {
	static const StringName name("_make_current");
	return name;
}

} // namespace

// A null pointer means no custom viewport was set, which does not count as lost. The pointer is
// only compared with null here; the object id decides whether it still refers to a living object.
bool Camera2D::_custom_viewport_lost() const {
	return custom_viewport != nullptr && ObjectDB::get_instance(custom_viewport_id) == nullptr;
}

Viewport *Camera2D::_choose_viewport() const {
	if (custom_viewport != nullptr && !_custom_viewport_lost()) {
		return custom_viewport;
	}
	return get_viewport();
}

// --- Current camera ---

void Camera2D::make_current() {
	ERR_FAIL_COND(!enabled || !is_inside_tree());
	// The call goes to the whole group, this camera included. The one that finds itself in the
	// argument takes the viewport's record, and a camera that held it lets go.
	const Variant which = this;
	const Variant *arguments[] = { &which };
	get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFAULT, camera_group, camera_2d_make_current_method(), arguments, 1);
	// A group call in progress passes over nodes that left the tree during it.
	if (just_exited) {
		_make_current(this);
	}
	_update_scroll();
	_update_processing();
}

void Camera2D::_make_current(Object *p_which) {
	// The lost check has to come before any use of active_viewport, which may be the custom
	// viewport that was freed.
	if (!is_inside_tree() || active_viewport == nullptr || _custom_viewport_lost()) {
		return;
	}
	queue_redraw();
	// Read before the record changes. The result does not depend on group order: if B hands over
	// to A and B is called first, B sets null and A then sets itself; if A is called first, B no
	// longer finds itself recorded and leaves A in place.
	const bool was_current = active_viewport->get_camera_2d() == this;
	const bool is_now = p_which == this;
	if (is_now) {
		active_viewport->set_current_camera_2d(this);
		// Kept by id for the destructor, which may run after active_viewport was reset or the
		// viewport freed.
		recorded_viewport_id = active_viewport->get_instance_id();
	} else if (was_current) {
		active_viewport->set_current_camera_2d(nullptr);
	}
	if (is_now != was_current) {
		_update_processing();
	}
}

void Camera2D::clear_current() {
	ERR_FAIL_COND(!is_current());
	if (active_viewport == nullptr || !active_viewport->is_inside_tree()) {
		return;
	}
	if (!_custom_viewport_lost()) {
		// The successor is sought through the group. A camera leaving the tree has already left
		// that group, and set_enabled() has already stored false, so this camera's own
		// make_current() would refuse.
		active_viewport->make_next_camera_2d_current(camera_group);
	}
	_update_processing();
}

bool Camera2D::is_current() const {
	if (active_viewport == nullptr || _custom_viewport_lost()) {
		return false;
	}
	return active_viewport->get_camera_2d() == this;
}

// --- Tree ---

void Camera2D::_join_groups() {
	add_to_group(camera_group);
	add_to_group(canvas_camera_group);
}

// Works on the stored names, so it has to run before _name_groups() replaces them.
void Camera2D::_leave_groups() {
	// A camera that found no viewport on entering joined nothing.
	if (is_in_group(camera_group)) {
		remove_from_group(camera_group);
	}
	if (is_in_group(canvas_camera_group)) {
		remove_from_group(canvas_camera_group);
	}
}

// Needs a non-null active_viewport and an up-to-date canvas_rid. Viewport id 7 and canvas id 12
// give "__cameras_7" and "__cameras_c12".
void Camera2D::_name_groups() {
	camera_group = "__cameras_" + String::num_int64(int64_t(active_viewport->get_viewport_rid().get_id()));
	canvas_camera_group = "__cameras_c" + String::num_int64(int64_t(canvas_rid.get_id()));
}

void Camera2D::_enter_tree() {
	ERR_FAIL_COND(!is_inside_tree());
	active_viewport = _choose_viewport();
	// Only a tree whose root is no viewport lacks one; such a camera has nothing to show.
	if (active_viewport == nullptr) {
		return;
	}
	canvas_rid = get_canvas();
	_name_groups();
	_join_groups();
	// Takes the role only when it is free; entering the tree does not displace another current
	// camera.
	if (enabled && active_viewport->get_camera_2d() == nullptr) {
		make_current();
	}
	_update_processing();
	// Set after make_current(), which runs an update of its own, so that the update below snaps to
	// the node.
	first_update = true;
	_update_scroll();
	if (is_physics_interpolated_and_enabled()) {
		// With both records equal, the first interpolated frames do not blend from a transform
		// left over from earlier.
		interpolation.xform_current = interpolation.xform_previous = get_camera_transform();
	}
}

void Camera2D::_exit_tree() {
	_leave_groups();
	// Out of the group already, so the role passes to another camera or to none.
	if (is_current()) {
		clear_current();
	}
	// Cleared only now because clear_current() above still needs it. From here on is_current()
	// answers false.
	active_viewport = nullptr;
	just_exited = true;
	// Deferred so that the flag outlasts a group call in progress, in case the camera re-enters
	// the tree meanwhile.
	Callable(memnew((CallableCustomMethodPointer<Camera2D, void>)(this, &Camera2D::_clear_just_exited))).call_deferredp(nullptr, 0);
}

// --- Processing ---

void Camera2D::_update_processing() {
	// Interpolation needs both steps, physics to record ticks and idle to show frames, and only
	// while current. Otherwise exactly one of the two runs, as process_callback chooses.
	if (is_physics_interpolated_and_enabled()) {
		const bool current = is_current();
		set_process_internal(current);
		set_physics_process_internal(current);
	} else if (process_callback == CAMERA2D_PROCESS_IDLE) {
		set_process_internal(true);
		set_physics_process_internal(false);
	} else {
		set_process_internal(false);
		set_physics_process_internal(true);
	}
}

void Camera2D::_update_smoothing_processing() {
	set_process_internal(position_smoothing_speed > 0 || rotation_smoothing_speed > 0);
}

void Camera2D::_advance_interpolation_tick() {
	const uint64_t frames = Engine::get_singleton()->get_physics_frames();
	// Both a transform change and the physics step may call this in one tick. Only the first call
	// shifts: in tick 11 it moves tick 10's transform to previous, and a second shift would
	// overwrite that with tick 11's own.
	if (uint32_t(frames) != interpolation.last_physics_tick) {
		interpolation.xform_previous = interpolation.xform_current;
		interpolation.last_physics_tick = uint32_t(frames);
	}
}

void Camera2D::_notification(int32_t p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_exit_tree();
			break;
		case NOTIFICATION_PAUSED:
		case camera_2d_notification_paused_too:
			if (is_physics_interpolated_and_enabled()) {
				_update_scroll();
			}
			break;
		case NOTIFICATION_INTERNAL_PROCESS:
			_update_scroll();
			break;
		case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
			if (is_physics_interpolated_and_enabled()) {
				// The shift comes first, or the last tick's transform would be overwritten before
				// it was saved as previous.
				_advance_interpolation_tick();
				interpolation.xform_current = get_camera_transform();
			} else {
				_update_scroll();
			}
			break;
		case NOTIFICATION_TRANSFORM_CHANGED: {
			const bool interpolated = is_physics_interpolated_and_enabled();
			// With position smoothing the next process step moves the view, not the node.
			if (!position_smoothing_enabled && !interpolated) {
				_update_scroll();
			}
			if (interpolated) {
				_advance_interpolation_tick();
				// A move outside a physics frame leaves the record alone; the next physics step
				// picks it up.
				if (Engine::get_singleton()->is_in_physics_frame()) {
					interpolation.xform_current = get_camera_transform();
				}
			}
		} break;
		case NOTIFICATION_RESET_PHYSICS_INTERPOLATION:
			interpolation.xform_current = interpolation.xform_previous = get_camera_transform();
			_update_processing();
			break;
	}
}

// --- Settings ---

void Camera2D::_update_scroll_keeping_smoothing() {
	// An update also advances position smoothing. Without the restore, changing several settings
	// in one frame would move the view several extra steps.
	const Vector2 kept = smoothed_position;
	_update_scroll();
	smoothed_position = kept;
}

void Camera2D::set_offset(const Vector2 &p_offset) {
	offset = p_offset;
	_update_scroll_keeping_smoothing();
}

void Camera2D::set_anchor_mode(AnchorMode p_anchor_mode) {
	anchor_mode = p_anchor_mode;
	_update_scroll();
}

void Camera2D::set_ignore_rotation(bool p_ignore) {
	ignore_rotation = p_ignore;
	if (p_ignore) {
		// No old angle is left over for when rotation is followed again.
		current_angle = 0;
	}
	_update_scroll_keeping_smoothing();
}

void Camera2D::set_enabled(bool p_enabled) {
	// Stored first because make_current() refuses a disabled camera. Outside the tree the flag
	// just waits for _enter_tree().
	enabled = p_enabled;
	if (!is_inside_tree()) {
		return;
	}
	const Viewport *viewport = _custom_viewport_lost() ? nullptr : active_viewport;
	if (enabled && viewport != nullptr && viewport->get_camera_2d() == nullptr) {
		make_current();
	} else if (!enabled && is_current()) {
		clear_current();
	}
}

void Camera2D::set_zoom(const Vector2 &p_zoom) {
	ERR_FAIL_COND_MSG(Math::is_zero_approx(p_zoom.x) || Math::is_zero_approx(p_zoom.y), "Zoom level must be different from 0 (can be negative).");
	zoom = p_zoom;
	// Zoom (2, 0.5) gives (0.5, 2): half the screen's width and twice its height of canvas are
	// visible. The check above keeps the divisions away from zero.
	zoom_inverse = Vector2(1.0f / zoom.x, 1.0f / zoom.y);
	_update_scroll_keeping_smoothing();
}

void Camera2D::set_custom_viewport(Node *p_viewport) {
	ERR_FAIL_NULL(p_viewport);
	if (is_inside_tree()) {
		// Must happen while the group names still belong to the old viewport.
		_leave_groups();
	}
	// A node that is not a Viewport casts to null, which returns the camera to its own viewport.
	custom_viewport = Object::cast_to<Viewport>(p_viewport);
	custom_viewport_id = custom_viewport != nullptr ? custom_viewport->get_instance_id() : ObjectID();
	if (!is_inside_tree()) {
		return;
	}
	active_viewport = custom_viewport != nullptr ? custom_viewport : get_viewport();
	if (active_viewport != nullptr) {
		_name_groups();
		// Joining the group does not make the camera current there; that takes make_current() or a
		// later hand-over.
		_join_groups();
	}
}

Node *Camera2D::get_custom_viewport() const {
	return custom_viewport != nullptr && !_custom_viewport_lost() ? custom_viewport : nullptr;
}

void Camera2D::set_process_callback(Camera2DProcessCallback p_mode) {
	if (process_callback == p_mode) {
		return;
	}
	process_callback = p_mode;
	_update_processing();
}

void Camera2D::set_limit(Side p_side, int32_t p_limit) {
	ERR_FAIL_INDEX((int)p_side, 4);
	limits[p_side] = p_limit;
	_update_scroll_keeping_smoothing();
}

int32_t Camera2D::get_limit(Side p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0);
	return limits[p_side];
}

void Camera2D::set_limit_smoothing_enabled(bool p_enabled) {
	limit_smoothing_enabled = p_enabled;
	_update_scroll();
}

void Camera2D::set_drag_horizontal_offset(real_t p_offset) {
	drag_horizontal_offset = p_offset;
	// Marked before the update below, so that this computation already sees the changed offset.
	drag_h_offset_dirty = true;
	_update_scroll_keeping_smoothing();
}

void Camera2D::set_drag_vertical_offset(real_t p_offset) {
	drag_vertical_offset = p_offset;
	drag_v_offset_dirty = true;
	_update_scroll_keeping_smoothing();
}

void Camera2D::set_drag_margin(Side p_side, real_t p_margin) {
	ERR_FAIL_INDEX((int)p_side, 4);
	drag_margins[p_side] = p_margin;
	// Only a redraw is requested; the new margin affects the view at its next computation.
	queue_redraw();
}

real_t Camera2D::get_drag_margin(Side p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0);
	return drag_margins[p_side];
}

void Camera2D::set_position_smoothing_enabled(bool p_enabled) {
	position_smoothing_enabled = p_enabled;
	// Makes the property list be validated again, so that _validate_property() can show or hide
	// the speed.
	notify_property_list_changed();
}

void Camera2D::set_position_smoothing_speed(real_t p_speed) {
	position_smoothing_speed = MAX(real_t(0), p_speed);
	_update_smoothing_processing();
}

void Camera2D::set_rotation_smoothing_enabled(bool p_enabled) {
	rotation_smoothing_enabled = p_enabled;
	notify_property_list_changed();
}

void Camera2D::set_rotation_smoothing_speed(real_t p_speed) {
	rotation_smoothing_speed = MAX(real_t(0), p_speed);
	_update_smoothing_processing();
}

void Camera2D::_set_old_smoothing(real_t p_speed) {
	// Zero or less is ignored and does not turn smoothing off.
	if (p_speed > 0) {
		position_smoothing_enabled = true;
		position_smoothing_speed = p_speed;
		_update_smoothing_processing();
	}
}

void Camera2D::_validate_property(PropertyInfo &p_property) const {
	if ((!position_smoothing_enabled && p_property.name == StringName("position_smoothing_speed")) ||
			(!rotation_smoothing_enabled && p_property.name == StringName("rotation_smoothing_speed"))) {
		// Hidden from the inspector but still stored with the scene.
		p_property.usage = PROPERTY_USAGE_NO_EDITOR;
	}
}

Camera2D::Camera2D() {
	// Without this NOTIFICATION_TRANSFORM_CHANGED would not arrive, and moving the node would not
	// update the view by itself.
	set_notify_transform(true);
	clip_children_hidden = true;
}

Camera2D::~Camera2D() {
	// The viewport's record is a plain pointer: a camera freed while still named there (it
	// served another viewport when it left, or was never in a tree since) takes it back.
	Viewport *recorded = Object::cast_to<Viewport>(ObjectDB::get_instance(recorded_viewport_id));
	// The record is cleared only if it still names this camera, so another one that took over
	// keeps the role.
	if (recorded != nullptr && recorded->get_camera_2d() == this) {
		recorded->set_current_camera_2d(nullptr);
	}
}
