#pragma once
// Window: a viewport that is a window, native or embedded, reduced to the part the viewport
// needs today: being told apart from other viewports (the base window of a node, the walks
// that stop at windows), its flags, position and size, the focus events its embedder sends
// it, and showing itself inside an embedding viewport. Themes, titles, native windows,
// content scaling and input come with the window issue, which grows this.

#include "scene/main/viewport.h"
#include "servers/display_server.h"

class Window : public Viewport {
	VXCLASS(Window, Viewport);

public:
	enum Flags {
		FLAG_RESIZE_DISABLED,
		FLAG_BORDERLESS,
		FLAG_ALWAYS_ON_TOP,
		FLAG_TRANSPARENT,
		FLAG_NO_FOCUS,
		FLAG_POPUP,
		FLAG_EXTEND_TO_TITLE,
		FLAG_MOUSE_PASSTHROUGH,
		FLAG_MAX,
	};

private:
	int32_t window_id = DisplayServer::MAIN_WINDOW_ID; // Until windows open their own.
	bool flags[FLAG_MAX] = {};
	Vector2i position; // In the embedder's visible rectangle while embedded.
	Vector2i window_size = Vector2i(100, 100);
	Viewport *embedder = nullptr; // The viewport drawing this window, while shown in one.
	bool focused = false;

protected:
	void _notification(int32_t p_what);

public:
	int32_t get_window_id() const override { return window_id; }
	bool is_embedded() const { return embedder != nullptr; }
	Viewport *get_embedder() const { return embedder; }

	void set_flag(Flags p_flag, bool p_enabled);
	bool get_flag(Flags p_flag) const;
	// An embedded window redraws its frame in the embedder on every move and resize.
	void set_position(const Vector2i &p_position);
	Vector2i get_position() const { return position; }
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return window_size; }
	bool has_focus() const { return focused; }

	// Shows the window inside p_embedder (registering it there) or hides it from there.
	void show_embedded_in(Viewport *p_embedder);
	void hide_embedded();
	// Called by an embedder that is destroyed while still listing this window.
	void _embedder_gone() { embedder = nullptr; }
	// The focus events an embedder sends; the close request is not handled yet.
	void _process_window_event(DisplayServer::WindowEvent p_event);
	// The nearest window among the enclosing viewports; every window counts as visible
	// until windows can be hidden.
	Window *get_host_window() const;
	// Moves p_rect so that it ends inside p_parent_rect's size, then keeps its left and top
	// edges at 0 or more (no title bar is drawn yet).
	Rect2i fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const;

	~Window() override;
};
