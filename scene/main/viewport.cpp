// Viewport core: construction and destruction, entering and leaving the tree, the size
// setter of the concrete kinds, the transforms, canvas draw order, texture paths, and the
// worlds, cameras and audio listeners.
//
// A viewport owns its rendering-server viewport from construction to destruction; entering
// the tree only attaches it (to its parent's server viewport, to the canvas of its
// effective 2D world and the scenario of its effective 3D world), leaving detaches it. The
// effective worlds are found up the chain of enclosing viewports, so a sub-tree moved under
// another viewport draws into that viewport's worlds unless it has its own.
//
// Settings that live in the server are held twice: the field answers the getter, the
// server gets each change (see viewport_rendering.cpp).

#include "scene/main/viewport.h"

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/object_db.h"
#include "scene/2d/audio_listener_2d.h"
#include "scene/2d/camera_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/node_3d.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h" // The GUI record holds the tooltip timer.
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "servers/rendering_server.h"

// Defined in this source because destroying the record releases its `Ref<SceneTreeTimer>`, which
// needs the full class; the header only forward-declares it.
Viewport::GUI::GUI() {}
Viewport::GUI::~GUI() {}

namespace {
// Null when no rendering server exists. Callers test for that, so a viewport still works as a
// plain node and keeps its settings in the fields.
RenderingServer *viewport_rs() {
	return RenderingServer::get_singleton();
}

// Connecting and disconnecting each build a new callable here. Disconnecting therefore relies on
// two callables with the same object and method comparing equal.
Callable viewport_own_world_3d_changed_callable(Viewport *p_viewport) {
	return Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(p_viewport, &Viewport::_own_world_3d_changed)));
}

// The instance id keeps the groups of different viewports apart: prefix "_vp_input" and id 42 give
// "_vp_input42", so an event dispatched to one viewport's group does not reach the nodes of
// another.
StringName viewport_group_name(const char *p_prefix, ObjectID p_id) {
	return StringName(String(p_prefix) + uitos(uint64_t(p_id)));
}
} // namespace

// --- Construction and destruction ---

Viewport::Viewport() {
	// A viewport starts with a 2D world of its own. `set_world_2d` swaps a null argument for a
	// fresh world, which is why the destructor can use `world_2d` without a null check.
	world_2d.instantiate();
	world_2d->register_viewport(this);

	RenderingServer *rs = viewport_rs();
	if (rs != nullptr) {
		viewport_rid = rs->viewport_create();
		texture_rid = rs->viewport_get_texture(viewport_rid);
	}

	default_texture.instantiate();
	// A plain back pointer, not a reference. The texture can outlive the viewport when someone
	// else holds it, so the destructor resets this pointer in every texture listed in
	// `viewport_textures`.
	default_texture->vp = this;
	viewport_textures.insert(default_texture.ptr());
	if (rs != nullptr) {
		default_texture->proxy = rs->texture_proxy_create(texture_rid);
	}

	canvas_layers.insert(nullptr);

	if (rs != nullptr) {
		rs->viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits);
	}
	// Marked unset so that each quadrant's first value reaches the server.
	for (PositionalShadowAtlasQuadrantSubdiv &subdiv : positional_shadow_atlas_quadrant_subdiv) {
		subdiv = SHADOW_ATLAS_QUADRANT_SUBDIV_MAX;
	}
	set_positional_shadow_atlas_quadrant_subdiv(0, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(1, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(2, SHADOW_ATLAS_QUADRANT_SUBDIV_16);
	set_positional_shadow_atlas_quadrant_subdiv(3, SHADOW_ATLAS_QUADRANT_SUBDIV_64);
	if (rs != nullptr) {
		rs->viewport_set_mesh_lod_threshold(viewport_rid, mesh_lod_threshold);
	}

	// The groups depend only on the instance id, which does not change, so the names are built
	// once and stay valid through every tree entry and exit.
	const ObjectID id = get_instance_id();
	input_group = viewport_group_name("_vp_input", id);
	unhandled_input_group = viewport_group_name("_vp_unhandled_input", id);
	shortcut_input_group = viewport_group_name("_vp_shortcut_input", id);
	unhandled_key_input_group = viewport_group_name("_vp_unhandled_key_input", id);

	// Settings not defined yet (tools without the rendering server or the GUI settings)
	// leave the initial values.
	const auto setting = [](const char *p_name, const Variant &p_default) -> Variant {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		return settings != nullptr && settings->has_setting(p_name) ? settings->get_setting_with_override(p_name) : p_default;
	};
	// Each call passes the field's current value as the default, so an undefined setting writes
	// back what was already there. The setters also forward to `viewport_rid`, so this block has
	// to come after the server viewport is created.
	gui.tooltip_delay = double(setting("gui/timers/tooltip_delay_sec", gui.tooltip_delay));
	set_scaling_3d_mode(Scaling3DMode(int32_t(setting("rendering/scaling_3d/mode", int32_t(scaling_3d_mode)))));
	set_scaling_3d_scale(float(setting("rendering/scaling_3d/scale", scaling_3d_scale)));
	set_fsr_sharpness(float(setting("rendering/scaling_3d/fsr_sharpness", fsr_sharpness)));
	set_texture_mipmap_bias(float(setting("rendering/textures/default_filters/texture_mipmap_bias", texture_mipmap_bias)));
	set_anisotropic_filtering_level(AnisotropicFiltering(int32_t(setting("rendering/textures/default_filters/anisotropic_filtering_level", int32_t(anisotropic_filtering_level)))));

	if (rs != nullptr) {
		rs->viewport_set_sdf_oversize_and_scale(viewport_rid, RS::ViewportSDFOversize(sdf_oversize), RS::ViewportSDFScale(sdf_scale));
	}
	set_physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_ON);
}

Viewport::~Viewport() {
	// Textures held elsewhere survive this viewport. Clearing `vp` lets them see that their source
	// is gone instead of following a dangling pointer.
	for (ViewportTexture *texture : viewport_textures) {
		texture->vp = nullptr;
	}
	world_2d->unregister_viewport(this);
	// The change connection exists exactly while both worlds are valid: an own world made without
	// an assigned `world_3d` has nothing to listen to. The same pair of conditions guards the
	// disconnects in `set_world_3d` and `set_use_own_world_3d`.
	if (own_world_3d.is_valid() && world_3d.is_valid()) {
		world_3d->disconnect_changed(viewport_own_world_3d_changed_callable(this));
	}
	// Windows remove themselves before they go; a window still listed (shown here from
	// outside this viewport's sub-tree) forgets it, and its frame goes with the viewport.
	for (const SubWindow &record : gui.sub_windows) {
		record.window->_embedder_gone();
	}
	RenderingServer *rs = viewport_rs();
	// Without a server the RIDs cannot be freed and the destructor ends here. The links to
	// textures, worlds and windows are cut above this point, so that happens in either case.
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	for (const SubWindow &record : gui.sub_windows) {
		rs->free_rid(record.frame_item);
	}
	if (subwindow_canvas.is_valid()) {
		rs->free_rid(subwindow_canvas);
	}
	rs->free_rid(viewport_rid);
}

// --- Tree entry and exit ---

void Viewport::_send_scenario() {
	RenderingServer *rs = viewport_rs();
	if (rs == nullptr) {
		return;
	}
	// Without a 3D world anywhere up the chain the viewport renders no scenario.
	const Ref<World3D> world = find_world_3d();
	rs->viewport_set_scenario(viewport_rid, world.is_valid() ? world->get_scenario() : RID());
}

void Viewport::_notify_audio_listeners_changed() {
	// The audio server is told that listeners changed; it does not exist yet, and is skipped
	// when absent, as at start-up before it runs.
}

void Viewport::_notification(int32_t p_what) {
	RenderingServer *rs = viewport_rs();
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			update_texture_paths();
			// Asked of the parent node, so the answer is the enclosing viewport and not this one;
			// the tree's root gets null. It has to be set before the world lookups below, because
			// `find_world_2d` and `find_world_3d` climb through `parent`.
			parent = get_parent() != nullptr ? get_parent()->get_viewport() : nullptr;
			const Ref<World2D> world = find_world_2d();
			// Remembered so that leaving the tree or changing the world removes the very canvas
			// that was attached, without looking the world up again.
			current_canvas = world.is_valid() ? world->get_canvas() : RID();
			if (rs != nullptr) {
				// An empty RID stands for no parent, as for the tree's root.
				rs->viewport_set_parent_viewport(viewport_rid, parent != nullptr ? parent->viewport_rid : RID());
				rs->viewport_attach_canvas(viewport_rid, current_canvas);
				// The server keeps this transform per viewport and canvas, so it is sent for the
				// canvas just attached. A value set before entering the tree is taken from the
				// field here.
				rs->viewport_set_canvas_transform(viewport_rid, current_canvas, canvas_transform);
				rs->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
			}
			_notify_audio_listeners_changed();
			_send_scenario();
			_notify_audio_listeners_changed();
			add_to_group("_viewports");
		} break;
		case NOTIFICATION_EXIT_TREE: {
			// The tooltip goes first, while the viewport is still attached.
			_gui_clear_tooltip();
			if (rs != nullptr) {
				// Undoes the attachments made on entry. `viewport_rid` itself survives until
				// destruction, so the node can enter a tree again and attach afresh.
				rs->viewport_set_scenario(viewport_rid, RID());
				rs->viewport_remove_canvas(viewport_rid, current_canvas);
			}
			remove_from_group("_viewports");
			set_physics_process_internal(false);
			if (rs != nullptr) {
				rs->viewport_set_active(viewport_rid, false);
				rs->viewport_set_parent_viewport(viewport_rid, RID());
			}
		} break;
		case NOTIFICATION_READY: {
			// The first registered listener and camera in tree order become current.
			if (!audio_listener_3d_set.is_empty() && audio_listener_3d == nullptr) {
				AudioListener3D *first = nullptr;
				for (AudioListener3D *listener : audio_listener_3d_set) {
					// Keeps whichever of the two comes earlier in the tree, so the result does not
					// depend on the set's iteration order: listeners at tree positions 5, 2 and 9
					// leave the one at 2. The set is not empty here, so `first` is not null after
					// the loop.
					if (first == nullptr || first->is_greater_than(listener)) {
						first = listener;
					}
				}
				first->make_current();
			}
			// The same choice as for listeners. A camera that is already current is left alone,
			// even if another stands earlier in the tree.
			if (!camera_3d_set.is_empty() && camera_3d == nullptr) {
				Camera3D *first = nullptr;
				for (Camera3D *camera : camera_3d_set) {
					if (first == nullptr || first->is_greater_than(camera)) {
						first = camera;
					}
				}
				first->make_current();
			}
		} break;
		case NOTIFICATION_PATH_RENAMED: {
			update_texture_paths();
		} break;
		case NOTIFICATION_VP_MOUSE_ENTER: {
			gui.mouse_in_viewport = true;
		} break;
		case NOTIFICATION_WM_WINDOW_FOCUS_OUT: {
			// (Physics picking drops its hovered objects here once it exists.)
			_gui_clear_tooltip();
			_release_mouse_focus();
		} break;
		case NOTIFICATION_VP_MOUSE_EXIT: {
			// (Physics picking drops its hovered objects here once it exists.)
			gui.mouse_in_viewport = false;
		} break;
		case NOTIFICATION_PREDELETE: {
			// This viewport is the tooltip popup of `tooltip_owner`. The owner holds raw pointers
			// to the popup and its label, and they would dangle once the popup is deleted, whoever
			// deletes it.
			if (tooltip_owner != nullptr) {
				tooltip_owner->gui.tooltip_popup = nullptr;
				tooltip_owner->gui.tooltip_label = nullptr;
			}
		} break;
	}
}

void Viewport::_validate_property(PropertyInfo &p_property) const {
	// Storage usage alone keeps the property saved with the scene but hides it from the inspector.
	// In `VRS_XR` mode, for example, the texture is hidden while the update mode stays visible.
	if (p_property.name == "vrs_texture" && vrs_mode != VRS_TEXTURE) {
		p_property.usage = PROPERTY_USAGE_STORAGE;
	}
	if (p_property.name == "vrs_update_mode" && vrs_mode == VRS_DISABLED) {
		p_property.usage = PROPERTY_USAGE_STORAGE;
	}
}

// --- The virtuals with a body here ---

void Viewport::handle_mouse_leave() {
	if (!is_inside_tree() || disable_input) {
		return;
	}
	// An embedded window under the mouse does its own leaving first, which recurses into windows
	// nested inside it. The controls of this viewport are cleared only when no such window is
	// under the mouse.
	if (gui.subwindow_over != nullptr) {
		gui.subwindow_over->handle_mouse_leave();
		gui.subwindow_over = nullptr;
	} else if (gui.mouse_over != nullptr) {
		drop_mouse_over(nullptr);
	}
	// Sent last, after the hover state is gone; `_notification` answers it by clearing
	// `mouse_in_viewport`.
	notification(NOTIFICATION_VP_MOUSE_EXIT);
}

Transform2D Viewport::get_final_transform() const {
	// The right-hand transform applies first. With a global translation of (10, 0) and a stretch
	// of 2, the point (5, 0) moves to (15, 0) and then to (30, 0). `canvas_transform` is not part
	// of this product.
	return stretch_transform * global_canvas_transform;
}

Transform2D Viewport::get_screen_transform_internal(bool p_absolute_position) const {
	(void)p_absolute_position;
	return get_final_transform();
}

// --- Texture, transforms and queries ---

Ref<ViewportTexture> Viewport::get_texture() const {
	return default_texture;
}

void Viewport::set_canvas_transform(const Transform2D &p_transform) {
	// The field is stored whether or not a server exists, and tree entry sends it again for the
	// canvas attached then.
	canvas_transform = p_transform;
	const Ref<World2D> world = find_world_2d();
	if (viewport_rs() != nullptr) {
		viewport_rs()->viewport_set_canvas_transform(viewport_rid, world.is_valid() ? world->get_canvas() : RID(), canvas_transform);
	}
}

void Viewport::set_global_canvas_transform(const Transform2D &p_transform) {
	global_canvas_transform = p_transform;
	if (viewport_rs() != nullptr) {
		// The server receives the product with the stretch, not the bare argument.
		// `set_size_internal` therefore has to send it again whenever the stretch changes.
		viewport_rs()->viewport_set_global_canvas_transform(viewport_rid, stretch_transform * global_canvas_transform);
	}
}

Rect2 Viewport::get_visible_rect() const {
	// The result is in 2D units, not render pixels: a size of 1920 x 1080 with an override of 960
	// x 540 gives a rectangle of 960 x 540.
	if (size_2d_override != Vector2i()) {
		return Rect2(Vector2(), Vector2(size_2d_override));
	}
	return Rect2(Vector2(), Vector2(size));
}

Vector2 Viewport::to_camera_coords(const Vector2 &p_point) const {
	return (stretch_transform * global_canvas_transform).xform(p_point);
}

Window *Viewport::get_base_window() {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	// The search starts at this viewport, so a Window answers with itself. A viewport of another
	// kind climbs through its enclosing viewports to the nearest window.
	Viewport *current = this;
	while (current != nullptr && Object::cast_to<Window>(current) == nullptr) {
		current = current->get_parent_viewport();
	}
	return current != nullptr ? Object::cast_to<Window>(current) : nullptr;
}

// Walks the tree afresh instead of reading `parent`, so it needs the node inside the tree and
// reports an error otherwise. The root has no parent node and gets null.
Viewport *Viewport::get_parent_viewport() const {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	if (get_parent() == nullptr) {
		return nullptr;
	}
	return get_parent()->get_viewport();
}

// --- Size ---

void Viewport::_queue_redraw_canvas_items(Node *p_node) {
	// Internal children are counted too, here and in the other walks of this source, because they
	// draw like the rest.
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		Window *window = Object::cast_to<Window>(child);
		// A window outside the tree counts as not embedded; the check comes first so that
		// `is_embedded` is asked only inside the tree. Skipping a window skips everything below
		// it.
		if (window != nullptr && !(window->is_inside_tree() && window->is_embedded())) {
			continue;
		}
		CanvasItem *item = Object::cast_to<CanvasItem>(child);
		if (item != nullptr) {
			item->queue_redraw();
		}
		_queue_redraw_canvas_items(child);
	}
}

bool Viewport::set_size_internal(const Vector2i &p_size, const Vector2i &p_size_2d_override, bool p_allocated) {
	// Stays the identity unless stretching is enabled and both override axes are positive. A size
	// of 1920 x 1080 over an override of 960 x 540 gives a scale of (2, 2).
	Transform2D new_stretch;
	if (is_size_2d_override_stretch_enabled() && p_size_2d_override.x > 0 && p_size_2d_override.y > 0) {
		const Size2 scale = Size2(p_size) / Size2(p_size_2d_override);
		new_stretch.scale(scale);
	}
	// The stored size is at least 2 on each axis, so a request for (0, 600) becomes (2, 600). The
	// comparison below uses the raised value, so repeating that request counts as no change.
	const Vector2i new_size = Vector2i(MAX(2, p_size.x), MAX(2, p_size.y));
	if (new_size == size && p_allocated == size_allocated && new_stretch == stretch_transform && p_size_2d_override == size_2d_override) {
		return false;
	}
	// All four fields are stored before anything is told about the change, so redraws, texture
	// users and signal handlers that query the viewport see the new state.
	size = new_size;
	size_allocated = p_allocated;
	stretch_transform = new_stretch;
	size_2d_override = p_size_2d_override;

	RenderingServer *rs = viewport_rs();
	if (rs != nullptr) {
		if (!use_xr) {
			// An unallocated target is sent to the server as 0 x 0, while `size` still answers the
			// getters with the requested value. While XR is in use no size is sent from here.
			if (size_allocated) {
				rs->viewport_set_size(viewport_rid, size.x, size.y);
			} else {
				rs->viewport_set_size(viewport_rid, 0, 0);
			}
		}
		rs->viewport_set_global_canvas_transform(viewport_rid, stretch_transform * global_canvas_transform);
	}
	if (is_inside_tree()) {
		// Embedded windows scale their content from this viewport's size, so that scaling is
		// redone before their frames are queued for an update.
		if (gui.embed_subwindows) {
			_sub_windows_apply_content_scale();
			_sub_windows_queue_updates();
		}
		_queue_redraw_canvas_items(this);
	}
	// Every bound texture announces the change, because its dimensions follow the viewport's size.
	for (ViewportTexture *texture : viewport_textures) {
		texture->emit_changed();
	}
	emit_signal("size_changed");
	// Embedded windows stay inside the new visible rectangle.
	const Rect2i visible = Rect2i(get_visible_rect());
	for (uint32_t i = 0; i < gui.sub_windows.size(); i++) {
		Window *window = gui.sub_windows[i].window;
		const Rect2i current = Rect2i(window->get_position(), window->get_size());
		const Rect2i fitted = window->clamp_rect_to_embedder(current, visible);
		// Only windows that no longer fit are moved or resized; the others receive no position or
		// size change.
		if (fitted != current) {
			window->set_position(fitted.position);
			window->set_size(fitted.size);
		}
	}
	return true;
}

Vector2i Viewport::get_effective_size() const {
	if (!use_xr) {
		return size;
	}
	// An XR interface sizes the target; without the XR server there is none.
	return Vector2i();
}

// --- Canvas layers and draw order ---

void Viewport::unregister_canvas_layer(CanvasLayer *p_layer) {
	// The null entry stands for the viewport's own canvas and stays.
	if (p_layer != nullptr) {
		canvas_layers.erase(p_layer);
	}
}

void Viewport::mark_canvas_parent_dirty(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	// Only the first mark of a batch queues the deferred pass, and later ones join it. Marking A,
	// B and A again gives one call that handles two parents.
	const bool was_empty = gui.dirty_order_parents.is_empty();
	gui.dirty_order_parents.insert(p_node->get_instance_id());
	if (was_empty) {
		Callable(memnew((CallableCustomMethodPointer<Viewport, void>)(this, &Viewport::_process_dirty_canvas_parents_deferred))).call_deferredp(nullptr, 0);
	}
}

void Viewport::process_dirty_canvas_parents() {
	for (const ObjectID &id : gui.dirty_order_parents) {
		// The batch holds ids instead of pointers, so a parent deleted between the mark and the
		// deferred pass is found to be missing and skipped.
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (node == nullptr) {
			continue;
		}
		// Only direct children are updated, since the order being re-applied is that among the
		// children of the marked parent.
		for (int32_t i = 0; i < node->get_child_count(true); i++) {
			Node *child = node->get_child(i, true);
			if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
				item->update_draw_order();
			} else if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(child)) {
				layer->update_draw_order();
			}
		}
	}
	gui.dirty_order_parents.clear();
}

void Viewport::update_texture_paths() {
	if (viewport_textures.is_empty()) {
		return;
	}
	// Texture paths are relative to the root of the scene this viewport is saved in: the viewport
	// itself when it is the root of a scene file, otherwise its owner. Without an owner the old
	// paths stay.
	Node *scene_root = get_scene_file_path().is_empty() ? get_owner() : this;
	if (scene_root == nullptr) {
		return;
	}
	// An owner that is not above this node offers no usable path, for instance while the node is
	// being moved, and the stored paths are kept.
	if (scene_root != this && !scene_root->is_ancestor_of(this)) {
		return;
	}
	const NodePath path = scene_root->get_path_to(this);
	for (ViewportTexture *texture : viewport_textures) {
		texture->viewport_path = path;
	}
}

// --- Worlds ---

void Viewport::set_world_2d(const Ref<World2D> &p_world_2d) {
	if (world_2d == p_world_2d) {
		return;
	}
	RenderingServer *rs = viewport_rs();
	if (is_inside_tree() && rs != nullptr) {
		// Has to run while `current_canvas` still names the old world's canvas; it is overwritten
		// further down.
		rs->viewport_remove_canvas(viewport_rid, current_canvas);
	}
	world_2d->unregister_viewport(this);
	if (p_world_2d.is_null()) {
		WARN_PRINT("Invalid world_2d");
		// A null argument is replaced by an empty world, which keeps `world_2d` valid for the
		// unchecked uses here and in the destructor.
		world_2d.instantiate();
	} else {
		world_2d = p_world_2d;
		if (is_inside_tree()) {
			// Sent after the assignment, so a canvas item that looks its world up in response
			// finds the new one.
			propagate_world_2d_changed(this);
		}
	}
	world_2d->register_viewport(this);
	_notify_audio_listeners_changed();
	if (is_inside_tree()) {
		current_canvas = find_world_2d()->get_canvas();
		if (rs != nullptr) {
			rs->viewport_attach_canvas(viewport_rid, current_canvas);
		}
	}
}

Ref<World2D> Viewport::get_world_2d() const {
	return world_2d;
}

// The viewport's own world wins; the question goes to the enclosing viewport only without one.
// `parent` is set on entering the tree, so before the first entry there is nothing to climb.
Ref<World2D> Viewport::find_world_2d() const {
	if (world_2d.is_valid()) {
		return world_2d;
	}
	return parent != nullptr ? parent->find_world_2d() : Ref<World2D>();
}

void Viewport::propagate_world_2d_changed(Node *p_node) {
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		Viewport *nested = Object::cast_to<Viewport>(child);
		// A nested viewport with its own 2D world shields its whole sub-tree, since nothing in
		// there draws into the world that changed.
		if (nested != nullptr && nested->world_2d.is_valid()) {
			continue;
		}
		if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
			item->notification(CanvasItem::NOTIFICATION_WORLD_2D_CHANGED);
		}
		propagate_world_2d_changed(child);
	}
}

// The private copy comes before the assigned world, and both come before the enclosing viewport.
// `get_world_3d` answers with the assigned world alone, so it can be null while this finds one.
Ref<World3D> Viewport::find_world_3d() const {
	if (own_world_3d.is_valid()) {
		return own_world_3d;
	}
	if (world_3d.is_valid()) {
		return world_3d;
	}
	return parent != nullptr ? parent->find_world_3d() : Ref<World3D>();
}

Ref<World3D> Viewport::get_world_3d() const {
	return world_3d;
}

bool Viewport::is_using_own_world_3d() const {
	return own_world_3d.is_valid();
}

// The 3D walks skip what is outside the tree and viewports with a 3D world of their own.
void Viewport::propagate_world_3d_notification(Node *p_node, int32_t p_what) {
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (!child->is_inside_tree()) {
			continue;
		}
		Viewport *nested = Object::cast_to<Viewport>(child);
		if (nested != nullptr && (nested->world_3d.is_valid() || nested->own_world_3d.is_valid())) {
			continue;
		}
		if (Object::cast_to<Node3D>(child) != nullptr) {
			child->notification(p_what);
		}
		// The walk goes on below nodes that are not 3D themselves, because a plain node can have
		// 3D children. Parents are notified before their children, on exit as well as on enter.
		propagate_world_3d_notification(child, p_what);
	}
}

void Viewport::propagate_enter_world_3d(Node *p_node) {
	propagate_world_3d_notification(p_node, Node3D::NOTIFICATION_ENTER_WORLD);
}

void Viewport::propagate_exit_world_3d(Node *p_node) {
	propagate_world_3d_notification(p_node, Node3D::NOTIFICATION_EXIT_WORLD);
}

void Viewport::set_world_3d(const Ref<World3D> &p_world_3d) {
	if (world_3d == p_world_3d) {
		return;
	}
	if (is_inside_tree()) {
		// The 3D nodes leave while `find_world_3d` still answers with the old world and enter
		// again after the change. Swapping the fields first would have them leave a world they
		// were never in.
		propagate_exit_world_3d(this);
	}
	// Noted before the change because the private copy must go on existing: with it on, a new
	// world is duplicated again, and a null one gives an empty copy, so `is_using_own_world_3d`
	// keeps its answer.
	const bool own = own_world_3d.is_valid();
	if (own && world_3d.is_valid()) {
		world_3d->disconnect_changed(viewport_own_world_3d_changed_callable(this));
	}
	world_3d = p_world_3d;
	if (own) {
		if (world_3d.is_valid()) {
			own_world_3d = world_3d->duplicate();
			world_3d->connect_changed(viewport_own_world_3d_changed_callable(this));
		} else {
			own_world_3d.instantiate();
		}
	}
	if (is_inside_tree()) {
		propagate_enter_world_3d(this);
		// The server viewport is pointed at the scenario of whichever world is now effective.
		_send_scenario();
	}
	_notify_audio_listeners_changed();
}

void Viewport::set_use_own_world_3d(bool p_use) {
	// There is no separate flag: the validity of `own_world_3d` is the property's state.
	if (p_use == is_using_own_world_3d()) {
		return;
	}
	if (is_inside_tree()) {
		propagate_exit_world_3d(this);
	}
	if (p_use) {
		if (world_3d.is_valid()) {
			own_world_3d = world_3d->duplicate();
			// The copy does not follow edits of the original by itself. This connection has
			// `_own_world_3d_changed` make a new copy whenever the assigned world reports a
			// change.
			world_3d->connect_changed(viewport_own_world_3d_changed_callable(this));
		} else {
			own_world_3d.instantiate();
		}
	} else {
		// From here on the assigned world or an enclosing viewport's world is effective again,
		// which the enter notifications and the scenario below rely on.
		own_world_3d.unref();
		if (world_3d.is_valid()) {
			world_3d->disconnect_changed(viewport_own_world_3d_changed_callable(this));
		}
	}
	if (is_inside_tree()) {
		propagate_enter_world_3d(this);
		_send_scenario();
	}
	_notify_audio_listeners_changed();
}

void Viewport::_own_world_3d_changed() {
	// The handler is connected only while both worlds are valid, so these checks guard that rule.
	ERR_FAIL_COND(world_3d.is_null());
	ERR_FAIL_COND(own_world_3d.is_null());
	if (is_inside_tree()) {
		propagate_exit_world_3d(this);
	}
	// Only the copy is replaced. `world_3d` stays the same object, so the connection stays in
	// place.
	own_world_3d = world_3d->duplicate();
	if (is_inside_tree()) {
		propagate_enter_world_3d(this);
		_send_scenario();
	}
	_notify_audio_listeners_changed();
}

// --- Cameras and audio listeners ---

void Viewport::make_next_camera_2d_current(const StringName &p_group) {
	List<Node *> nodes;
	// Outside the tree get_tree reports the missing tree, and no camera is found.
	SceneTree *tree = get_tree();
	if (tree != nullptr) {
		tree->get_nodes_in_group(p_group, &nodes);
	}
	// The first enabled camera in the group's order wins. Its transform is not applied here; only
	// the pointer is stored.
	for (Node *node : nodes) {
		Camera2D *camera = Object::cast_to<Camera2D>(node);
		if (camera != nullptr && camera->is_enabled()) {
			camera_2d = camera;
			return;
		}
	}
	// With no enabled camera left, the canvas returns to the identity transform, so it does not
	// stay at the last camera's view.
	camera_2d = nullptr;
	set_canvas_transform(Transform2D());
}

void Viewport::set_current_audio_listener_2d(AudioListener2D *p_listener) {
	if (audio_listener_2d == p_listener) {
		return;
	}
	if (audio_listener_2d != nullptr) {
		audio_listener_2d->clear_current();
	}
	// Stored after the old listener's `clear_current`, so the new one stands whatever that call
	// did to the field.
	audio_listener_2d = p_listener;
}

void Viewport::unregister_audio_listener_2d(AudioListener2D *p_listener) {
	if (audio_listener_2d == p_listener) {
		audio_listener_2d = nullptr;
	}
}

void Viewport::set_as_audio_listener_2d(bool p_enable) {
	if (p_enable == audio_listener_enable_2d) {
		return;
	}
	audio_listener_enable_2d = p_enable;
	_notify_audio_listeners_changed();
}

bool Viewport::register_camera_3d(Camera3D *p_camera) {
	camera_3d_set.insert(p_camera);
	// True when the set now holds exactly one camera, which tells the caller that it has no rival.
	// Registering a camera twice adds nothing.
	return camera_3d_set.size() == 1;
}

void Viewport::set_current_camera_3d(Camera3D *p_camera) {
	if (camera_3d == p_camera) {
		return;
	}
	if (camera_3d != nullptr) {
		// The old camera is told while it is still the stored one; the new one is told only after
		// the field and the server both name it. Null is allowed and detaches the server's camera.
		camera_3d->notification(Camera3D::NOTIFICATION_LOST_CURRENT);
	}
	camera_3d = p_camera;
	if (viewport_rs() != nullptr) {
		viewport_rs()->viewport_attach_camera(viewport_rid, camera_3d != nullptr ? camera_3d->get_camera_rid() : RID());
	}
	if (camera_3d != nullptr) {
		camera_3d->notification(Camera3D::NOTIFICATION_BECAME_CURRENT);
	}
	_notify_audio_listeners_changed();
}

void Viewport::unregister_camera_3d(Camera3D *p_camera) {
	// Taken out of the set first, so that `make_next_camera_3d_current` can no longer choose it.
	// Cameras that are not current need nothing more.
	camera_3d_set.erase(p_camera);
	if (camera_3d != p_camera) {
		return;
	}
	camera_3d->notification(Camera3D::NOTIFICATION_LOST_CURRENT);
	camera_3d = nullptr;
	if (viewport_rs() != nullptr) {
		viewport_rs()->viewport_attach_camera(viewport_rid, RID());
	}
	_notify_audio_listeners_changed();
}

void Viewport::make_next_camera_3d_current(Camera3D *p_exclude) {
	for (Camera3D *camera : camera_3d_set) {
		if (camera == p_exclude || !camera->is_inside_tree()) {
			continue;
		}
		// Tested on every pass, so the walk ends as soon as some camera is current, including one
		// that was current before the call. If a `make_current` has no effect, the next camera is
		// tried.
		if (camera_3d != nullptr) {
			return;
		}
		camera->make_current();
	}
}

bool Viewport::register_audio_listener_3d(AudioListener3D *p_listener) {
	audio_listener_3d_set.insert(p_listener);
	return audio_listener_3d_set.size() == 1;
}

void Viewport::unregister_audio_listener_3d(AudioListener3D *p_listener) {
	audio_listener_3d_set.erase(p_listener);
	if (audio_listener_3d == p_listener) {
		// No successor is chosen here; that is left to `make_next_audio_listener_3d_current`.
		audio_listener_3d = nullptr;
	}
}

void Viewport::set_current_audio_listener_3d(AudioListener3D *p_listener) {
	if (audio_listener_3d == p_listener) {
		return;
	}
	audio_listener_3d = p_listener;
	_notify_audio_listeners_changed();
}

void Viewport::make_next_audio_listener_3d_current(AudioListener3D *p_exclude) {
	if (audio_listener_3d_set.is_empty()) {
		if (camera_3d != nullptr) {
			_notify_audio_listeners_changed();
		}
		return;
	}
	for (AudioListener3D *listener : audio_listener_3d_set) {
		if (listener == p_exclude || !listener->is_inside_tree()) {
			continue;
		}
		// The same walk as for cameras: it stops once a listener is current and passes over the
		// excluded one and those outside the tree.
		if (audio_listener_3d != nullptr) {
			return;
		}
		listener->make_current();
	}
}

void Viewport::set_as_audio_listener_3d(bool p_enable) {
	if (p_enable == audio_listener_enable_3d) {
		return;
	}
	audio_listener_enable_3d = p_enable;
	_notify_audio_listeners_changed();
}

// --- Node's slots ---

void Viewport::install_node_hooks() {
	// Through these slots Node can work with viewports and windows without including their
	// headers. The lambdas capture nothing, so they hold no state and depend on no particular
	// viewport.
	Node::window_hooks.as_viewport = [](Node *p_node) -> Viewport * { return Object::cast_to<Viewport>(p_node); };
	Node::window_hooks.base_window = [](Viewport *p_viewport) -> Window * { return p_viewport->get_base_window(); };
	// This slot and the next only convert to the base class, but that needs the full class
	// definitions, which this source includes.
	Node::window_hooks.viewport_object = [](Viewport *p_viewport) -> Object * { return p_viewport; };
	Node::window_hooks.window_object = [](Window *p_window) -> Object * { return p_window; };
	Node::window_hooks.exclusive_child = [](Window *p_window) -> Window * { return p_window->get_exclusive_child(); };
	_install_input_hooks();
}
