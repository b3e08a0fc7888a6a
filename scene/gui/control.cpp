// Control: the GUI entry points and the layout that gives a control its transform. Every
// operation that changes GUI state forwards to the viewport, which owns that
// state for all of its controls (focus, hover, drags).

#include "scene/gui/control.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "scene/main/viewport.h"

// Connects a control to its viewport: it joins the GUI roots on entering the tree when it needs
// to, withdraws on leaving, and passes on requests about focus, drags and handled events.
// Notifications of hover and focus come back and leave as signals; input goes to signal listeners
// first and then to the control's own handler. The layout setters ignore an equal value, store a
// new one and then announce it. Focus neighbours and the root's parent are kept as object ids and
// looked up at use.
void Control::_bind_methods() {
	const StringName control_class = get_class_static();
	ClassDB::add_signal(control_class, MethodInfo("gui_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ClassDB::add_signal(control_class, MethodInfo("mouse_entered"));
	ClassDB::add_signal(control_class, MethodInfo("mouse_exited"));
	ClassDB::add_signal(control_class, MethodInfo("focus_entered"));
	ClassDB::add_signal(control_class, MethodInfo("focus_exited"));
}

namespace {
Callable control_mark_roots_unsorted(Viewport *p_viewport) {
	return Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(p_viewport, &Viewport::_gui_mark_roots_unsorted)));
}
} // namespace

void Control::_register_as_root_if_needed() {
	// A control is a root when it is top level or its parent item is not a control, so one placed
	// under a Node2D is a root too. The test of root_element keeps a repeated call from
	// registering twice.
	if (root_element == nullptr && get_viewport() != nullptr && (is_set_as_top_level() || get_parent_control() == nullptr)) {
		root_element = get_viewport()->_gui_register_root(this);
		// Moving a root among its siblings changes where it stacks. Sibling roots share
		// the connection, hence the count.
		if (get_parent() != nullptr) {
			// Records which object receives the connection, so that _unregister_as_root
			// disconnects from that one and need not ask for the parent again.
			root_parent = get_parent()->get_instance_id();
			get_parent()->connect("child_order_changed", control_mark_roots_unsorted(get_viewport()), CONNECT_REFERENCE_COUNTED);
		}
	}
}

void Control::_unregister_as_root() {
	if (root_element != nullptr && get_viewport() != nullptr) {
		get_viewport()->_gui_unregister_root(root_element);
		Object *parent = ObjectDB::get_instance(root_parent);
		if (parent != nullptr) {
			// The callable is built anew, so this relies on two callables with the same viewport
			// and method comparing equal.
			parent->disconnect("child_order_changed", control_mark_roots_unsorted(get_viewport()));
		}
	}
	// Cleared even when there was no viewport to tell; a leftover element would block the next
	// registration.
	root_element = nullptr;
	root_parent = ObjectID();
}

void Control::on_top_level_changed() {
	if (is_inside_tree()) {
		// The pair covers both directions. Under a parent control, becoming top level finds
		// nothing to remove and then registers; ceasing to be top level removes the entry, and the
		// registration test then fails.
		_unregister_as_root();
		_register_as_root_if_needed();
	}
}

void Control::set_position(const Vector2 &p_position, bool p_keep_offsets) {
	(void)p_keep_offsets;
	if (position == p_position) {
		return;
	}
	position = p_position;
	// Must follow the assignment: get_transform builds the matrix from the fields on demand, so a
	// recomputation set off here has to see the new position.
	notify_transform_changed();
	item_rect_changed(false);
}

void Control::set_scale(const Vector2 &p_scale) {
	if (scale == p_scale) {
		return;
	}
	scale = p_scale;
	notify_transform_changed();
	queue_redraw();
}

void Control::set_size(const Vector2 &p_size) {
	if (size == p_size) {
		return;
	}
	size = p_size;
	item_rect_changed(true);
}

Transform2D Control::get_transform() const {
	// Scales about the control's own origin, then moves. With scale (2, 3) and position (10, 20),
	// the local point (5, 5) lands on (20, 35) in the parent.
	return Transform2D(Vector2(scale.x, 0), Vector2(0, scale.y), position);
}

Control *Control::get_parent_control() const {
	return get_parent_item();
}

Control *Control::get_outermost_parent_control() const {
	const Control *c = this;
	// Testing for a root first stops the climb at a top-level control even if controls lie above
	// it. Outside the tree no root is registered, so the climb goes to the highest parent control.
	while (c->root_element == nullptr && c->get_parent_control() != nullptr) {
		c = c->get_parent_control();
	}
	return const_cast<Control *>(c);
}

void Control::set_mouse_filter(MouseFilter p_filter) {
	ERR_FAIL_INDEX(int32_t(p_filter), 3);
	if (mouse_filter == p_filter) {
		return;
	}
	mouse_filter = p_filter;
	notify_property_list_changed();
	if (is_inside_tree() && get_viewport() != nullptr) {
		// The filter affects which controls count as hovered, and this change can come without any
		// pointer movement to update them.
		get_viewport()->_gui_refresh_mouse_over_chain();
	}
}

void Control::set_focus_mode(FocusMode p_mode) {
	ERR_FAIL_INDEX(int32_t(p_mode), 3);
	// Without this the control would keep a focus that grab_focus would now refuse to give it.
	if (is_inside_tree() && p_mode == FOCUS_NONE && focus_mode != FOCUS_NONE && has_focus()) {
		release_focus();
	}
	focus_mode = p_mode;
}

bool Control::has_point(const Vector2 &p_point) const {
	// The point is local, so the rectangle starts at zero and the control's position plays no
	// part.
	return Rect2(Vector2(), size).has_point(p_point);
}

Input::CursorShape Control::get_cursor_shape(const Vector2 &p_pos) const {
	(void)p_pos;
	return Input::CURSOR_ARROW;
}

Variant Control::get_drag_data(const Vector2 &p_pos) {
	(void)p_pos;
	return Variant();
}

bool Control::can_drop_data(const Vector2 &p_pos, const Variant &p_data) const {
	(void)p_pos;
	(void)p_data;
	return false;
}

void Control::drop_data(const Vector2 &p_pos, const Variant &p_data) {
	(void)p_pos;
	(void)p_data;
}

String Control::get_tooltip(const Vector2 &p_pos) const {
	(void)p_pos;
	return tooltip_text;
}

void Control::_deliver_gui_input(const Ref<InputEvent> &p_event) {
	// The engine's own synthetic events (device -2) are not shown to signal listeners.
	if (p_event->get_device() != -2) {
		emit_signal("gui_input", Variant(static_cast<Object *>(p_event.ptr())));
	}
	// Checked after the signal because a listener may have removed the control from the tree or
	// accepted the event.
	if (!is_inside_tree() || get_viewport() == nullptr || get_viewport()->is_input_handled()) {
		return;
	}
	gui_input(p_event);
}

void Control::accept_event() {
	if (is_inside_tree()) {
		get_viewport()->_gui_mark_event_handled();
	}
}

void Control::grab_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	// Only FOCUS_NONE is refused: code can still focus a FOCUS_CLICK control.
	if (focus_mode == FOCUS_NONE) {
		WARN_PRINT("This control can't grab focus. Use set_focus_mode() to allow a control to get focus.");
		return;
	}
	get_viewport()->_gui_set_key_focus(this);
}

bool Control::has_focus() const {
	return is_inside_tree() && get_viewport()->_gui_is_key_focus(this);
}

void Control::release_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	// gui_release_focus takes no control, so without this test one control could drop the focus of
	// another.
	if (has_focus()) {
		get_viewport()->gui_release_focus();
	}
}

void Control::grab_click_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	get_viewport()->_gui_request_click_focus(this);
}

void Control::set_focus_neighbor(Side p_side, Control *p_control) {
	ERR_FAIL_INDEX(int32_t(p_side), 4);
	// Null clears the neighbour on that side.
	focus_neighbors[p_side] = p_control != nullptr ? p_control->get_instance_id() : ObjectID();
}

void Control::set_focus_next(Control *p_control) {
	focus_next = p_control != nullptr ? p_control->get_instance_id() : ObjectID();
}

void Control::set_focus_previous(Control *p_control) {
	focus_prev = p_control != nullptr ? p_control->get_instance_id() : ObjectID();
}

Control *Control::find_next_valid_focus() const {
	return Object::cast_to<Control>(ObjectDB::get_instance(focus_next));
}

Control *Control::find_prev_valid_focus() const {
	return Object::cast_to<Control>(ObjectDB::get_instance(focus_prev));
}

Control *Control::_get_focus_neighbor(Side p_side, int32_t p_count) const {
	(void)p_count;
	ERR_FAIL_INDEX_V(int32_t(p_side), 4, nullptr);
	return Object::cast_to<Control>(ObjectDB::get_instance(focus_neighbors[p_side]));
}

void Control::force_drag(const Variant &p_data, Control *p_control) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(p_data.get_type() == Variant::NIL);
	get_viewport()->_gui_force_drag(this, p_data, p_control);
}

void Control::set_drag_preview(Control *p_control) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(!get_viewport()->gui_is_dragging());
	get_viewport()->_gui_set_drag_preview(this, p_control);
}

void Control::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			_register_as_root_if_needed();
			break;
		case NOTIFICATION_EXIT_TREE:
			// Comes first because has_focus needs the control to be inside the tree. Unregistering
			// comes last but still needs the viewport.
			if (has_focus()) {
				release_focus();
			}
			if (get_viewport() != nullptr) {
				get_viewport()->_gui_control_exiting(this);
			}
			_unregister_as_root();
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			// A control that stops being visible in the tree gives up focus, hover and drags.
			if (is_inside_tree() && !is_visible_in_tree() && get_viewport() != nullptr) {
				get_viewport()->_gui_control_hidden(this);
			}
			break;
		case NOTIFICATION_MOUSE_ENTER:
			emit_signal("mouse_entered");
			break;
		case NOTIFICATION_MOUSE_EXIT:
			emit_signal("mouse_exited");
			break;
		case NOTIFICATION_FOCUS_ENTER:
			emit_signal("focus_entered");
			break;
		case NOTIFICATION_FOCUS_EXIT:
			emit_signal("focus_exited");
			break;
	}
}
