// One frame of the program, in a fixed order: the frame timer, the physics steps (each one
// synchronised with the physics servers and followed by the deferred calls), the main loop's
// process step, drawing, the script languages' frame hooks, the once-per-second frame-rate
// update, the "--quit-after" check and the frame delay.
//
// The servers that do not exist yet (navigation, XR, the audio mixer, the debugger) take
// their places in this order as they arrive.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "main/main_state.h"
#include "main/performance.h"
#include "servers/display_server.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"

using namespace main_internal;

namespace {

// Does nothing unless agile flushing is switched on. It runs before each physics step and once
// more before the process step, so input that arrives during a long frame can reach the next step
// without waiting for the next frame.
void flush_agile_input() {
	Input *input = Input::get_singleton();
	if (input != nullptr && input->is_agile_event_flushing()) {
		input->flush_buffered_events();
	}
}

// Runs the deferred calls at fixed points of the frame: twice in each completed physics step and
// once after the main loop's process step. The queue may be null, and then nothing happens.
void flush_message_queue() {
	MessageQueue *queue = main_state().objects.message_queue;
	if (queue != nullptr) {
		queue->flush();
	}
}

// Runs the frame's physics steps; true when the main loop asked to quit.
bool run_physics_steps(FrameState &p_frame, MainLoop *p_main_loop, int32_t p_count, double p_scaled_step, uint64_t &r_physics_usec) {
	// OS and Engine must exist here. The physics servers and the main loop are optional and are
	// checked at each use.
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	PhysicsServer3D *physics_3d = PhysicsServer3D::get_singleton();
	PhysicsServer2D *physics_2d = PhysicsServer2D::get_singleton();
	for (int32_t i = 0; i < p_count; i++) {
		flush_agile_input();
		// Both ways out of a step clear this flag again; a new early return has to do the same, or
		// the engine would go on reporting a physics frame.
		engine->set_in_physics_frame(true);
		engine->increment_physics_frames();
		const uint64_t step_start = os->get_ticks_usec();

		if (p_main_loop != nullptr) {
			p_main_loop->prepare_physics_step();
		}
		if (physics_3d != nullptr) {
			physics_3d->sync();
			physics_3d->flush_queries();
		}
		if (physics_2d != nullptr) {
			physics_2d->sync();
			physics_2d->flush_queries();
		}
		// On a quit request both servers still get the end_sync that matches their sync, but
		// neither is stepped, and the remaining steps are dropped. Calls deferred so far wait for
		// the flush after the process step, as run_frame finishes the frame anyway.
		if (p_main_loop != nullptr && p_main_loop->physics_process(p_scaled_step)) {
			if (physics_3d != nullptr) {
				physics_3d->end_sync();
			}
			if (physics_2d != nullptr) {
				physics_2d->end_sync();
			}
			engine->set_in_physics_frame(false);
			return true;
		}
		// Runs the calls deferred by physics_process before the servers step, so their changes are
		// made ahead of this step and not after it.
		flush_message_queue();
		if (physics_3d != nullptr) {
			physics_3d->end_sync();
			// The step is narrowed to float before it becomes real_t, so the servers get a
			// single-precision value even where real_t is double. The main loop above got the full
			// double.
			physics_3d->step(real_t(float(p_scaled_step)));
		}
		if (physics_2d != nullptr) {
			physics_2d->end_sync();
			physics_2d->step(real_t(float(p_scaled_step)));
		}
		// Calls queued while the servers stepped run now, before the main loop is told that the
		// step has ended.
		flush_message_queue();
		if (p_main_loop != nullptr) {
			p_main_loop->end_physics_step();
		}
		const uint64_t step_usec = os->get_ticks_usec() - step_start;
		r_physics_usec = MAX(r_physics_usec, step_usec);
		p_frame.longest_physics_usec = MAX(p_frame.longest_physics_usec, os->get_ticks_usec() - step_start);
		engine->set_in_physics_frame(false);
	}
	return false;
}

void update_frames_per_second(MainState &p_state) {
	FrameState &frame = p_state.frame;
	// The accumulator is in microseconds and must pass one second. At 16,667 per frame, starting
	// from 0, 59 frames make 983,353 and return here; the 60th makes 1,000,020, so 60 is reported
	// and 20 carried over.
	if (frame.fps_time_accumulator <= 1000000) {
		return;
	}
	// Holds back the printed line for the first few updates only. The rate and the timings below
	// are still published.
	if (frame.fps_print_countdown != 0) {
		frame.fps_print_countdown--;
	} else {
		bool print_fps = p_state.options.print_fps;
		if (!print_fps && ProjectSettings::get_singleton() != nullptr) {
			print_fps = ProjectSettings::get_singleton()->get_setting_with_override("debug/settings/stdout/print_fps");
		}
		// The check for frames also guards the division. 50 frames print as 50 FPS and 20.00 mspf.
		if (print_fps && frame.frames_this_second > 0) {
			print_line(vformat("Project FPS: %d (%s mspf)", frame.frames_this_second, rtos(1000.0 / frame.frames_this_second).pad_decimals(2)));
		}
	}
	Engine::get_singleton()->set_frames_per_second(double(frame.frames_this_second));
	Performance *performance = p_state.objects.performance;
	if (performance != nullptr) {
		// These are the longest times seen since the last update, not averages, converted from
		// microseconds to seconds.
		performance->set_process_time(double(frame.longest_process_usec) / 1000000.0);
		performance->set_physics_process_time(double(frame.longest_physics_usec) / 1000000.0);
		performance->set_navigation_process_time(double(frame.longest_navigation_usec) / 1000000.0);
	}
	frame.longest_process_usec = 0;
	frame.longest_physics_usec = 0;
	frame.longest_navigation_usec = 0;
	frame.frames_this_second = 0;
	// Keeps the part beyond the whole second, so the updates do not drift later with each round.
	frame.fps_time_accumulator %= 1000000;
}

} // namespace

// A depth and not a flag: if a frame is run from inside another, this stays true until the outer
// one is done.
bool Main::is_in_frame() {
	return main_state().frame.frame_depth > 0;
}

void Main::request_redraw() {
	// Stays set until a frame is really drawn, so a request made while the window cannot draw is
	// not lost.
	main_state().frame.force_redraw = true;
}

// Returns true when the program should quit. A quit request from the physics or process step does
// not cut the frame short: drawing, the script hooks and the counters still run. OS and Engine
// must exist; the main loop may be null.
bool Main::run_frame() {
	MainState &state = main_state();
	FrameState &frame = state.frame;
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	MainLoop *main_loop = os->get_main_loop();
	// Zero and negative rates all become -1, the one value that the tests below take to mean
	// real-time pacing.
	const int32_t fixed_fps = state.options.fixed_fps > 0 ? state.options.fixed_fps : -1;

	frame.frame_depth++;
	bool quit = false;

	const uint64_t ticks = os->get_ticks_usec();
	engine->set_frame_ticks(ticks);
	// The timer needs this frame's ticks and rate before next_frame works out the steps from them.
	frame.timer.set_frame_ticks(ticks);
	frame.timer.set_fixed_rate(fixed_fps);
	const uint64_t elapsed = ticks - frame.last_ticks;

	const int32_t ticks_per_second = engine->get_physics_ticks_per_second();
	const double physics_step = 1.0 / ticks_per_second;
	const double time_scale = engine->get_time_scale();

	FrameSteps steps = frame.timer.next_frame(physics_step, ticks_per_second);
	double process_delta = steps.process_delta;
	// The engine gets the delta as the timer gave it. The step limit below and the time scale
	// change only what the main loop and the renderer receive.
	engine->set_process_step(process_delta);
	engine->set_physics_interpolation_fraction(steps.interpolation_fraction);

	frame.fps_time_accumulator += uint32_t(elapsed);
	frame.last_ticks = ticks;

	if (fixed_fps == -1) {
		const int32_t max_steps = engine->get_max_physics_steps_per_frame();
		if (steps.physics_step_count > max_steps) {
			// Time belonging to dropped steps is taken from the process delta too, so both sides
			// slow down together. With 10 steps due, a limit of 8 and a step of 1/60 s, 2/60 s is
			// removed. At a fixed rate no step is dropped.
			process_delta -= (steps.physics_step_count - max_steps) * physics_step;
			steps.physics_step_count = max_steps;
		}
	}

	uint64_t physics_usec = 0;
	if (steps.physics_step_count > 0 && run_physics_steps(frame, main_loop, steps.physics_step_count, time_scale * physics_step, physics_usec)) {
		quit = true;
	}
	flush_agile_input();

	const uint64_t process_start = os->get_ticks_usec();
	if (main_loop != nullptr && main_loop->process(process_delta * time_scale)) {
		quit = true;
	}
	flush_message_queue();

	RenderingServer *rendering = RenderingServer::get_singleton();
	if (rendering != nullptr) {
		rendering->sync();
		const DisplayServer *display = DisplayServer::get_singleton();
		const bool can_draw = display != nullptr && display->window_can_draw(DisplayServer::MAIN_WINDOW_ID);
		// In low-processor mode a frame is drawn only when something changed or was asked for.
		if (rendering->is_render_loop_enabled() && can_draw &&
				(!os->is_in_low_processor_usage_mode() || rendering->has_changed() || frame.force_redraw)) {
			rendering->draw(true, process_delta * time_scale);
			frame.force_redraw = false;
		}
	}
	// Covers the process step, its deferred calls and the drawing, but not the script hooks that
	// follow.
	const uint64_t process_usec = os->get_ticks_usec() - process_start;
	frame.longest_process_usec = MAX(frame.longest_process_usec, process_usec);

	for (int32_t i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->frame();
	}

	// Both counts go up before the update and the quit check, so this frame is included in each.
	frame.frames_this_second++;
	engine->increment_process_frames();
	update_frames_per_second(state);

	frame.frame_depth--;

	// Zero means no limit. The count already includes this frame, so "--quit", stored as 1, ends
	// the program after one iteration.
	if (state.options.quit_after > 0 && engine->get_process_frames() >= state.options.quit_after) {
		quit = true;
	}
	// At a fixed rate the frames are not tied to real time, so no delay is added and they run as
	// fast as they can.
	if (fixed_fps == -1) {
		const DisplayServer *display = DisplayServer::get_singleton();
		os->add_frame_delay(display != nullptr && display->window_can_draw(DisplayServer::MAIN_WINDOW_ID));
	}
	return quit;
}
