// SubViewport: sizes, the update and clear policies, activation with the tree, and its
// script interface.

#include "scene/main/sub_viewport.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "servers/rendering_server.h"

// Passes the size, update policy and clear policy of an off-screen viewport on to the rendering
// server. Both sizes travel through one base-class call, set_size_internal(), so each size setter
// hands back the current value of the one it does not change. The policies are kept in the node
// and sent straight to the server when there is one. Entering and leaving the tree only switches
// the viewport on and off there, so sizes and policies can be set at any time.
VARIANT_ENUM_CAST(SubViewport::ClearMode);
// These casts let the bound setters and getters carry the enums through Variant, so they have to
// precede _bind_methods().
VARIANT_ENUM_CAST(SubViewport::UpdateMode);

void SubViewport::apply_size(const Vector2i &p_size, bool p_force) {
	(void)p_force; // Only a stretching parent container refuses an unforced size.
	// The current 2D override goes back in unchanged, so resizing does not reset it.
	set_size_internal(p_size, get_size_2d_override_internal(), true);
}

void SubViewport::set_size_2d_override(const Vector2i &p_size) {
	// The mirror image of apply_size(): the render size is kept and only the override changes.
	set_size_internal(get_effective_size(), p_size, true);
}

void SubViewport::set_size_2d_override_stretch(bool p_enable) {
	if (p_enable == size_2d_override_stretch) {
		return;
	}
	// Stored before the call below, so that whatever asks is_size_2d_override_stretch_enabled()
	// during it gets the new answer. The two sizes passed are the current ones; the flag alone is
	// what changed.
	size_2d_override_stretch = p_enable;
	set_size_internal(get_effective_size(), get_size_2d_override_internal(), true);
}

void SubViewport::set_update_mode(UpdateMode p_mode) {
	// There is no early return for an equal value: nothing here resets update_mode after
	// UPDATE_ONCE, so such a test would swallow a second request for a single update.
	update_mode = p_mode;
	if (RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->viewport_set_update_mode(get_viewport_rid(), RS::ViewportUpdateMode(p_mode));
	}
}

void SubViewport::set_clear_mode(ClearMode p_mode) {
	// Sent again even when unchanged, for the same reason: CLEAR_MODE_ONCE can be requested
	// repeatedly.
	clear_mode = p_mode;
	if (RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->viewport_set_clear_mode(get_viewport_rid(), RS::ViewportClearMode(p_mode));
	}
}

Transform2D SubViewport::get_screen_transform_internal(bool p_absolute_position) const {
	(void)p_absolute_position;
	// Prints on the first call only; later calls return the same kind of result silently.
	WARN_PRINT_ONCE("SubViewport is not a child of a SubViewportContainer. get_screen_transform doesn't return the actual screen position.");
	return get_final_transform();
}

// While subwindows are embedded, popups live in this viewport's own coordinates and need no
// transform. Otherwise the result equals that of get_screen_transform_internal(), without its
// warning.
Transform2D SubViewport::get_popup_anchor_transform() const {
	if (is_embedding_subwindows()) {
		return Transform2D();
	}
	return get_final_transform();
}

Viewport *SubViewport::get_container_root_viewport() const {
	// The search ends at this viewport. The cast is needed because the method is const but returns
	// a mutable pointer to the same node.
	return const_cast<SubViewport *>(this);
}

// Being active is separate from the update mode: a viewport set to UPDATE_ALWAYS is still switched
// off in the server once it leaves the tree.
void SubViewport::_notification(int32_t p_what) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs == nullptr) {
		return;
	}
	if (p_what == NOTIFICATION_ENTER_TREE) {
		rs->viewport_set_active(get_viewport_rid(), true);
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		rs->viewport_set_active(get_viewport_rid(), false);
	}
}

void SubViewport::_bind_methods() {
	const StringName sub_viewport_class = get_class_static();
	ClassDB::bind_method("set_size", &SubViewport::set_size);
	ClassDB::bind_method("get_size", &SubViewport::get_size);
	ClassDB::bind_method("set_size_2d_override", &SubViewport::set_size_2d_override);
	ClassDB::bind_method("get_size_2d_override", &SubViewport::get_size_2d_override);
	ClassDB::bind_method("set_size_2d_override_stretch", &SubViewport::set_size_2d_override_stretch);
	ClassDB::bind_method("is_size_2d_override_stretch_enabled", &SubViewport::is_size_2d_override_stretch_enabled);
	ClassDB::bind_method("set_update_mode", &SubViewport::set_update_mode);
	ClassDB::bind_method("get_update_mode", &SubViewport::get_update_mode);
	ClassDB::bind_method("set_clear_mode", &SubViewport::set_clear_mode);
	ClassDB::bind_method("get_clear_mode", &SubViewport::get_clear_mode);

	ClassDB::add_property(sub_viewport_class, PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ClassDB::add_property(sub_viewport_class, PropertyInfo(Variant::VECTOR2I, "size_2d_override", PROPERTY_HINT_NONE, "suffix:px"), "set_size_2d_override", "get_size_2d_override");
	ClassDB::add_property(sub_viewport_class, PropertyInfo(Variant::BOOL, "size_2d_override_stretch"), "set_size_2d_override_stretch", "is_size_2d_override_stretch_enabled");
	ClassDB::add_property_group(sub_viewport_class, "Render Target", "render_target_");
	// The labels match the enum by position, so "Next Frame", at index 2, selects CLEAR_MODE_ONCE.
	// Reordering either list alone would make the inspector set the wrong mode; the same holds for
	// the update modes below.
	ClassDB::add_property(sub_viewport_class, PropertyInfo(Variant::INT, "render_target_clear_mode", PROPERTY_HINT_ENUM, "Always,Never,Next Frame"), "set_clear_mode", "get_clear_mode");
	ClassDB::add_property(sub_viewport_class, PropertyInfo(Variant::INT, "render_target_update_mode", PROPERTY_HINT_ENUM, "Disabled,Once,When Visible,When Parent Visible,Always"), "set_update_mode", "get_update_mode");

// The name is stringized from the identifier, so the script constant and the C++ one cannot drift
// apart: UPDATE_ONCE is bound as "UPDATE_ONCE" with the value 1.
#define VEXON_SUB_VIEWPORT_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(sub_viewport_class, m_enum, #m_name, m_name)
	VEXON_SUB_VIEWPORT_CONSTANT("ClearMode", CLEAR_MODE_ALWAYS);
	VEXON_SUB_VIEWPORT_CONSTANT("ClearMode", CLEAR_MODE_NEVER);
	VEXON_SUB_VIEWPORT_CONSTANT("ClearMode", CLEAR_MODE_ONCE);
	VEXON_SUB_VIEWPORT_CONSTANT("UpdateMode", UPDATE_DISABLED);
	VEXON_SUB_VIEWPORT_CONSTANT("UpdateMode", UPDATE_ONCE);
	VEXON_SUB_VIEWPORT_CONSTANT("UpdateMode", UPDATE_WHEN_VISIBLE);
	VEXON_SUB_VIEWPORT_CONSTANT("UpdateMode", UPDATE_WHEN_PARENT_VISIBLE);
	VEXON_SUB_VIEWPORT_CONSTANT("UpdateMode", UPDATE_ALWAYS);
#undef VEXON_SUB_VIEWPORT_CONSTANT
}

SubViewport::SubViewport() {
	// Gives the server the initial size at construction, before any setter has run. The base
	// constructor has finished by now, so its RID and size can be read.
	const Vector2i size = get_effective_size();
	if (RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->viewport_set_size(get_viewport_rid(), size.x, size.y);
	}
}
