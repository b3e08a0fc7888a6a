// ViewportTexture: binding to a viewport by path, the proxy that keeps one RID across
// bindings, and the size and image queries answered from the bound viewport.
//
// A texture waiting for its scene remembers the scene by id and connects to its "ready"
// signal once (one-shot); if the texture dies first it takes the connection back, so the
// scene never calls into a freed texture.

#include "scene/main/viewport_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "scene/main/viewport.h"
#include "servers/rendering_server.h"

#include <cmath>

namespace {
// Connects a texture to its viewport in two steps: _unbind marks it as needing setup, and
// setup_local_to_scene resolves the path, at once if the scene is ready or else through the
// callable built here. Size and image queries read `vp` directly, while drawing goes through
// `proxy`. The flags `needs_setup` and `setup_pending` carry the state between these calls and
// also decide whether a query on an unbound texture reports an error. The destructor builds the
// same callable again to find and undo the connection.
Callable viewport_texture_ready_callable(ViewportTexture *p_texture) {
	return Callable(memnew((CallableCustomMethodPointer<ViewportTexture, void>)(p_texture, &ViewportTexture::_on_local_scene_ready)));
}
} // namespace

void ViewportTexture::_err_print_viewport_not_set() const {
	if (!setup_pending && !needs_setup) {
		ERR_PRINT("Viewport Texture must be set to use it.");
	}
}

void ViewportTexture::_unbind() {
	needs_setup = true;
	if (vp != nullptr) {
		vp->remove_viewport_texture(this);
		vp = nullptr;
	}
	// Without a proxy nobody holds the RID yet, so there is nothing to repoint; get_rid or the
	// next binding creates it.
	if (proxy.is_valid() && !placeholder_texture.is_valid() && RenderingServer::get_singleton() != nullptr) {
		placeholder_texture = RenderingServer::get_singleton()->texture_2d_placeholder_create();
		RenderingServer::get_singleton()->texture_proxy_update(proxy, placeholder_texture);
	}
}

void ViewportTexture::setup_local_to_scene() {
	// A second call while waiting would connect to "ready" twice. A path changed during the wait
	// still counts, because the handler reads viewport_path when it runs.
	if (!needs_setup || setup_pending) {
		return;
	}
	Node *scene = get_local_scene();
	if (scene == nullptr) {
		return;
	}
	// An earlier setup can stop after binding `vp` but before clearing needs_setup, so that
	// binding is dropped before a new attempt.
	if (vp != nullptr) {
		vp->remove_viewport_texture(this);
		vp = nullptr;
	}
	// A ready scene will not announce it again, so waiting for the signal would leave the texture
	// unbound.
	if (scene->is_node_ready()) {
		_setup_local_to_scene(scene);
		return;
	}
	// Kept as an id, since the scene may be freed during the wait and a lookup then gives null
	// instead of a dangling pointer.
	pending_scene = scene->get_instance_id();
	scene->connect("ready", viewport_texture_ready_callable(this), Object::CONNECT_ONE_SHOT);
	setup_pending = true;
}

void ViewportTexture::_on_local_scene_ready() {
	Node *scene = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene));
	pending_scene = ObjectID();
	if (scene == nullptr) {
		setup_pending = false;
		return;
	}
	_setup_local_to_scene(scene);
}

void ViewportTexture::_setup_local_to_scene(Node *p_scene) {
	// Cleared before the checks, so a failed lookup does not block a later attempt; needs_setup
	// stays true until the binding is complete.
	setup_pending = false;
	Node *node = p_scene->get_node_or_null(viewport_path);
	ERR_FAIL_NULL_MSG(node, "Path to node is invalid: '" + String(viewport_path) + "'.");
	vp = Object::cast_to<Viewport>(node);
	ERR_FAIL_NULL_MSG(vp, "Path to node does not point to a viewport: '" + String(viewport_path) + "'.");
	vp->add_viewport_texture(this);

	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (placeholder_texture.is_valid()) {
		// The proxy moves to the viewport's texture before the placeholder is freed, so it does
		// not point at a freed texture in between.
		rs->texture_proxy_update(proxy, vp->get_texture_rid());
		rs->free_rid(placeholder_texture);
		placeholder_texture = RID();
	} else {
		// A proxy without a placeholder points at a viewport already; keep it there.
		ERR_FAIL_COND(proxy.is_valid());
		proxy = rs->texture_proxy_create(vp->get_texture_rid());
	}
	needs_setup = false;
	emit_changed();
}

void ViewportTexture::set_viewport_path_in_scene(const NodePath &p_path) {
	if (p_path == viewport_path) {
		return;
	}
	viewport_path = p_path;
	_unbind();
	if (get_local_scene() != nullptr && !p_path.is_empty()) {
		setup_local_to_scene();
		return;
	}
	// An empty path means no binding is expected, so later queries report an error. A path without
	// a local scene leaves needs_setup true, and queries return empty values quietly.
	if (p_path.is_empty()) {
		needs_setup = false;
	}
	emit_changed();
}

RID ViewportTexture::get_rid() const {
	// Created on first request, with the placeholder first because a proxy needs a texture to
	// point at. Without a rendering server the returned RID is invalid.
	if (!proxy.is_valid() && RenderingServer::get_singleton() != nullptr) {
		placeholder_texture = RenderingServer::get_singleton()->texture_2d_placeholder_create();
		proxy = RenderingServer::get_singleton()->texture_proxy_create(placeholder_texture);
	}
	return proxy;
}

// A window draws its content stretched, so its texture is as large as the stretched size; a
// sub-viewport renders at its size.
int32_t ViewportTexture::get_width() const {
	if (vp == nullptr) {
		_err_print_viewport_not_set();
		return 0;
	}
	if (vp->is_sub_viewport()) {
		return vp->get_size_internal().x;
	}
	// The cast drops the fraction: a width of 101 at scale 1.5 gives 151.
	return int32_t(vp->get_size_internal().x * vp->get_stretch_transform().get_scale().x);
}

int32_t ViewportTexture::get_height() const {
	if (vp == nullptr) {
		_err_print_viewport_not_set();
		return 0;
	}
	if (vp->is_sub_viewport()) {
		return vp->get_size_internal().y;
	}
	return int32_t(vp->get_size_internal().y * vp->get_stretch_transform().get_scale().y);
}

Size2 ViewportTexture::get_size() const {
	if (vp == nullptr) {
		_err_print_viewport_not_set();
		return Size2();
	}
	const Size2 size = Size2(vp->get_size_internal());
	if (vp->is_sub_viewport()) {
		return size;
	}
	const Size2 scale = vp->get_stretch_transform().get_scale();
	// Rounds up, so a width of 101 at scale 1.5 gives 152 here.
	return Size2(std::ceil(size.x * scale.x), std::ceil(size.y * scale.y));
}

Ref<Image> ViewportTexture::get_image() const {
	if (vp == nullptr) {
		_err_print_viewport_not_set();
		return Ref<Image>();
	}
	ERR_FAIL_NULL_V(RenderingServer::get_singleton(), Ref<Image>());
	return RenderingServer::get_singleton()->texture_2d_get(vp->get_texture_rid());
}

void ViewportTexture::_bind_methods() {
	ClassDB::bind_method("set_viewport_path_in_scene", &ViewportTexture::set_viewport_path_in_scene);
	ClassDB::bind_method("get_viewport_path_in_scene", &ViewportTexture::get_viewport_path_in_scene);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NODE_PATH, "viewport_path", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "Viewport", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT), "set_viewport_path_in_scene", "get_viewport_path_in_scene");
}

ViewportTexture::ViewportTexture() {
	// Each instance of a scene gets its own copy of the resource, so the path resolves inside that
	// instance.
	set_local_to_scene(true);
}

ViewportTexture::~ViewportTexture() {
	if (setup_pending) {
		Node *scene = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene));
		const Callable ready = viewport_texture_ready_callable(this);
		if (scene != nullptr && scene->is_connected("ready", ready)) {
			scene->disconnect("ready", ready);
		}
	}
	// Done before the rendering server check, so the viewport drops its pointer to this texture
	// even when no server is left.
	if (vp != nullptr) {
		vp->remove_viewport_texture(this);
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (placeholder_texture.is_valid()) {
		rs->free_rid(placeholder_texture);
	}
	if (proxy.is_valid()) {
		rs->free_rid(proxy);
	}
}
