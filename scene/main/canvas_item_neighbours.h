#pragma once
// What canvas items ask of their window: its visibility and the signal that announces a
// change of it.
//
// Windows grow these with their own issue; until then the answers are asked by name, so an
// item works against both the reduced window (without a visibility flag it is visible) and
// the grown one, and this file is the one place that changes when it lands.

#include "core/variant/callable.h"

class Window;

namespace canvas_neighbours {

bool window_is_visible(const Window *p_window);
void window_connect_visibility(Window *p_window, const Callable &p_callable);
void window_disconnect_visibility(Window *p_window, const Callable &p_callable);

} // namespace canvas_neighbours
