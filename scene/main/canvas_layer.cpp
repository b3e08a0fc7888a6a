// CanvasLayer: its canvas's life, its transform in two forms, its attachment to a viewport
// and the visibility it hands to its direct canvas-item children.

#include "scene/main/canvas_layer.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/canvas_item.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering_server.h"

namespace {
// Gives a scene-tree node a canvas on the rendering server and keeps that canvas's transform,
// stacking, parent and visibility in step with the node. A valid viewport RID is the shared sign
// that the canvas is attached: the transform and layer setters store their value either way and
// send it on just while that RID is valid. The notification handler picks the viewport in use
// first, then the enter steps attach the canvas and send the stored state. The viewport pointers
// are paired with object ids, so that a viewport freed elsewhere can be told from a live one.
const StringName &canvas_layer_child_order_changed() {
	static const StringName name("child_order_changed");
	return name;
}
} // namespace

// --- Transform ---

void CanvasLayer::_decompose_if_stale() {
	// Fresh components must not be read back from the matrix: the decomposition goes through
	// floating-point maths and could alter the values the caller set.
	if (!components_stale) {
		return;
	}
	offset = transform.get_origin();
	rotation = transform.get_rotation();
	scale = transform.get_scale();
	components_stale = false;
}

// Builds the matrix as rotation times scale, with the offset as origin. With rotation 0, scale (2,
// 3) and offset (10, 20) the columns are (2, 0), (0, 3) and (10, 20). The components hold no skew,
// so a skew given through set_transform is gone once a component is written.
void CanvasLayer::_rebuild_transform() {
	transform.columns[0] = Vector2(Math::cos(rotation) * scale.x, Math::sin(rotation) * scale.x);
	transform.columns[1] = Vector2(-Math::sin(rotation) * scale.y, Math::cos(rotation) * scale.y);
	transform.columns[2] = offset;
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
	}
}

void CanvasLayer::set_transform(const Transform2D &p_transform) {
	transform = p_transform;
	// Marks the components as lagging; the next component setter decomposes this matrix before it
	// changes its one value.
	components_stale = true;
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
	}
}

// The getters only read: a stale layer answers from its matrix without caching.
Vector2 CanvasLayer::get_offset() const {
	return components_stale ? transform.get_origin() : offset;
}

real_t CanvasLayer::get_rotation() const {
	return components_stale ? transform.get_rotation() : rotation;
}

Vector2 CanvasLayer::get_scale() const {
	return components_stale ? transform.get_scale() : scale;
}

void CanvasLayer::set_offset(const Vector2 &p_offset) {
	// Must run before the new value is stored: decomposing afterwards would overwrite it, and
	// skipping it would rebuild the matrix from outdated rotation and scale.
	_decompose_if_stale();
	offset = p_offset;
	_rebuild_transform();
}

void CanvasLayer::set_rotation(real_t p_radians) {
	_decompose_if_stale();
	rotation = p_radians;
	_rebuild_transform();
}

void CanvasLayer::set_scale(const Vector2 &p_scale) {
	_decompose_if_stale();
	scale = p_scale;
	_rebuild_transform();
}

// Applies the layer's transform first, then the follow scale, then the viewport's canvas
// transform. With a layer offset of (10, 0), a follow scale of 2 and a canvas transform that moves
// by (100, 0), the point (0, 0) goes to (10, 0), (20, 0) and ends at (120, 0).
Transform2D CanvasLayer::get_final_transform() const {
	if (!follow_viewport) {
		return transform;
	}
	Transform2D follow;
	follow.scale(Vector2(follow_viewport_scale, follow_viewport_scale));
	if (const Viewport *current = _live_vp()) {
		follow = current->get_canvas_transform() * follow;
	}
	return follow * transform;
}

// --- Layer, visibility, following ---

void CanvasLayer::set_layer(int32_t p_layer) {
	layer = p_layer;
	// While detached the number is just stored: _enter_tree has the viewport send the stacking
	// later, and set_custom_viewport sends it itself.
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index(true));
		if (Viewport *current = _live_vp()) {
			current->_gui_mark_roots_unsorted();
		}
	}
}

void CanvasLayer::update_draw_order() {
	if (is_inside_tree() && viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index(true));
	}
}

void CanvasLayer::set_visible(bool p_visible) {
	// An unchanged value emits no signal and leaves the children alone, so repeated show or hide
	// calls cost nothing.
	if (p_visible == visible) {
		return;
	}
	visible = p_visible;
	emit_signal("visibility_changed");
	// Only direct children hear it here; each passes it down its own branch.
	RenderingServer *rs = RenderingServer::get_singleton();
	for (int32_t i = 0; i < get_child_count(true); i++) {
		CanvasItem *item = Object::cast_to<CanvasItem>(get_child(i, true));
		if (item == nullptr) {
			continue;
		}
		if (rs != nullptr) {
			// The item's own flag is combined in, so showing the layer does not reveal an item
			// that was hidden by itself.
			rs->canvas_item_set_visible(item->get_canvas_item(), p_visible && item->is_visible());
		}
		item->parent_visibility_changed(p_visible);
	}
}

void CanvasLayer::update_follow_viewport() {
	// Outside the tree the setting is just kept; _enter_tree calls this method again once a
	// viewport is known.
	if (!is_inside_tree()) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const Viewport *current = _live_vp();
	if (follow_viewport && current != nullptr) {
		rs->canvas_set_parent(canvas, current->find_world_2d()->get_canvas(), follow_viewport_scale);
	} else {
		// An empty RID means no parent canvas, and the ratio goes back to 1.0 so that no earlier
		// follow scale stays with the canvas.
		rs->canvas_set_parent(canvas, RID(), 1.0);
	}
}

void CanvasLayer::set_follow_viewport(bool p_enable) {
	if (p_enable == follow_viewport) {
		return;
	}
	follow_viewport = p_enable;
	update_follow_viewport();
	// The visibility of follow_viewport_scale in the editor depends on this flag, so the property
	// list has to be asked for again, which runs _validate_property.
	notify_property_list_changed();
}

void CanvasLayer::set_follow_viewport_scale(float p_ratio) {
	follow_viewport_scale = p_ratio;
	// With following off this takes the branch that sends 1.0, so the new ratio waits in the field
	// until following is switched on.
	update_follow_viewport();
}

void CanvasLayer::_validate_property(PropertyInfo &p_property) const {
	if (!follow_viewport && p_property.name == StringName("follow_viewport_scale")) {
		// Hides the ratio from the editor while it has no effect, but keeps it stored with the
		// scene.
		p_property.usage = PROPERTY_USAGE_NO_EDITOR;
	}
}

// --- Viewports ---

void CanvasLayer::_forget_freed_vp() {
	if (_live_vp() == nullptr) {
		_set_vp(nullptr);
	}
}

// The pointer is compared with what the id resolves to and is not dereferenced, so the test also
// works after the viewport was freed.
Viewport *CanvasLayer::_live_vp() const {
	return vp != nullptr && ObjectDB::get_instance(vp_id) == vp ? vp : nullptr;
}

// Pointer and id have to change together: if one were set alone, _live_vp would treat the viewport
// as gone.
void CanvasLayer::_set_vp(Viewport *p_viewport) {
	vp = p_viewport;
	vp_id = p_viewport != nullptr ? p_viewport->get_instance_id() : ObjectID();
}

Size2 CanvasLayer::get_viewport_size() const {
	if (!is_inside_tree()) {
		return Size2(1, 1);
	}
	const Viewport *vp = _live_vp();
	ERR_FAIL_NULL_V_MSG(vp, Size2(1, 1), "Viewport is not initialized.");
	return vp->get_visible_rect().size;
}

// Binds the parent into a call of mark_canvas_parent_dirty on the viewport in use, so the viewport
// learns whose children were reordered. The connect on entry and the disconnect on exit both build
// their callable here; vp must be set.
Callable CanvasLayer::_canvas_parent_dirty_callable(Node *p_parent) const {
	const Variant parent = p_parent;
	const Variant *arguments[] = { &parent };
	return Callable(memnew((CallableCustomMethodPointer<Viewport, void, Node *>)(vp, &Viewport::mark_canvas_parent_dirty))).bindp(arguments, 1);
}

void CanvasLayer::_enter_tree() {
	vp->register_canvas_layer(this);
	// From here on the setters treat the canvas as attached and send their changes to the server.
	viewport = vp->get_viewport_rid();
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr) {
		rs->viewport_attach_canvas(viewport, canvas);
		// Transforms set while the layer was detached were just stored, so the current one is sent
		// now.
		rs->viewport_set_canvas_transform(viewport, canvas, transform);
	}
	update_follow_viewport();
	// Sibling layers share one connection; the viewport re-sends the stacking of the
	// whole family later, after the attach.
	if (Node *parent = get_parent()) {
		parent->connect(canvas_layer_child_order_changed(), _canvas_parent_dirty_callable(parent), CONNECT_REFERENCE_COUNTED);
		// The enter steps send no layer number or sibling index themselves; this mark makes the
		// viewport do it even if no sibling moves afterwards.
		vp->mark_canvas_parent_dirty(parent);
	}
}

void CanvasLayer::_exit_tree() {
	if (Node *parent = get_parent()) {
		// Gives back this layer's share of the reference-counted connection; siblings under the
		// same parent keep theirs.
		parent->disconnect(canvas_layer_child_order_changed(), _canvas_parent_dirty_callable(parent));
	}
	vp->unregister_canvas_layer(this);
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr) {
		rs->viewport_remove_canvas(viewport, canvas);
	}
	// Cleared after the server call above has used it; later setter calls then store without
	// sending.
	viewport = RID();
	update_follow_viewport();
}

void CanvasLayer::_notification(int32_t p_what) {
	if (p_what == NOTIFICATION_ENTER_TREE) {
		// A custom viewport freed meanwhile is passed over for the node's own.
		_set_vp(get_custom_viewport() != nullptr ? custom_viewport : get_viewport());
		// The enter steps use vp without a check, so a missing viewport has to stop here.
		ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
		_enter_tree();
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		// A viewport may have been freed while the layer was in the tree; its pointer is cleared
		// so that the check below catches it before the exit steps use it.
		_forget_freed_vp();
		ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
		_exit_tree();
	}
}

void CanvasLayer::set_custom_viewport(Node *p_viewport) {
	ERR_FAIL_NULL(p_viewport);
	RenderingServer *rs = RenderingServer::get_singleton();
	// The old viewport has to be left before the choice changes, because vp and the viewport RID
	// still name it here.
	if (is_inside_tree()) {
		if (Viewport *current = _live_vp()) {
			current->unregister_canvas_layer(this);
		}
		if (rs != nullptr && viewport.is_valid()) {
			rs->viewport_remove_canvas(viewport, canvas);
		}
		viewport = RID();
	}
	custom_viewport = Object::cast_to<Viewport>(p_viewport);
	custom_viewport_id = custom_viewport != nullptr ? custom_viewport->get_instance_id() : ObjectID();
	// Outside the tree the choice is just remembered; the next tree entry picks it up.
	if (!is_inside_tree()) {
		return;
	}
	_set_vp(custom_viewport != nullptr ? custom_viewport : get_viewport());
	ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
	vp->register_canvas_layer(this);
	viewport = vp->get_viewport_rid();
	if (rs != nullptr) {
		rs->viewport_attach_canvas(viewport, canvas);
		// Sent at once here, whereas _enter_tree leaves the stacking to the viewport.
		rs->viewport_set_canvas_stacking(viewport, canvas, layer, get_index(true));
		rs->viewport_set_canvas_transform(viewport, canvas, transform);
	}
}

Node *CanvasLayer::get_custom_viewport() const {
	if (custom_viewport == nullptr || ObjectDB::get_instance(custom_viewport_id) != custom_viewport) {
		return nullptr;
	}
	return custom_viewport;
}

// --- Script interface ---

void CanvasLayer::_bind_methods() {
	const StringName layer_class = get_class_static();
	ClassDB::bind_method("set_layer", &CanvasLayer::set_layer);
	ClassDB::bind_method("get_layer", &CanvasLayer::get_layer);
	ClassDB::bind_method("set_visible", &CanvasLayer::set_visible);
	ClassDB::bind_method("is_visible", &CanvasLayer::is_visible);
	ClassDB::bind_method("show", &CanvasLayer::show);
	ClassDB::bind_method("hide", &CanvasLayer::hide);
	ClassDB::bind_method("set_transform", &CanvasLayer::set_transform);
	ClassDB::bind_method("get_transform", &CanvasLayer::get_transform);
	ClassDB::bind_method("get_final_transform", &CanvasLayer::get_final_transform);
	ClassDB::bind_method("set_offset", &CanvasLayer::set_offset);
	ClassDB::bind_method("get_offset", &CanvasLayer::get_offset);
	ClassDB::bind_method("set_rotation", &CanvasLayer::set_rotation);
	ClassDB::bind_method("get_rotation", &CanvasLayer::get_rotation);
	ClassDB::bind_method("set_scale", &CanvasLayer::set_scale);
	ClassDB::bind_method("get_scale", &CanvasLayer::get_scale);
	ClassDB::bind_method("set_follow_viewport", &CanvasLayer::set_follow_viewport);
	ClassDB::bind_method("is_following_viewport", &CanvasLayer::is_following_viewport);
	ClassDB::bind_method("set_follow_viewport_scale", &CanvasLayer::set_follow_viewport_scale);
	ClassDB::bind_method("get_follow_viewport_scale", &CanvasLayer::get_follow_viewport_scale);
	ClassDB::bind_method("set_custom_viewport", &CanvasLayer::set_custom_viewport);
	ClassDB::bind_method("get_custom_viewport", &CanvasLayer::get_custom_viewport);
	ClassDB::bind_method("get_canvas", &CanvasLayer::get_canvas);

	ClassDB::add_signal(layer_class, MethodInfo("visibility_changed"));

	// Shortens the registrations below; setters and getters are named by the texts bound above.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, uint32_t p_usage, const char *p_setter, const char *p_getter) {
		ClassDB::add_property(layer_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), p_setter, p_getter);
	};
	ClassDB::add_property_group(layer_class, "Layer", "");
	// The range guides the editor: set_layer itself does not clamp.
	property(Variant::INT, "layer", PROPERTY_HINT_RANGE, "-128,128,1", PROPERTY_USAGE_DEFAULT, "set_layer", "get_layer");
	property(Variant::BOOL, "visible", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_visible", "is_visible");
	ClassDB::add_property_group(layer_class, "Transform", "");
	property(Variant::VECTOR2, "offset", PROPERTY_HINT_NONE, "suffix:px", PROPERTY_USAGE_DEFAULT, "set_offset", "get_offset");
	// The editor shows degrees while the setter and getter work in radians.
	property(Variant::FLOAT, "rotation", PROPERTY_HINT_RANGE, "-1080,1080,0.1,or_less,or_greater,radians_as_degrees", PROPERTY_USAGE_DEFAULT, "set_rotation", "get_rotation");
	property(Variant::VECTOR2, "scale", PROPERTY_HINT_LINK, "", PROPERTY_USAGE_DEFAULT, "set_scale", "get_scale");
	property(Variant::TRANSFORM2D, "transform", PROPERTY_HINT_NONE, "suffix:px", PROPERTY_USAGE_DEFAULT, "set_transform", "get_transform");
	ClassDB::add_property_group(layer_class, "", "");
	// With no usage flags this property is neither saved with the scene nor shown in the editor,
	// but scripts can still reach it.
	property(Variant::OBJECT, "custom_viewport", PROPERTY_HINT_RESOURCE_TYPE, "Viewport", PROPERTY_USAGE_NONE, "set_custom_viewport", "get_custom_viewport");
	ClassDB::add_property_group(layer_class, "Follow Viewport", "follow_viewport");
	property(Variant::BOOL, "follow_viewport_enabled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_follow_viewport", "is_following_viewport");
	property(Variant::FLOAT, "follow_viewport_scale", PROPERTY_HINT_RANGE, "0.001,1000,0.001,or_greater,or_less", PROPERTY_USAGE_DEFAULT, "set_follow_viewport_scale", "get_follow_viewport_scale");
}

CanvasLayer::CanvasLayer() {
	// Without a rendering server the canvas stays an invalid RID, which the destructor takes as
	// nothing to free.
	if (RenderingServer::get_singleton() != nullptr) {
		canvas = RenderingServer::get_singleton()->canvas_create();
	}
}

CanvasLayer::~CanvasLayer() {
	if (!canvas.is_valid()) {
		return;
	}
	// A canvas that was created must be freed through the server, so the server has to outlive the
	// layer.
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free_rid(canvas);
}
