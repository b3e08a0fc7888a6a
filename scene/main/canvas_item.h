#pragma once
// CanvasItem: the base of everything drawn on a 2D canvas, reduced to the part the viewport
// needs today: its own rendering-server canvas item, redraw requests, re-applying its draw
// order, the canvas it draws on (its canvas layer and that canvas's transform), and the
// notification a viewport sends when the item's 2D world changes. Drawing, visibility,
// transforms and materials come with the canvas-item issue, which grows this.

#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"

class CanvasLayer;

class CanvasItem : public Node {
	VXCLASS(CanvasItem, Node);

	RID canvas_item;
	bool redraw_queued = false;

public:
	enum {
		NOTIFICATION_WORLD_2D_CHANGED = 36,
	};

	RID get_canvas_item() const { return canvas_item; }
	// Asks for the item to be drawn again in the next frame.
	void queue_redraw() { redraw_queued = true; }
	bool is_redraw_queued() const { return redraw_queued; }
	// Sends the item's place among its siblings to the rendering server as its draw index.
	void update_draw_order();
	// The nearest canvas layer above the item within its viewport; null when the item
	// draws on the viewport's own canvas.
	CanvasLayer *get_canvas_layer_node() const;
	// From the canvas the item draws on to the viewport: its layer's final transform, or
	// the viewport's canvas transform; the identity outside the tree.
	Transform2D get_canvas_transform() const;

	CanvasItem();
	~CanvasItem() override;
};
