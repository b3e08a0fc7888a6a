#pragma once
// RenderingServer: the one entry through which scene nodes, controls, the text server,
// resource loaders and scripts reach the renderer. Every object it hands out is a RID.
//
// The interface is abstract; RenderingServerDefault (servers/rendering/) is the one
// implementation, which runs each call at once on the thread that owns the renderers or
// queues it for that thread. The several hundred forwarded operations are rows of three
// tables (servers/rendering/rendering_server_*.inc, vocabulary in rendering_server_rows.h);
// this class declares one pure virtual per row. The operations with logic of their own
// (frame drawing, sync, freeing any RID, the test resources, mesh helpers) are declared by
// hand below. The mesh surface format and its enums come from RenderingServerSurfaceFormat.

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/geometry_3d.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "servers/display_server.h"
#include "servers/rendering/rendering_server_rows.h"
#include "servers/rendering/rendering_server_surface_format.h"

class RenderingServer;
// The short name the command tables and renderers use for the server's enums and types.
typedef RenderingServer RS;

class RenderingServer : public Object, public RenderingServerSurfaceFormat {
	VXCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

protected:
	static void _bind_methods();

public:
	// clang-format off
#include "servers/rendering/rendering_server_enums_frontend.inc"
// In the interface's order, not the sorted one.
// clang-format off
#include "servers/rendering/rendering_server_enums_canvas.inc"
// clang-format on
#include "servers/rendering/rendering_server_enums_scene.inc"
#include "servers/rendering/rendering_server_enums_storage.inc"
	// clang-format on

	static RenderingServer *get_singleton() { return singleton; }

	// Whether the main loop draws frames at all (script property "render_loop_enabled").
	bool render_loop_enabled = true;

	// The forwarded operations, one per table row.
#define VEXON_RS_DEFAULT(...) = __VA_ARGS__
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) virtual m_result m_name m_params = 0;
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) virtual RID m_name m_params = 0;
// The tables come before the end of the rows.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
	// clang-format on

	// The operations with logic of their own: the front end's and the base's.

	// Builds a UV2 light-map bake of a mesh or instance base, one image per layer.
	virtual TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) = 0;
	virtual Rect2 _debug_canvas_item_get_rect(RID p_item) = 0;
	// Frees any RID the server handed out; a null, stale or foreign RID is ignored.
	virtual void free_rid(RID p_rid) = 0;
	virtual void set_physics_interpolation_enabled(bool p_enabled) = 0;
	// Runs p_callable once, on the main thread, after the next drawn frame.
	virtual void request_frame_drawn_callback(const Callable &p_callable) = 0;
	// Draws one frame; main thread only.
	virtual void draw(bool p_present = true, double p_frame_step = 0.0) = 0;
	// Returns once every call made before it has run on the thread that owns the renderers.
	virtual void sync() = 0;
	// Whether a counted call was made since the last drawn frame.
	virtual bool has_changed() const = 0;
	virtual void init() = 0;
	virtual void finish() = 0;
	// The per-physics-step interpolation tick of the canvas and of the 3D scene.
	virtual void physics_interpolation_tick() = 0;
	virtual void physics_interpolation_pre_draw(bool p_will_draw) = 0;

	virtual uint64_t get_rendering_info(RenderingInfo p_info) = 0;
	virtual String get_video_adapter_name() const = 0;
	virtual String get_video_adapter_vendor() const = 0;
	// The rendering device's device type number (0: other, 1: integrated, 2: discrete,
	// 3: virtual, 4: CPU).
	virtual int32_t get_video_adapter_type() const = 0;
	virtual String get_video_adapter_api_version() const = 0;

	virtual void set_frame_profiling_enabled(bool p_enable) = 0;
	virtual Vector<FrameProfileArea> get_frame_profile() = 0;
	virtual uint64_t get_frame_profile_frame() = 0;
	// Milliseconds the last frame spent updating the scene and the canvas.
	virtual double get_frame_setup_time_cpu() const = 0;

	virtual void gi_set_use_half_resolution(bool p_enable) = 0;
	// A cube mesh for tests and placeholders, built on first request and kept until finish.
	virtual RID get_test_cube() = 0;
	virtual void sdfgi_set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_dir) = 0;

	// Shows an image while the game loads; returns once the renderer has taken it.
	virtual void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) = 0;
	virtual Color get_default_clear_color() = 0;
	virtual void set_default_clear_color(const Color &p_color) = 0;
	virtual bool has_feature(Features p_feature) const = 0;
	virtual bool has_os_feature(const String &p_feature) const = 0;
	virtual void set_debug_generate_wireframes(bool p_generate) = 0;
	virtual void set_window_vsync_mode(DisplayServer::VSyncMode p_mode, DisplayServer::WindowID p_window) = 0;
	virtual bool is_low_end_renderer() const = 0;
	// Prints the GPU time of each frame task once a second.
	virtual void set_print_gpu_profile(bool p_enable) = 0;
	virtual Size2i get_maximum_viewport_size() const = 0;
	virtual bool is_on_render_thread() = 0;
	// Calls p_callable on the thread that owns the renderers: at once there, else queued.
	virtual void call_on_render_thread(const Callable &p_callable) = 0;

	// Operations built once, on the other operations of the interface.

	// Creates an instance of p_base in p_scenario.
	virtual RID instance_create2(RID p_base, RID p_scenario);
	// A new mesh with one triangle surface approximating a sphere.
	virtual RID make_sphere_mesh(int p_lats, int p_lons, real_t p_radius);
	// Adds one flat-shaded triangle surface made of the faces of p_mesh_data.
	virtual void mesh_add_surface_from_polygons(RID p_mesh, const Geometry3D::MeshData &p_mesh_data);
	// Adds the convex polyhedron bounded by p_planes as one surface.
	virtual void mesh_add_convex_surface_from_planes(RID p_mesh, const Vector<Plane> &p_planes);
	// Packs the arrays form into a surface and adds it to p_mesh; a refused form adds nothing.
	virtual void mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays,
			const Array &p_blend_shapes = Array(), const Dictionary &p_lods = Dictionary(), uint64_t p_compress_format = 0);
	// A new mesh holding a unit cube with normals, tangents and UVs, carrying the test material.
	virtual RID build_test_cube();
	// A 256x256 grid pattern and a 4x4 white texture, each made on first request and kept
	// for the server's lifetime.
	virtual RID get_test_texture();
	virtual RID get_white_texture();
	bool is_render_loop_enabled() const { return render_loop_enabled; }
	void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }

	// The vertex arrays of the builders above, before they become a mesh.
	static Array make_sphere_arrays(int p_lats, int p_lons, real_t p_radius);
	static Array make_polygon_arrays(const Geometry3D::MeshData &p_mesh_data);
	static Array make_test_cube_arrays();
	// The images of the test and white textures.
	static Ref<Image> make_test_texture_image();
	static Ref<Image> make_white_texture_image();

	// Registers the rendering settings; the constructor of the implementation calls it.
	void init_settings();

	RenderingServer();
	virtual ~RenderingServer();

protected:
	// Given to the surface of the test cube.
	RID test_material;
	RID test_texture;
	RID white_texture;
};

#include "servers/rendering/rendering_server_storage_enum_casts.h"
