// The renderer pointers the rendering server fills at start-up.

#include "servers/rendering/renderer_registry.h"

// Gives the registry's static members their storage and their state before start-up: unthreaded,
// with each pointer null. These are constant initialisers, so the values hold before other static
// constructors run. Code that can run before the front end fills the registry has to test a
// pointer first.
bool RendererRegistry::threaded = false;
RendererCanvasCull *RendererRegistry::canvas = nullptr;
RendererViewport *RendererRegistry::viewport = nullptr;
RenderingMethod *RendererRegistry::scene = nullptr;
RendererCameraAttributes *RendererRegistry::camera_attributes = nullptr;
RendererCompositor *RendererRegistry::compositor = nullptr;
RendererUtilities *RendererRegistry::utilities = nullptr;
RendererLightStorage *RendererRegistry::light_storage = nullptr;
RendererMaterialStorage *RendererRegistry::material_storage = nullptr;
RendererMeshStorage *RendererRegistry::mesh_storage = nullptr;
RendererParticlesStorage *RendererRegistry::particles_storage = nullptr;
RendererTextureStorage *RendererRegistry::texture_storage = nullptr;
RendererGI *RendererRegistry::gi = nullptr;
RendererFog *RendererRegistry::fog = nullptr;
RendererCanvasRender *RendererRegistry::canvas_render = nullptr;
