// Viewport physics picking: the switches and the queue of pointer events that input
// routing fills for the picking pass. The pass itself (point and ray queries, mouse-over
// bookkeeping) joins when collision objects and physics spaces reach the scene layer.

#include "scene/main/viewport.h"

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
