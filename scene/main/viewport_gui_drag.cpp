// Viewport GUI drag and drop and tooltips, on top of the dispatch in viewport_gui.cpp.
//
// Drag and drop: a drag starts when the mouse moves more than 10 pixels with the left
// button held on a control that offers data (get_drag_data), or when a control forces one.
// Nested viewports share one drag: the data and the "a drag is going on" flag live on the
// container-root viewport, so a drag started in one viewport can be dropped in another. The
// preview control is held by id: its owner may free it while the drag lasts.
//
// Tooltips: resting over a control starts a timer in real time; moving more than 5 pixels
// or onto another control restarts it. The text comes from the control or its nearest
// ancestor that has one.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/object_db.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"

namespace {
// Motion with the left button held, beyond which a press becomes a drag.
constexpr float VIEWPORT_DRAG_THRESHOLD = 10.0f;
// Squared distance the mouse may move without restarting the tooltip timer.
constexpr float VIEWPORT_TOOLTIP_SLACK_SQUARED = 25.0f;
} // namespace

// --- Drag and drop ---

bool Viewport::gui_is_dragging() const {
	const Viewport *root = get_container_root_viewport();
	return root != nullptr && root->gui.global_dragging;
}

Variant Viewport::gui_get_drag_data() const {
	const Viewport *root = get_container_root_viewport();
	return root != nullptr ? root->gui.drag_data : Variant();
}

void Viewport::gui_cancel_drag() {
	if (gui_is_dragging()) {
		perform_drop(nullptr);
	}
}

void Viewport::_gui_drag_attempt(const Ref<InputEvent> &p_motion, const Vector2 &p_mpos) {
	const Ref<InputEventMouseMotion> mm = p_motion;
	Viewport *root = get_container_root_viewport();
	if (gui.drag_attempted || gui.mouse_focus == nullptr || root == nullptr || root->gui.global_dragging ||
			!mm->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
		return;
	}
	gui.drag_accumulated += mm->get_relative();
	if (gui.drag_accumulated.length() <= VIEWPORT_DRAG_THRESHOLD) {
		return;
	}
	// The control is asked for data where the drag started, not where the mouse is now.
	const Vector2 start = p_mpos - gui.drag_accumulated;
	for (Control *c = gui.mouse_focus; c != nullptr; c = c->get_parent_item()) {
		// Set first, so that get_drag_data may call set_drag_preview.
		root->gui.global_dragging = true;
		root->gui.drag_data = c->get_drag_data(c->get_global_transform_with_canvas().affine_inverse().xform(start));
		if (root->gui.drag_data.get_type() != Variant::NIL) {
			gui.mouse_focus = nullptr;
			gui.mouse_focus_buttons = 0;
			gui.dragging = true;
			break;
		}
		if (_gui_get_drag_preview() != nullptr) {
			ERR_PRINT("Don't set a drag preview and return null data. Preview was deleted and drag request ignored.");
			_gui_delete_drag_preview();
		}
		root->gui.global_dragging = false;
		if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
			break;
		}
	}
	gui.drag_attempted = true;
	if (gui.dragging) {
		propagate_drag_notification(root, NOTIFICATION_DRAG_BEGIN);
	}
}

int32_t Viewport::_gui_drag_update(const Vector2 &p_mpos) {
	Control *preview = _gui_get_drag_preview();
	if (preview != nullptr) {
		// The preview is top-level: its position is in its canvas's coordinates. A flattened
		// canvas has no inverse; the preview then stays where it is.
		const Transform2D canvas = preview->get_canvas_transform();
		if (canvas.determinant() != 0) {
			preview->set_position(canvas.affine_inverse().xform(p_mpos));
		}
	}
	Viewport *root = get_container_root_viewport();
	gui.drag_hover_control = root != nullptr ? root->gui.target_control : nullptr;
	if (gui.drag_hover_control == nullptr) {
		return -1;
	}
	if (!_gui_try_drop(gui.drag_hover_control, gui.drag_hover_control->get_local_mouse_position(), true)) {
		gui.drag_hover_control = nullptr;
		return Input::CURSOR_FORBIDDEN;
	}
	return Input::CURSOR_CAN_DROP;
}

bool Viewport::_gui_try_drop(Control *p_control, Vector2 p_pos, bool p_check_only) {
	const Viewport *root = get_container_root_viewport();
	const Variant data = root != nullptr ? root->gui.drag_data : Variant();
	for (Control *c = p_control; c != nullptr; c = c->get_parent_item()) {
		if (c->can_drop_data(p_pos, data)) {
			if (!p_check_only) {
				c->drop_data(p_pos, data);
			}
			return true;
		}
		if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) {
			break;
		}
		p_pos = c->get_transform().xform(p_pos);
	}
	return false;
}

void Viewport::perform_drop(Control *p_target) {
	gui.drag_successful = p_target != nullptr && _gui_try_drop(p_target, p_target->get_local_mouse_position(), false);
	_gui_delete_drag_preview();
	Viewport *root = get_container_root_viewport();
	if (root != nullptr) {
		root->gui.drag_data = Variant();
		root->gui.global_dragging = false;
	}
	gui.dragging = false;
	gui.drag_hover_control = nullptr;
	if (root != nullptr) {
		propagate_drag_notification(root, NOTIFICATION_DRAG_END);
	}
	if (is_inside_tree()) {
		update_mouse_cursor_state();
	}
}

void Viewport::propagate_drag_notification(Node *p_node, int p_what) {
	p_node->notification(p_what);
	const bool is_container = p_node->is_class("SubViewportContainer");
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		// A sub-viewport gets drag notifications only through its container.
		if (!is_container && child->is_class("SubViewport")) {
			continue;
		}
		propagate_drag_notification(child, p_what);
	}
}

void Viewport::_gui_force_drag(Control *p_base, const Variant &p_data, Control *p_preview) {
	ERR_FAIL_COND_MSG(p_data.get_type() == Variant::NIL, "Drag data must be a value.");
	Viewport *root = get_container_root_viewport();
	gui.dragging = true;
	if (root != nullptr) {
		root->gui.global_dragging = true;
		root->gui.drag_data = p_data;
	}
	gui.mouse_focus = nullptr;
	gui.mouse_focus_buttons = 0;
	if (p_preview != nullptr) {
		_gui_set_drag_preview(p_base, p_preview);
	}
	if (root != nullptr) {
		propagate_drag_notification(root, NOTIFICATION_DRAG_BEGIN);
	}
}

void Viewport::_gui_set_drag_preview(Control *p_base, Control *p_control) {
	ERR_FAIL_NULL(p_control);
	ERR_FAIL_COND(p_control->is_inside_tree());
	ERR_FAIL_COND(p_control->get_parent() != nullptr);
	_gui_delete_drag_preview();
	p_control->set_as_top_level(true);
	p_control->set_position(gui.last_mouse_pos);
	p_base->get_outermost_parent_control()->add_child(p_control);
	p_control->move_to_front();
	gui.drag_preview_id = p_control->get_instance_id();
}

Control *Viewport::_gui_get_drag_preview() {
	if (gui.drag_preview_id.is_null()) {
		return nullptr;
	}
	Control *preview = Object::cast_to<Control>(ObjectDB::get_instance(gui.drag_preview_id));
	if (preview == nullptr) {
		ERR_PRINT("Don't free the control set as drag preview.");
		gui.drag_preview_id = ObjectID();
	}
	return preview;
}

void Viewport::_gui_delete_drag_preview() {
	Control *preview = _gui_get_drag_preview();
	if (preview != nullptr) {
		memdelete(preview);
	}
	gui.drag_preview_id = ObjectID();
}

// --- Tooltips ---

String Viewport::_gui_tooltip_text_at(Control *p_control, Vector2 p_pos, Control **r_owner) const {
	String text;
	for (Control *c = p_control; c != nullptr; c = c->get_parent_control()) {
		text = c->get_tooltip(p_pos);
		if (r_owner != nullptr) {
			*r_owner = c;
		}
		if (!text.is_empty() || c->get_mouse_filter() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
			break;
		}
		p_pos = c->get_transform().xform(p_pos);
	}
	return text;
}

Rect2i Viewport::_gui_place_tooltip(const Vector2 &p_mouse, const Vector2 &p_offset, const Vector2 &p_size, const Vector2i &p_max_size, const Rect2i &p_bounds) {
	Vector2 size(Math::ceil(p_size.x), Math::ceil(p_size.y));
	if (p_max_size.x > 0) {
		size.x = MIN(size.x, real_t(p_max_size.x));
	}
	if (p_max_size.y > 0) {
		size.y = MIN(size.y, real_t(p_max_size.y));
	}
	Vector2 position = p_mouse + p_offset;
	for (int32_t axis = 0; axis < 2; axis++) {
		const real_t near = real_t(p_bounds.position[axis]);
		const real_t far = real_t(p_bounds.position[axis] + p_bounds.size[axis]);
		if (position[axis] + size[axis] > far) {
			position[axis] = p_mouse[axis] - size[axis] - p_offset[axis];
			if (position[axis] < near) {
				position[axis] = far - size[axis];
			}
		} else if (position[axis] < near) {
			position[axis] = near;
		}
	}
	return Rect2i(Vector2i(position), Vector2i(size));
}

void Viewport::_gui_track_tooltip(Control *p_over, const Vector2 &p_mpos, const Vector2 &p_local) {
	bool shown = false;
	if (gui.tooltip_popup != nullptr) {
		if (gui.tooltip_control != nullptr) {
			const Vector2 pos = gui.tooltip_control->get_global_transform_with_canvas().affine_inverse().xform(p_mpos);
			if (_gui_tooltip_text_at(p_over, pos, nullptr).strip_edges() != gui.tooltip_text) {
				_gui_clear_tooltip();
			} else {
				shown = true;
			}
		} else {
			_gui_clear_tooltip();
		}
	}
	if (shown || !p_over->can_process() || !is_inside_tree()) {
		return;
	}
	const Vector2 pos = p_over->get_screen_transform().xform(p_local);
	if (p_over == gui.tooltip_control && gui.tooltip_pos.distance_squared_to(pos) <= VIEWPORT_TOOLTIP_SLACK_SQUARED) {
		return;
	}
	if (gui.tooltip_timer.is_valid()) {
		gui.tooltip_timer->disconnect_all();
	}
	gui.tooltip_control = p_over;
	gui.tooltip_pos = pos;
	gui.tooltip_timer = get_tree()->create_timer(gui.tooltip_delay, true, false, false);
	// Real time: a tooltip shows even while the game's time scale is 0.
	gui.tooltip_timer->set_ignore_time_scale(true);
	gui.tooltip_timer->connect("timeout", Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(this, &Viewport::_gui_open_tooltip))));
}

void Viewport::_gui_open_tooltip() {
	if (gui.tooltip_control == nullptr) {
		return;
	}
	Control *owner = nullptr;
	const Vector2 pos = gui.tooltip_control->get_global_transform_with_canvas().affine_inverse().xform(gui.last_mouse_pos);
	gui.tooltip_text = _gui_tooltip_text_at(gui.tooltip_control, pos, &owner).strip_edges();
	// The popup panel that shows the text comes with windows and popups; until then the
	// text is ready (gui.tooltip_text) and nothing is shown. The panel goes where
	// _gui_place_tooltip puts it.
}

void Viewport::_gui_clear_tooltip() {
	gui.tooltip_control = nullptr;
	gui.tooltip_text = String();
	if (gui.tooltip_timer.is_valid()) {
		gui.tooltip_timer->disconnect_all();
		gui.tooltip_timer.unref();
	}
	if (gui.tooltip_popup != nullptr) {
		Object *popup = window_hooks.window_object != nullptr ? window_hooks.window_object(gui.tooltip_popup) : nullptr;
		Node *popup_node = Object::cast_to<Node>(popup);
		if (popup_node != nullptr) {
			popup_node->queue_free();
		}
	}
}
