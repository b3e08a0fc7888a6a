// Canvas items' questions to their window, asked by name (see the header).

#include "scene/main/canvas_item_neighbours.h"

#include "core/object/object.h"
#include "scene/main/window.h"

namespace canvas_neighbours {

namespace {
// Reads a window's visibility and ties callables to its changes through property and signal names,
// so a window lacking them gives a default answer or no connection.
const StringNameConstant neighbours_visible("visible");
const StringNameConstant neighbours_visibility_changed("visibility_changed");
} // namespace

bool window_is_visible(const Window *p_window) {
	bool valid = false;
	const Variant value = p_window->get(neighbours_visible, &valid);
	// Hidden requires a valid property holding the boolean false; a missing property or another
	// type counts as visible.
	return !valid || value.get_type() != Variant::BOOL || bool(value);
}

void window_connect_visibility(Window *p_window, const Callable &p_callable) {
	if (p_window->has_signal(neighbours_visibility_changed)) {
		p_window->connect(neighbours_visibility_changed, p_callable);
	}
}

void window_disconnect_visibility(Window *p_window, const Callable &p_callable) {
	// Testing the connection first lets a callable that was never connected pass through without
	// an error.
	if (p_window->has_signal(neighbours_visibility_changed) && p_window->is_connected(neighbours_visibility_changed, p_callable)) {
		p_window->disconnect(neighbours_visibility_changed, p_callable);
	}
}

} // namespace canvas_neighbours
