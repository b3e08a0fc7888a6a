// Window: popups, transient and exclusive windows.
//
// Every popup form ends in the virtual popup(), which shows the window, makes it transient
// to a parent window and places it: at the rectangle asked for, then where the subclass
// adjusts it (_popup_adjust_rect), and finally back on the parent area when it landed
// outside it. A transient window is recorded in its parent's transient_children, and its
// native window is tied to the parent's. An exclusive transient window, while shown in the
// tree, is its parent's exclusive_child: the parent then takes no input of its own and
// refuses to close, which makes the child modal.

#include "core/variant/vformat.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

namespace {

// Applied to a Rect2: a Vector2i result truncates toward zero.
Vector2i window_popup_centered_position(const Rect2 &p_area, const Vector2i &p_size) {
	return Vector2i(p_area.position + (p_area.size - Vector2(p_size)) / 2);
}

// How a window is named in messages: its path in the tree, else its name.
String window_popup_description(const Window *p_window) {
	return p_window->is_inside_tree() ? String(p_window->get_path()) : String(p_window->get_name());
}

} // namespace

// The forms that place the window on its parent area refuse a window outside the tree and
// the main window; a macro, so that the report names the operation the caller used.
#define VEXON_WINDOW_POPUP_ON_PARENT_GUARD() \
	ERR_FAIL_COND(!is_inside_tree());        \
	ERR_FAIL_COND_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, "Can't popup the main window.")

// --- popup ---

void Window::popup(const Rect2i &p_screen_rect) {
	emit_signal("about_to_popup");
	DisplayServer *ds = DisplayServer::get_singleton();

	if (_find_embedder() == nullptr && get_flag(FLAG_POPUP)) {
		// All viewports behave as if their window had lost the focus to the popup.
		// Outside the tree, get_tree reports the missing tree and the broadcast is skipped.
		if (SceneTree *tree = get_tree()) {
			tree->notify_group_flags(SceneTree::GROUP_CALL_DEFERRED, "_viewports", NOTIFICATION_WM_WINDOW_FOCUS_OUT);
		}
	}
	_apply_window_size();

	if (p_screen_rect != Rect2i()) {
		position = p_screen_rect.position;
		_apply_position();
		Vector2i allowed = p_screen_rect.size;
		if (ds != nullptr) {
			const int32_t screen = ds->get_screen_from_rect(Rect2(p_screen_rect));
			const Vector2i usable = ds->screen_get_usable_rect(screen).size;
			allowed = Vector2i(MIN(allowed.x, usable.x), MIN(allowed.y, usable.y));
		}
		size = allowed;
		_apply_window_size();
	}

	const Rect2i adjust = _popup_adjust_rect();
	if (adjust != Rect2i()) {
		position = adjust.position;
		_apply_position();
		size = adjust.size;
		_apply_window_size();
	}

	if (ds != nullptr) {
		for (int32_t i = 0; i < ds->get_screen_count(); i++) {
			if (ds->screen_get_usable_rect(i).has_point(position)) {
				current_screen = i;
				break;
			}
		}
	}

	if (!transient) {
		transient = true;
		if (is_inside_tree() && !transient_to_focused) {
			_link_transient_parent();
		}
	}

	set_visible(true);

	Rect2i parent_rect;
	if (Viewport *found = _find_embedder()) {
		parent_rect = Rect2i(found->get_visible_rect());
	} else if (ds != nullptr) {
		parent_rect = ds->screen_get_usable_rect(ds->window_get_current_screen(get_window_id()));
	}
	if (parent_rect != Rect2i() && !parent_rect.intersects(Rect2i(position, size))) {
		ERR_PRINT(vformat("Window %d spawned at invalid position: %s.", get_window_id(), position));
		// Half the size difference, not offset by the parent area's own position.
		position = (parent_rect.size - size) / 2;
		_apply_position();
	}

	if (parent_rect != Rect2i() && keep_inside_embedder && _find_embedder() != nullptr) {
		Vector2i new_position = position;
		if (new_position.x + size.x > parent_rect.size.x) {
			new_position.x = parent_rect.size.x - size.x;
		}
		if (new_position.x < 0) {
			new_position.x = 0;
		}
		if (new_position.y + size.y > parent_rect.size.y) {
			new_position.y = parent_rect.size.y - size.y;
		}
		int32_t top = 0;
		if (!get_flag(FLAG_BORDERLESS) && theme_hooks.title_height != nullptr) {
			top = theme_hooks.title_height(this);
		}
		new_position.y = MAX(new_position.y, top);
		position = new_position;
		_apply_position();
		_apply_window_size();
	}

	_after_popup();
	notification(NOTIFICATION_POPUP_PLACED);
}

void Window::popup_on_parent(const Rect2i &p_parent_rect) {
	VEXON_WINDOW_POPUP_ON_PARENT_GUARD();
	if (_find_embedder() != nullptr) {
		popup(p_parent_rect);
		return;
	}
	Rect2i rect = p_parent_rect;
	if (Window *nearest = _nearest_visible_window()) {
		rect.position += nearest->get_position();
	}
	popup(rect);
}

// The parent area the centred forms place the window on: the embedder's visible rectangle,
// else the whole screen of the nearest visible window.
static Rect2 window_popup_parent_area(const Window *p_window, Window *p_nearest) {
	if (Viewport *found = p_window->_find_embedder()) {
		return found->get_visible_rect();
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr || p_nearest == nullptr) {
		return Rect2();
	}
	const int32_t screen = ds->window_get_current_screen(p_nearest->get_window_id());
	return Rect2(Vector2(ds->screen_get_position(screen)), Vector2(ds->screen_get_size(screen)));
}

void Window::popup_centered(const Vector2i &p_minsize) {
	VEXON_WINDOW_POPUP_ON_PARENT_GUARD();
	const Rect2 area = window_popup_parent_area(this, _nearest_visible_window());
	Rect2i rect;
	rect.size = _clamp_to_size_limits(p_minsize != Vector2i() ? p_minsize : size);
	if (area != Rect2()) {
		rect.position = window_popup_centered_position(area, rect.size);
	}
	popup(rect);
}

void Window::popup_centered_clamped(const Vector2i &p_size, float p_fallback_ratio) {
	VEXON_WINDOW_POPUP_ON_PARENT_GUARD();
	const Rect2 area = window_popup_parent_area(this, _nearest_visible_window());
	const Vector2i wanted = p_size != Vector2i() ? p_size : size;
	const Vector2i share = Vector2i(area.size * p_fallback_ratio);
	Rect2i rect;
	rect.size = _clamp_to_size_limits(Vector2i(MIN(share.x, wanted.x), MIN(share.y, wanted.y)));
	if (area != Rect2()) {
		rect.position = window_popup_centered_position(area, rect.size);
	}
	popup(rect);
}

void Window::popup_centered_ratio(float p_ratio) {
	VEXON_WINDOW_POPUP_ON_PARENT_GUARD();
	ERR_FAIL_COND_MSG(double(p_ratio) <= 0.0 || double(p_ratio) > 1.0, "Ratio must be between 0.0 and 1.0!");
	const Rect2 area = window_popup_parent_area(this, _nearest_visible_window());
	Rect2i rect;
	if (area != Rect2()) {
		rect.size = _clamp_to_size_limits(Vector2i(area.size * p_ratio));
		rect.position = window_popup_centered_position(area, rect.size);
	}
	popup(rect);
}

#undef VEXON_WINDOW_POPUP_ON_PARENT_GUARD

// --- Exclusive popups ---

bool Window::_try_parent_dialog(Node *p_from_node) {
	ERR_FAIL_NULL_V(p_from_node, false);
	ERR_FAIL_COND_V_MSG(is_inside_tree(), false, "Attempting to parent and popup a dialog that already has a parent.");
	Window *last = p_from_node->get_last_exclusive_window();
	if (last != nullptr && last != this) {
		last->add_child(this);
		return true;
	}
	return false;
}

void Window::popup_exclusive(Node *p_from_node, const Rect2i &p_screen_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup(p_screen_rect);
	}
}

void Window::popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup_on_parent(p_parent_rect);
	}
}

void Window::popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered(p_minsize);
	}
}

void Window::popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size, float p_fallback_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_clamped(p_size, p_fallback_ratio);
	}
}

void Window::popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_ratio(p_ratio);
	}
}

// --- Parent areas ---

Rect2i Window::get_parent_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());
	if (_find_embedder() != nullptr) {
		Node *n = get_parent();
		ERR_FAIL_NULL_V(n, Rect2i());
		Viewport *p = n->get_viewport();
		ERR_FAIL_NULL_V(p, Rect2i());
		return Rect2i(p->get_visible_rect());
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr) {
		return Rect2i();
	}
	// The screen nearest to the window horizontally; only x counts.
	const int32_t x = position.x;
	Rect2i best;
	int32_t best_distance = 0x7FFFFFFF;
	for (int32_t i = 0; i < ds->get_screen_count(); i++) {
		const Rect2i s = Rect2i(ds->screen_get_position(i), ds->screen_get_size(i));
		if (s.position.x <= x && x < s.position.x + s.size.x) {
			return s;
		}
		const int32_t distance = x < s.position.x ? s.position.x - x : x - (s.position.x + s.size.x);
		if (distance < best_distance) {
			best_distance = distance;
			best = s;
		}
	}
	return best;
}

Rect2i Window::get_usable_parent_rect() const {
	if (!is_inside_tree()) {
		// Reported as the query has always reported it.
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!is_inside_tree()\" is true. Returning: Rect2()", "", false, REPORT_ERROR);
		return Rect2i();
	}
	if (Viewport *found = _find_embedder()) {
		return Rect2i(found->get_visible_rect());
	}
	const Window *w = visible ? this : _nearest_visible_window();
	ERR_FAIL_NULL_V(w, Rect2i());
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr) {
		return Rect2i();
	}
	return ds->screen_get_usable_rect(ds->window_get_current_screen(w->get_window_id()));
}

void Window::move_to_center() {
	ERR_FAIL_COND(!is_inside_tree());
	Rect2 area;
	if (Viewport *found = _find_embedder()) {
		area = found->get_visible_rect();
	} else if (DisplayServer *ds = DisplayServer::get_singleton()) {
		const int32_t screen = ds->window_get_current_screen(get_window_id());
		area = Rect2(Vector2(ds->screen_get_position(screen)), Vector2(ds->screen_get_size(screen)));
	}
	if (area == Rect2()) {
		return;
	}
	position = window_popup_centered_position(area, size);
	_apply_position();
}

Window *Window::_nearest_visible_window() const {
	Node *parent = get_parent();
	if (parent == nullptr) {
		return nullptr;
	}
	Viewport *vp = parent->get_viewport();
	while (vp != nullptr) {
		Window *window = Object::cast_to<Window>(vp);
		if (window != nullptr && window->visible) {
			return window;
		}
		Node *vp_parent = vp->get_parent();
		Viewport *next = vp_parent != nullptr ? vp_parent->get_viewport() : nullptr;
		if (next == nullptr) {
			return window;
		}
		vp = next;
	}
	return nullptr;
}

// --- Transient and exclusive relations ---

void Window::set_transient(bool p_transient) {
	if (transient == p_transient) {
		return;
	}
	transient = p_transient;
	if (!is_inside_tree()) {
		return;
	}
	if (transient) {
		if (!transient_to_focused) {
			_link_transient_parent();
		}
	} else {
		_unlink_transient_parent();
	}
}

void Window::_link_transient_parent() {
	if (get_parent() == nullptr) {
		return;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	Window *candidate = nullptr;
	if (_find_embedder() == nullptr && transient_to_focused && ds != nullptr) {
		const DisplayServer::WindowID focused_id = ds->get_focused_window_id();
		if (focused_id != DisplayServer::INVALID_WINDOW_ID) {
			candidate = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(focused_id)));
		}
	}
	if (candidate == nullptr) {
		Viewport *vp = get_parent()->get_viewport();
		while (vp != nullptr) {
			candidate = Object::cast_to<Window>(vp);
			if (candidate != nullptr) {
				break;
			}
			Node *vp_parent = vp->get_parent();
			vp = vp_parent != nullptr ? vp_parent->get_viewport() : nullptr;
		}
	}
	// A window is never its own transient parent; a stale link is dropped first.
	if (candidate == nullptr || candidate == this) {
		return;
	}
	if (transient_parent != nullptr) {
		_unlink_transient_parent();
	}
	transient_parent = candidate;
	candidate->transient_children.insert(this);
	_set_transient_exclusive_child();

	if (ds != nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && candidate->window_id != DisplayServer::INVALID_WINDOW_ID) {
		ds->window_set_transient(window_id, candidate->window_id);
	}
}

void Window::_unlink_transient_parent() {
	if (transient_parent == nullptr) {
		return;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		ds->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}
	transient_parent->transient_children.erase(this);
	if (transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
	transient_parent = nullptr;
}

void Window::set_exclusive(bool p_exclusive) {
	if (exclusive == p_exclusive) {
		return;
	}
	exclusive = p_exclusive;
	DisplayServer *ds = DisplayServer::get_singleton();
	if (embedder == nullptr && window_id != DisplayServer::INVALID_WINDOW_ID && ds != nullptr) {
		ds->window_set_exclusive(window_id, exclusive);
	}
	if (transient_parent != nullptr) {
		_set_transient_exclusive_child(true);
	}
}

void Window::_set_transient_exclusive_child(bool p_clear_invalid) {
	DEV_ASSERT(transient_parent != nullptr);
	if (exclusive && visible && is_inside_tree()) {
		Window *current = transient_parent->exclusive_child;
		if (current != nullptr && current != this) {
			ERR_PRINT(vformat("Attempting to make child window exclusive, but the parent window already has another exclusive child. This window: %s, parent window: %s, current exclusive child window: %s",
					window_popup_description(this), window_popup_description(transient_parent), window_popup_description(current)));
		}
		transient_parent->exclusive_child = this;
	} else if (p_clear_invalid && transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
}
