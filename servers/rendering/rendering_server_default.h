#pragma once
// RenderingServerDefault: the one implementation of RenderingServer. It owns the renderer
// objects (through RendererRegistry) and the command queue, and decides for every call
// whether it runs at once, on the thread that owns the renderers, or is recorded for that
// thread. The forwarded operations come from the command tables; each table's forwarders
// are defined in their own source (rendering_server_default_{canvas,scene,storage}.cpp),
// the front end's own operations in rendering_server_default.cpp and the frame in
// rendering_server_default_frame.cpp.
//
// Two thread models. Without a render thread the main thread owns the renderers: its calls
// run at once and other threads' calls wait in the queue for its next call or sync. With
// one, a pump task of the worker pool owns them and runs every queued call in order,
// sleeping in the pool's yield between pushes; calls that return something wait for it.
//
// Threads: the queue has its own mutex; `changes`, `server_thread`, the profile switches
// and `frame_setup_time` are atomic. Small locks of the front end's own guard what crosses
// threads besides: `callbacks_mutex` the frame-drawn callbacks (requested from any thread,
// run on the main thread), `profile_mutex` the frame profile (written by the thread that
// draws, read from any thread) and `test_cube_mutex` the test cube's first build; none is
// held while a call waits for the server thread. Everything else is touched by the thread
// that owns the renderers, or by the main thread where noted.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "servers/rendering/renderer_registry.h"
#include "servers/rendering_server.h"

#include <atomic>

class RenderingServerDefault : public RenderingServer {
public:
	// How the front end makes the renderers it owns itself. Start-up may install real ones;
	// until they exist, the stand-in renderers serve (servers/rendering/dummy).
	struct RendererFactory {
		RendererCanvasCull *(*create_canvas)() = nullptr;
		RendererViewport *(*create_viewport)() = nullptr;
		RenderingMethod *(*create_scene)() = nullptr;
		RendererCameraAttributes *(*create_camera_attributes)() = nullptr;
	};

private:
	static RendererFactory factory;
	// Calls counted since the last drawn frame; only whether it is non-zero matters.
	static std::atomic<int32_t> changes;

	// Built on first request by get_test_cube, freed by finish.
	RID test_cube;
	Mutex test_cube_mutex;

	Mutex callbacks_mutex;
	List<Callable> frame_drawn_callbacks;

	Mutex profile_mutex;
	uint64_t frame_profile_frame = 0;
	Vector<FrameProfileArea> frame_profile;
	std::atomic<double> frame_setup_time{ 0.0 };

	// The GPU profile print: touched by the thread that draws only.
	std::atomic<bool> print_gpu_profile{ false };
	HashMap<String, float> gpu_profile_task_time;
	uint64_t gpu_profile_ticks_from = 0;
	uint32_t gpu_profile_frame_count = 0;

	// Mutable: the const queries of the interface queue their calls too.
	mutable CommandQueueMT command_queue;
	// The thread that owns the renderers: the main thread until a render thread runs.
	std::atomic<uint64_t> server_thread{ Thread::MAIN_ID };
	// The render thread's pump task; -1 while there is none.
	int64_t server_task_id = -1;
	// Ends the render thread's loop; set by the last record finish pushes.
	std::atomic<bool> exit_requested{ false };
	// Whether the renderers live on a render thread of their own.
	bool create_thread = false;
	// Whether the renderers exist (between init and finish); set on the thread that owns
	// them, read by draw on the main thread.
	std::atomic<bool> renderers_created{ false };

	bool _on_server_thread() const { return Thread::get_caller_id() == server_thread.load(std::memory_order_relaxed); }

	void _create_renderers();
	void _finish_renderers();
	void _free_now(RID p_rid);
	void _draw_frame(bool p_present, double p_frame_step);
	void _capture_frame_profile();
	void _print_gpu_profile();
	void _run_post_draw_steps();
	static void _render_thread_loop(void *p_self);
	void _render_thread_exit();
	void _assign_render_thread_ids(int64_t p_task_id);
	void _call_now(Callable p_callable);

public:
	// Installs the makers of the canvas, viewport and scene renderers and the camera
	// attributes; a null maker keeps the stand-in. Before init only.
	static void set_renderer_factory(const RendererFactory &p_factory) { factory = p_factory; }

#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) m_result m_name m_params override;
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) RID m_name m_params override;
// The tables first, then the end of their use: the order is not the sorted one.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
	// clang-format on

	TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) override;
	Rect2 _debug_canvas_item_get_rect(RID p_item) override;
	void free_rid(RID p_rid) override;
	void set_physics_interpolation_enabled(bool p_enabled) override;
	void request_frame_drawn_callback(const Callable &p_callable) override;
	void draw(bool p_present = true, double p_frame_step = 0.0) override;
	void sync() override;
	bool has_changed() const override;
	void init() override;
	void finish() override;
	void physics_interpolation_tick() override;
	void physics_interpolation_pre_draw(bool p_will_draw) override;

	uint64_t get_rendering_info(RenderingInfo p_info) override;
	String get_video_adapter_name() const override;
	String get_video_adapter_vendor() const override;
	int32_t get_video_adapter_type() const override;
	String get_video_adapter_api_version() const override;

	void set_frame_profiling_enabled(bool p_enable) override;
	Vector<FrameProfileArea> get_frame_profile() override;
	uint64_t get_frame_profile_frame() override;
	double get_frame_setup_time_cpu() const override;

	void gi_set_use_half_resolution(bool p_enable) override;
	RID get_test_cube() override;
	void sdfgi_set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_dir) override;

	void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) override;
	Color get_default_clear_color() override;
	void set_default_clear_color(const Color &p_color) override;
	bool has_feature(Features p_feature) const override;
	bool has_os_feature(const String &p_feature) const override;
	void set_debug_generate_wireframes(bool p_generate) override;
	void set_window_vsync_mode(DisplayServer::VSyncMode p_mode, DisplayServer::WindowID p_window) override;
	bool is_low_end_renderer() const override;
	void set_print_gpu_profile(bool p_enable) override;
	Size2i get_maximum_viewport_size() const override;
	bool is_on_render_thread() override;
	void call_on_render_thread(const Callable &p_callable) override;

	explicit RenderingServerDefault(bool p_create_thread = false);
	~RenderingServerDefault() override;
};
