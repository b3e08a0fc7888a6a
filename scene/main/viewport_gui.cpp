// Viewport GUI dispatch: which control receives an event, and the focus state that keeps
// pointer and keyboard interaction coherent.
//
// The control under a point is searched over the top-level controls (the roots) from the
// top-most down, each subtree from its last child to its first, honouring visibility,
// clipping and mouse filters. A press gives the picked control the mouse focus, which keeps
// receiving motion and releases until the last held button goes up. Delivery starts at the
// control and climbs its parents in their own coordinates; a MOUSE_FILTER_STOP control ends
// the climb for pointer events and marks them handled. Keyboard and action events go to the
// control with keyboard focus only, then drive focus navigation.
//
// Controls are held by pointer only while they are inside the tree: every control leaving
// it clears itself from this state (_gui_control_exiting). Touch focus outlives frames, so
// it keeps object ids.

#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/object_db.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "servers/display_server.h"

namespace {
// The device of events the viewport makes itself (synthetic presses and releases).
constexpr int32_t VIEWPORT_GUI_INTERNAL_DEVICE = -2;

// Gestures and key events fall outside this test, so in _gui_propagate_input a MOUSE_FILTER_STOP
// control does not end their climb; for them only an accepted event, a top-level control or the
// last parent does.
bool viewport_gui_is_pointer_event(const Ref<InputEvent> &p_event) {
	return Object::cast_to<InputEventMouse>(p_event.ptr()) != nullptr || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenTouch>(p_event.ptr()) != nullptr;
}

// Wheel steps arrive as mouse button events, so they need this separate test to be let through
// controls that force scrolling to pass.
bool viewport_gui_is_scroll_event(const Ref<InputEvent> &p_event) {
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button == nullptr) {
		return false;
	}
	const MouseButton index = button->get_button_index();
	return index == MouseButton::WHEEL_UP || index == MouseButton::WHEEL_DOWN || index == MouseButton::WHEEL_LEFT || index == MouseButton::WHEEL_RIGHT;
}

// One bit per button, to be combined in gui.mouse_focus_buttons: LEFT gives 1, RIGHT 2, MIDDLE 4,
// so LEFT and MIDDLE held together make 5.
uint64_t viewport_gui_button_bit(MouseButton p_button) {
	return uint64_t(mouse_button_to_mask(p_button));
}

// A copy of a mouse event with its position mapped into a control.
Ref<InputEventMouse> viewport_gui_localized_copy(const Ref<InputEvent> &p_event, const Control *p_control, const Vector2 &p_pos) {
	// Transforming by the identity serves as the copy, so the caller's event keeps its viewport
	// position for later steps.
	Ref<InputEventMouse> copy = p_event->xformed_by(Transform2D());
	// p_pos is in viewport coordinates. For an unscaled control whose origin is at (100, 50), the
	// point (130, 60) becomes (30, 10).
	copy->set_position(p_control->get_global_transform_with_canvas().affine_inverse().xform(p_pos));
	return copy;
}

Ref<InputEventMouseButton> viewport_gui_synthetic_button(MouseButton p_button, bool p_pressed, const Vector2 &p_pos) {
	Ref<InputEventMouseButton> event;
	event.instantiate();
	event->set_position(p_pos);
	event->set_global_position(p_pos);
	event->set_button_index(p_button);
	event->set_pressed(p_pressed);
	event->set_device(VIEWPORT_GUI_INTERNAL_DEVICE);
	return event;
}
} // namespace

// --- Roots ---

List<Control *>::Element *Viewport::_gui_register_root(Control *p_control) {
	// Sorting waits for the next pick, so adding many controls in a row costs one sort. The caller
	// must keep the returned element, because unregistering needs exactly that one.
	gui.roots_order_dirty = true;
	return gui.roots.push_back(p_control);
}

void Viewport::_gui_unregister_root(List<Control *>::Element *p_root) {
	// Removing an element leaves the others in order, so the dirty flag is not needed here.
	gui.roots.erase(p_root);
}

void Viewport::_gui_sort_roots() {
	// By canvas layer (0 for the viewport's own canvas), then by tree order. The elements
	// themselves are re-linked, not their values: each root control holds its own element
	// and removes exactly that one when it leaves. Insertion sort: the list is short and
	// nearly sorted between changes.
	struct Ranked {
		List<Control *>::Element *element;
		int32_t layer;
	};
	LocalVector<Ranked> sorted;
	for (List<Control *>::Element *e = gui.roots.front(); e != nullptr; e = e->next()) {
		const CanvasLayer *canvas_layer = e->get()->get_canvas_layer_node();
		const Ranked ranked = { e, canvas_layer != nullptr ? canvas_layer->get_layer() : 0 };
		uint32_t at = sorted.size();
		// Walks back past entries that belong above the new one. Layers 1, 0, 1 give [1], then [0,
		// 1], and the third is compared with the other layer 1 root by tree order.
		while (at > 0 && (sorted[at - 1].layer > ranked.layer || (sorted[at - 1].layer == ranked.layer && sorted[at - 1].element->get()->is_greater_than(e->get())))) {
			at--;
		}
		sorted.insert(at, ranked);
	}
	for (const Ranked &ranked : sorted) {
		// Moving every element to the back in sorted order leaves the list in that order. With A,
		// B, C to become B, A, C, the steps give A C B, then C B A, then B A C.
		gui.roots.move_to_back(ranked.element);
	}
	gui.roots_order_dirty = false;
}

// --- Picking ---

Control *Viewport::_gui_pick_control(const Vector2 &p_point) {
	if (gui.roots_order_dirty) {
		_gui_sort_roots();
	}
	// The sort puts the top-most root last, so the walk starts at the back and the first hit wins.
	for (List<Control *>::Element *e = gui.roots.back(); e != nullptr; e = e->prev()) {
		Control *root = e->get();
		// The recursion checks each control's own visibility flag only, so hidden ancestors above
		// the root have to be ruled out here.
		if (!root->is_visible_in_tree()) {
			continue;
		}
		const Control *parent_item = root->get_parent_item();
		// A root can still have a parent item, whose full transform then applies; otherwise the
		// canvas transform is the starting point. The root's own transform is added by the
		// recursive search.
		const Transform2D base = parent_item != nullptr ? parent_item->get_global_transform_with_canvas() : root->get_canvas_transform();
		Control *found = _gui_pick_control_in(root, p_point, base);
		if (found != nullptr) {
			return found;
		}
	}
	return nullptr;
}

// The point stays in viewport coordinates all the way down, while p_parent_xform accumulates the
// transforms. The result is the deepest eligible control in the first branch that matches, or
// null.
Control *Viewport::_gui_pick_control_in(Control *p_item, const Vector2 &p_point, const Transform2D &p_parent_xform) {
	if (!p_item->is_visible()) {
		return nullptr;
	}
	const Transform2D matrix = p_parent_xform * p_item->get_transform();
	// A zero scale hides the whole subtree (and has no inverse).
	if (matrix.determinant() == 0) {
		return nullptr;
	}
	const Vector2 local = matrix.affine_inverse().xform(p_point);
	// Children may reach beyond a control that does not clip, so they are searched even when the
	// point misses the control itself. With clipping, a miss rules out all of them.
	if (!p_item->is_clipping_contents() || p_item->has_point(local)) {
		// Later siblings are drawn over earlier ones, hence the reverse order. Internal children
		// are included, so built-in parts of a control can be picked too.
		for (int32_t i = p_item->get_child_count(true) - 1; i >= 0; i--) {
			Control *child = Object::cast_to<Control>(p_item->get_child(i, true));
			// A node that is not a Control ends the descent on that branch, and top-level controls
			// do not follow their parent's transform, so the accumulated matrix would be wrong for
			// them.
			if (child == nullptr || child->is_set_as_top_level()) {
				continue;
			}
			Control *found = _gui_pick_control_in(child, p_point, matrix);
			if (found != nullptr) {
				return found;
			}
		}
	}
	// Tested after the children on purpose: MOUSE_FILTER_IGNORE removes the control itself from
	// picking but leaves its descendants pickable.
	if (p_item->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE || !p_item->has_point(local)) {
		return nullptr;
	}
	// The drag preview and everything inside it are passed over, so that the search can go on to
	// the control beneath.
	Control *preview = _gui_get_drag_preview();
	if (preview != nullptr && (p_item == preview || preview->is_ancestor_of(p_item))) {
		return nullptr;
	}
	return p_item;
}

// --- Delivery ---

void Viewport::_gui_propagate_input(Control *p_control, const Ref<InputEvent> &p_event) {
	const bool pointer = viewport_gui_is_pointer_event(p_event);
	const bool scroll = viewport_gui_is_scroll_event(p_event);
	Ref<InputEvent> event = p_event;
	Control *item = p_control;
	while (item != nullptr) {
		// An ignoring control is skipped, yet the climb goes on through it to its parents.
		if (item->get_mouse_filter() != Control::MOUSE_FILTER_IGNORE) {
			item->_deliver_gui_input(event);
		}
		// Checked after delivery because the handler may have taken the control out of the tree,
		// which leaves no valid parent to climb to.
		if (!item->is_inside_tree() || item->is_set_as_top_level()) {
			return;
		}
		// The climb ends here even if the handler did not accept the event. A wheel event goes on
		// when the control forces scrolling to pass, which lets an outer control scroll.
		if (item->get_mouse_filter() == Control::MOUSE_FILTER_STOP && pointer && !(scroll && item->is_force_pass_scroll_events())) {
			set_input_as_handled();
			return;
		}
		if (is_input_handled()) {
			return;
		}
		// Maps the event from this control's coordinates to its parent's: for an unscaled control
		// at (10, 20), a position of (5, 5) becomes (15, 25). It has to use the transform of the
		// control being left, so it comes before the step up.
		event = event->xformed_by(item->get_transform());
		item = item->get_parent_item();
	}
}

void Viewport::_gui_input_event(Ref<InputEvent> p_event) {
	ERR_FAIL_COND(p_event.is_null());
	const bool is_button = Object::cast_to<InputEventMouseButton>(p_event.ptr()) != nullptr;
	const bool is_motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr()) != nullptr;
	if (is_button) {
		if (_gui_dispatch_mouse_button(p_event)) {
			return;
		}
	}
	if (is_motion) {
		_gui_dispatch_mouse_motion(p_event);
	}
	// Each dispatcher returns false for event types it does not handle, and the first one to
	// return true ends the dispatch.
	if (_gui_dispatch_touch(p_event) || _gui_dispatch_gesture(p_event) || _gui_dispatch_screen_drag(p_event)) {
		return;
	}
	// Mouse buttons can be bound to actions as well. Without the exclusion a click would also
	// reach the control with keyboard focus.
	if (!is_button && !is_motion && p_event->is_action_type()) {
		_gui_dispatch_action(p_event);
	}
}

// Returns true when the event needs no further dispatch: a drag was cancelled, or there is no
// control to receive it.
bool Viewport::_gui_dispatch_mouse_button(const Ref<InputEvent> &p_event) {
	const Ref<InputEventMouseButton> mb = p_event;
	const MouseButton button = mb->get_button_index();
	const uint64_t bit = viewport_gui_button_bit(button);
	const Vector2 mpos = mb->get_position();

	if (mb->is_pressed()) {
		// A right press during a drag ends it without a target, and no control receives that
		// press.
		if (gui.dragging && button == MouseButton::RIGHT) {
			perform_drop(nullptr);
			set_input_as_handled();
			return true;
		}
		// With LEFT held (1) and RIGHT pressed (2), the masks do not overlap, so the focus stays
		// and the mask becomes 3. A first press, or a repeated press of a button already held,
		// picks afresh instead.
		if (gui.mouse_focus_buttons != 0 && (gui.mouse_focus_buttons & bit) == 0) {
			// Another button joins those held on the focus, wherever the mouse is now.
			gui.mouse_focus_buttons |= bit;
		} else {
			gui.mouse_focus = _gui_pick_control(mpos);
			if (gui.mouse_focus == nullptr) {
				return true;
			}
			gui.mouse_focus_buttons |= bit;
			// A newly picked left press starts a new drag measurement, so distance left over from
			// an earlier press cannot count towards it.
			if (button == MouseButton::LEFT) {
				gui.drag_accumulated = Vector2();
				gui.drag_attempted = false;
			}
		}
		if (gui.mouse_focus == nullptr) {
			return true;
		}
		const Ref<InputEventMouse> copy = viewport_gui_localized_copy(p_event, gui.mouse_focus, mpos);

		if (button == MouseButton::LEFT) {
			// Keyboard focus by clicking: the nearest focusable control that is hovered.
			for (Control *c = gui.mouse_focus; c != nullptr; c = c->get_parent_item()) {
				// The first focusable control ends the search whether or not it takes the focus,
				// so a focusable parent is not tried in its place.
				if (c->get_focus_mode() != Control::FOCUS_NONE) {
					if (c != gui.key_focus && gui.mouse_over_chain.find(c) >= 0) {
						c->grab_focus();
					}
					break;
				}
				if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
					break;
				}
			}
		}
		// Taking keyboard focus runs handlers that may hide or remove the control, and both cases
		// clear gui.mouse_focus, so it is read again here.
		if (gui.mouse_focus != nullptr && gui.mouse_focus->can_process()) {
			_gui_propagate_input(gui.mouse_focus, copy);
		}
		if (gui.dragging && button == MouseButton::LEFT) {
			// A forced drag is dropped by a click.
			perform_drop(gui.mouse_focus);
		}
		_gui_clear_tooltip();
		return false;
	}

	// The drop runs before the release is delivered. It can make controls disappear, which is why
	// the focus is read only after it.
	if (gui.dragging && button == MouseButton::LEFT) {
		perform_drop(gui.drag_hover_control);
	}
	// Releasing LEFT from a mask of 3 leaves 2 and the focus stays; releasing RIGHT then gives 0
	// and the focus is cleared below.
	gui.mouse_focus_buttons &= ~bit;
	if (gui.mouse_focus == nullptr) {
		return true;
	}
	Control *focus = gui.mouse_focus;
	const Ref<InputEventMouse> copy = viewport_gui_localized_copy(p_event, focus, mpos);
	// The last release is delivered with the focus already cleared.
	if (gui.mouse_focus_buttons == 0) {
		gui.mouse_focus = nullptr;
	}
	if (focus->can_process()) {
		_gui_propagate_input(focus, copy);
	}
	return false;
}

void Viewport::_gui_dispatch_mouse_motion(const Ref<InputEvent> &p_event) {
	const Ref<InputEventMouseMotion> mm = p_event;
	const Vector2 mpos = mm->get_position();

	// Comes before the gui.dragging check further down, so a drag begun here is already updated by
	// the same motion.
	_gui_drag_attempt(p_event, mpos);

	// While a button is held, motion goes to the focus even outside its rectangle. Otherwise a
	// control is picked, provided the mouse is in this viewport.
	Control *over = gui.mouse_focus;
	if (over == nullptr && gui.mouse_in_viewport) {
		over = _gui_pick_control(mpos);
	}
	const Input *input = Input::get_singleton();
	int32_t shape = input != nullptr ? int32_t(input->get_default_cursor_shape()) : int32_t(Input::CURSOR_ARROW);

	if (over != nullptr) {
		const Transform2D inverse = over->get_global_transform_with_canvas().affine_inverse();
		Vector2 local = inverse.xform(mpos);
		Ref<InputEventMouseMotion> copy = p_event->xformed_by(Transform2D());
		copy->set_global_position(mpos);
		// Velocity and relative movement are directions, so only the scale and rotation apply, not
		// the offset. In a control scaled by 2, a movement of (10, 0) becomes (5, 0).
		copy->set_velocity(inverse.basis_xform(mm->get_velocity()));
		copy->set_relative(inverse.basis_xform(mm->get_relative()));
		// Tooltips are tracked only while no button is held.
		if (mm->get_button_mask().is_empty()) {
			_gui_track_tooltip(over, mpos, local);
		}
		copy->set_position(local);

		Vector2 pos = local;
		for (Control *c = over; c != nullptr;) {
			// The nearest control with a shape other than the arrow decides the cursor. While
			// buttons are held the point test is skipped, so the focus keeps its shape when the
			// mouse leaves it.
			shape = gui.mouse_focus_buttons != 0 || c->has_point(pos) ? int32_t(c->get_cursor_shape(pos)) : int32_t(Input::CURSOR_ARROW);
			pos = c->get_transform().xform(pos);
			if (shape != Input::CURSOR_ARROW || c->get_mouse_filter() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
				break;
			}
			c = c->get_parent_control();
		}
		if (over->can_process()) {
			_gui_propagate_input(over, copy);
		}
	}

	if (gui.dragging) {
		// A negative result means the drag has no shape of its own, and the one found on the
		// controls stands.
		const int32_t drop_shape = _gui_drag_update(mpos);
		if (drop_shape >= 0) {
			shape = drop_shape;
		}
	}

	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr && ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
		// The container root knows of a drag in any viewport below it. During such a drag only the
		// viewport that carries it sets the cursor, so the others cannot overwrite the drop shape.
		const Viewport *root = get_container_root_viewport();
		const bool group_dragging = root != nullptr && root->gui.global_dragging;
		// A sub-viewport container leaves the cursor to its own sub-viewports' dispatch.
		if (gui.dragging || (!group_dragging && (over == nullptr || !over->is_class("SubViewportContainer")))) {
			ds->cursor_set_shape(DisplayServer::CursorShape(shape));
		}
	}
}

bool Viewport::_gui_dispatch_touch(const Ref<InputEvent> &p_event) {
	const Ref<InputEventScreenTouch> touch = p_event;
	if (touch.is_null()) {
		return false;
	}
	const Vector2 pos = touch->get_position();
	const int32_t index = touch->get_index();
	if (touch->is_pressed()) {
		Control *over = _gui_pick_control(pos);
		if (over == nullptr) {
			return false;
		}
		// Stored per finger, so drags and the release of this index reach the same control
		// wherever the finger moves. It is stored even if the control cannot process now.
		gui.touch_focus[index] = over->get_instance_id();
		if (over->can_process()) {
			Ref<InputEventScreenTouch> copy = p_event->xformed_by(Transform2D());
			copy->set_position(over->get_global_transform_with_canvas().affine_inverse().xform(pos));
			_gui_propagate_input(over, copy);
		}
		return true;
	}
	// An index whose press hit nothing gives an empty id, which resolves to null: nothing is
	// delivered, yet the release still counts as consumed.
	const ObjectID id = gui.touch_focus.has(index) ? gui.touch_focus[index] : ObjectID();
	Control *over = Object::cast_to<Control>(ObjectDB::get_instance(id));
	if (over != nullptr && over->can_process()) {
		Ref<InputEventScreenTouch> copy = p_event->xformed_by(Transform2D());
		copy->set_position(over->get_global_transform_with_canvas().affine_inverse().xform(pos));
		_gui_propagate_input(over, copy);
	}
	gui.touch_focus.erase(index);
	return true;
}

// Gestures have no focus of their own: each one goes to whatever control lies under its position
// at that moment.
bool Viewport::_gui_dispatch_gesture(const Ref<InputEvent> &p_event) {
	const Ref<InputEventGesture> gesture = p_event;
	if (gesture.is_null()) {
		return false;
	}
	_gui_clear_tooltip();
	Control *over = _gui_pick_control(gesture->get_position());
	if (over == nullptr) {
		return false;
	}
	if (over->can_process()) {
		Ref<InputEventGesture> copy = p_event->xformed_by(Transform2D());
		copy->set_position(over->get_global_transform_with_canvas().affine_inverse().xform(gesture->get_position()));
		_gui_propagate_input(over, copy);
	}
	return true;
}

bool Viewport::_gui_dispatch_screen_drag(const Ref<InputEvent> &p_event) {
	const Ref<InputEventScreenDrag> drag = p_event;
	if (drag.is_null()) {
		return false;
	}
	Control *over = nullptr;
	// The lookup does not add an entry for an unknown index. If the stored control has been freed,
	// or none was stored, the one under the finger is used.
	const ObjectID *stored = gui.touch_focus.getptr(drag->get_index());
	if (stored != nullptr) {
		over = Object::cast_to<Control>(ObjectDB::get_instance(*stored));
	}
	if (over == nullptr) {
		over = _gui_pick_control(drag->get_position());
	}
	if (over == nullptr) {
		return false;
	}
	// The drag is consumed without delivery, so it does not fall through to other dispatchers
	// while the control is paused.
	if (!over->can_process()) {
		return true;
	}
	const Transform2D inverse = over->get_global_transform_with_canvas().affine_inverse();
	Ref<InputEventScreenDrag> copy = p_event->xformed_by(Transform2D());
	copy->set_velocity(inverse.basis_xform(drag->get_velocity()));
	copy->set_relative(inverse.basis_xform(drag->get_relative()));
	copy->set_position(inverse.xform(drag->get_position()));
	_gui_propagate_input(over, copy);
	return true;
}

void Viewport::_gui_dispatch_action(const Ref<InputEvent> &p_event) {
	const Input *input = Input::get_singleton();
	const bool cancel_pressed = p_event->is_action_pressed("ui_cancel");
	// Requiring the action to be just pressed as well keeps a held key's repeats from cancelling a
	// drag.
	if (gui.dragging && cancel_pressed && input != nullptr && input->is_action_just_pressed("ui_cancel")) {
		perform_drop(nullptr);
		set_input_as_handled();
		return;
	}
	if (cancel_pressed) {
		_gui_clear_tooltip();
		// The popup is freed at the end of the frame; the key only closes it.
		if (gui.tooltip_popup != nullptr) {
			set_input_as_handled();
			return;
		}
	}
	// A control can be hidden through an ancestor, so visibility is checked again before a key is
	// delivered.
	if (gui.key_focus != nullptr && !gui.key_focus->is_visible_in_tree()) {
		gui.key_focus->release_focus();
	}
	if (gui.key_focus != nullptr) {
		if (gui.key_focus->can_process()) {
			gui.key_focus->_deliver_gui_input(p_event);
		}
		if (is_input_handled()) {
			return;
		}
	}
	// Read again because the handler may have given up the focus. Navigation starts from the
	// current holder, and releases never move it.
	if (gui.key_focus == nullptr || !p_event->is_pressed()) {
		return;
	}

	const bool joypad = Object::cast_to<InputEventJoypadMotion>(p_event.ptr()) != nullptr;
	auto action = [&](const char *p_action) {
		// A stick sends many motion events while it is tilted; the just-pressed test limits them
		// to one focus step per push.
		if (joypad) {
			return p_event->is_action_pressed(p_action) && input != nullptr && input->is_action_just_pressed(p_action);
		}
		// Key repeats are allowed, so holding an arrow key keeps moving the focus. Modifiers must
		// match exactly, so Shift+Tab does not also count as plain Tab.
		return p_event->is_action_pressed(p_action, true, true);
	};
	// Each matching action replaces the candidate: the last one in this order wins.
	Control *next = nullptr;
	if (action("ui_focus_next")) {
		next = gui.key_focus->find_next_valid_focus();
	}
	if (action("ui_focus_prev")) {
		next = gui.key_focus->find_prev_valid_focus();
	}
	if (action("ui_up")) {
		next = gui.key_focus->_get_focus_neighbor(Control::SIDE_TOP);
	}
	if (action("ui_left")) {
		next = gui.key_focus->_get_focus_neighbor(Control::SIDE_LEFT);
	}
	if (action("ui_right")) {
		next = gui.key_focus->_get_focus_neighbor(Control::SIDE_RIGHT);
	}
	if (action("ui_down")) {
		// A null result replaces the candidate too: if an event matches ui_focus_next and ui_down
		// and there is no neighbor below, the focus does not move.
		next = gui.key_focus->_get_focus_neighbor(Control::SIDE_BOTTOM);
	}
	// Without a target the event stays unhandled.
	if (next != nullptr) {
		next->grab_focus();
		set_input_as_handled();
	}
}

// --- Mouse focus ---

void Viewport::_release_mouse_focus() {
	Control *focus = gui.mouse_focus;
	const uint64_t buttons = gui.mouse_focus_buttons;
	// The state is cleared before any release is delivered, so a handler that comes back here
	// finds no focus and the releases are not sent twice.
	gui.mouse_focus = nullptr;
	gui.mouse_focus_buttons = 0;
	if (focus == nullptr) {
		return;
	}
	// Covers LEFT, RIGHT and MIDDLE, numbered 1 to 3. A mask of 5 sends releases for LEFT and
	// MIDDLE.
	for (int32_t i = 0; i < 3; i++) {
		const MouseButton button = MouseButton(i + 1);
		if ((buttons & viewport_gui_button_bit(button)) != 0) {
			_gui_deliver_synthetic(focus, viewport_gui_synthetic_button(button, false, focus->get_local_mouse_position()));
		}
	}
}

void Viewport::_gui_request_click_focus(Control *p_control) {
	// Just one request is kept, so a later one replaces it. Every request queues a call; the first
	// to run takes the control and the rest find null and return.
	gui.click_grab_control = p_control;
	Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(this, &Viewport::_gui_apply_click_focus))).call_deferredp(nullptr, 0);
}

void Viewport::_gui_deliver_deferred_press(uint64_t p_control_id, const Ref<InputEvent> &p_event) {
	Control *control = Object::cast_to<Control>(ObjectDB::get_instance(ObjectID(p_control_id)));
	if (control != nullptr) {
		_gui_deliver_synthetic(control, p_event);
	}
}

void Viewport::_gui_deliver_synthetic(Control *p_control, const Ref<InputEvent> &p_event) {
	// The handled flag still holds the last routed event's state, which must neither block
	// this event nor be changed by it.
	Viewport *owner = handle_input_locally || is_inside_tree() ? _get_input_flag_owner() : this;
	const bool was_handled = owner->local_input_handled;
	owner->local_input_handled = false;
	// Goes straight to this one control, with no climb to its parents and no check of the mouse
	// filter or can_process.
	p_control->_deliver_gui_input(p_event);
	owner->local_input_handled = was_handled;
}

void Viewport::_gui_apply_click_focus() {
	Control *requested = gui.click_grab_control;
	// Taken out before handlers run, so a request made by one of them is kept for its own deferred
	// call.
	gui.click_grab_control = nullptr;
	if (requested == nullptr || gui.mouse_focus == nullptr || gui.mouse_focus == requested) {
		return;
	}
	Control *old_focus = gui.mouse_focus;
	// The old focus gets releases for buttons that are physically still down, so it does not stay
	// in a pressed state. The mask is left alone because the new focus takes those buttons over.
	for (int32_t i = 0; i < 3; i++) {
		const MouseButton button = MouseButton(i + 1);
		if ((gui.mouse_focus_buttons & viewport_gui_button_bit(button)) != 0) {
			const Vector2 pos = old_focus->get_global_transform_with_canvas().affine_inverse().xform(gui.last_mouse_pos);
			_gui_deliver_synthetic(old_focus, viewport_gui_synthetic_button(button, false, pos));
		}
	}
	// From here on real motion and releases go to the requested control; the presses queued below
	// let it see a matching start.
	gui.mouse_focus = requested;
	// Deferred by id: the control may be gone by the time the presses arrive.
	const Callable deliver(memnew((CallableCustomMethodPointer<Viewport, void, uint64_t, const Ref<InputEvent> &>)(this, &Viewport::_gui_deliver_deferred_press)));
	for (int32_t i = 0; i < 3; i++) {
		const MouseButton button = MouseButton(i + 1);
		if ((gui.mouse_focus_buttons & viewport_gui_button_bit(button)) != 0) {
			const Vector2 pos = requested->get_global_transform_with_canvas().affine_inverse().xform(gui.last_mouse_pos);
			const Variant id = uint64_t(requested->get_instance_id());
			const Ref<InputEventMouseButton> press = viewport_gui_synthetic_button(button, true, pos);
			const Variant event = Variant(static_cast<Object *>(press.ptr()));
			const Variant *args[2] = { &id, &event };
			deliver.call_deferredp(args, 2);
		}
	}
}

void Viewport::_gui_mark_event_handled() {
	if (is_inside_tree()) {
		set_input_as_handled();
	}
}

// --- Keyboard focus ---

void Viewport::_gui_set_key_focus(Control *p_control) {
	// Setting the same control again repeats neither the signal nor the notifications.
	if (gui.key_focus == p_control) {
		return;
	}
	// One focus per base window: every viewport under the same window drops its own.
	if (is_inside_tree()) {
		Node *base_window = nullptr;
		// If the hooks are not set, the base window stays null here and in
		// _gui_remove_focus_for_window, so the comparison there matches for every viewport.
		if (window_hooks.base_window != nullptr && window_hooks.window_object != nullptr) {
			Window *window = window_hooks.base_window(this);
			base_window = window != nullptr ? Object::cast_to<Node>(window_hooks.window_object(window)) : nullptr;
		}
		List<Node *> viewports;
		get_tree()->get_nodes_in_group("_viewports", &viewports);
		for (Node *node : viewports) {
			Viewport *vp = Object::cast_to<Viewport>(node);
			if (vp != nullptr) {
				vp->_gui_remove_focus_for_window(base_window);
			}
		}
	}
	// The former holder's exit handlers have already run and may have moved or removed this
	// control. If so, no control gets the focus.
	if (p_control->is_inside_tree() && p_control->get_viewport() == this) {
		gui.key_focus = p_control;
		emit_signal("gui_focus_changed", p_control);
		p_control->notification(Control::NOTIFICATION_FOCUS_ENTER);
		p_control->queue_redraw();
	}
}

void Viewport::gui_release_focus() {
	if (gui.key_focus == nullptr) {
		return;
	}
	Control *former = gui.key_focus;
	// Cleared before the notification, so the exit handler already sees no focus and a nested call
	// returns at once.
	gui.key_focus = nullptr;
	// The second argument reverses the order, so derived classes are notified before their bases.
	former->notification(Control::NOTIFICATION_FOCUS_EXIT, true);
	former->queue_redraw();
}

void Viewport::_gui_remove_focus_for_window(Node *p_window) {
	Node *base_window = nullptr;
	if (is_inside_tree() && window_hooks.base_window != nullptr && window_hooks.window_object != nullptr) {
		Window *window = window_hooks.base_window(this);
		base_window = window != nullptr ? Object::cast_to<Node>(window_hooks.window_object(window)) : nullptr;
	}
	if (base_window == p_window) {
		gui_release_focus();
	}
}

// --- Controls that disappear ---

void Viewport::_gui_control_hidden(Control *p_control) {
	// A hidden control is still in the tree and can come back, so it is sent the missing releases
	// and the focus exit rather than just being forgotten.
	if (p_control == gui.mouse_focus) {
		_release_mouse_focus();
	}
	if (p_control == gui.key_focus) {
		gui_release_focus();
	}
	// The hover chain counts as well as the top-most control, because hiding an ancestor also
	// hides the control under the mouse.
	if (p_control == gui.mouse_over || gui.mouse_over_chain.find(p_control) >= 0) {
		drop_mouse_over(p_control->get_parent_control());
	}
	if (p_control == gui.drag_hover_control) {
		gui.drag_hover_control = nullptr;
	}
	if (p_control == gui.tooltip_control) {
		_gui_clear_tooltip();
	}
}

void Viewport::_gui_control_exiting(Control *p_control) {
	// Unlike hiding, leaving the tree sends no synthetic releases. When the held button really
	// goes up, the release finds no focus and ends there.
	if (p_control == gui.mouse_focus) {
		gui.mouse_focus = nullptr;
		gui.mouse_focus_buttons = 0;
	}
	if (p_control == gui.key_focus) {
		gui.key_focus = nullptr;
	}
	if (p_control == gui.mouse_over || gui.mouse_over_chain.find(p_control) >= 0) {
		drop_mouse_over(p_control->get_parent_control());
	}
	if (p_control == gui.drag_hover_control) {
		gui.drag_hover_control = nullptr;
	}
	if (p_control == gui.tooltip_control) {
		gui.tooltip_control = nullptr;
	}
	// A pending click focus is dropped, so the deferred call finds null instead of a control that
	// is gone.
	if (p_control == gui.click_grab_control) {
		gui.click_grab_control = nullptr;
	}
}
