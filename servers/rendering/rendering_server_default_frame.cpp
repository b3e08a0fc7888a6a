// The front end's life and frame: construction, the two thread models' start and finish,
// the render thread's loop, sync, draw and everything one drawn frame runs (the renderers'
// updates, the timestamps and GPU profile, the frame-drawn callbacks and the frame signals).

#include "servers/rendering/rendering_server_default.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/rendering/dummy/renderer_stand_ins.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_utilities.h"
#include "servers/rendering/storage/particles_storage.h"

namespace {

RendererCanvasCull *rsd_make_canvas_stand_in() {
	return memnew(RendererCanvasStandIn);
}
RendererViewport *rsd_make_viewport_stand_in() {
	return memnew(RendererViewportStandIn);
}
RenderingMethod *rsd_make_scene_stand_in() {
	return memnew(RenderingMethodStandIn);
}
RendererCameraAttributes *rsd_make_camera_attributes_stand_in() {
	return memnew(RendererCameraAttributesStandIn);
}

} // namespace

RenderingServerDefault::RenderingServerDefault(bool p_create_thread) {
	// The settings are registered while the server still counts as single-threaded.
	init_settings();
	create_thread = p_create_thread;
}

// A render thread still running would run records on this object after it is gone, and
// renderers still alive would leak: finish first (shut-down normally has).
RenderingServerDefault::~RenderingServerDefault() {
	if (server_task_id != -1 || renderers_created) {
		ERR_PRINT("The rendering server was deleted without finish; finishing it now.");
		finish();
	}
}

void RenderingServerDefault::init() {
	ERR_FAIL_COND_MSG(renderers_created, "The rendering server was already initialized.");
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (create_thread && pool == nullptr) {
		ERR_PRINT("No worker pool to run the render thread on; rendering stays on the main thread.");
		create_thread = false;
	}
	if (!create_thread) {
		server_thread.store(Thread::MAIN_ID);
		_create_renderers();
		return;
	}

	if (OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose()) {
		print_line("RenderingServerWrapMT: Starting render thread");
	}
	if (DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->release_rendering_thread();
	}
	exit_requested.store(false);
	server_task_id = pool->add_native_task(&RenderingServerDefault::_render_thread_loop, this, true, String());
	command_queue.set_pump_task_id(server_task_id);
	command_queue.push(this, &RenderingServerDefault::_assign_render_thread_ids, server_task_id);
	command_queue.push_and_sync(this, &RenderingServerDefault::_create_renderers);
}

// The pump claims its thread before it first yields: a yielding pool thread runs other
// queued tasks, and a task that waited there for a rendering call to be flushed would wait
// for the very pump below it. As the server thread, such a task calls the renderers itself.
void RenderingServerDefault::_render_thread_loop(void *p_self) {
	RenderingServerDefault *self = static_cast<RenderingServerDefault *>(p_self);
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	self->server_thread.store(Thread::get_caller_id());
	// An OpenGL driver will make the main window's context current on this thread here.
	while (!self->exit_requested.load()) {
		pool->yield();
		self->command_queue.flush_all();
	}
	if (DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->release_rendering_thread();
	}
}

// The rendering device, once it exists, is told here that this thread now renders.
void RenderingServerDefault::_assign_render_thread_ids(int64_t p_task_id) {
	server_thread.store(Thread::get_caller_id());
	server_task_id = p_task_id;
}

void RenderingServerDefault::_render_thread_exit() {
	exit_requested.store(true);
}

void RenderingServerDefault::_create_renderers() {
	RendererRegistry::threaded = create_thread;
	RendererRegistry::canvas = factory.create_canvas != nullptr ? factory.create_canvas() : rsd_make_canvas_stand_in();
	RendererRegistry::viewport = factory.create_viewport != nullptr ? factory.create_viewport() : rsd_make_viewport_stand_in();
	RenderingMethod *scene = factory.create_scene != nullptr ? factory.create_scene() : rsd_make_scene_stand_in();
	RendererRegistry::camera_attributes = factory.create_camera_attributes != nullptr ? factory.create_camera_attributes() : rsd_make_camera_attributes_stand_in();
	RendererRegistry::scene = scene;

	RendererCompositor *compositor = RendererCompositor::create();
	// Without a renderer nothing can be drawn; the create function's absence was reported.
	CRASH_COND_MSG(compositor == nullptr, "No renderer was chosen for the rendering server.");
	RendererRegistry::compositor = compositor;
	RendererRegistry::utilities = compositor->get_utilities();
	compositor->initialize();
	RendererRegistry::light_storage = compositor->get_light_storage();
	RendererRegistry::material_storage = compositor->get_material_storage();
	RendererRegistry::mesh_storage = compositor->get_mesh_storage();
	RendererRegistry::particles_storage = compositor->get_particles_storage();
	RendererRegistry::texture_storage = compositor->get_texture_storage();
	RendererRegistry::gi = compositor->get_gi();
	RendererRegistry::fog = compositor->get_fog();
	RendererRegistry::canvas_render = compositor->get_canvas();
	scene->set_scene_render(compositor->get_scene());
	renderers_created = true;
}

void RenderingServerDefault::finish() {
	if (!create_thread) {
		if (renderers_created) {
			_finish_renderers();
		}
		return;
	}
	command_queue.push(this, &RenderingServerDefault::_finish_renderers);
	command_queue.push(this, &RenderingServerDefault::_render_thread_exit);
	if (server_task_id != -1) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
		server_task_id = -1;
	}
	server_thread.store(Thread::MAIN_ID);
}

// The registry is emptied too, so that a call after finish meets null renderers instead of
// deleted ones.
void RenderingServerDefault::_finish_renderers() {
	if (!renderers_created) {
		return;
	}
	// The built-in resources live until the renderers go; left to their storages they would
	// be reported as leaks when the storages are deleted.
	for (RID *built_in : { &test_cube, &test_material, &test_texture, &white_texture }) {
		if (built_in->is_valid()) {
			free_rid(*built_in);
			*built_in = RID();
		}
	}
	RendererRegistry::canvas->finalize();
	memdelete(RendererRegistry::canvas);
	RendererRegistry::compositor->finalize();
	memdelete(RendererRegistry::viewport);
	memdelete(RendererRegistry::compositor);
	memdelete(RendererRegistry::scene);
	memdelete(RendererRegistry::camera_attributes);
	RendererRegistry::canvas = nullptr;
	RendererRegistry::viewport = nullptr;
	RendererRegistry::scene = nullptr;
	RendererRegistry::camera_attributes = nullptr;
	RendererRegistry::compositor = nullptr;
	RendererRegistry::utilities = nullptr;
	RendererRegistry::light_storage = nullptr;
	RendererRegistry::material_storage = nullptr;
	RendererRegistry::mesh_storage = nullptr;
	RendererRegistry::particles_storage = nullptr;
	RendererRegistry::texture_storage = nullptr;
	RendererRegistry::gi = nullptr;
	RendererRegistry::fog = nullptr;
	RendererRegistry::canvas_render = nullptr;
	renderers_created = false;
}

// With a render thread that has not started or has ended, nothing would ever run the
// queue: waiting for it would never return.
void RenderingServerDefault::sync() {
	if (create_thread) {
		if (server_task_id != -1) {
			command_queue.sync();
		}
	} else {
		command_queue.flush_all();
	}
}

void RenderingServerDefault::draw(bool p_present, double p_frame_step) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	emit_signal(StringName("frame_pre_draw"));
	// After the signal: what its handlers changed is part of this frame.
	changes.store(0, std::memory_order_relaxed);
	if (!renderers_created.load()) {
		return; // Before init or after finish there is nothing to draw with.
	}
	if (create_thread) {
		command_queue.push(this, &RenderingServerDefault::_draw_frame, p_present, p_frame_step);
	} else {
		_draw_frame(p_present, p_frame_step);
	}
}

void RenderingServerDefault::_draw_frame(bool p_present, double p_frame_step) {
	RendererUtilities *utilities = RendererRegistry::utilities;
	RendererRegistry::compositor->begin_frame(p_frame_step);
	const bool capturing = utilities->capturing_timestamps.load(std::memory_order_relaxed);
	if (capturing) {
		utilities->capture_timestamps_begin();
	}
	const uint64_t setup_start = OS::get_singleton()->get_ticks_usec();
	if (capturing) {
		utilities->capture_timestamp("Prepare Render Frame");
	}
	RendererRegistry::scene->update();
	RendererRegistry::canvas->update();
	frame_setup_time.store(double(OS::get_singleton()->get_ticks_usec() - setup_start) / 1000.0, std::memory_order_relaxed);

	if (RendererRegistry::particles_storage != nullptr) {
		RendererRegistry::particles_storage->update_particles();
	}
	RendererRegistry::scene->render_probes();
	RendererRegistry::viewport->draw_viewports(p_present);
	RendererRegistry::canvas_render->update();
	RendererRegistry::compositor->end_frame(p_present);
	// The XR server joins here (its end of frame) once it exists.

	RendererRegistry::canvas->update_visibility_notifiers();
	RendererRegistry::scene->update_visibility_notifiers();

	if (create_thread) {
		// The callbacks and the signal belong to the main thread.
		Callable(memnew((CallableCustomMethodPointer<RenderingServerDefault, void>)(this, &RenderingServerDefault::_run_post_draw_steps))).call_deferredp(nullptr, 0);
	} else {
		_run_post_draw_steps();
	}

	_capture_frame_profile();
	if (print_gpu_profile.load(std::memory_order_relaxed)) {
		_print_gpu_profile();
	}
	utilities->update_memory_info();
}

// Builds the new profile aside and swaps it in under the lock, so that readers on other
// threads see a whole frame's profile, never one half written.
void RenderingServerDefault::_capture_frame_profile() {
	RendererUtilities *utilities = RendererRegistry::utilities;
	const uint32_t count = utilities->get_captured_timestamps_count();
	if (count > 0) {
		const bool capturing = utilities->capturing_timestamps.load(std::memory_order_relaxed);
		Vector<FrameProfileArea> profile;
		if (capturing) {
			profile.resize(count);
		}
		const uint64_t base_cpu = utilities->get_captured_timestamp_cpu_time(0);
		const uint64_t base_gpu = utilities->get_captured_timestamp_gpu_time(0);
		for (uint32_t i = 0; i < count; i++) {
			const uint64_t cpu = utilities->get_captured_timestamp_cpu_time(i);
			const uint64_t gpu = utilities->get_captured_timestamp_gpu_time(i);
			const String name = utilities->get_captured_timestamp_name(i);
			if (name.begins_with("vp_")) {
				RendererRegistry::viewport->handle_timestamp(name, cpu, gpu);
			}
			if (capturing) {
				FrameProfileArea &area = profile.write[i];
				area.name = name;
				area.gpu_ms = double((gpu - base_gpu) / 1000) / 1000.0;
				area.cpu_ms = double(cpu - base_cpu) / 1000.0;
			}
		}
		MutexLock lock(profile_mutex);
		frame_profile = profile;
	}
	const uint64_t profile_frame = utilities->get_captured_timestamps_frame();
	MutexLock lock(profile_mutex);
	frame_profile_frame = profile_frame;
}

void RenderingServerDefault::_print_gpu_profile() {
	Vector<FrameProfileArea> profile;
	{
		MutexLock lock(profile_mutex);
		profile = frame_profile;
	}
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	if (gpu_profile_ticks_from == 0) {
		gpu_profile_ticks_from = now;
	}
	// Each task's time is the distance to the next timestamp; markers named "<..." or
	// ">..." open and close groups and are no tasks of their own.
	for (int64_t i = 0; i + 1 < profile.size(); i++) {
		const String &name = profile[i].name;
		if (!name.is_empty() && (name[0] == '<' || name[0] == '>')) {
			continue;
		}
		float &time = gpu_profile_task_time[name]; // A new task starts at 0.
		time = float(double(time) + (profile[i + 1].gpu_ms - profile[i].gpu_ms));
	}
	const double total = profile.is_empty() ? 0.0 : profile[profile.size() - 1].gpu_ms;
	gpu_profile_frame_count++;

	if (OS::get_singleton()->get_ticks_usec() - gpu_profile_ticks_from > 1000000) {
		print_line("GPU PROFILE (total " + rtos(total) + "ms): ");
		for (const auto &entry : gpu_profile_task_time) {
			const double average = double(entry.value) / double(gpu_profile_frame_count);
			if (average > double(0.01f)) {
				print_line("\t-" + entry.key + ": " + rtos(average) + "ms");
			}
		}
		gpu_profile_task_time.clear();
		gpu_profile_ticks_from = OS::get_singleton()->get_ticks_usec();
		gpu_profile_frame_count = 0;
	}
}

// The list is read afresh after every call, so a callback that requests another has it run
// in this same pass; the lock is never held while a callback runs.
void RenderingServerDefault::_run_post_draw_steps() {
	while (true) {
		Callable callback;
		{
			MutexLock lock(callbacks_mutex);
			if (frame_drawn_callbacks.is_empty()) {
				break;
			}
			callback = frame_drawn_callbacks.front()->get();
			frame_drawn_callbacks.pop_front();
		}
		Variant result;
		Callable::CallError error;
		callback.callp(nullptr, 0, result, error);
		if (error.error != Callable::CallError::CALL_OK) {
			ERR_PRINT("Error calling frame drawn function: " + Variant::get_callable_error_text(callback, nullptr, 0, error));
		}
	}
	emit_signal(StringName("frame_post_draw"));
}
