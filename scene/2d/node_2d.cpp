// Node2D: the two forms of the local transform, the global forms built on the parent item's
// global transform, and the child-order connection that keeps GUI roots sorted.

#include "scene/2d/node_2d.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/viewport.h"
#include "servers/rendering_server.h"

namespace {

// Degrees and radians convert through factors computed in double and applied in float.
constexpr float node_2d_deg_to_rad = float(Math_PI / 180.0);
constexpr float node_2d_rad_to_deg = float(180.0 / Math_PI);

// Built once on first use, so connecting and disconnecting do not look the string up again.
const StringName &node_2d_child_order_changed() {
	static const StringName name("child_order_changed");
	return name;
}

// Two callables built separately for the same viewport and method compare equal, which is how the
// disconnect on leaving the tree finds the connection made on entering.
Callable node_2d_mark_roots_unsorted(Viewport *p_viewport) {
	return Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(p_viewport, &Viewport::_gui_mark_roots_unsorted)));
}

// Below this magnitude a scale component would make the matrix singular.
real_t node_2d_guarded_scale(real_t p_component) {
	// Zero becomes 0.00001, and so does a tiny negative value, which loses its sign. Larger
	// negative values pass through and mirror the item.
	return Math::abs(p_component) < real_t(0.00001) ? real_t(0.00001) : p_component;
}

} // namespace

// --- The two forms ---

void Node2D::_decompose_if_stale() const {
	// The matrix is always current, while the components are a cache that set_transform leaves
	// stale. Anything that reads a component field must come through here first.
	if (!components_stale) {
		return;
	}
	// A mirrored matrix may not give back the numbers it was made from: scale (-1, 1) without
	// rotation reads as a half turn with scale (1, -1).
	rotation = transform.get_rotation();
	skew = transform.get_skew();
	position = transform.get_origin();
	scale = transform.get_scale();
	components_stale = false;
}

// Needs fresh components, because it overwrites the whole matrix from them. Skew turns only the y
// axis. With no rotation or skew, scale (2, 3) gives the columns (2, 0) and (0, 3).
void Node2D::_rebuild_transform() {
	transform.columns[0] = Vector2(Math::cos(rotation), Math::sin(rotation)) * scale.x;
	transform.columns[1] = Vector2(-Math::sin(rotation + skew), Math::cos(rotation + skew)) * scale.y;
	transform.columns[2] = position;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->canvas_item_set_transform(get_canvas_item(), transform);
	}
	// Comes last, so that whoever reacts to the change reads the finished matrix.
	notify_transform_changed();
}

void Node2D::set_transform(const Transform2D &p_transform) {
	transform = p_transform;
	// Decomposition waits until a component is needed, so setting whole matrices repeatedly costs
	// no trigonometry.
	components_stale = true;
	// In identity mode the server ignores the item's transform, so it is not sent.
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr && !is_using_identity_transform()) {
		rs->canvas_item_set_transform(get_canvas_item(), transform);
	}
	notify_transform_changed();
}

// --- Components ---

void Node2D::set_position(const Vector2 &p_position) {
	// The rebuild uses all four components, so the other three must be brought up to date before
	// this one is replaced. The other component setters follow the same order.
	_decompose_if_stale();
	position = p_position;
	_rebuild_transform();
}

void Node2D::set_rotation(real_t p_radians) {
	_decompose_if_stale();
	rotation = p_radians;
	_rebuild_transform();
}

void Node2D::set_rotation_degrees(real_t p_degrees) {
	set_rotation(p_degrees * node_2d_deg_to_rad);
}

void Node2D::set_skew(real_t p_radians) {
	_decompose_if_stale();
	skew = p_radians;
	_rebuild_transform();
}

void Node2D::set_scale(const Vector2 &p_scale) {
	_decompose_if_stale();
	scale = Vector2(node_2d_guarded_scale(p_scale.x), node_2d_guarded_scale(p_scale.y));
	_rebuild_transform();
}

Vector2 Node2D::get_position() const {
	_decompose_if_stale();
	return position;
}

real_t Node2D::get_rotation() const {
	_decompose_if_stale();
	return rotation;
}

real_t Node2D::get_rotation_degrees() const {
	return get_rotation() * node_2d_rad_to_deg;
}

real_t Node2D::get_skew() const {
	_decompose_if_stale();
	return skew;
}

Vector2 Node2D::get_scale() const {
	_decompose_if_stale();
	return scale;
}

void Node2D::rotate(real_t p_radians) {
	set_rotation(get_rotation() + p_radians);
}

// The column carries the scale: at x scale 2, a delta of 10 moves the node 20 units in the
// parent's space if p_scaled is true, and 10 if not.
void Node2D::move_local_x(real_t p_delta, bool p_scaled) {
	Vector2 axis = transform.columns[0];
	if (!p_scaled) {
		axis = axis.normalized();
	}
	set_position(transform.get_origin() + axis * p_delta);
}

// The y column includes the skew, so this direction need not be at right angles to local x.
void Node2D::move_local_y(real_t p_delta, bool p_scaled) {
	Vector2 axis = transform.columns[1];
	if (!p_scaled) {
		axis = axis.normalized();
	}
	set_position(transform.get_origin() + axis * p_delta);
}

void Node2D::translate(const Vector2 &p_amount) {
	set_position(get_position() + p_amount);
}

void Node2D::global_translate(const Vector2 &p_amount) {
	set_global_position(get_global_position() + p_amount);
}

void Node2D::apply_scale(const Vector2 &p_amount) {
	set_scale(get_scale() * p_amount);
}

// --- Global forms ---

template <typename Edit>
Transform2D Node2D::_edited_in_parent_space(const CanvasItem *p_parent, Edit p_edit) const {
	// Lifts the local matrix into global space, applies the edit there and brings the result back.
	// Global angles and scales cannot simply be subtracted or divided when the parent is skewed or
	// unevenly scaled. The parent's matrix must be invertible.
	const Transform2D parent_global = p_parent->get_global_transform();
	Transform2D global = parent_global * get_transform();
	p_edit(global);
	return parent_global.affine_inverse() * global;
}

void Node2D::set_global_position(const Vector2 &p_position) {
	const CanvasItem *parent = get_parent_item();
	if (parent == nullptr) {
		set_position(p_position);
		return;
	}
	// Under a parent at (100, 0) with scale 2, global (120, 0) becomes local (10, 0).
	set_position(parent->get_global_transform().affine_inverse().xform(p_position));
}

Vector2 Node2D::get_global_position() const {
	return get_global_transform().get_origin();
}

void Node2D::set_global_rotation(real_t p_radians) {
	const CanvasItem *parent = get_parent_item();
	if (parent == nullptr) {
		set_rotation(p_radians);
		return;
	}
	// Only the rotation is taken from the edited matrix; the node's own position, scale and skew
	// stay as they were. The skew and scale setters below likewise keep one component each.
	set_rotation(_edited_in_parent_space(parent, [&](Transform2D &r_global) { r_global.set_rotation(p_radians); }).get_rotation());
}

void Node2D::set_global_rotation_degrees(real_t p_degrees) {
	set_global_rotation(p_degrees * node_2d_deg_to_rad);
}

real_t Node2D::get_global_rotation() const {
	return get_global_transform().get_rotation();
}

real_t Node2D::get_global_rotation_degrees() const {
	return get_global_rotation() * node_2d_rad_to_deg;
}

void Node2D::set_global_skew(real_t p_radians) {
	const CanvasItem *parent = get_parent_item();
	if (parent == nullptr) {
		set_skew(p_radians);
		return;
	}
	set_skew(_edited_in_parent_space(parent, [&](Transform2D &r_global) { r_global.set_skew(p_radians); }).get_skew());
}

real_t Node2D::get_global_skew() const {
	return get_global_transform().get_skew();
}

void Node2D::set_global_scale(const Vector2 &p_scale) {
	const CanvasItem *parent = get_parent_item();
	if (parent == nullptr) {
		set_scale(p_scale);
		return;
	}
	set_scale(_edited_in_parent_space(parent, [&](Transform2D &r_global) { r_global.set_scale(p_scale); }).get_scale());
}

Vector2 Node2D::get_global_scale() const {
	return get_global_transform().get_scale();
}

void Node2D::set_global_transform(const Transform2D &p_transform) {
	const CanvasItem *parent = get_parent_item();
	if (parent == nullptr) {
		set_transform(p_transform);
		return;
	}
	// Stores the full matrix rather than a single component.
	set_transform(parent->get_global_transform().affine_inverse() * p_transform);
}

// --- Queries ---

void Node2D::look_at(const Vector2 &p_point) {
	set_rotation(get_rotation() + get_angle_to(p_point));
}

real_t Node2D::get_angle_to(const Vector2 &p_point) const {
	const Vector2 local = to_local(p_point);
	_decompose_if_stale();
	// to_local divides the scale out, which would bend the angle, so it is multiplied back. For an
	// unrotated node at the origin with scale (2, 1), the point (10, 10) is local (5, 10), then
	// (10, 10) again: 45 degrees instead of about 63.
	return (local * scale).angle();
}

Vector2 Node2D::to_local(const Vector2 &p_global) const {
	return get_global_transform().affine_inverse().xform(p_global);
}

Vector2 Node2D::to_global(const Vector2 &p_local) const {
	return get_global_transform().xform(p_local);
}

Transform2D Node2D::get_relative_transform_to_parent(Node *p_ancestor) const {
	if (p_ancestor == this) {
		return Transform2D();
	}
	// Climbs one parent at a time, with each parent's matrix multiplied on the left. Every node on
	// the way must be a Node2D; otherwise an error is reported.
	const Node2D *parent_2d = Object::cast_to<Node2D>(get_parent());
	ERR_FAIL_NULL_V(parent_2d, Transform2D());
	if (parent_2d == p_ancestor) {
		return get_transform();
	}
	return parent_2d->get_relative_transform_to_parent(p_ancestor) * get_transform();
}

void Node2D::reparent(Node *p_parent, bool p_keep_global_transform) {
	if (!p_keep_global_transform) {
		Node::reparent(p_parent, false);
		return;
	}
	// Read before the move, since the global transform depends on the parent. Afterwards the local
	// matrix is solved again under the new parent.
	const Transform2D global = get_global_transform();
	Node::reparent(p_parent, true);
	set_global_transform(global);
}

// --- Tree ---

void Node2D::_notification(int32_t p_what) {
	// Moving among siblings changes where GUI roots below stack; siblings share the count.
	if (p_what == NOTIFICATION_ENTER_TREE) {
		if (get_viewport() != nullptr && get_parent() != nullptr) {
			// Siblings connect the same callable to the same parent. Counting references lets the
			// repeated connections through, and the link lasts until the last sibling has
			// disconnected.
			get_parent()->connect(node_2d_child_order_changed(), node_2d_mark_roots_unsorted(get_viewport()), CONNECT_REFERENCE_COUNTED);
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		if (get_viewport() != nullptr && get_parent() != nullptr) {
			// Parent and viewport are still reachable during this notification, so the callable
			// matches the one connected on entry.
			get_parent()->disconnect(node_2d_child_order_changed(), node_2d_mark_roots_unsorted(get_viewport()));
		}
	}
}

Node2D::Node2D() = default;
