#pragma once
// RendererCompositor: the renderer behind the rendering server, one per process. The
// rendering server makes it at start-up through the create function that the chosen
// display server installed (the dummy renderer for headless runs, a real one otherwise),
// takes its storages and back ends from it, then drives it once per frame: begin_frame,
// the blits, end_frame.
//
// At most one compositor lives at a time: the base constructor claims the process-wide
// slot and refuses (reported) a second claim, and the destructor gives the slot back only
// when it held it, so a refused second compositor never takes the live one's place away.
//
// Threads: the create function, the low-end flag and the XR mode are set during start-up,
// before the rendering server exists; the compositor itself is used on the thread that owns
// the renderers. The rendering server takes every storage and back end from it once, at
// start-up; the compositor owns them and they live until it is finalised.

#include "core/io/image.h"
#include "core/math/color.h"

class RendererCanvasRender;
class RendererSceneRender;
class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;

class RendererCompositor {
	static RendererCompositor *singleton;
	static RendererCompositor *(*_create_func)();
	static int32_t xr_mode;

protected:
	// Whether shaders are built with XR support; decided once, by the constructor.
	bool xr_enabled = false;
	// Cleared by the constructor and free for an implementation's own use.
	bool implementation_flag = false;
	// True while the compatibility (OpenGL) renderer is in use; other renderers read it.
	static bool low_end;

public:
	// The XR mode given on the command line: DEFAULT follows the project setting
	// "xr/shaders/enabled"; OFF and ON override it.
	enum XRMode {
		XR_MODE_DEFAULT = 0,
		XR_MODE_OFF = 1,
		XR_MODE_ON = 2,
	};

	// One blit of a render target into a screen; filled in by the rendering server.
	struct BlitToScreen;

	static RendererCompositor *get_singleton() { return singleton; }
	// A new compositor through the installed create function; null when none is installed.
	static RendererCompositor *create();
	static void set_create_func(RendererCompositor *(*p_create_func)(), bool p_low_end);
	static bool is_low_end() { return low_end; }
	// Start-up hands the command line's XR mode over here until an XR server keeps it.
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }
	static XRMode get_xr_mode() { return XRMode(xr_mode); }

	// The utilities are taken first, before initialize; the other getters after it.
	virtual RendererUtilities *get_utilities() = 0;
	virtual RendererLightStorage *get_light_storage() = 0;
	virtual RendererMaterialStorage *get_material_storage() = 0;
	virtual RendererMeshStorage *get_mesh_storage() = 0;
	virtual RendererParticlesStorage *get_particles_storage() = 0;
	virtual RendererTextureStorage *get_texture_storage() = 0;
	virtual RendererGI *get_gi() = 0;
	virtual RendererFog *get_fog() = 0;
	virtual RendererCanvasRender *get_canvas() = 0;
	virtual RendererSceneRender *get_scene() = 0;

	virtual void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) = 0;
	virtual void initialize() = 0;
	virtual void begin_frame(double p_frame_step) = 0;
	virtual void blit_render_targets_to_screen(int p_screen, const BlitToScreen *p_render_targets, int p_amount) = 0;
	virtual void gl_end_frame(bool p_swap_buffers) = 0;
	virtual void end_frame(bool p_present) = 0;
	// Deletes the storages and back ends; called before the compositor is deleted.
	virtual void finalize() = 0;
	virtual uint64_t get_frame_number() const = 0;
	virtual double get_frame_delta_time() const = 0;
	virtual double get_total_time() const = 0;
	// Whether the storages may create and initialise resources on any thread.
	virtual bool can_create_resources_async() const = 0;
	virtual bool is_xr_enabled() const { return xr_enabled; }

	RendererCompositor();
	virtual ~RendererCompositor();
};
