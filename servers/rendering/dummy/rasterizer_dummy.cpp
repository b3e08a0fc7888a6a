// The dummy renderer's frame accounting.

#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "servers/display_server.h"

// Registers a factory for this renderer, then keeps the frame count and clock that the header's
// getters report.
RendererCompositor *RasterizerDummy::_create_current() {
	return memnew(RasterizerDummy);
}

void RasterizerDummy::make_current() {
	set_create_func(_create_current, false);
}

void RasterizerDummy::begin_frame(double p_frame_step) {
	// Counting starts at 1, so the first begun frame is number 2.
	frame_counter++;
	frame_delta = p_frame_step;
	total_time += p_frame_step;
}

void RasterizerDummy::end_frame(bool p_present) {
	if (p_present && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->swap_buffers();
	}
}
