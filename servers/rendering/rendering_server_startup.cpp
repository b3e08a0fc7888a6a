// Start-up's way into the rendering server and out of it again.

#include "servers/rendering/rendering_server_startup.h"

#include "servers/rendering/rendering_server_default.h"

RenderingServer *RenderingServerStartup::start(bool p_separate_thread, bool p_render_loop_enabled, bool p_print_gpu_profile) {
	RenderingServerDefault *server = memnew(RenderingServerDefault(p_separate_thread));
	server->init();
	// The switch is set on a server that init has already brought up.
	server->set_render_loop_enabled(p_render_loop_enabled);
	if (p_print_gpu_profile) {
		// Set only on request; otherwise the server keeps its own default.
		server->set_print_gpu_profile(true);
	}
	return server;
}

void RenderingServerStartup::finish(RenderingServer *p_server) {
	ERR_FAIL_NULL(p_server);
	// The live object is needed here, so this comes before the delete; null is reported and
	// ignored above.
	p_server->finish();
	memdelete(p_server);
}
