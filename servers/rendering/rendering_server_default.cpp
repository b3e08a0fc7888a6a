// The front end's own operations besides the frame: the few forwards written by hand (their
// targets are the front end's own, not a table's), freeing any RID, the queries answered on
// the calling thread, and the test cube.

#include "servers/rendering/rendering_server_default.h"

#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_utilities.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/texture_storage.h"

// Carries calls from the calling thread to the renderer objects in RendererRegistry. Calls that
// use the command queue share one pattern: on the server thread, pending commands are flushed and
// the target runs at once; on another thread the call is queued, and the caller waits only for a
// result or an explicit sync. Other calls reach the renderers directly, or use front-end state
// kept under a mutex or in an atomic. Several forwards also add to a shared change count, which
// has_changed reads. Few operations test the registry pointers for null, so the rest need start-up
// to be complete.
std::atomic<int32_t> RenderingServerDefault::changes{ 0 };
RenderingServerDefault::RendererFactory RenderingServerDefault::factory;

TypedArray<Image> RenderingServerDefault::bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) {
	// Relaxed order is enough because the counter publishes no other data; has_changed just
	// compares it with zero. Operations that only ask for a value count here too.
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		// Commands queued earlier by other threads must run first, or this direct call would
		// overtake them and see older state.
		command_queue.flush_if_pending();
		return RendererRegistry::scene->bake_render_uv2(p_base, p_material_overrides, p_image_size);
	}
	TypedArray<Image> result; // Typed to Image from the start, whatever the renderer returns.
	// The queue writes through the address of a local, so this call has to wait until the server
	// thread has stored the result.
	command_queue.push_and_ret(RendererRegistry::scene, &RenderingMethod::bake_render_uv2, &result, p_base, p_material_overrides, p_image_size);
	return result;
}

// Takes its turn in the queue, so item commands the same thread pushed earlier are already applied
// when the rectangle is read.
Rect2 RenderingServerDefault::_debug_canvas_item_get_rect(RID p_item) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		return RendererRegistry::canvas->_debug_canvas_item_get_rect(p_item);
	}
	Rect2 result;
	command_queue.push_and_ret(RendererRegistry::canvas, &RendererCanvasCull::_debug_canvas_item_get_rect, &result, p_item);
	return result;
}

// Another thread does not wait for the freeing. Queue order still protects earlier uses: if a
// thread pushes a command naming the RID and then frees it, the command runs before the free.
void RenderingServerDefault::free_rid(RID p_rid) {
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		_free_now(p_rid);
	} else {
		// Targets this object instead of a renderer, because the owner is not known yet and the
		// search for it must run on the server thread.
		command_queue.push(this, &RenderingServerDefault::_free_now, p_rid);
	}
}

// The owners are asked in turn; a RID nobody claims (stale, foreign) is dropped silently.
void RenderingServerDefault::_free_now(RID p_rid) {
	if (p_rid.is_null()) {
		return;
	}
	// A true answer means the RID is already freed, so the search stops there. Only the utilities
	// may be absent; the canvas, viewport and scene are called without a test.
	if (RendererRegistry::utilities != nullptr && RendererRegistry::utilities->free(p_rid)) {
		return;
	}
	if (RendererRegistry::canvas->free(p_rid)) {
		return;
	}
	if (RendererRegistry::viewport->free(p_rid)) {
		return;
	}
	// The answer is ignored because no owner is left to ask.
	RendererRegistry::scene->free(p_rid);
}

// Canvas and scene each keep their own switch, and physics_interpolation_tick asks them
// separately, so both are set together here.
void RenderingServerDefault::set_physics_interpolation_enabled(bool p_enabled) {
	RendererRegistry::canvas->set_physics_interpolation_enabled(p_enabled);
	RendererRegistry::scene->set_physics_interpolation_enabled(p_enabled);
}

// Only stores the callable; nothing is called here. The mutex guards the list against other
// threads that append to it or read it.
void RenderingServerDefault::request_frame_drawn_callback(const Callable &p_callable) {
	MutexLock lock(callbacks_mutex);
	frame_drawn_callbacks.push_back(p_callable);
}

// Asking does not reset the count, so the answer stays true until other code clears it.
bool RenderingServerDefault::has_changed() const {
	return changes.load(std::memory_order_relaxed) > 0;
}

void RenderingServerDefault::physics_interpolation_tick() {
	if (RendererRegistry::canvas->is_physics_interpolation_enabled()) {
		RendererRegistry::canvas->update_interpolation_tick();
	}
	if (RendererRegistry::scene->is_physics_interpolation_enabled()) {
		RendererRegistry::scene->update_interpolation_tick();
	}
}

// Unlike the tick, this does not ask whether interpolation is enabled; the scene method receives
// the call either way. The canvas has no matching step.
void RenderingServerDefault::physics_interpolation_pre_draw(bool p_will_draw) {
	RendererRegistry::scene->update_interpolation_frame(p_will_draw);
}

// The viewport counts are signed 32-bit and widen with their sign; the pipeline counts and
// their sums stay unsigned 32-bit.
uint64_t RenderingServerDefault::get_rendering_info(RenderingInfo p_info) {
	RendererCanvasRender *canvas_render = RendererRegistry::canvas_render;
	RenderingMethod *scene = RendererRegistry::scene;
	switch (p_info) {
		case RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME:
			// Going through int64_t keeps the sign: a count of -1 becomes 18446744073709551615,
			// where a detour through uint32_t would give 4294967295.
			return uint64_t(int64_t(RendererRegistry::viewport->get_total_objects_drawn()));
		case RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME:
			return uint64_t(int64_t(RendererRegistry::viewport->get_total_primitives_drawn()));
		case RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME:
			return uint64_t(int64_t(RendererRegistry::viewport->get_total_draw_calls_used()));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS:
			return canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_CANVAS);
		case RENDERING_INFO_PIPELINE_COMPILATIONS_MESH:
			// The canvas and the scene count separately, so their figures are added. The sum wraps
			// at 32 bits before it widens: 4294967290 + 10 gives 4.
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_MESH) + scene->get_pipeline_compilations(PIPELINE_SOURCE_MESH));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE:
			return scene->get_pipeline_compilations(PIPELINE_SOURCE_SURFACE);
		case RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW:
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_DRAW) + scene->get_pipeline_compilations(PIPELINE_SOURCE_DRAW));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION:
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_SPECIALIZATION) + scene->get_pipeline_compilations(PIPELINE_SOURCE_SPECIALIZATION));
		default:
			// Figures not listed above, such as memory use, come from the utilities, whose base
			// class answers 0.
			return RendererRegistry::utilities->get_rendering_info(p_info);
	}
}

String RenderingServerDefault::get_video_adapter_name() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		return RendererRegistry::utilities->get_video_adapter_name();
	}
	String result;
	command_queue.push_and_ret(RendererRegistry::utilities, &RendererUtilities::get_video_adapter_name, &result);
	return result;
}

String RenderingServerDefault::get_video_adapter_vendor() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		return RendererRegistry::utilities->get_video_adapter_vendor();
	}
	String result;
	command_queue.push_and_ret(RendererRegistry::utilities, &RendererUtilities::get_video_adapter_vendor, &result);
	return result;
}

// Asked directly on the calling thread, without the flush, the wait or the change count of the
// string queries around it.
int32_t RenderingServerDefault::get_video_adapter_type() const {
	return RendererRegistry::utilities->get_video_adapter_type();
}

String RenderingServerDefault::get_video_adapter_api_version() const {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		return RendererRegistry::utilities->get_video_adapter_api_version();
	}
	String result;
	command_queue.push_and_ret(RendererRegistry::utilities, &RendererUtilities::get_video_adapter_api_version, &result);
	return result;
}

void RenderingServerDefault::set_frame_profiling_enabled(bool p_enable) {
	ERR_FAIL_NULL(RendererRegistry::utilities);
	RendererRegistry::utilities->capturing_timestamps.store(p_enable, std::memory_order_relaxed);
}

// Returned by value while the lock is held, so the caller's list does not change when a later
// frame replaces the profile.
Vector<RenderingServer::FrameProfileArea> RenderingServerDefault::get_frame_profile() {
	MutexLock lock(profile_mutex);
	return frame_profile;
}

// Locks separately from get_frame_profile, so a new profile may arrive between the two calls and
// the pair can then describe different frames.
uint64_t RenderingServerDefault::get_frame_profile_frame() {
	MutexLock lock(profile_mutex);
	return frame_profile_frame;
}

double RenderingServerDefault::get_frame_setup_time_cpu() const {
	return frame_setup_time.load(std::memory_order_relaxed);
}

void RenderingServerDefault::gi_set_use_half_resolution(bool p_enable) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		RendererRegistry::scene->gi_set_use_half_resolution(p_enable);
	} else {
		// There is no result to collect, so the caller goes on at once and the setting takes
		// effect when the queue reaches it.
		command_queue.push(RendererRegistry::scene, &RenderingMethod::gi_set_use_half_resolution, p_enable);
	}
}

// Built on first use. The lock is held during the build, so two first callers cannot make two
// cubes; later callers get the same RID. If the build returns a null RID, the next call tries
// again.
RID RenderingServerDefault::get_test_cube() {
	MutexLock lock(test_cube_mutex);
	if (test_cube.is_null()) {
		test_cube = build_test_cube();
	}
	return test_cube;
}

void RenderingServerDefault::sdfgi_set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_dir) {
	RendererRegistry::scene->sdfgi_set_debug_probe_select(p_position, p_dir);
}

void RenderingServerDefault::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		RendererRegistry::compositor->set_boot_image(p_image, p_color, p_scale, p_use_filter);
	} else {
		// Waits although nothing is returned: when this call ends, the compositor has already
		// handled the image.
		command_queue.push_and_sync(RendererRegistry::compositor, &RendererCompositor::set_boot_image, p_image, p_color, p_scale, p_use_filter);
	}
}

// The texture storage holds the only copy the front end uses; the setter below writes the same
// field. Without that storage the error is reported and a default Color is returned.
Color RenderingServerDefault::get_default_clear_color() {
	ERR_FAIL_NULL_V(RendererRegistry::texture_storage, Color());
	return RendererRegistry::texture_storage->default_clear_color;
}

void RenderingServerDefault::set_default_clear_color(const Color &p_color) {
	ERR_FAIL_NULL(RendererRegistry::texture_storage);
	RendererRegistry::texture_storage->default_clear_color = p_color;
}

bool RenderingServerDefault::has_feature(Features) const {
	return false;
}

// Before the utilities exist the answer is false, with no error reported.
bool RenderingServerDefault::has_os_feature(const String &p_feature) const {
	return RendererRegistry::utilities != nullptr && RendererRegistry::utilities->has_os_feature(p_feature);
}

void RenderingServerDefault::set_debug_generate_wireframes(bool p_generate) {
	RendererRegistry::utilities->set_debug_generate_wireframes(p_generate);
}

void RenderingServerDefault::set_window_vsync_mode(DisplayServer::VSyncMode p_mode, DisplayServer::WindowID p_window) {
	changes.fetch_add(1, std::memory_order_relaxed);
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		RendererRegistry::viewport->set_window_vsync_mode(p_mode, p_window);
	} else {
		command_queue.push(RendererRegistry::viewport, &RendererViewport::set_window_vsync_mode, p_mode, p_window);
	}
}

// Reads the static flag stored along with the create function, so it needs no live compositor.
bool RenderingServerDefault::is_low_end_renderer() const {
	return RendererCompositor::is_low_end();
}

void RenderingServerDefault::set_print_gpu_profile(bool p_enable) {
	ERR_FAIL_NULL(RendererRegistry::utilities);
	// This is the same flag that set_frame_profiling_enabled writes, so whichever of the two was
	// called last decides whether timestamps are captured. Printing has its own flag, set next.
	RendererRegistry::utilities->capturing_timestamps.store(p_enable, std::memory_order_relaxed);
	print_gpu_profile.store(p_enable, std::memory_order_relaxed);
}

Size2i RenderingServerDefault::get_maximum_viewport_size() const {
	if (RendererRegistry::utilities == nullptr) {
		return Size2i();
	}
	return RendererRegistry::utilities->get_maximum_viewport_size();
}

bool RenderingServerDefault::is_on_render_thread() {
	return _on_server_thread();
}

// On the server thread the callable has finished when this returns; from another thread it runs
// later, in queue order, and the caller does not wait.
void RenderingServerDefault::call_on_render_thread(const Callable &p_callable) {
	if (_on_server_thread()) {
		command_queue.flush_if_pending();
		_call_now(p_callable);
	} else {
		command_queue.push(this, &RenderingServerDefault::_call_now, p_callable);
	}
}

// The callable gets no arguments. Its return value and call error stay in these locals, since a
// queued caller is not waiting for either.
void RenderingServerDefault::_call_now(Callable p_callable) {
	Variant result;
	Callable::CallError error;
	p_callable.callp(nullptr, 0, result, error);
}
