// CanvasLayer (the part the viewport needs today): registration with the viewport, and the
// layer number whose changes re-order the viewport's GUI roots.

#include "scene/main/canvas_layer.h"

#include "scene/main/viewport.h"

void CanvasLayer::_notification(int32_t p_what) {
	if (p_what == NOTIFICATION_ENTER_TREE) {
		vp = get_viewport();
		if (vp != nullptr) {
			vp->register_canvas_layer(this);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (vp != nullptr) {
			vp->unregister_canvas_layer(this);
			vp = nullptr;
		}
	}
}

void CanvasLayer::set_layer(int32_t p_layer) {
	layer = p_layer;
	if (vp != nullptr) {
		vp->_gui_mark_roots_unsorted();
	}
}
