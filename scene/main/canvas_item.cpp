// CanvasItem: life in the tree, visibility, transforms, redraw and draw order.

#include "scene/main/canvas_item.h"

#include "scene/main/canvas_layer.h"
#include "scene/main/viewport.h"
#include "servers/rendering_server.h"

CanvasItem *CanvasItem::current_item_drawn = nullptr;

void CanvasItem::update_draw_order() {
	if (canvas_item.is_valid() && get_parent() != nullptr) {
		RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, get_index(true));
	}
}

void CanvasItem::_notification(int32_t p_what) {
	(void)p_what;
}

void CanvasItem::physics_interpolated_changed() {}
void CanvasItem::on_top_level_changed() {}
void CanvasItem::on_parent_top_level_changed() {
	on_top_level_changed();
}
void CanvasItem::apply_texture_repeat(int32_t p_server_repeat) {
	(void)p_server_repeat;
}
void CanvasItem::apply_texture_filter(int32_t p_server_filter) {
	(void)p_server_filter;
}
void CanvasItem::set_light_mask(int32_t p_light_mask) {
	light_mask = p_light_mask;
}
void CanvasItem::set_self_modulate(const Color &p_self_modulate) {
	self_modulate = p_self_modulate;
}
void CanvasItem::set_z_index(int32_t p_z) {
	z_index = p_z;
}
void CanvasItem::set_y_sort_enabled(bool p_enabled) {
	y_sort_enabled = p_enabled;
}
bool CanvasItem::is_y_sort_enabled() const {
	return y_sort_enabled;
}
Transform2D CanvasItem::get_transform() const {
	return Transform2D();
}
Transform2D CanvasItem::get_global_transform() const {
	return global_transform;
}
Transform2D CanvasItem::peek_global_transform() const {
	return global_transform;
}
Transform2D CanvasItem::get_global_transform_with_canvas() const {
	return get_global_transform();
}
Transform2D CanvasItem::get_screen_transform() const {
	return get_global_transform_with_canvas();
}
void CanvasItem::set_material(const Ref<Material> &p_material) {
	material = p_material;
}
void CanvasItem::set_use_parent_material(bool p_use) {
	use_parent_material = p_use;
}
void CanvasItem::set_texture_filter(TextureFilter p_texture_filter) {
	texture_filter = p_texture_filter;
}
void CanvasItem::set_texture_repeat(TextureRepeat p_texture_repeat) {
	texture_repeat = p_texture_repeat;
}
Rect2 CanvasItem::get_anchoring_rect() const {
	return Rect2();
}

void CanvasItem::set_visible(bool p_visible) {
	visible = p_visible;
}
void CanvasItem::parent_visibility_changed(bool p_parent_visible) {
	parent_visible = p_parent_visible;
}
CanvasItem *CanvasItem::get_parent_item() const {
	return top_level ? nullptr : Object::cast_to<CanvasItem>(get_parent());
}
void CanvasItem::propagate_transform_dirty(CanvasItem *p_item) {
	(void)p_item;
}
void CanvasItem::notify_transform_changed() {}
void CanvasItem::set_notify_transform(bool p_enable) {
	notify_transform = p_enable;
}
void CanvasItem::set_as_top_level(bool p_top_level) {
	top_level = p_top_level;
}
void CanvasItem::item_rect_changed(bool p_size_changed) {
	(void)p_size_changed;
}
void CanvasItem::queue_redraw() {
	redraw_pending = true;
}

Transform2D CanvasItem::get_canvas_transform() const {
	if (!is_inside_tree()) {
		return Transform2D();
	}
	if (const CanvasLayer *layer = canvas_layer) {
		return layer->get_final_transform();
	}
	const Viewport *viewport = get_viewport();
	return viewport != nullptr ? viewport->get_canvas_transform() : Transform2D();
}

CanvasItem::CanvasItem() :
	transform_change_link(this) {
	if (RenderingServer::get_singleton() != nullptr) {
		canvas_item = RenderingServer::get_singleton()->canvas_item_create();
	}
}

CanvasItem::~CanvasItem() {
	if (canvas_item.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(canvas_item);
	}
	if (child_items != nullptr) {
		memdelete(child_items);
	}
}

void CanvasItem::_bind_methods() {}
void CanvasItem::_register_compatibility_methods() {}
bool CanvasItem::_set(const StringName &p_name, const Variant &p_value) {
	(void)p_name;
	(void)p_value;
	return false;
}
bool CanvasItem::_get(const StringName &p_name, Variant &r_ret) const {
	(void)p_name;
	(void)r_ret;
	return false;
}
void CanvasItem::_get_property_list(List<PropertyInfo> *p_list) const {
	(void)p_list;
}
void CanvasItem::_validate_property(PropertyInfo &p_property) const {
	(void)p_property;
}
