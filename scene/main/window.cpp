// Window (the part the viewport needs today): flags, placement and embedding.

#include "scene/main/window.h"

void Window::_notification(int32_t p_what) {
	// A window leaves its embedder with the tree.
	if (p_what == NOTIFICATION_EXIT_TREE) {
		hide_embedded();
	}
}

void Window::set_flag(Flags p_flag, bool p_enabled) {
	ERR_FAIL_INDEX(p_flag, FLAG_MAX);
	flags[p_flag] = p_enabled;
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	}
}

bool Window::get_flag(Flags p_flag) const {
	ERR_FAIL_INDEX_V(p_flag, FLAG_MAX, false);
	return flags[p_flag];
}

void Window::set_position(const Vector2i &p_position) {
	position = p_position;
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	}
}

void Window::set_size(const Vector2i &p_size) {
	window_size = p_size;
	set_size_internal(p_size, Vector2i(), true);
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	}
}

void Window::show_embedded_in(Viewport *p_embedder) {
	ERR_FAIL_NULL(p_embedder);
	ERR_FAIL_COND(embedder != nullptr);
	embedder = p_embedder;
	embedder->_sub_window_register(this);
	if (embedder->_sub_window_index(this) == -1) {
		embedder = nullptr;
		return;
	}
	embedder->_sub_window_update(this);
}

void Window::hide_embedded() {
	if (embedder == nullptr) {
		return;
	}
	Viewport *from = embedder;
	embedder = nullptr;
	from->_sub_window_remove(this);
}

void Window::_process_window_event(DisplayServer::WindowEvent p_event) {
	if (p_event == DisplayServer::WINDOW_EVENT_FOCUS_IN) {
		focused = true;
	} else if (p_event == DisplayServer::WINDOW_EVENT_FOCUS_OUT) {
		focused = false;
	}
}

Window *Window::get_host_window() const {
	for (Node *node = get_parent(); node != nullptr; node = node->get_parent()) {
		if (Window *window = Object::cast_to<Window>(node->get_viewport())) {
			return window;
		}
	}
	return nullptr;
}

Rect2i Window::fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const {
	const Vector2i end = p_rect.position + p_rect.size;
	if (end.x > p_parent_rect.size.x) {
		p_rect.position.x -= end.x - p_parent_rect.size.x;
	}
	if (end.y > p_parent_rect.size.y) {
		p_rect.position.y -= end.y - p_parent_rect.size.y;
	}
	p_rect.position.x = MAX(0, p_rect.position.x);
	p_rect.position.y = MAX(0, p_rect.position.y);
	return p_rect;
}

Window::~Window() {
	// A window destroyed while shown must not stay in its embedder's list.
	hide_embedded();
}
