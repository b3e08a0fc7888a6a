#pragma once
// The stand-in renderers: the canvas renderer, the viewport renderer, the 3D scene method
// and the camera attributes as the rendering server runs them until the real renderers
// exist, and as tests run them afterwards. They are generated from the command tables, so
// that every operation a row adds is answered at once: creates hand out RIDs of the
// stand-in's own owner, the other operations answer with empty values, free releases what
// the stand-in handed out, and every call can be recorded in a RendererStandInLog (the
// shared one unless told otherwise) for tests to compare with the calls they expect.
//
// Besides the rows, each records the frame calls of the rendering server under
// "<renderer>:<operation>" names ("canvas:update", "viewport:draw_viewports", ...) and a
// freed RID as "free".
//
// Threads: RIDs are allocated on any thread from a thread-safe owner; everything else runs
// on the thread that owns the renderers, except what the rendering server calls from any
// thread (the interpolation switches), which touch atomics only.

#include "core/templates/rid_owner.h"
#include "servers/rendering/dummy/renderer_stand_in_log.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/camera_attributes_storage.h"

#include <atomic>

// What every stand-in holds: the RIDs it handed out and the log it writes.
class RendererStandInBase {
protected:
	struct Record {
		uint8_t unused = 0;
	};
	RID_Owner<Record, true> objects;
	RendererStandInLog *log;

	// Frees p_rid when this stand-in handed it out; false otherwise.
	bool _free_owned(RID p_rid);

	explicit RendererStandInBase(RendererStandInLog *p_log) :
		log(p_log) {}

public:
	// RIDs handed out and not freed.
	uint32_t get_live_rid_count() const { return objects.get_rid_count(); }
};

class RendererCanvasStandIn : public RendererCanvasCull, public RendererStandInBase {
	std::atomic<bool> interpolation_enabled{ false };

public:
#define VEXON_RS_STAND_IN_SELF canvas
#include "servers/rendering/dummy/renderer_stand_in_rows.h"

	void update() override { log->record("canvas:update"); }
	void update_visibility_notifiers() override { log->record("canvas:update_visibility_notifiers"); }
	bool free(RID p_rid) override { return _free_owned(p_rid); }
	void finalize() override { log->record("canvas:finalize"); }
	Rect2 _debug_canvas_item_get_rect(RID p_item) override {
		log->record("_debug_canvas_item_get_rect", p_item);
		return Rect2();
	}
	void set_physics_interpolation_enabled(bool p_enabled) override { interpolation_enabled.store(p_enabled); }
	bool is_physics_interpolation_enabled() const override { return interpolation_enabled.load(); }
	void update_interpolation_tick() override { log->record("canvas:update_interpolation_tick"); }

	explicit RendererCanvasStandIn(RendererStandInLog *p_log = &RendererStandInLog::get_shared()) :
		RendererStandInBase(p_log) {}
};

class RendererViewportStandIn : public RendererViewport, public RendererStandInBase {
public:
#define VEXON_RS_STAND_IN_SELF viewport
#include "servers/rendering/dummy/renderer_stand_in_rows.h"

	void draw_viewports(bool p_present) override { log->record("viewport:draw_viewports", p_present); }
	int32_t get_total_objects_drawn() const override { return 0; }
	int32_t get_total_primitives_drawn() const override { return 0; }
	int32_t get_total_draw_calls_used() const override { return 0; }
	void handle_timestamp(const String &p_timestamp, uint64_t p_cpu_time, uint64_t p_gpu_time) override {
		log->record("viewport:handle_timestamp", p_timestamp, p_cpu_time, p_gpu_time);
	}
	bool free(RID p_rid) override { return _free_owned(p_rid); }
	void set_window_vsync_mode(DisplayServer::VSyncMode p_mode, DisplayServer::WindowID p_window) override {
		log->record("viewport:set_window_vsync_mode", p_mode, p_window);
	}

	explicit RendererViewportStandIn(RendererStandInLog *p_log = &RendererStandInLog::get_shared()) :
		RendererStandInBase(p_log) {}
};

class RenderingMethodStandIn : public RenderingMethod, public RendererStandInBase {
	RendererSceneRender *scene_render = nullptr;
	std::atomic<bool> interpolation_enabled{ false };

public:
#define VEXON_RS_STAND_IN_SELF scene
#include "servers/rendering/dummy/renderer_stand_in_rows.h"

	void update() override { log->record("scene:update"); }
	void render_probes() override { log->record("scene:render_probes"); }
	void update_visibility_notifiers() override { log->record("scene:update_visibility_notifiers"); }
	// Its own RIDs, else the scene back end's.
	bool free(RID p_rid) override;
	void set_scene_render(RendererSceneRender *p_scene_render) override { scene_render = p_scene_render; }
	void set_physics_interpolation_enabled(bool p_enabled) override { interpolation_enabled.store(p_enabled); }
	bool is_physics_interpolation_enabled() const override { return interpolation_enabled.load(); }
	void update_interpolation_tick() override { log->record("scene:update_interpolation_tick"); }
	void update_interpolation_frame(bool p_will_draw) override { log->record("scene:update_interpolation_frame", p_will_draw); }
	TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Size2i &p_image_size) override {
		log->record("bake_render_uv2", p_base, p_material_overrides, p_image_size);
		return TypedArray<Image>();
	}
	void gi_set_use_half_resolution(bool p_enable) override { log->record("gi_set_use_half_resolution", p_enable); }
	uint32_t get_pipeline_compilations(RS::PipelineSource) override { return 0; }
	void sdfgi_set_debug_probe_select(const Vector3 &p_position, const Vector3 &p_dir) override {
		log->record("sdfgi_set_debug_probe_select", p_position, p_dir);
	}

	explicit RenderingMethodStandIn(RendererStandInLog *p_log = &RendererStandInLog::get_shared()) :
		RendererStandInBase(p_log) {}
};

class RendererCameraAttributesStandIn : public RendererCameraAttributes, public RendererStandInBase {
public:
#define VEXON_RS_STAND_IN_SELF camera_attributes
#include "servers/rendering/dummy/renderer_stand_in_rows.h"

	bool free(RID p_rid) override { return _free_owned(p_rid); }

	explicit RendererCameraAttributesStandIn(RendererStandInLog *p_log = &RendererStandInLog::get_shared()) :
		RendererStandInBase(p_log) {}
};
