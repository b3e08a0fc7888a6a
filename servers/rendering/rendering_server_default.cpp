// The front end's own operations: construction, the frame, sync, freeing any RID.

#include "servers/rendering/rendering_server_default.h"

std::atomic<int32_t> RenderingServerDefault::changes{ 0 };

void RenderingServerDefault::free_rid(RID) {}

void RenderingServerDefault::draw(bool, double) {
	changes.store(0, std::memory_order_relaxed);
}

void RenderingServerDefault::sync() {
	command_queue.flush_all();
}

bool RenderingServerDefault::has_changed() const {
	return changes.load(std::memory_order_relaxed) > 0;
}

void RenderingServerDefault::init() {}

void RenderingServerDefault::finish() {}

RenderingServerDefault::RenderingServerDefault(bool p_create_thread) {
	init_settings();
	create_thread = p_create_thread;
}

RenderingServerDefault::~RenderingServerDefault() {}
