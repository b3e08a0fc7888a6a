#pragma once
// RenderingServer: the one entry through which scene nodes, controls, the text server,
// resource loaders and scripts reach the renderer. Every object it hands out is a RID.
//
// The interface is abstract; RenderingServerDefault (servers/rendering/) is the one
// implementation, which runs each call at once on the thread that owns the renderers or
// queues it for that thread. The several hundred forwarded operations are rows of three
// tables (servers/rendering/rendering_server_*.inc, vocabulary in rendering_server_rows.h);
// this class declares one pure virtual per row. The operations with logic of their own
// (frame drawing, sync, freeing any RID, the test resources, mesh helpers) are declared by
// hand below. The mesh surface format and its enums come from RenderingServerSurfaceFormat.

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "servers/rendering/rendering_server_rows.h"
#include "servers/rendering/rendering_server_surface_format.h"

class RenderingServer;
// The short name the command tables and renderers use for the server's enums and types.
typedef RenderingServer RS;

class RenderingServer : public Object, public RenderingServerSurfaceFormat {
	VXCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

protected:
	static void _bind_methods();

public:
	// clang-format off
#include "servers/rendering/rendering_server_enums_frontend.inc"
#include "servers/rendering/rendering_server_enums_canvas.inc"
#include "servers/rendering/rendering_server_enums_scene.inc"
#include "servers/rendering/rendering_server_enums_storage.inc"
	// clang-format on

	static RenderingServer *get_singleton() { return singleton; }

	// Whether the main loop draws frames at all (script property "render_loop_enabled").
	bool render_loop_enabled = true;

	// The forwarded operations, one per table row.
#define VEXON_RS_DEFAULT(...) = __VA_ARGS__
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) virtual m_result m_name m_params = 0;
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) virtual RID m_name m_params = 0;
// The tables come before the end of the rows.
// clang-format off
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
	// clang-format on

	// The operations with logic of their own: the front end's and the base's.
	virtual void free_rid(RID p_rid) = 0;
	virtual void draw(bool p_present = true, double p_frame_step = 0.0) = 0;
	virtual void sync() = 0;
	virtual bool has_changed() const = 0;
	virtual void init() = 0;
	virtual void finish() = 0;

	// Registers the rendering settings; the constructor of the implementation calls it.
	void init_settings();

	RenderingServer();
	virtual ~RenderingServer();
};

#include "servers/rendering/rendering_server_storage_enum_casts.h"
