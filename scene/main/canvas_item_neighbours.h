#pragma once
// What canvas items ask of their canvas layer and window: the layer's canvas, visibility and
// counter of root-item draw indices, and the window's visibility and its signal.
//
// Canvas layers and windows grow these with their own issues; until then the answers are
// asked by name, so an item works against both the reduced classes (a layer without its own
// canvas is the viewport's canvas, a window without a visibility flag is visible) and the
// grown ones, and this file is the one place that changes when they land.

#include "core/templates/rid.h"
#include "core/variant/callable.h"

class CanvasLayer;
class Window;

namespace canvas_neighbours {

bool layer_is_visible(const CanvasLayer *p_layer);
// The layer's own canvas; the empty RID while layers draw on their viewport's canvas.
RID layer_get_canvas(const CanvasLayer *p_layer);
int32_t layer_take_sort_index(CanvasLayer *p_layer);
void layer_reset_sort_index(CanvasLayer *p_layer);

bool window_is_visible(const Window *p_window);
void window_connect_visibility(Window *p_window, const Callable &p_callable);
void window_disconnect_visibility(Window *p_window, const Callable &p_callable);

} // namespace canvas_neighbours
