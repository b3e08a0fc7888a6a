#pragma once
// Window: a viewport that is a window, native or embedded, reduced to the part the viewport
// needs today: being told apart from other viewports (the base window of a node, the walks
// that stop at windows) and the display-server window it shows. Showing, embedding, themes
// and input come with the window issue, which grows this.

#include "scene/main/viewport.h"

class Window : public Viewport {
	VXCLASS(Window, Viewport);

	int32_t window_id = 0; // The display server's main window until windows open their own.

public:
	int32_t get_window_id() const override { return window_id; }
	// Whether the window is drawn inside another viewport; no window embeds yet.
	bool is_embedded() const { return false; }
};
