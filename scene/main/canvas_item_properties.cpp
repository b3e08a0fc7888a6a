// CanvasItem: the appearance it forwards to its server item, the texture filter and repeat
// with their inheritance down the branch, per-instance shader parameters exposed as
// properties, and the conversions between the item's space, its canvas, its viewport and the
// screen.
//
// Texture settings are resolved into cached effective values: a child set to "parent node"
// copies its parent's last resolved value, so a change walks down only the inheriting part
// of the branch and no lookup climbs the tree at draw time.

#include "scene/main/canvas_item.h"

#include "core/input/input_event.h"
#include "core/string/ustring.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering_server.h"

namespace {
// Keeps a canvas item's fields and its rendering server counterpart in step: the appearance
// setters store a value, then send it under canvas_item. Texture settings take a longer path that
// needs the tree: resolve against the parent, send, then recurse into the children that inherit.
// Instance shader parameters arrive through the dynamic property hooks, which strip a name prefix
// and share one setter and one getter with direct callers. The space conversions combine the
// canvas layer's or viewport's transform with the item's global transform, and the mouse, point
// and event helpers invert the result.
const char *const canvas_item_instance_parameter_prefix = "instance_shader_parameters/";
// Compared by name through is_class(), so the class's header is not needed here.
const char *const canvas_item_class_canvas_group = "CanvasGroup";
} // namespace

// --- Appearance ---

void CanvasItem::set_modulate(const Color &p_modulate) {
	// An unchanged value returns early and spares the server a call.
	if (modulate == p_modulate) {
		return;
	}
	modulate = p_modulate;
	RenderingServer::get_singleton()->canvas_item_set_modulate(canvas_item, modulate);
}

void CanvasItem::set_self_modulate(const Color &p_self_modulate) {
	if (self_modulate == p_self_modulate) {
		return;
	}
	self_modulate = p_self_modulate;
	RenderingServer::get_singleton()->canvas_item_set_self_modulate(canvas_item, self_modulate);
}

void CanvasItem::set_light_mask(int32_t p_light_mask) {
	if (light_mask == p_light_mask) {
		return;
	}
	light_mask = p_light_mask;
	RenderingServer::get_singleton()->canvas_item_set_light_mask(canvas_item, light_mask);
}

void CanvasItem::set_visibility_layer(uint32_t p_visibility_layer) {
	visibility_layer = p_visibility_layer;
	RenderingServer::get_singleton()->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
}

void CanvasItem::set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable) {
	// Bits run from 0 to 31; shifting a 32-bit value by 32 or more would be undefined. With mask
	// 1, enabling bit 3 gives 1 | 8 = 9, and disabling it again gives 1.
	ERR_FAIL_UNSIGNED_INDEX(p_visibility_layer, 32);
	if (p_enable) {
		set_visibility_layer(visibility_layer | (uint32_t(1) << p_visibility_layer));
	} else {
		set_visibility_layer(visibility_layer & ~(uint32_t(1) << p_visibility_layer));
	}
}

bool CanvasItem::get_visibility_layer_bit(uint32_t p_visibility_layer) const {
	ERR_FAIL_UNSIGNED_INDEX_V(p_visibility_layer, 32, false);
	return (visibility_layer & (uint32_t(1) << p_visibility_layer)) != 0;
}

void CanvasItem::set_z_index(int32_t p_z) {
	// A value outside the server's range is refused, not clamped, so the previous z index stays in
	// force.
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN);
	ERR_FAIL_COND(p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	z_index = p_z;
	RenderingServer::get_singleton()->canvas_item_set_z_index(canvas_item, z_index);
}

// Climbs the parents, adding z indices until it meets an item that is not relative or has no
// parent item. For z 2 under a relative 3 under a root of 1 the result is 6; if the middle item is
// absolute, it is 5. The sum is not clamped to the range that set_z_index() enforces.
int32_t CanvasItem::get_accumulated_z_index() const {
	const CanvasItem *parent_item = get_parent_item();
	if (z_as_relative && parent_item != nullptr) {
		return z_index + parent_item->get_accumulated_z_index();
	}
	return z_index;
}

void CanvasItem::set_z_as_relative(bool p_enabled) {
	if (z_as_relative == p_enabled) {
		return;
	}
	z_as_relative = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_z_as_relative_to_parent(canvas_item, p_enabled);
}

void CanvasItem::set_y_sort_enabled(bool p_enabled) {
	y_sort_enabled = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_sort_children_by_y(canvas_item, y_sort_enabled);
}

bool CanvasItem::is_y_sort_enabled() const {
	return y_sort_enabled;
}

void CanvasItem::set_draw_behind_parent(bool p_enable) {
	if (show_behind_parent == p_enable) {
		return;
	}
	show_behind_parent = p_enable;
	RenderingServer::get_singleton()->canvas_item_set_draw_behind_parent(canvas_item, show_behind_parent);
}

void CanvasItem::set_material(const Ref<Material> &p_material) {
	material = p_material;
	// A null material is sent as an empty RID, which clears the one the server held.
	RenderingServer::get_singleton()->canvas_item_set_material(canvas_item, material.is_valid() ? material->get_rid() : RID());
	// Another material can bring other instance shader parameters, and those are part of this
	// item's property list.
	notify_property_list_changed();
}

void CanvasItem::set_use_parent_material(bool p_use) {
	use_parent_material = p_use;
	RenderingServer::get_singleton()->canvas_item_set_use_parent_material(canvas_item, p_use);
}

void CanvasItem::set_clip_children_mode(ClipChildrenMode p_clip_mode) {
	// A negative mode has no server value either.
	ERR_FAIL_COND(p_clip_mode < CLIP_CHILDREN_DISABLED);
	ERR_FAIL_COND(p_clip_mode >= CLIP_CHILDREN_MAX);
	if (clip_children == p_clip_mode) {
		return;
	}
	// Stored before the class test, so a canvas group remembers its mode although the server is
	// not told of it.
	clip_children = p_clip_mode;
	// A canvas group clips by its own rules.
	if (is_class(canvas_item_class_canvas_group)) {
		return;
	}
	// The cast relies on ClipChildrenMode and the server's CanvasGroupMode having the same numeric
	// values in the same order.
	RenderingServer::get_singleton()->canvas_item_set_canvas_group_mode(canvas_item, RenderingServer::CanvasGroupMode(clip_children), 5.0, false, 0.0, false);
}

// --- Texture filter and repeat ---

void CanvasItem::resolve_texture_filter() {
	// The parent and its resolved value count only inside the tree; outside it the cached value
	// stays as it was.
	if (!is_inside_tree()) {
		return;
	}
	if (texture_filter != TEXTURE_FILTER_PARENT_NODE) {
		effective_texture_filter = int32_t(texture_filter);
		return;
	}
	// Looks at the direct parent only: a plain node in between, or top_level, ends the inheritance
	// and gives the server default. The parent's cached value is read as it stands, so the parent
	// must have been resolved before its children.
	const CanvasItem *parent_item = top_level ? nullptr : Object::cast_to<CanvasItem>(get_parent());
	effective_texture_filter = parent_item != nullptr ? parent_item->effective_texture_filter : int32_t(RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);
}

void CanvasItem::resolve_texture_repeat() {
	if (!is_inside_tree()) {
		return;
	}
	if (texture_repeat != TEXTURE_REPEAT_PARENT_NODE) {
		effective_texture_repeat = int32_t(texture_repeat);
		return;
	}
	const CanvasItem *parent_item = top_level ? nullptr : Object::cast_to<CanvasItem>(get_parent());
	effective_texture_repeat = parent_item != nullptr ? parent_item->effective_texture_repeat : int32_t(RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT);
}

// Resolves and sends this item's filter, then repeats that for the inheriting children if
// p_propagate is set. The item must resolve first because each child copies its cached value. Take
// A over B over C over D, where C has its own filter and the others inherit: a change on A reaches
// B and stops at C, and D is rightly left alone since it follows C.
void CanvasItem::texture_filter_changed(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	resolve_texture_filter();
	apply_texture_filter(effective_texture_filter);
	if (p_propagate && child_items != nullptr) {
		for (CanvasItem *child : *child_items) {
			// These are the same conditions under which resolve_texture_filter() takes the
			// parent's value, so the two have to change together.
			if (!child->top_level && child->texture_filter == TEXTURE_FILTER_PARENT_NODE) {
				child->texture_filter_changed(true);
			}
		}
	}
}

// Same top-down walk as texture_filter_changed(), with the repeat setting deciding which children
// follow.
void CanvasItem::texture_repeat_changed(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	resolve_texture_repeat();
	apply_texture_repeat(effective_texture_repeat);
	if (p_propagate && child_items != nullptr) {
		for (CanvasItem *child : *child_items) {
			if (!child->top_level && child->texture_repeat == TEXTURE_REPEAT_PARENT_NODE) {
				child->texture_repeat_changed(true);
			}
		}
	}
}

void CanvasItem::apply_texture_filter(int32_t p_server_filter) {
	// The cached integer is cast straight to the server's enum, so the item's enum values must
	// match the server's numerically.
	RenderingServer::get_singleton()->canvas_item_set_default_texture_filter(canvas_item, RenderingServer::CanvasItemTextureFilter(p_server_filter));
	queue_redraw();
}

void CanvasItem::apply_texture_repeat(int32_t p_server_repeat) {
	RenderingServer::get_singleton()->canvas_item_set_default_texture_repeat(canvas_item, RenderingServer::CanvasItemTextureRepeat(p_server_repeat));
	queue_redraw();
}

void CanvasItem::set_texture_filter(TextureFilter p_texture_filter) {
	ERR_FAIL_INDEX(p_texture_filter, TEXTURE_FILTER_MAX);
	if (texture_filter == p_texture_filter) {
		return;
	}
	texture_filter = p_texture_filter;
	// Outside the tree this call returns at once: the choice is stored, but the server learns of
	// it only when texture_filter_changed() runs inside the tree.
	texture_filter_changed(true);
	notify_property_list_changed();
}

void CanvasItem::set_texture_repeat(TextureRepeat p_texture_repeat) {
	ERR_FAIL_INDEX(p_texture_repeat, TEXTURE_REPEAT_MAX);
	if (texture_repeat == p_texture_repeat) {
		return;
	}
	texture_repeat = p_texture_repeat;
	texture_repeat_changed(true);
	notify_property_list_changed();
}

// Refreshes the cache before answering, hence not const. Just one level is refreshed, from the
// parent's cached value; outside the tree the last resolved value is returned.
int32_t CanvasItem::get_effective_texture_filter() {
	resolve_texture_filter();
	return effective_texture_filter;
}

int32_t CanvasItem::get_effective_texture_repeat() {
	resolve_texture_repeat();
	return effective_texture_repeat;
}

// --- Instance shader parameters ---

void CanvasItem::set_instance_shader_parameter(const StringName &p_name, const Variant &p_value) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (p_value.get_type() == Variant::NIL) {
		// Nil means "back to the default": the server receives the shader's default value, and
		// erasing the entry makes _get_property_list() report the parameter as not overridden.
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item, p_name));
		instance_shader_parameters.erase(p_name);
		return;
	}
	// The map keeps the value as given, so a resource in it stays referenced while the server
	// holds just its RID.
	instance_shader_parameters[p_name] = p_value;
	if (p_value.get_type() == Variant::OBJECT) {
		// The server knows resources (textures) by their RID.
		const Resource *resource = Object::cast_to<Resource>(p_value.get_live_object());
		// An object that is gone or is not a resource becomes an empty RID.
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, resource != nullptr ? Variant(resource->get_rid()) : Variant(RID()));
	} else {
		rs->canvas_item_set_instance_shader_parameter(canvas_item, p_name, p_value);
	}
}

Variant CanvasItem::get_instance_shader_parameter(const StringName &p_name) const {
	// The value comes from the server, not from instance_shader_parameters, so a parameter without
	// an override here can still be answered.
	return RenderingServer::get_singleton()->canvas_item_get_instance_shader_parameter(canvas_item, p_name);
}

// Turns "instance_shader_parameters/tint" into "tint" and remembers the result, so repeated
// property access skips the string work. Names without the prefix give an empty name and are not
// cached, which keeps unrelated property lookups from filling the map.
StringName CanvasItem::get_instance_parameter_name(const StringName &p_property) const {
	if (const StringName *cached = instance_parameter_names.getptr(p_property)) {
		return *cached;
	}
	const String name = p_property;
	if (!name.begins_with(canvas_item_instance_parameter_prefix)) {
		return StringName();
	}
	const StringName parameter = name.substr(String(canvas_item_instance_parameter_prefix).length());
	instance_parameter_names[p_property] = parameter;
	return parameter;
}

bool CanvasItem::_set(const StringName &p_name, const Variant &p_value) {
	const StringName parameter = get_instance_parameter_name(p_name);
	if (parameter.is_empty()) {
		// False tells the object system that the property is not handled here. Any name after the
		// prefix is accepted, whether or not the shader declares it.
		return false;
	}
	set_instance_shader_parameter(parameter, p_value);
	return true;
}

bool CanvasItem::_get(const StringName &p_name, Variant &r_ret) const {
	const StringName parameter = get_instance_parameter_name(p_name);
	if (parameter.is_empty()) {
		return false;
	}
	r_ret = get_instance_shader_parameter(parameter);
	return true;
}

void CanvasItem::_get_property_list(List<PropertyInfo> *p_list) const {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs == nullptr) {
		return;
	}
	List<PropertyInfo> parameters;
	rs->canvas_item_get_instance_shader_parameter_list(canvas_item, &parameters);
	// Iterates by copy because usage and name are rewritten before the entry is handed on.
	for (PropertyInfo info : parameters) {
		const bool has_default = rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item, info.name).get_type() != Variant::NIL;
		if (instance_shader_parameters.has(info.name)) {
			// Overridden parameters get the storage flag and are saved with the scene; the others
			// are shown in the editor only. Those with a default are also checkable, and the check
			// mark shows whether an override exists.
			info.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_STORAGE;
			if (has_default) {
				info.usage |= PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED;
			}
		} else {
			info.usage = PROPERTY_USAGE_EDITOR;
			if (has_default) {
				info.usage |= PROPERTY_USAGE_CHECKABLE;
			}
		}
		// The prefix goes on last, since the default lookup and the override map above use the
		// bare name. It is the same prefix get_instance_parameter_name() strips, so listed names
		// lead back to _set() and _get().
		info.name = canvas_item_instance_parameter_prefix + String(info.name);
		p_list->push_back(info);
	}
}

void CanvasItem::_validate_property(PropertyInfo &p_property) const {
	if (clip_children_hidden && p_property.name == "clip_children") {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

// --- Where the item is ---

int32_t CanvasItem::get_canvas_layer_index() const {
	return canvas_layer != nullptr ? canvas_layer->get_layer() : 0;
}

ObjectID CanvasItem::get_canvas_layer_id() const {
	return canvas_layer != nullptr ? canvas_layer->get_instance_id() : ObjectID();
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
	if (canvas_layer != nullptr) {
		// Transforms apply from right to left: item to canvas first, then canvas to viewport. A
		// canvas layer replaces the viewport's canvas transform, and outside the tree the global
		// transform is all there is.
		return canvas_layer->get_final_transform() * get_global_transform();
	}
	if (is_inside_tree()) {
		return get_viewport()->get_canvas_transform() * get_global_transform();
	}
	return get_global_transform();
}

Transform2D CanvasItem::get_screen_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	return get_viewport()->get_screen_transform_internal(false) * get_global_transform_with_canvas();
}

Transform2D CanvasItem::get_canvas_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	if (canvas_layer != nullptr) {
		return canvas_layer->get_final_transform();
	}
	// Climbs through parent items until one has a canvas layer or the chain of canvas items ends,
	// where the viewport's canvas transform applies.
	if (const CanvasItem *parent_item = Object::cast_to<CanvasItem>(get_parent())) {
		return parent_item->get_canvas_transform();
	}
	return get_viewport()->get_canvas_transform();
}

Transform2D CanvasItem::get_viewport_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	const Viewport *viewport = get_viewport();
	if (canvas_layer != nullptr) {
		// Maps canvas coordinates through the viewport's final transform; the item's own transform
		// is not included.
		return viewport->get_final_transform() * canvas_layer->get_final_transform();
	}
	return viewport->get_final_transform() * viewport->get_canvas_transform();
}

Rect2 CanvasItem::get_viewport_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	return get_viewport()->get_visible_rect();
}

RID CanvasItem::get_viewport_rid() const {
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	return get_viewport()->get_viewport_rid();
}

RID CanvasItem::get_canvas() const {
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	if (canvas_layer != nullptr) {
		return canvas_layer->get_canvas();
	}
	const Ref<World2D> world = get_viewport()->find_world_2d();
	// A viewport may have no 2D world, and the canvas is then an empty RID.
	return world.is_valid() ? world->get_canvas() : RID();
}

Ref<World2D> CanvasItem::get_world_2d() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Ref<World2D>());
	const CanvasItem *item = this;
	// Climbs to the topmost canvas item, stopping early at a top_level one, and asks that item's
	// viewport for the world.
	while (!item->top_level && Object::cast_to<CanvasItem>(item->get_parent()) != nullptr) {
		item = Object::cast_to<CanvasItem>(item->get_parent());
	}
	const Viewport *viewport = item->get_viewport();
	return viewport != nullptr ? viewport->find_world_2d() : Ref<World2D>();
}

Vector2 CanvasItem::get_global_mouse_position() const {
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	// Undoes the canvas transform. With the canvas shifted by (100, 0), a mouse at (150, 20) in
	// the viewport is at (50, 20) on the canvas.
	return get_canvas_transform().affine_inverse().xform(get_viewport()->get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	// Goes one step further, from canvas to item: for an unrotated, unscaled item at (30, 10), the
	// (50, 20) above becomes (20, 10).
	return get_global_transform().affine_inverse().xform(get_global_mouse_position());
}

Vector2 CanvasItem::make_canvas_position_local(const Vector2 &screen_point) const {
	ERR_FAIL_COND_V(!is_inside_tree(), screen_point);
	// Both steps are joined and inverted once, so the point goes from viewport to item space
	// directly. Outside the tree it is returned unchanged.
	const Transform2D local = get_canvas_transform() * get_global_transform();
	return local.affine_inverse().xform(screen_point);
}

Ref<InputEvent> CanvasItem::make_input_local(const Ref<InputEvent> &p_event) const {
	// A null event comes back as null, and outside the tree the event is returned untransformed.
	ERR_FAIL_COND_V(p_event.is_null(), p_event);
	ERR_FAIL_COND_V(!is_inside_tree(), p_event);
	const Transform2D local = get_canvas_transform() * get_global_transform();
	return p_event->xformed_by(local.affine_inverse());
}
