#pragma once
// RendererRegistry: where the rendering server keeps the renderer objects it created, so
// that its forwarders, and the renderers themselves, reach one another without passing
// pointers around. Filled once by the front end on the thread that owns the renderers,
// before any forwarded call can run; not reset by finish (no call may follow it).

class RendererCanvasCull;
class RendererViewport;
class RenderingMethod;
class RendererCameraAttributes;
class RendererCompositor;
class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;

struct RendererRegistry {
	// True with a render thread: renderers then hand their callbacks into scene objects to
	// the main thread as deferred calls instead of calling them directly.
	static bool threaded;
	static RendererCanvasCull *canvas;
	static RendererViewport *viewport;
	static RenderingMethod *scene;
	static RendererCameraAttributes *camera_attributes;
	static RendererCompositor *compositor;
	static RendererUtilities *utilities;
	static RendererLightStorage *light_storage;
	static RendererMaterialStorage *material_storage;
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererTextureStorage *texture_storage;
	static RendererGI *gi;
	static RendererFog *fog;
	static RendererCanvasRender *canvas_render;
};
