#pragma once
// The dummy renderer's scene side: geometry instances exist (so the scene's instances
// behave as with a real renderer) but hold nothing. They come from pages of 4096, so that
// making and freeing one costs no heap call except when a page is added; the allocator is
// not thread-safe and relies on the rendering server calling from one thread at a time.

#include "core/templates/paged_allocator.h"
#include "servers/rendering/renderer_scene_render.h"

class RendererUtilities;

class RasterizerSceneDummy : public RendererSceneRender {
public:
	class GeometryInstanceDummy : public RenderGeometryInstance {
	public:
		Transform3D get_transform() override { return Transform3D(); }
		AABB get_aabb() override { return AABB(); }
		void set_transform(const Transform3D &, const AABB &, const AABB &) override {}
	};

private:
	// Tells the kind of an instance's base.
	const RendererUtilities *utilities = nullptr;
	PagedAllocator<GeometryInstanceDummy> geometry_instance_alloc;

public:
	RenderGeometryInstance *geometry_instance_create(RID p_base) override;
	void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) override;
	TypedArray<Image> bake_render_uv2(RID, const TypedArray<RID> &, const Size2i &) override { return TypedArray<Image>(); }
	bool free(RID p_rid) override;

	// Pages added so far; a page holds 4096 instances.
	uint32_t get_geometry_pages_allocated() const { return geometry_instance_alloc.get_pages_allocated(); }

	explicit RasterizerSceneDummy(const RendererUtilities *p_utilities) :
		utilities(p_utilities) {}
};
