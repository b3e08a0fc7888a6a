#pragma once
// Main: the engine's own logic between the program's main function and the game. The main
// function runs test_entrypoint, then setup (which brings up the core, reads the command
// line and the project, and runs setup2 for the servers), then start, then the platform's
// run loop, which calls run_frame until it answers true, and last cleanup.
//
// The work is split by concern: main_setup.cpp (phase one), main_options.cpp (the command
// line), main_rendering_settings.cpp (the rendering method and driver), main_setup2.cpp
// (the servers), main_physics.cpp (the physics servers), main_iteration.cpp (one frame),
// main_timer_sync.cpp (the frame timer), main_cleanup.cpp (shutdown) and main_help.cpp (the
// banner and the help).
//
// Threads: every function runs on the main thread. run_frame may be re-entered only from
// the display server's window procedure, which starts a frame only while is_in_frame is
// false.

#include "core/os/error_list.h"

#include <cstdint>

class Main {
public:
	// Scans the arguments up to a "--" or "++" for "--test": this build has no unit tests
	// inside, so it reports that and answers 1 with r_tests_requested set.
	static int test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_requested);
	// Phase one; with p_second_phase also phase two. OK, ERR_HELP after "--help" or
	// "--version" (exit code 0), or the error that ends the program (exit code 1).
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// Phase two: the servers.
	static Error setup2(bool p_show_boot_logo = true);
	// Creates the main loop and hands it to the OS layer: 0 to run, 1 to end at once.
	static int start();
	// One frame; true when the program is to quit.
	static bool run_frame();
	static bool is_in_frame();
	// The next frame draws even when nothing changed.
	static void request_redraw();
	// Tears down everything setup and start made. Without p_force it refuses to run before
	// phase two completed.
	static void cleanup(bool p_force = false);

	// The start-up banner, through the engine's header printer ("--no-header" silences it);
	// rich adds the colours of the help.
	static void print_banner(bool p_rich);
	// The rich banner and the help text for the executable at p_path.
	static void print_help_text(const char *p_path);

	// The rendering driver that start-up settled on (for the XR module's start).
	static const char *get_rendering_driver_name();
	static uint64_t get_quit_after();
	static int32_t get_fixed_fps();
};
