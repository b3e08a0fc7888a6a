#pragma once
// RendererSceneRender: the 3D side of a renderer. Scene instances that draw geometry
// (meshes, multimeshes, particles) get a geometry instance from it, and RIDs the scene
// renderer owns are freed through it.
//
// This is the part of the interface that the dummy renderer answers today; environments,
// compositors, skies, lights, probes and the render calls join it with the rendering
// server's scene side.

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

// One drawable instance as the renderer keeps it.
class RenderGeometryInstance {
public:
	virtual Transform3D get_transform() = 0;
	virtual AABB get_aabb() = 0;
	virtual void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) = 0;
	virtual ~RenderGeometryInstance() {}
};

class RendererSceneRender {
public:
	virtual RenderGeometryInstance *geometry_instance_create(RID p_base) = 0;
	virtual void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) = 0;
	virtual TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) = 0;
	// True when the RID was the scene renderer's and is freed now.
	virtual bool free(RID p_rid) = 0;

	virtual ~RendererSceneRender() {}
};
