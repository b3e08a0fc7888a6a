// CanvasItem (the part the viewport needs today): one rendering-server canvas item per node,
// and the canvas it draws on.

#include "scene/main/canvas_item.h"

#include "scene/main/canvas_layer.h"
#include "scene/main/viewport.h"
#include "servers/rendering_server.h"

void CanvasItem::update_draw_order() {
	if (canvas_item.is_valid() && get_parent() != nullptr) {
		RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, get_index(true));
	}
}

CanvasLayer *CanvasItem::get_canvas_layer_node() const {
	// A viewport starts a canvas of its own, so the walk ends there.
	for (Node *n = get_parent(); n != nullptr && Object::cast_to<Viewport>(n) == nullptr; n = n->get_parent()) {
		if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(n)) {
			return layer;
		}
	}
	return nullptr;
}

Transform2D CanvasItem::get_canvas_transform() const {
	if (!is_inside_tree()) {
		return Transform2D();
	}
	if (const CanvasLayer *layer = get_canvas_layer_node()) {
		return layer->get_final_transform();
	}
	const Viewport *viewport = get_viewport();
	return viewport != nullptr ? viewport->get_canvas_transform() : Transform2D();
}

CanvasItem::CanvasItem() {
	if (RenderingServer::get_singleton() != nullptr) {
		canvas_item = RenderingServer::get_singleton()->canvas_item_create();
	}
}

CanvasItem::~CanvasItem() {
	if (canvas_item.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(canvas_item);
	}
}
