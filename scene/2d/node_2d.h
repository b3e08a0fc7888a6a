#pragma once
// Node2D: the base of every positioned 2D node, a canvas item with a local transform offered
// both as one Transform2D and as four components (position, rotation, scale, skew), in local
// and in global form.
//
// The two forms are kept consistent lazily: a component setter rebuilds the matrix at once,
// while set_transform stores the matrix and marks the components stale; the decomposition
// (an arctangent, an arccosine and two lengths) runs only when a component is next used, at
// most once per direct change. Every change reaches the rendering server at once, inside the
// tree or not, so an item entering the tree already carries its transform; it also marks the
// cached global transforms of the branch dirty (which stops at branches already dirty).
//
// Threads: none; the node runs on the thread that processes its part of the scene tree.

#include "scene/main/canvas_item.h"

class Node2D : public CanvasItem {
	VXCLASS(Node2D, CanvasItem);

	// The components below are written by the const getters when they decompose.
	mutable bool components_stale = false; // `transform` was set directly; components lag.
	mutable Vector2 position;
	mutable real_t rotation = 0.0;
	mutable Vector2 scale = Vector2(1, 1); // y negative when the transform mirrors.
	mutable real_t skew = 0.0;
	Transform2D transform; // Never stale.

	void _decompose_if_stale() const;
	// Matrix from the components, then the same follow-up as a direct change: the server,
	// the dirty global transforms below, the local notification when asked for.
	void _rebuild_transform();
	// T' = inverse(G) × (G × local transform changed by p_edit), G the parent item's global.
	template <typename Edit>
	Transform2D _edited_in_parent_space(const CanvasItem *p_parent, Edit p_edit) const;

protected:
	void _notification(int32_t p_what);
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_position);
	void set_rotation(real_t p_radians);
	void set_rotation_degrees(real_t p_degrees);
	void set_skew(real_t p_radians);
	// Components closer to 0 than 0.00001 become +0.00001, so the matrix stays invertible.
	void set_scale(const Vector2 &p_scale);
	Vector2 get_position() const;
	real_t get_rotation() const;
	real_t get_rotation_degrees() const;
	real_t get_skew() const;
	Vector2 get_scale() const;

	void rotate(real_t p_radians);
	// Moves along the local axis, normalised unless p_scaled.
	void move_local_x(real_t p_delta, bool p_scaled = false);
	void move_local_y(real_t p_delta, bool p_scaled = false);
	void translate(const Vector2 &p_amount);
	void global_translate(const Vector2 &p_amount);
	void apply_scale(const Vector2 &p_amount);

	void set_global_position(const Vector2 &p_position);
	Vector2 get_global_position() const;
	void set_global_rotation(real_t p_radians);
	void set_global_rotation_degrees(real_t p_degrees);
	real_t get_global_rotation() const;
	real_t get_global_rotation_degrees() const;
	void set_global_skew(real_t p_radians);
	real_t get_global_skew() const;
	void set_global_scale(const Vector2 &p_scale);
	Vector2 get_global_scale() const;

	// Stores the matrix as given (no zero-scale guard); the components follow on demand.
	void set_transform(const Transform2D &p_transform);
	void set_global_transform(const Transform2D &p_transform);
	Transform2D get_transform() const override { return transform; }

	void look_at(const Vector2 &p_point);
	real_t get_angle_to(const Vector2 &p_point) const;
	Vector2 to_local(const Vector2 &p_global) const;
	Vector2 to_global(const Vector2 &p_local) const;
	// The product of the local transforms from below p_ancestor down to this node.
	Transform2D get_relative_transform_to_parent(Node *p_ancestor) const;

	void reparent(Node *p_parent, bool p_keep_global_transform = true) override;

	Node2D();
};
