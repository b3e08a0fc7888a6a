// Window: window events, input, focus and mouse-over tracking.
//
// A native window hears from the display server through five callbacks (window events, a
// changed rectangle, input, committed text, dropped files); an embedded window gets the
// same calls from its embedder. Window events become node notifications sent to the window
// and the nodes inside it that are not windows themselves (child windows hear their own),
// plus signals of the window. The root's record of the native window under the mouse keeps
// mouse enter and exit paired across windows.

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <atomic>

namespace {

// Sent to the window and the nodes inside it when the display server moves the window; not
// published to scripts.
constexpr int32_t WINDOW_NOTIFICATION_WM_POSITION_CHANGED = 1012;

// The engine's own events (the synthetic cursor refresh) carry this device and are never
// announced as "window_input".
constexpr int32_t WINDOW_INTERNAL_DEVICE_ID = -2;

// The root viewport holding the record of the native window under the mouse; null when the
// tree's root is no viewport.
Viewport *window_events_root(const Window *p_window) {
	SceneTree *tree = p_window->get_tree();
	return tree != nullptr ? Object::cast_to<Viewport>(tree->get_root()) : nullptr;
}

} // namespace

void Window::_notify_window_subtree(Node *p_node, int32_t p_what) {
	p_node->notification(p_what);
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (Object::cast_to<Window>(child) == nullptr) {
			_notify_window_subtree(child, p_what);
		}
	}
}

void Window::_on_window_event(DisplayServer::WindowEvent p_event) {
	switch (p_event) {
		case DisplayServer::WINDOW_EVENT_MOUSE_ENTER: {
			if (!is_inside_tree()) {
				return;
			}
			Viewport *root = window_events_root(this);
			Window *recorded = root != nullptr ? root->get_native_window_over() : nullptr;
			if (mouse_inside && recorded == this) {
				return;
			}
			if (recorded != nullptr) {
				recorded->_on_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
			}
			_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_ENTER);
			if (root != nullptr) {
				root->set_native_window_over(this);
			}
			mouse_inside = true;
			DisplayServer *ds = DisplayServer::get_singleton();
			if (ds != nullptr && ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
				ds->cursor_set_shape(DisplayServer::CURSOR_ARROW);
			}
		} break;
		case DisplayServer::WINDOW_EVENT_MOUSE_EXIT: {
			if (!is_inside_tree()) {
				return;
			}
			// Events that came before the exit belong to the window the mouse was over.
			if (Input::get_singleton() != nullptr) {
				Input::get_singleton()->flush_buffered_events();
			}
			Viewport *root = window_events_root(this);
			Window *recorded = root != nullptr ? root->get_native_window_over() : nullptr;
			if (recorded == nullptr) {
				return;
			}
			mouse_inside = false;
			recorded->handle_mouse_leave();
			root->set_native_window_over(nullptr);
			_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_EXIT);
		} break;
		case DisplayServer::WINDOW_EVENT_FOCUS_IN:
			focused = true;
			_notify_window_subtree(this, NOTIFICATION_WM_WINDOW_FOCUS_IN);
			emit_signal("focus_entered");
			break;
		case DisplayServer::WINDOW_EVENT_FOCUS_OUT:
			focused = false;
			_notify_window_subtree(this, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
			emit_signal("focus_exited");
			break;
		case DisplayServer::WINDOW_EVENT_CLOSE_REQUEST:
			// A window held by an exclusive child cannot be closed.
			if (exclusive_child != nullptr) {
				return;
			}
			_notify_window_subtree(this, NOTIFICATION_WM_CLOSE_REQUEST);
			emit_signal("close_requested");
			break;
		case DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST:
			_notify_window_subtree(this, NOTIFICATION_WM_GO_BACK_REQUEST);
			emit_signal("go_back_requested");
			break;
		case DisplayServer::WINDOW_EVENT_DPI_CHANGE:
			_apply_content_scale();
			_notify_window_subtree(this, NOTIFICATION_WM_DPI_CHANGE);
			emit_signal("dpi_changed");
			break;
		case DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE:
			emit_signal("titlebar_changed");
			break;
		default:
			break;
	}
}

void Window::_on_rect_changed(const Rect2i &p_rect) {
	if (p_rect.position == position && p_rect.size == size) {
		return;
	}
	if (p_rect.position != position) {
		position = p_rect.position;
		_notify_window_subtree(this, WINDOW_NOTIFICATION_WM_POSITION_CHANGED);
	}
	if (p_rect.size != size) {
		size = p_rect.size;
		_apply_content_scale();
	}
}

void Window::_on_input_event(const Ref<InputEvent> &p_event) {
	if (p_event.is_null()) {
		return;
	}
	if (exclusive_child != nullptr && !is_embedding_subwindows()) {
		return;
	}
	_input_from_window(p_event);
	if (p_event->get_device() != WINDOW_INTERNAL_DEVICE_ID) {
		if (!is_inside_tree()) {
			return;
		}
		emit_signal("window_input", Variant(static_cast<Object *>(p_event.ptr())));
	}
	if (is_inside_tree()) {
		push_input(p_event);
	}
}

void Window::_on_input_text(const String &p_text) {
	push_text_input(p_text);
}

void Window::_on_files_dropped(const Vector<String> &p_files) {
	PackedStringArray files;
	for (const String &file : p_files) {
		files.push_back(file);
	}
	emit_signal("files_dropped", files);
}

// --- Focus and user-started moves ---

void Window::grab_focus() {
	if (embedder != nullptr) {
		embedder->_sub_window_grab_focus(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->window_move_to_foreground(window_id);
	}
}

bool Window::has_focus() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		return DisplayServer::get_singleton()->window_is_focused(window_id);
	}
	return focused;
}

void Window::move_to_foreground() {
	static std::atomic<bool> warned{ false };
	if (!warned.exchange(true)) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.",
				"The \"move_to_foreground()\" method is deprecated, use \"grab_focus()\" instead.", false, REPORT_WARNING);
	}
	grab_focus();
}

void Window::start_drag() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->window_start_drag(window_id);
	} else if (embedder != nullptr) {
		embedder->_window_start_drag(this);
	}
}

void Window::start_resize(DisplayServer::WindowResizeEdge p_edge) {
	DisplayServer *ds = DisplayServer::get_singleton();
	const bool native = window_id != DisplayServer::INVALID_WINDOW_ID && ds != nullptr;
	if (native) {
		flags[FLAG_RESIZE_DISABLED] = ds->window_get_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, window_id);
	}
	if (flags[FLAG_RESIZE_DISABLED]) {
		return;
	}
	if (native) {
		ds->window_start_resize(p_edge, window_id);
	} else if (embedder != nullptr && p_edge >= DisplayServer::WINDOW_EDGE_TOP_LEFT && p_edge <= DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT) {
		// The embedder's resize codes start at 1; 0 means none.
		embedder->_window_start_resize(int32_t(p_edge) + 1, this);
	}
}

void Window::set_ime_active(bool p_active) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->window_set_ime_active(p_active, window_id);
	}
}

void Window::set_ime_position(const Vector2i &p_pos) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->window_set_ime_position(p_pos, window_id);
	}
}

bool Window::can_draw() const {
	if (!is_inside_tree()) {
		return false;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		return DisplayServer::get_singleton()->window_can_draw(window_id);
	}
	return visible;
}

// --- Mouse-over ---

void Window::update_mouse_cursor_state() {
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	const Vector2 pos = get_mouse_position();
	motion->set_position(pos);
	motion->set_global_position(get_global_canvas_transform().affine_inverse().xform(pos));
	motion->set_device(WINDOW_INTERNAL_DEVICE_ID);
	push_input(motion, true);
}

void Window::update_mouse_over(Vector2 p_position) {
	if (!mouse_inside && is_embedded()) {
		mouse_inside = true;
		_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_ENTER);
	}
	const Rect2 visible_rect = get_visible_rect();
	const bool inside = p_position.x >= visible_rect.position.x && p_position.y >= visible_rect.position.y &&
			p_position.x < visible_rect.position.x + visible_rect.size.x && p_position.y < visible_rect.position.y + visible_rect.size.y;
	const bool was_inside = is_mouse_in_viewport();
	if (inside == was_inside) {
		if (inside) {
			Viewport::update_mouse_over(p_position);
		}
		return;
	}
	if (inside) {
		notification(NOTIFICATION_VP_MOUSE_ENTER);
		Viewport::update_mouse_over(p_position);
	} else {
		Viewport::handle_mouse_leave();
	}
}

void Window::handle_mouse_leave() {
	Viewport::handle_mouse_leave();
	if (is_embedded()) {
		mouse_inside = false;
		_notify_window_subtree(this, NOTIFICATION_WM_MOUSE_EXIT);
	}
}

Rect2i Window::clamp_rect_to_embedder(const Rect2i &p_rect, const Rect2i &p_parent_rect) const {
	Rect2i result = p_rect;
	if (result.position.x + result.size.x > p_parent_rect.size.x) {
		result.position.x = p_parent_rect.size.x - result.size.x;
	}
	if (result.position.y + result.size.y > p_parent_rect.size.y) {
		result.position.y = p_parent_rect.size.y - result.size.y;
	}
	if (result.position.x < 0) {
		result.position.x = 0;
	}
	int32_t title_height = 0;
	if (!get_flag(FLAG_BORDERLESS) && theme_hooks.title_height != nullptr) {
		title_height = theme_hooks.title_height(this);
	}
	if (result.position.y < title_height) {
		result.position.y = title_height;
	}
	return result;
}
