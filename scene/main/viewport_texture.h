#pragma once
// ViewportTexture: the 2D texture that shows what a viewport renders. Every viewport owns one,
// bound from the start; a texture stored in a scene names its viewport by a path from the
// scene's root and binds itself once that scene is ready.
//
// The texture's RID is a rendering-server proxy that never changes for the life of the
// resource: while no viewport is bound it points at a placeholder texture, once one is, at
// the viewport's texture. Whoever took the RID early keeps drawing the right thing.
//
// The texture does not own its viewport: the viewport keeps a set of the textures bound to
// it and clears their pointer when it is destroyed, and a texture leaves that set whenever
// it unbinds or dies.

#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "scene/resources/texture.h"

class Node;
class Viewport;

class ViewportTexture : public Texture2D {
	VXCLASS(ViewportTexture, Texture2D);

	friend class Viewport;

	NodePath viewport_path;			 // From the local scene's root to the viewport.
	Viewport *vp = nullptr;			 // The bound viewport; not owned.
	bool setup_pending = false;		 // Waiting for the local scene's "ready" signal.
	bool needs_setup = false;		 // Unbound for a new scene or path, not bound since.
	mutable RID placeholder_texture; // Behind the proxy while no viewport is bound.
	mutable RID proxy;				 // The texture's RID for its whole life.
	ObjectID pending_scene;			 // The scene whose "ready" the binding waits for.

	void _err_print_viewport_not_set() const;
	// Leaves the bound viewport, if any, and points the proxy back at a placeholder.
	void _unbind();

protected:
	static void _bind_methods();
	void resource_local_hook() override { _unbind(); }

public:
	void set_viewport_path_in_scene(const NodePath &p_path);
	NodePath get_viewport_path_in_scene() const { return viewport_path; }
	Viewport *get_viewport() const { return vp; }
	bool is_setup_pending() const { return setup_pending; }

	void setup_local_to_scene() override;
	// Binds to the viewport found under p_scene; connected to the scene's "ready" signal
	// while the scene is not ready yet.
	void _setup_local_to_scene(Node *p_scene);
	void _on_local_scene_ready();

	RID get_rid() const override;
	int32_t get_width() const override;
	int32_t get_height() const override;
	Size2 get_size() const override;
	bool has_alpha() const override { return false; }
	Ref<Image> get_image() const override;

	ViewportTexture();
	~ViewportTexture() override;
};
