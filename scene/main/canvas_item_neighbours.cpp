// Canvas items' questions to canvas layers and windows, asked by name (see the header).

#include "scene/main/canvas_item_neighbours.h"

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"

namespace canvas_neighbours {

namespace {
const StringNameConstant neighbours_visible("visible");
const StringNameConstant neighbours_get_canvas("get_canvas");
const StringNameConstant neighbours_visibility_changed("visibility_changed");

// A property read by name; p_default when the object has no such property.
bool read_flag(const Object *p_object, const StringName &p_name, bool p_default) {
	bool valid = false;
	const Variant value = p_object->get(p_name, &valid);
	return valid && value.get_type() == Variant::BOOL ? bool(value) : p_default;
}

// Draw-index counters of layers that do not count their own root items yet, by layer id.
// Main thread only, like the items that use them.
HashMap<uint64_t, int32_t> &layer_sort_indices() {
	static HashMap<uint64_t, int32_t> counters;
	return counters;
}
} // namespace

bool layer_is_visible(const CanvasLayer *p_layer) {
	return read_flag(p_layer, neighbours_visible, true);
}

RID layer_get_canvas(const CanvasLayer *p_layer) {
	CanvasLayer *layer = const_cast<CanvasLayer *>(p_layer);
	if (!layer->has_method(neighbours_get_canvas)) {
		return RID();
	}
	Callable::CallError error;
	const Variant canvas = layer->callp(neighbours_get_canvas, nullptr, 0, error);
	return error.error == Callable::CallError::CALL_OK && canvas.get_type() == Variant::RID ? RID(canvas) : RID();
}

int32_t layer_take_sort_index(CanvasLayer *p_layer) {
	return layer_sort_indices()[uint64_t(p_layer->get_instance_id())]++;
}

void layer_reset_sort_index(CanvasLayer *p_layer) {
	layer_sort_indices()[uint64_t(p_layer->get_instance_id())] = 0;
}

bool window_is_visible(const Window *p_window) {
	return read_flag(p_window, neighbours_visible, true);
}

void window_connect_visibility(Window *p_window, const Callable &p_callable) {
	if (p_window->has_signal(neighbours_visibility_changed)) {
		p_window->connect(neighbours_visibility_changed, p_callable);
	}
}

void window_disconnect_visibility(Window *p_window, const Callable &p_callable) {
	if (p_window->has_signal(neighbours_visibility_changed) && p_window->is_connected(neighbours_visibility_changed, p_callable)) {
		p_window->disconnect(neighbours_visibility_changed, p_callable);
	}
}

} // namespace canvas_neighbours
