// Camera2D's view: following the node through the drag margins, the two smoothings, the
// scroll limits and the zoom, and pushing the result to the viewport.
//
// Coordinates: S is the viewport's size in pixels, Z the inverse zoom (canvas units per
// pixel), so the view covers S × Z canvas units. The computation builds V, the transform
// from screen to canvas, and the viewport receives its inverse.

#include "scene/2d/camera_2d.h"

#include "core/config/engine.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

namespace {

// 2π as a 32-bit float: the period the rotation smoothing wraps with.
constexpr float camera_2d_tau = 6.2831855f;

const StringName &camera_2d_moved_method() {
	static const StringName name("_camera_moved");
	return name;
}

} // namespace

void Camera2D::_follow_node(const Vector2 &p_node, const Size2 &p_screen) {
	if (anchor_mode == ANCHOR_MODE_DRAG_CENTER) {
		const Vector2 half_view = p_screen * 0.5f * zoom_inverse;
		if (drag_horizontal_enabled && !drag_h_offset_dirty) {
			// The target stays put while the node moves inside the band.
			target_position.x = MAX(MIN(target_position.x, p_node.x + half_view.x * drag_margins[SIDE_LEFT]), p_node.x - half_view.x * drag_margins[SIDE_RIGHT]);
		} else {
			const real_t margin = drag_margins[drag_horizontal_offset < 0 ? SIDE_RIGHT : SIDE_LEFT];
			target_position.x = p_node.x + p_screen.x * 0.5f * margin * drag_horizontal_offset;
			drag_h_offset_dirty = false;
		}
		if (drag_vertical_enabled && !drag_v_offset_dirty) {
			target_position.y = MAX(MIN(target_position.y, p_node.y + half_view.y * drag_margins[SIDE_TOP]), p_node.y - half_view.y * drag_margins[SIDE_BOTTOM]);
		} else {
			const real_t margin = drag_margins[drag_vertical_offset < 0 ? SIDE_BOTTOM : SIDE_TOP];
			target_position.y = p_node.y + p_screen.y * 0.5f * margin * drag_vertical_offset;
			drag_v_offset_dirty = false;
		}
	} else if (anchor_mode == ANCHOR_MODE_FIXED_TOP_LEFT) {
		target_position = p_node;
	}
}

Transform2D Camera2D::get_camera_transform() {
	if (get_tree() == nullptr) {
		return Transform2D();
	}
	ERR_FAIL_COND_V(custom_viewport && !ObjectDB::get_instance(custom_viewport_id), Transform2D());

	const Size2 screen = get_viewport_rect().size;
	const Vector2 node = get_global_position();
	const Vector2 view_size = screen * zoom_inverse;
	const Vector2 anchor = anchor_mode == ANCHOR_MODE_DRAG_CENTER ? view_size * 0.5f : Vector2();
	Vector2 followed;
	if (first_update) {
		target_position = node;
		first_update = false;
		followed = node;
	} else {
		_follow_node(node, screen);
		if (limit_smoothing_enabled) {
			// Every test sees the view before any correction.
			const Vector2 corner = target_position - anchor;
			if (corner.x < limits[SIDE_LEFT]) {
				target_position.x -= corner.x - limits[SIDE_LEFT];
			}
			if (corner.x + view_size.x > limits[SIDE_RIGHT]) {
				target_position.x -= corner.x + view_size.x - limits[SIDE_RIGHT];
			}
			if (corner.y + view_size.y > limits[SIDE_BOTTOM]) {
				target_position.y -= corner.y + view_size.y - limits[SIDE_BOTTOM];
			}
			if (corner.y < limits[SIDE_TOP]) {
				target_position.y -= corner.y - limits[SIDE_TOP];
			}
		}
		if (position_smoothing_enabled) {
			const bool physics_step = process_callback == CAMERA2D_PROCESS_PHYSICS || is_physics_interpolated_and_enabled();
			const real_t delta = real_t(physics_step ? get_physics_process_delta_time() : get_process_delta_time());
			const real_t weight = delta * position_smoothing_speed; // Above 1 it overshoots.
			smoothed_position = (target_position - smoothed_position) * weight + smoothed_position;
			followed = smoothed_position;
		} else {
			followed = target_position;
		}
	}
	smoothed_position = followed;

	Vector2 rotated_anchor = anchor;
	if (!ignore_rotation) {
		const real_t node_angle = get_global_rotation();
		if (rotation_smoothing_enabled) {
			const bool physics_step = process_callback == CAMERA2D_PROCESS_PHYSICS;
			const real_t delta = real_t(physics_step ? get_physics_process_delta_time() : get_process_delta_time());
			// The shorter way round.
			const real_t difference = Math::fmod(node_angle - current_angle, camera_2d_tau);
			current_angle += rotation_smoothing_speed * delta * (Math::fmod(2.0f * difference, camera_2d_tau) - difference);
		} else {
			current_angle = node_angle;
		}
		rotated_anchor = anchor.rotated(current_angle);
	}

	Vector2 corner = followed - rotated_anchor;
	// With both smoothings the limits act only on the target, so the view eases into them.
	if (!(position_smoothing_enabled && limit_smoothing_enabled)) {
		// A box narrower than the view ends on the right limit, a lower one on the top one.
		if (corner.x < limits[SIDE_LEFT]) {
			corner.x = limits[SIDE_LEFT];
		}
		if (corner.x + view_size.x > limits[SIDE_RIGHT]) {
			corner.x = limits[SIDE_RIGHT] - view_size.x;
		}
		if (corner.y + view_size.y > limits[SIDE_BOTTOM]) {
			corner.y = limits[SIDE_BOTTOM] - view_size.y;
		}
		if (corner.y < limits[SIDE_TOP]) {
			corner.y = limits[SIDE_TOP];
		}
	}
	corner += offset; // After the limits, so it can show canvas beyond them.

	Transform2D view(Vector2(zoom_inverse.x, 0), Vector2(0, zoom_inverse.y), Vector2());
	if (!ignore_rotation) {
		view.set_rotation(current_angle);
	}
	view.columns[2] = corner;
	screen_center = view.xform(screen * 0.5f);
	return view.affine_inverse();
}

void Camera2D::_update_scroll() {
	if (!is_inside_tree() || active_viewport == nullptr || !is_current()) {
		return;
	}
	ERR_FAIL_COND(custom_viewport && !ObjectDB::get_instance(custom_viewport_id));
	const Size2 screen = get_viewport_rect().size;
	Transform2D canvas_transform;
	if (is_physics_interpolated_and_enabled()) {
		const real_t fraction = real_t(Engine::get_singleton()->get_physics_interpolation_fraction());
		canvas_transform = interpolation.xform_previous.interpolate_with(interpolation.xform_current, fraction);
		screen_center = canvas_transform.affine_inverse().xform(screen * 0.5f);
	} else {
		canvas_transform = get_camera_transform();
	}
	active_viewport->set_canvas_transform(canvas_transform);

	const Variant transform_argument = canvas_transform;
	const Variant anchor_argument = anchor_mode == ANCHOR_MODE_DRAG_CENTER ? screen * 0.5f : Vector2();
	const Variant corner_argument = screen_center - screen * 0.5f;
	const Variant *arguments[] = { &transform_argument, &anchor_argument, &corner_argument };
	get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFAULT, camera_group, camera_2d_moved_method(), arguments, 3);
}

void Camera2D::reset_smoothing() {
	_update_scroll();
	smoothed_position = target_position;
}

void Camera2D::align() {
	ERR_FAIL_COND(custom_viewport && !ObjectDB::get_instance(custom_viewport_id));
	const Size2 screen = get_viewport_rect().size;
	const Vector2 node = get_global_position();
	if (anchor_mode == ANCHOR_MODE_DRAG_CENTER) {
		// Unlike the follow step, a negative vertical offset takes the top margin here.
		const real_t horizontal_margin = drag_margins[drag_horizontal_offset < 0 ? SIDE_RIGHT : SIDE_LEFT];
		const real_t vertical_margin = drag_margins[drag_vertical_offset < 0 ? SIDE_TOP : SIDE_BOTTOM];
		target_position.x = node.x + screen.x * 0.5f * horizontal_margin * drag_horizontal_offset;
		target_position.y = node.y + screen.y * 0.5f * vertical_margin * drag_vertical_offset;
	} else if (anchor_mode == ANCHOR_MODE_FIXED_TOP_LEFT) {
		target_position = node;
	}
	_update_scroll();
}
