// Viewport input routing: the entry point of every event for the nodes below a viewport.
//
// push_input turns the event into viewport coordinates, updates the hover, and runs the
// phases in a fixed order: the nodes' _input, GUI dispatch, _shortcut_input (keys,
// shortcuts, joypad buttons), _unhandled_key_input (keys), _unhandled_input, and last the
// physics-picking queue. Each phase runs only while the event is not handled. The handled
// flag belongs to the viewport itself, or, with handle_input_locally off, to the nearest
// enclosing window, so that a sub-viewport can stop its parent from processing an event.
//
// Also here: the mouse services (position, warping, entering and leaving), disabling input
// and text input for the focused control.

#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/math/math_funcs.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "servers/display_server.h"

namespace {
bool viewport_input_is_handled_hook(Viewport *p_viewport) {
	return p_viewport->is_input_handled();
}

// Events with a screen position, which physics picking consumes.
bool viewport_input_is_pointer_event(const Ref<InputEvent> &p_event) {
	return Object::cast_to<InputEventMouse>(p_event.ptr()) != nullptr || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenTouch>(p_event.ptr()) != nullptr;
}
} // namespace

void Viewport::_install_input_hooks() {
	window_hooks.is_input_handled = &viewport_input_is_handled_hook;
}

Viewport *Viewport::_get_input_flag_owner() const {
	if (handle_input_locally) {
		return const_cast<Viewport *>(this);
	}
	// Up to the first window, which always keeps its own flag, or the outermost viewport.
	const Viewport *vp = this;
	while (!vp->is_class("Window") && vp->get_parent() != nullptr && vp->get_parent()->get_viewport() != nullptr) {
		vp = vp->get_parent()->get_viewport();
	}
	if (vp == this) {
		return const_cast<Viewport *>(this);
	}
	return vp->_get_input_flag_owner();
}

void Viewport::set_input_as_handled() {
	if (!handle_input_locally) {
		ERR_FAIL_COND(!is_inside_tree());
	}
	_get_input_flag_owner()->local_input_handled = true;
}

bool Viewport::is_input_handled() const {
	if (!handle_input_locally) {
		ERR_FAIL_COND_V(!is_inside_tree(), false);
	}
	return _get_input_flag_owner()->local_input_handled;
}

Ref<InputEvent> Viewport::_localize_input_event(const Ref<InputEvent> &p_event) const {
	if (p_event.is_null()) {
		return p_event;
	}
	const Transform2D inverse = get_final_transform().affine_inverse();
	Ref<InputEvent> localized = p_event->xformed_by(inverse, Vector2());
	InputEventMouse *mouse = Object::cast_to<InputEventMouse>(localized.ptr());
	if (mouse != nullptr) {
		mouse->set_global_position(mouse->get_position());
	}
	return localized;
}

void Viewport::_dispatch_input_to_group(const StringName &p_group, InputCallKind p_kind, const Ref<InputEvent> &p_event) {
	List<Node *> nodes;
	get_tree()->get_nodes_in_group(p_group, &nodes);
	// Ids, not pointers: a handler may free the nodes after it.
	LocalVector<ObjectID> ids;
	for (Node *node : nodes) {
		ids.push_back(node->get_instance_id());
	}
	for (int64_t i = int64_t(ids.size()) - 1; i >= 0; i--) {
		if (is_input_handled()) {
			return;
		}
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(ids[uint32_t(i)]));
		if (node == nullptr || !node->is_inside_tree() || !node->can_process()) {
			continue;
		}
		switch (p_kind) {
			case INPUT_CALL_INPUT:
				node->_dispatch_input(p_event);
				break;
			case INPUT_CALL_SHORTCUT_INPUT:
				node->_dispatch_shortcut_input(p_event);
				break;
			case INPUT_CALL_UNHANDLED_INPUT:
				node->_dispatch_unhandled_input(p_event);
				break;
			case INPUT_CALL_UNHANDLED_KEY_INPUT:
				node->_dispatch_unhandled_key_input(p_event);
				break;
		}
	}
}

void Viewport::_refresh_mouse_over_at(const Vector2 &p_position) {
	update_mouse_over(p_position);
}

void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(p_event.is_null());
	if (disable_input) {
		return;
	}

	local_input_handled = false;
	if (!handle_input_locally) {
		_get_input_flag_owner()->local_input_handled = false;
	}

	const Ref<InputEvent> event = p_local_coords ? p_event : _localize_input_event(p_event);
	const InputEventMouse *mouse = Object::cast_to<InputEventMouse>(event.ptr());
	if (mouse != nullptr) {
		gui.last_mouse_pos = mouse->get_position();
		_refresh_mouse_over_at(gui.last_mouse_pos);
	}

	// Embedded sub-windows take their events first.
	if (gui.embed_subwindows && _sub_windows_forward_input(event)) {
		set_input_as_handled();
		return;
	}
	if (!accepts_input_events()) {
		return;
	}

	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		_dispatch_input_to_group(input_group, INPUT_CALL_INPUT, event);
	}
	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		_gui_input_event(event);
	} else {
		_gui_cleanup_internal_state(event);
	}
	if (!is_input_handled()) {
		_push_unhandled_input_internal(event);
	}
	pushed_event_count++;
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	// A release that _input consumed must not leave the GUI believing the button is held.
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button != nullptr && !button->is_pressed()) {
		gui.mouse_focus_buttons &= ~uint64_t(mouse_button_to_mask(button->get_button_index()));
	}
}

void Viewport::_push_unhandled_input_internal(const Ref<InputEvent> &p_event) {
	const bool is_key = Object::cast_to<InputEventKey>(p_event.ptr()) != nullptr;
	if (!is_input_handled() && (is_key || Object::cast_to<InputEventShortcut>(p_event.ptr()) != nullptr || Object::cast_to<InputEventJoypadButton>(p_event.ptr()) != nullptr)) {
		ERR_FAIL_COND(!is_inside_tree());
		_dispatch_input_to_group(shortcut_input_group, INPUT_CALL_SHORTCUT_INPUT, p_event);
	}
	if (!is_input_handled() && is_key) {
		ERR_FAIL_COND(!is_inside_tree());
		_dispatch_input_to_group(unhandled_key_input_group, INPUT_CALL_UNHANDLED_KEY_INPUT, p_event);
	}
	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		_dispatch_input_to_group(unhandled_input_group, INPUT_CALL_UNHANDLED_INPUT, p_event);
	}
	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
	}
	if (physics_object_picking && !is_input_handled() && viewport_input_is_pointer_event(p_event)) {
		const Input *input = Input::get_singleton();
		if (input == nullptr || input->get_mouse_mode() != Input::MOUSE_MODE_CAPTURED) {
			picking_events.push_back(p_event);
			set_input_as_handled();
		}
	}
}

void Viewport::push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	static bool warned = false;
	if (!warned) {
		warned = true;
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.",
				"The \"push_unhandled_input()\" method is deprecated, use \"push_input()\" instead.", false, REPORT_WARNING);
	}
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(p_event.is_null());
	local_input_handled = false;
	if (disable_input || !accepts_input_events()) {
		return;
	}
	_push_unhandled_input_internal(p_local_coords ? p_event : _localize_input_event(p_event));
}

void Viewport::push_text_input(const String &p_text) {
	// Embedded windows (once they exist) pass the text on to their focused window first.
	if (gui.key_focus != nullptr) {
		const Variant text = p_text;
		const Variant *args[1] = { &text };
		Callable::CallError error;
		gui.key_focus->callp("set_text", args, 1, error);
	}
}

void Viewport::notify_mouse_entered() {
	if (gui.mouse_in_viewport) {
		WARN_PRINT_ED("The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
		return;
	}
	notification(NOTIFICATION_VP_MOUSE_ENTER);
}

void Viewport::notify_mouse_exited() {
	if (!gui.mouse_in_viewport) {
		WARN_PRINT_ED("The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
		return;
	}
	handle_mouse_leave();
}

void Viewport::set_disable_input(bool p_disable) {
	if (p_disable == disable_input) {
		return;
	}
	if (p_disable) {
		_release_mouse_focus();
		handle_mouse_leave();
		_gui_clear_tooltip();
	}
	disable_input = p_disable;
}

Vector2 Viewport::get_mouse_position() const {
	const Viewport *container_root = get_container_root_viewport();
	if (!is_inside_tree() || container_root == nullptr || container_root != get_tree()->get_root()) {
		return gui.last_mouse_pos;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr && ds->has_feature(DisplayServer::FEATURE_MOUSE)) {
		const Transform2D xform = get_screen_transform_internal(true);
		// A minimized window has an empty transform.
		if (xform.determinant() == 0) {
			return Vector2();
		}
		return xform.affine_inverse().xform(Vector2(ds->mouse_get_position()));
	}
	const Input *input = Input::get_singleton();
	return get_screen_transform_internal(false).affine_inverse().xform(input != nullptr ? input->get_mouse_position() : Vector2());
}

void Viewport::warp_mouse(const Vector2 &p_position) {
	const Vector2 screen = get_screen_transform_internal(false).xform(p_position);
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->warp_mouse(screen);
	}
}

Vector2 Viewport::wrap_mouse_into_rect(const Vector2 &p_relative, const Rect2 &p_rect) {
	// An empty rectangle has nothing to wrap into: the remainders would be NaN and the mouse
	// would be warped to nowhere.
	if (!(p_rect.size.x > 0) || !(p_rect.size.y > 0)) {
		return p_relative;
	}
	const Vector2 sign(p_relative.x >= 0 ? 1.0f : -1.0f, p_relative.y >= 0 ? 1.0f : -1.0f);
	const Vector2 margin = p_rect.size * 0.5f;
	const Vector2 result(std::fmod(p_relative.x + sign.x * margin.x, p_rect.size.x) - sign.x * margin.x,
			std::fmod(p_relative.y + sign.y * margin.y, p_rect.size.y) - sign.y * margin.y);

	const Vector2 local = get_mouse_position() - p_rect.position;
	const Vector2 wrapped(Math::fposmod(local.x, p_rect.size.x), Math::fposmod(local.y, p_rect.size.y));
	if (wrapped != local) {
		warp_mouse(wrapped + p_rect.position);
	}
	return result;
}

void Viewport::update_mouse_cursor_state() {
	if (!is_inside_tree()) {
		ERR_PRINT("Condition \"!is_inside_tree()\" is true. Returning: nullptr");
		return;
	}
	if (window_hooks.base_window == nullptr || window_hooks.window_object == nullptr) {
		return;
	}
	Window *window = window_hooks.base_window(this);
	Viewport *window_viewport = window != nullptr ? Object::cast_to<Viewport>(window_hooks.window_object(window)) : nullptr;
	if (window_viewport != nullptr && window_viewport != this) {
		window_viewport->update_mouse_cursor_state();
	}
}
