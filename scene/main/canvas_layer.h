#pragma once
// CanvasLayer: a node whose 2D children draw on a layer of their own, reduced to the part
// the viewport needs today: it registers with its viewport while inside the tree, it has a
// layer number (which orders the GUI roots) and a transform (which maps its items into the
// viewport), and its layer order can be re-applied. Its own server canvas, offset, rotation
// and scale, visibility and following the viewport's camera come with the canvas-item
// issue, which grows this.

#include "core/math/transform_2d.h"
#include "scene/main/node.h"

class Viewport;

class CanvasLayer : public Node {
	VXCLASS(CanvasLayer, Node);

	Viewport *vp = nullptr; // The viewport it registered with while inside the tree.
	int32_t layer = 1;
	Transform2D transform;
	int32_t layer_order_updates = 0;

protected:
	void _notification(int32_t p_what);

public:
	// Higher layers stack above lower ones; their controls are picked first.
	void set_layer(int32_t p_layer);
	int32_t get_layer() const { return layer; }
	void set_transform(const Transform2D &p_transform) { transform = p_transform; }
	Transform2D get_transform() const { return transform; }
	// From the layer's coordinates to the viewport's (the layer's own transform until
	// layers can follow the viewport's camera).
	Transform2D get_final_transform() const { return transform; }

	// Re-applies the layer's stacking among its siblings (counted until layers draw).
	void update_layer_order() { layer_order_updates++; }
	int32_t get_layer_order_updates() const { return layer_order_updates; }
};
