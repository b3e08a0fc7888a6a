#pragma once
// CanvasLayer: a node whose 2D children draw on a rendering-server canvas of its own, stacked
// against the viewport's other canvases by a layer number and the node's place among its
// siblings, moved by the layer's own transform instead of the viewport's canvas transform,
// and shown or hidden as a whole.
//
// The transform is kept in two forms, as in Node2D: setting offset, rotation or scale
// rebuilds the matrix at once, setting the matrix stores it and leaves the components stale
// until one is next read or written, so a direct transform costs no trigonometry.
//
// The canvas lives from construction to destruction; it is attached to a viewport only while
// the layer is inside the tree (or to the custom viewport it was given). With follow_viewport
// the canvas is parented to the world's canvas so that the viewport's 2D camera moves it too,
// scaled by follow_viewport_scale.
//
// Threads: none; the layer runs on the thread that processes the scene tree.

#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"

class Viewport;

class CanvasLayer : public Node {
	VXCLASS(CanvasLayer, Node);

	bool components_stale = false; // `transform` was set directly; the components lag.
	Vector2 offset;
	Vector2 scale = Vector2(1, 1);
	real_t rotation = 0.0;
	int32_t layer = 1;
	Transform2D transform;
	RID canvas;
	Viewport *custom_viewport = nullptr; // Trusted only while custom_viewport_id resolves.
	ObjectID custom_viewport_id;
	RID viewport;			// The viewport's RID while the canvas is attached.
	Viewport *vp = nullptr; // The viewport in use; kept after exit, checked by id before use.
	ObjectID vp_id;
	int32_t sort_counter = 0;
	bool visible = true;
	bool follow_viewport = false;
	float follow_viewport_scale = 1.0;

	void _decompose_if_stale();
	void _rebuild_transform();
	// vp while it still exists, else null.
	Viewport *_live_vp() const;
	void _forget_freed_vp();
	void _set_vp(Viewport *p_viewport);
	Callable _canvas_parent_dirty_callable(Node *p_parent) const;
	// The steps after the viewport in use was found (vp is set).
	void _enter_tree();
	void _exit_tree();

protected:
	void _notification(int32_t p_what);
	void _validate_property(PropertyInfo &p_property) const;
	static void _bind_methods();

public:
	void set_layer(int32_t p_layer);
	int32_t get_layer() const { return layer; }
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }

	void set_transform(const Transform2D &p_transform);
	Transform2D get_transform() const { return transform; }
	// From the layer's canvas to the viewport: the layer's transform, preceded by the
	// viewport's canvas transform and the follow scale when following the viewport.
	Transform2D get_final_transform() const;
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;
	void set_rotation(real_t p_radians);
	real_t get_rotation() const;
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const;

	void set_follow_viewport(bool p_enable);
	bool is_following_viewport() const { return follow_viewport; }
	void set_follow_viewport_scale(float p_ratio);
	float get_follow_viewport_scale() const { return follow_viewport_scale; }
	// Re-parents the canvas to the world's canvas, or to none, as follow_viewport asks.
	void update_follow_viewport();

	// Attaches the canvas to another viewport than the layer's own; a node that is no
	// viewport clears the choice.
	void set_custom_viewport(Node *p_viewport);
	Node *get_custom_viewport() const;
	RID get_canvas() const { return canvas; }

	// The size of the viewport the layer draws in; (1, 1) outside the tree.
	Size2 get_viewport_size() const;
	// Draw indices of the layer's top-level canvas items: hands out the counter, then counts.
	int32_t next_sort_index() { return sort_counter++; }
	void reset_sort_counter() { sort_counter = 0; }
	// Sends the layer number and the node's place among its siblings to the server.
	void update_draw_order();

	CanvasLayer();
	~CanvasLayer() override;
};
