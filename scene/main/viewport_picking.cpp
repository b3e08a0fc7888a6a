// Viewport physics picking: the switches and the queue of pointer events that input
// routing fills for the picking pass. The queries themselves (point and ray queries,
// mouse-over bookkeeping) join when collision objects and physics spaces reach the scene
// layer; until then the pass only consumes the queue, so that it stays bounded.

#include "scene/main/viewport.h"

#include "core/input/input.h"

void Viewport::set_physics_object_picking(bool p_enable) {
	physics_object_picking = p_enable;
	if (physics_object_picking) {
		add_to_group("_picking_viewports");
	} else {
		picking_events.clear();
		if (is_in_group("_picking_viewports")) {
			remove_from_group("_picking_viewports");
		}
	}
}

void Viewport::_process_picking() {
	if (!is_inside_tree() || !physics_object_picking) {
		return;
	}
	// A captured mouse has no place on a window's canvas; its events wait for the release.
	const Input *input = Input::get_singleton();
	if (is_class("Window") && input != nullptr && input->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED) {
		return;
	}
	// Nothing can be hit yet: neither with the mouse outside or over an embedded window
	// (which drops the events anyway) nor inside, where no collision object exists.
	picking_events.clear();
}
