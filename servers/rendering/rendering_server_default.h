#pragma once
// RenderingServerDefault: the one implementation of RenderingServer. It owns the renderer
// objects (through RendererRegistry) and the command queue, and decides for every call
// whether it runs at once, on the thread that owns the renderers, or is recorded for that
// thread. The forwarded operations come from the command tables; each table's forwarders
// are defined in their own source (rendering_server_default_{canvas,scene,storage}.cpp).
//
// Threads: the only lock is the command queue's mutex; `changes` is atomic. Everything
// else is touched by the server thread only, or by the main thread where noted.

#include "core/templates/command_queue_mt.h"
#include "servers/rendering/renderer_registry.h"
#include "servers/rendering_server.h"

#include <atomic>

class RenderingServerDefault : public RenderingServer {
	// Calls counted since the last drawn frame; only whether it is non-zero matters.
	static std::atomic<int32_t> changes;

	CommandQueueMT command_queue;
	// The thread that owns the renderers: the main thread (1) until a render thread runs.
	uint64_t server_thread = 1;
	// Whether the renderers live on a render thread of their own.
	bool create_thread = false;

public:
#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) m_result m_name m_params override;
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) RID m_name m_params override;
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"

	void free_rid(RID p_rid) override;
	void draw(bool p_present = true, double p_frame_step = 0.0) override;
	void sync() override;
	bool has_changed() const override;
	void init() override;
	void finish() override;

	explicit RenderingServerDefault(bool p_create_thread = false);
	~RenderingServerDefault() override;
};
