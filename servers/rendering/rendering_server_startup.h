#pragma once
// The entry through which start-up (phase two, right after the display server exists)
// brings the rendering server up, and shut-down takes it down again: the one
// RenderingServerDefault of the process, in the thread model the command line or the
// project chose, with the render loop switch and the GPU profile print start-up decided.
// Start-up keeps the returned server until it hands it back to finish.

class RenderingServer;

struct RenderingServerStartup {
	// Creates and initialises the server (its renderers exist when this returns). The
	// display server has installed the compositor's create function before.
	static RenderingServer *start(bool p_separate_thread, bool p_render_loop_enabled, bool p_print_gpu_profile);
	// Finishes the server (on the thread that owns the renderers) and deletes it.
	static void finish(RenderingServer *p_server);
};
