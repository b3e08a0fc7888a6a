// Viewport, embedded sub-windows: the embedder's list of windows in stacking order, their
// registration and removal, the focus among them, their frames on a canvas of the
// viewport's own (layer 1024, above every canvas layer), the embedding switch and the
// popup-safe rectangles.
//
// The list is small (a handful of windows), so it is a plain vector searched linearly; the
// draw index of each frame follows its index after every restack. The embedded canvas
// lives from the first registration to the last removal.
//
// Input: the gestures on the windows come first: a left press on a title bar starts moving
// the window, on its close button arms the button (a release on it asks the window to
// close), on the resize band around it starts resizing, and anywhere on it focuses it. A
// move or resize (also one the window starts itself) follows the mouse until the left
// button is released. Gesture events stop here; every other event goes to the focused
// window, moved into its coordinates. The title height, the close button and the resize
// band come from the window's theme through Window::theme_hooks.
//
// Not yet: drawing title bars, borders and close buttons (the window's theme draws them).

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "servers/rendering_server.h"

int32_t Viewport::_sub_window_index(Window *p_window) const {
	for (uint32_t i = 0; i < gui.sub_windows.size(); i++) {
		if (gui.sub_windows[i].window == p_window) {
			return int32_t(i);
		}
	}
	return -1;
}

void Viewport::_sub_window_register(Window *p_window) {
	ERR_FAIL_COND(!is_inside_tree());
	for (uint32_t i = 0; i < gui.sub_windows.size(); i++) {
		ERR_FAIL_COND(gui.sub_windows[i].window == p_window);
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());

	if (gui.sub_windows.is_empty()) {
		subwindow_canvas = rs->canvas_create();
		rs->viewport_attach_canvas(viewport_rid, subwindow_canvas);
		rs->viewport_set_canvas_stacking(viewport_rid, subwindow_canvas, 1024, 0);
	}
	SubWindow record;
	record.window = p_window;
	record.frame_item = rs->canvas_item_create();
	rs->canvas_item_set_parent(record.frame_item, subwindow_canvas);
	gui.sub_windows.push_back(record);

	if (gui.subwindow_drag_mode != SUB_WINDOW_ACTION_NONE) {
		// The window being moved stays above the newcomer, which does not take the focus.
		const int32_t dragged = _sub_window_index(gui.currently_dragged_subwindow);
		if (dragged != -1) {
			const SubWindow moved = gui.sub_windows[dragged];
			gui.sub_windows.remove_at(dragged);
			gui.sub_windows.push_back(moved);
		}
		_sub_window_restack();
	} else if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
		_sub_window_restack();
	} else {
		_sub_window_grab_focus(p_window);
	}
	rs->viewport_set_parent_viewport(p_window->get_viewport_rid(), viewport_rid);
}

void Viewport::_sub_window_restack() {
	const uint32_t count = gui.sub_windows.size();
	if (count < 2) {
		return;
	}
	const uint32_t last = count - 1;
	if (!gui.sub_windows[last].window->get_flag(Window::FLAG_ALWAYS_ON_TOP)) {
		uint32_t k = last;
		while (k > 0 && gui.sub_windows[k - 1].window->get_flag(Window::FLAG_ALWAYS_ON_TOP)) {
			k--;
		}
		if (k != last) {
			const SubWindow top = gui.sub_windows[last];
			gui.sub_windows.remove_at(last);
			gui.sub_windows.insert(k, top);
		}
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	for (uint32_t i = 0; i < count; i++) {
		rs->canvas_item_set_draw_index(gui.sub_windows[i].frame_item, int32_t(i));
	}
}

void Viewport::_sub_window_grab_focus(Window *p_window) {
	Window *self_window = Object::cast_to<Window>(this);
	if (p_window == nullptr) {
		if (gui.subwindow_focused != nullptr) {
			Window *old = gui.subwindow_focused;
			old->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
			gui.subwindow_focused = nullptr;
			gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
			_sub_window_update(old);
		}
		if (self_window != nullptr) {
			self_window->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
		}
		return;
	}

	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);

	if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
		if (gui.subwindow_focused != nullptr) {
			Window *old = gui.subwindow_focused;
			old->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
			gui.subwindow_focused = nullptr;
			gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
			_sub_window_update(old);
		}
		const SubWindow record = gui.sub_windows[index];
		gui.sub_windows.remove_at(index);
		gui.sub_windows.push_back(record);
		_sub_window_restack();
		return;
	}

	if (gui.subwindow_focused == p_window) {
		return;
	}
	Window *old = gui.subwindow_focused;
	if (old != nullptr) {
		old->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
	} else if (self_window != nullptr) {
		self_window->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	}
	gui.subwindow_focused = p_window;
	p_window->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	const SubWindow record = gui.sub_windows[index];
	gui.sub_windows.remove_at(index);
	gui.sub_windows.push_back(record);
	_sub_window_restack();
	if (old != nullptr) {
		_sub_window_update(old);
	}
	_sub_window_update(p_window);
}

void Viewport::_sub_window_remove(Window *p_window) {
	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());

	if (gui.subwindow_over == p_window) {
		p_window->handle_mouse_leave();
		gui.subwindow_over = nullptr;
	}
	rs->free_rid(gui.sub_windows[index].frame_item);
	gui.sub_windows.remove_at(index);
	if (gui.sub_windows.is_empty()) {
		rs->free_rid(subwindow_canvas);
		subwindow_canvas = RID();
	}
	if (gui.currently_dragged_subwindow == p_window) {
		gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
		gui.currently_dragged_subwindow = nullptr;
	}

	if (gui.subwindow_focused == p_window) {
		Window *host = p_window->get_host_window();
		p_window->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		Window *self_window = Object::cast_to<Window>(this);
		if (host != nullptr) {
			gui.subwindow_focused = _sub_window_index(host) != -1 ? host : nullptr;
			host->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
			if (gui.subwindow_focused != nullptr) {
				_sub_window_update(host);
			}
		} else {
			gui.subwindow_focused = nullptr;
			if (self_window != nullptr) {
				self_window->_process_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
			}
		}
	}

	Viewport *window_parent = p_window->is_inside_tree() ? p_window->get_parent_viewport() : nullptr;
	rs->viewport_set_parent_viewport(p_window->get_viewport_rid(), window_parent != nullptr ? window_parent->viewport_rid : RID());
}

void Viewport::_sub_window_update(Window *p_window) {
	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	SubWindow &record = gui.sub_windows[index];
	record.update_pending = false;
	rs->canvas_item_clear(record.frame_item);

	const Rect2i r = Rect2i(p_window->get_position(), p_window->get_size());
	// The content as the window's stretch places it, moved to the window's position.
	const Rect2 visible = p_window->get_visible_rect();
	const Transform2D stretch = p_window->get_stretch_transform();
	Rect2 content = Rect2(stretch.xform(visible.position), Vector2());
	content.expand_to(stretch.xform(visible.position + Vector2(visible.size.x, 0)));
	content.expand_to(stretch.xform(visible.position + Vector2(0, visible.size.y)));
	content.expand_to(stretch.xform(visible.position + visible.size));
	content.position += Vector2(r.position);
	if (content != Rect2(r)) {
		// Bars that stretching leaves uncovered show black.
		rs->canvas_item_add_rect(record.frame_item, Rect2(r), Color(0, 0, 0, 1));
	}
	rs->canvas_item_add_texture_rect(record.frame_item, content, p_window->get_texture()->get_rid(), false, Color(1, 1, 1, 1), false);
}

void Viewport::_sub_windows_refresh() {
	if (!is_inside_tree() || !gui.embed_subwindows) {
		return;
	}
	_sub_windows_apply_content_scale();
	_sub_windows_queue_updates();
	_queue_redraw_canvas_items(this);
}

void Viewport::_sub_windows_apply_content_scale() {
	// Each window renders at the scale this viewport is shown at, which may have changed.
	for (uint32_t i = 0; i < gui.sub_windows.size(); i++) {
		gui.sub_windows[i].window->_apply_content_scale();
	}
}

void Viewport::_sub_windows_queue_updates() {
	for (SubWindow &record : gui.sub_windows) {
		if (record.window == nullptr || record.update_pending) {
			continue;
		}
		record.update_pending = true;
		const Variant window = record.window;
		const Variant *args[1] = { &window };
		Callable(memnew((CallableCustomMethodPointer<Viewport, void, Window *>)(this, &Viewport::_sub_window_update))).call_deferredp(args, 1);
	}
}

void Viewport::set_embedding_subwindows(bool p_embed) {
	if (gui.embed_subwindows == p_embed) {
		return;
	}
	if (is_inside_tree()) {
		bool allowed = true;
		if (!p_embed) {
			allowed = gui.sub_windows.is_empty();
		} else {
			// A window below this viewport that an enclosing viewport embeds would change
			// embedders while shown.
			for (Viewport *outer = get_parent_viewport(); outer != nullptr && allowed; outer = outer->get_parent_viewport()) {
				for (const SubWindow &record : outer->gui.sub_windows) {
					if (is_ancestor_of(record.window)) {
						allowed = false;
						break;
					}
				}
				if (!outer->is_inside_tree()) {
					break;
				}
			}
		}
		if (!allowed) {
			WARN_PRINT("Can't change \"gui_embed_subwindows\" while a child window is displayed. Consider hiding all child windows before changing this value.");
			return;
		}
	}
	gui.embed_subwindows = p_embed;
}

TypedArray<Window> Viewport::get_embedded_subwindows() const {
	TypedArray<Window> windows;
	for (const SubWindow &record : gui.sub_windows) {
		windows.push_back(record.window);
	}
	return windows;
}

void Viewport::subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect) {
	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);
	gui.sub_windows[index].popup_safe_rect = p_rect;
}

Rect2i Viewport::subwindow_get_popup_safe_rect(Window *p_window) const {
	const int32_t index = _sub_window_index(p_window);
	return index == -1 ? Rect2i() : gui.sub_windows[index].popup_safe_rect;
}

void Viewport::_window_start_drag(Window *p_window) {
	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);
	_sub_window_grab_focus(p_window);
	gui.subwindow_drag_mode = SUB_WINDOW_ACTION_MOVE;
	gui.currently_dragged_subwindow = p_window;
	gui.subwindow_drag_from = gui.last_mouse_pos;
	gui.subwindow_drag_pos = Vector2(p_window->get_position());
}

void Viewport::_window_start_resize(int32_t p_edge, Window *p_window) {
	const int32_t index = _sub_window_index(p_window);
	ERR_FAIL_COND(index == -1);
	_sub_window_grab_focus(p_window);
	gui.subwindow_drag_mode = SUB_WINDOW_ACTION_RESIZE;
	gui.subwindow_resize_mode = p_edge;
	gui.currently_dragged_subwindow = p_window;
	gui.subwindow_drag_from = gui.last_mouse_pos;
	gui.subwindow_resize_from_rect = Rect2i(p_window->get_position(), p_window->get_size());
}

Rect2i Viewport::_sub_window_dragged_rect(const Vector2 &p_mouse) const {
	Window *window = gui.currently_dragged_subwindow;
	const Vector2i travel = Vector2i(p_mouse - gui.subwindow_drag_from);
	if (gui.subwindow_drag_mode == SUB_WINDOW_ACTION_MOVE) {
		Rect2i moved = Rect2i(Vector2i(gui.subwindow_drag_pos) + travel, window->get_size());
		if (window->get_keep_inside_embedder()) {
			moved = window->clamp_rect_to_embedder(moved, Rect2i(get_visible_rect()));
		}
		return moved;
	}
	// Resize codes 1 to 8: top-left, top, top-right, left, right, bottom-left, bottom,
	// bottom-right. An edge that moves keeps the opposite one in place.
	const int32_t code = gui.subwindow_resize_mode;
	const bool left = code == 1 || code == 4 || code == 6;
	const bool right = code == 3 || code == 5 || code == 8;
	const bool top = code == 1 || code == 2 || code == 3;
	const bool bottom = code == 6 || code == 7 || code == 8;
	const Rect2i from = gui.subwindow_resize_from_rect;
	Vector2i wanted = from.size;
	if (left) {
		wanted.x -= travel.x;
	} else if (right) {
		wanted.x += travel.x;
	}
	if (top) {
		wanted.y -= travel.y;
	} else if (bottom) {
		wanted.y += travel.y;
	}
	const Vector2i limited = window->_clamp_to_size_limits(wanted);
	Rect2i result = Rect2i(from.position, limited);
	if (left) {
		result.position.x = from.position.x + from.size.x - limited.x;
	}
	if (top) {
		result.position.y = from.position.y + from.size.y - limited.y;
	}
	return result;
}

namespace {

// The resize code (1 to 8, top-left to bottom-right) of a point in the band of p_margin
// pixels around p_frame; 0 inside the frame or outside the band.
int32_t viewport_resize_code(const Rect2i &p_frame, int32_t p_margin, const Point2i &p_at) {
	if (p_margin <= 0 || p_frame.has_point(p_at) || !p_frame.grow(p_margin).has_point(p_at)) {
		return 0;
	}
	const bool left = p_at.x < p_frame.position.x;
	const bool right = p_at.x >= p_frame.position.x + p_frame.size.x;
	const bool top = p_at.y < p_frame.position.y;
	const bool bottom = p_at.y >= p_frame.position.y + p_frame.size.y;
	if (top) {
		return left ? 1 : (right ? 3 : 2);
	}
	if (bottom) {
		return left ? 6 : (right ? 8 : 7);
	}
	return left ? 4 : 5;
}

DisplayServer::CursorShape viewport_resize_cursor(int32_t p_code) {
	switch (p_code) {
		case 1:
		case 8:
			return DisplayServer::CURSOR_FDIAGSIZE;
		case 3:
		case 6:
			return DisplayServer::CURSOR_BDIAGSIZE;
		case 2:
		case 7:
			return DisplayServer::CURSOR_VSIZE;
		default:
			return DisplayServer::CURSOR_HSIZE;
	}
}

// The window's rectangle with its title bar (none for a borderless window).
Rect2i viewport_sub_window_frame(const Window *p_window) {
	Rect2i frame = Rect2i(p_window->get_position(), p_window->get_size());
	if (!p_window->get_flag(Window::FLAG_BORDERLESS) && Window::theme_hooks.title_height != nullptr) {
		const int32_t title = Window::theme_hooks.title_height(p_window);
		frame.position.y -= title;
		frame.size.y += title;
	}
	return frame;
}

} // namespace

bool Viewport::_sub_windows_gesture(const Ref<InputEvent> &p_event) {
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	const InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	const bool left_release = button != nullptr && !button->is_pressed() && button->get_button_index() == MouseButton::LEFT;

	if (gui.subwindow_drag_mode == SUB_WINDOW_ACTION_MOVE || gui.subwindow_drag_mode == SUB_WINDOW_ACTION_RESIZE) {
		if (motion != nullptr) {
			Window *window = gui.currently_dragged_subwindow;
			window->_process_rect_change(_sub_window_dragged_rect(motion->get_position()));
			_sub_window_update(window);
		}
		if (left_release) {
			gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
			gui.currently_dragged_subwindow = nullptr;
		}
		return true;
	}
	if (gui.subwindow_drag_mode == SUB_WINDOW_ACTION_CLOSE) {
		if (motion != nullptr) {
			gui.subwindow_drag_close_inside = gui.subwindow_close_rect.has_point(Point2i(motion->get_position()));
		}
		if (left_release) {
			Window *window = gui.currently_dragged_subwindow;
			const bool inside = gui.subwindow_close_rect.has_point(Point2i(button->get_position()));
			gui.subwindow_drag_mode = SUB_WINDOW_ACTION_NONE;
			gui.currently_dragged_subwindow = nullptr;
			if (inside) {
				window->_process_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
			}
		}
		return true;
	}

	if (button != nullptr && button->is_pressed()) {
		const bool left = button->get_button_index() == MouseButton::LEFT;
		const Point2i at = Point2i(button->get_position());
		for (int64_t i = int64_t(gui.sub_windows.size()) - 1; i >= 0; i--) {
			Window *window = gui.sub_windows[uint32_t(i)].window;
			const Rect2i content = Rect2i(window->get_position(), window->get_size());
			const Rect2i frame = viewport_sub_window_frame(window);
			if (left && !window->get_flag(Window::FLAG_BORDERLESS)) {
				const Rect2i close = Window::theme_hooks.close_button_rect != nullptr ? Window::theme_hooks.close_button_rect(window) : Rect2i();
				if (close.has_point(at)) {
					_sub_window_grab_focus(window);
					gui.subwindow_drag_mode = SUB_WINDOW_ACTION_CLOSE;
					gui.currently_dragged_subwindow = window;
					gui.subwindow_close_rect = close;
					gui.subwindow_drag_close_inside = true;
					return true;
				}
				if (frame.has_point(at) && !content.has_point(at)) {
					_window_start_drag(window);
					return true;
				}
			}
			const int32_t margin = Window::theme_hooks.resize_margin != nullptr ? Window::theme_hooks.resize_margin(window) : 0;
			const int32_t code = !left || window->get_flag(Window::FLAG_RESIZE_DISABLED) ? 0 : viewport_resize_code(frame, margin, at);
			if (code != 0) {
				_window_start_resize(code, window);
				return true;
			}
			if (content.has_point(at)) {
				_sub_window_grab_focus(window);
				return false;
			}
		}
	}

	// Over the resize band of the focused window the mouse only changes the cursor.
	Window *focused = gui.subwindow_focused;
	if (motion != nullptr && focused != nullptr && !focused->get_flag(Window::FLAG_RESIZE_DISABLED) && Window::theme_hooks.resize_margin != nullptr) {
		const int32_t code = viewport_resize_code(viewport_sub_window_frame(focused), Window::theme_hooks.resize_margin(focused), Point2i(motion->get_position()));
		if (code != 0) {
			DisplayServer *ds = DisplayServer::get_singleton();
			if (ds != nullptr) {
				ds->cursor_set_shape(viewport_resize_cursor(code));
			}
			return true;
		}
	}
	return false;
}

bool Viewport::_sub_windows_forward_input(const Ref<InputEvent> &p_event) {
	if (_sub_windows_gesture(p_event)) {
		return true;
	}
	Window *focused = gui.subwindow_focused;
	if (focused == nullptr) {
		return false;
	}
	Transform2D into_window;
	into_window.set_origin(-Vector2(focused->get_position()));
	focused->_process_input_event(p_event->xformed_by(into_window));
	return true;
}
