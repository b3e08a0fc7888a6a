// Viewport GUI hover: which control is under the mouse, and the mouse enter and exit
// notifications of it and its ancestors.
//
// The hover chain holds the hovered control and those of its ancestors that received
// NOTIFICATION_MOUSE_ENTER, outermost first. Moving between two descendants of a chain
// member sends that member nothing; a MOUSE_FILTER_STOP control or a top-level item ends
// the chain above it. Enter notifications go outermost first with ENTER_SELF last; exits go
// EXIT_SELF first, then innermost first.
//
// The notifications run user code that may change the hover again; while they are being
// sent (gui.sending_enter_exit) a new change is deferred, never nested.

#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/object_db.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"

void Viewport::update_mouse_over(Vector2 p_position) {
	gui.last_mouse_pos = p_position;
	// Embedded sub-windows take the point first once they exist.

	Control *over = _gui_pick_control(p_position);
	Viewport *root = get_container_root_viewport();
	if (root != nullptr) {
		root->gui.target_control = over;
	}

	if (over != gui.mouse_over || (over == nullptr && !gui.mouse_over_chain.is_empty())) {
		// The ancestors that need an enter notification, innermost first, up to the first
		// one already in the chain (the common ancestor).
		LocalVector<Control *> entering;
		Control *common = nullptr;
		for (Control *c = over; c != nullptr; c = c->get_parent_item()) {
			if (c->get_mouse_filter() != Control::MOUSE_FILTER_IGNORE) {
				if (gui.mouse_over_chain.has(c)) {
					common = c;
					break;
				}
				entering.push_back(c);
				if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) {
					break;
				}
			}
			if (c->is_set_as_top_level()) {
				break;
			}
		}
		if (gui.mouse_over != nullptr || !gui.mouse_over_chain.is_empty()) {
			drop_mouse_over(common);
		}
		// Physics picking's hover is dropped here once picking exists.
		if (over != nullptr) {
			gui.mouse_over = over;
			gui.sending_enter_exit = true;
			for (int64_t i = int64_t(entering.size()) - 1; i >= 0; i--) {
				Control *c = entering[uint32_t(i)];
				gui.mouse_over_chain.push_back(c);
				c->notification(Control::NOTIFICATION_MOUSE_ENTER);
			}
			if (gui.mouse_over != nullptr) {
				gui.mouse_over->notification(Control::NOTIFICATION_MOUSE_ENTER_SELF);
			}
			gui.sending_enter_exit = false;
		}
	}
	// Sub-viewport containers pass the point on once they exist.
}

void Viewport::_drop_mouse_over_deferred(uint64_t p_until_id) {
	drop_mouse_over(Object::cast_to<Control>(ObjectDB::get_instance(ObjectID(p_until_id))));
}

void Viewport::drop_mouse_over(Control *p_until) {
	if (gui.sending_enter_exit) {
		// Deferred by id: the ancestor may be freed before the call runs, and then the
		// whole chain goes.
		const Variant id = uint64_t(p_until != nullptr ? p_until->get_instance_id() : ObjectID());
		const Variant *args[1] = { &id };
		Callable(memnew((CallableCustomMethodPointer<Viewport, void, uint64_t>)(this, &Viewport::_drop_mouse_over_deferred))).call_deferredp(args, 1);
		return;
	}
	_gui_clear_tooltip();
	if (gui.mouse_over != nullptr && gui.mouse_over->is_class("SubViewportContainer")) {
		// The container's sub-viewports lose the mouse with it.
		for (int32_t i = 0; i < gui.mouse_over->get_child_count(true); i++) {
			Viewport *sub = Object::cast_to<Viewport>(gui.mouse_over->get_child(i, true));
			if (sub != nullptr && sub->is_sub_viewport()) {
				sub->handle_mouse_leave();
			}
		}
	}
	gui.sending_enter_exit = true;
	if (gui.mouse_over != nullptr && gui.mouse_over->is_inside_tree()) {
		gui.mouse_over->notification(Control::NOTIFICATION_MOUSE_EXIT_SELF);
	}
	Viewport *root = get_container_root_viewport();
	if (root != nullptr && root->gui.target_control == gui.mouse_over) {
		root->gui.target_control = nullptr;
	}
	gui.mouse_over = nullptr;

	const int64_t until_index = p_until != nullptr ? gui.mouse_over_chain.find(p_until) : -1;
	const uint32_t keep = uint32_t(until_index + 1);
	for (int64_t i = int64_t(gui.mouse_over_chain.size()) - 1; i >= int64_t(keep); i--) {
		Control *c = gui.mouse_over_chain[uint32_t(i)];
		if (c->is_inside_tree()) {
			c->notification(Control::NOTIFICATION_MOUSE_EXIT);
		}
	}
	gui.mouse_over_chain.resize(keep);
	gui.sending_enter_exit = false;
}

void Viewport::_gui_refresh_mouse_over_chain_deferred() {
	_gui_refresh_mouse_over_chain();
}

void Viewport::_gui_refresh_mouse_over_chain() {
	if (gui.mouse_over == nullptr || gui.mouse_over_chain.is_empty()) {
		return;
	}
	if (gui.sending_enter_exit) {
		if (is_inside_tree()) {
			const Callable refresh(memnew((CallableCustomMethodPointer<Viewport, void>)(this, &Viewport::_gui_refresh_mouse_over_chain_deferred)));
			if (!get_tree()->is_connected("process_frame", refresh)) {
				get_tree()->connect("process_frame", refresh, CONNECT_ONE_SHOT);
			}
		}
		return;
	}

	LocalVector<Control *> new_chain; // Innermost first while building.
	LocalVector<int64_t> exiting;	  // Indices in the old chain, innermost first.
	LocalVector<Control *> entering;
	bool removing = false;
	bool reached_top = false;
	Node *item = gui.mouse_over;
	while (item != nullptr) {
		Control *c = Object::cast_to<Control>(item);
		if (c != nullptr) {
			const int64_t found = gui.mouse_over_chain.find(c);
			const bool ignored = c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE;
			if (found >= 0 && (removing || ignored)) {
				exiting.push_back(found);
			}
			if (found == 0) {
				if (removing) {
					break;
				}
				reached_top = true;
			}
			if (!removing && !ignored) {
				new_chain.push_back(c);
				if (found < 0) {
					entering.push_back(c);
				}
			}
			if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) {
				if (reached_top) {
					break;
				}
				removing = true;
			}
			if (c->is_set_as_top_level()) {
				if (reached_top) {
					break;
				}
				removing = true;
			}
			item = c->get_parent();
			if (!c->is_set_as_top_level()) {
				item = c->get_parent_item();
			}
			continue;
		}
		// Items that are not controls end the walk until canvas items exist.
		break;
	}
	if (exiting.is_empty() && entering.is_empty()) {
		return;
	}

	gui.sending_enter_exit = true;
	if (!exiting.is_empty() && exiting[0] == int64_t(gui.mouse_over_chain.size()) - 1) {
		gui.mouse_over->notification(Control::NOTIFICATION_MOUSE_EXIT_SELF);
		gui.mouse_over = nullptr;
	}
	for (int64_t index : exiting) {
		gui.mouse_over_chain[uint32_t(index)]->notification(Control::NOTIFICATION_MOUSE_EXIT);
	}
	gui.mouse_over_chain.clear();
	for (int64_t i = int64_t(new_chain.size()) - 1; i >= 0; i--) {
		gui.mouse_over_chain.push_back(new_chain[uint32_t(i)]);
	}
	for (int64_t i = int64_t(entering.size()) - 1; i >= 0; i--) {
		entering[uint32_t(i)]->notification(Control::NOTIFICATION_MOUSE_ENTER);
	}
	gui.sending_enter_exit = false;
}

String Viewport::_gui_validate() const {
	if (gui.mouse_over != nullptr && gui.subwindow_over != nullptr) {
		return "a control and an embedded window are both hovered";
	}
	for (uint32_t i = 0; i < gui.mouse_over_chain.size(); i++) {
		Control *c = gui.mouse_over_chain[i];
		if (!c->is_inside_tree() || c->get_viewport() != this) {
			return "a hover chain member is not in this viewport";
		}
		if (gui.mouse_over_chain.find(c) != int64_t(i)) {
			return "a control is twice in the hover chain";
		}
		if (i > 0 && !gui.mouse_over_chain[i - 1]->is_ancestor_of(c)) {
			return "the hover chain is not ordered from the outermost control in";
		}
	}
	if (gui.mouse_over != nullptr && !gui.sending_enter_exit) {
		if (gui.mouse_over_chain.is_empty()) {
			return "the hovered control is missing from the hover chain";
		}
		const Control *last = gui.mouse_over_chain[gui.mouse_over_chain.size() - 1];
		if (last != gui.mouse_over && !last->is_ancestor_of(gui.mouse_over)) {
			return "the hover chain does not end at the hovered control or an ancestor";
		}
	}
	for (const Control *focus : { gui.key_focus, gui.mouse_focus, gui.drag_hover_control, gui.tooltip_control }) {
		if (focus != nullptr && (!focus->is_inside_tree() || focus->get_viewport() != this)) {
			return "a control holding GUI state is not in this viewport";
		}
	}
	for (const List<Control *>::Element *e = gui.roots.front(); e != nullptr; e = e->next()) {
		const Control *root = e->get();
		if (!root->is_inside_tree() || root->get_viewport() != this) {
			return "a GUI root is not in this viewport";
		}
		if (root->_get_root_element() != e) {
			return "a GUI root does not hold its own entry of the roots list";
		}
	}
	return String();
}

void Viewport::on_canvas_item_top_level_changed() {
	// A changed top-level flag changes which ancestors take part in the hover.
	update_mouse_over(gui.last_mouse_pos);
}
