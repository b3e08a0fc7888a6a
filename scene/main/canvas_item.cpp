// CanvasItem (the part the viewport needs today): one rendering-server canvas item per node.

#include "scene/main/canvas_item.h"

#include "servers/rendering_server.h"

void CanvasItem::update_draw_order() {
	if (canvas_item.is_valid() && get_parent() != nullptr) {
		RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, get_index(true));
	}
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
