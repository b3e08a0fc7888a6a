#pragma once
// CanvasLayer: a node whose 2D children draw on a layer of their own, reduced to the part
// the viewport needs today: it registers with its viewport while inside the tree, and its
// layer order can be re-applied. Layers, offsets and transforms come with the canvas-item
// issue, which grows this.

#include "scene/main/node.h"

class Viewport;

class CanvasLayer : public Node {
	VXCLASS(CanvasLayer, Node);

	Viewport *vp = nullptr; // The viewport it registered with while inside the tree.
	int32_t layer_order_updates = 0;

protected:
	void _notification(int32_t p_what);

public:
	// Re-applies the layer's stacking among its siblings (counted until layers draw).
	void update_layer_order() { layer_order_updates++; }
	int32_t get_layer_order_updates() const { return layer_order_updates; }
};
