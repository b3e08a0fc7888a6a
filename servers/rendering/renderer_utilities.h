#pragma once
// RendererUtilities: the renderer's answers about RIDs that belong to no single storage.
// The scene renderer asks it what kind of resource an instance's base is and registers its
// instances with the resources they use; the rendering server frees any RID through it and
// asks it about the graphics platform.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); the rest is declared by hand.

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"
#include "servers/rendering_server.h"

#include <atomic>

class DependencyTracker;

class RendererUtilities {
public:
	// The kinds of instance base are the rendering server's own numbers.
	using InstanceType = RenderingServer::InstanceType;

#define VEXON_RS_TARGET_SELF utilities
#include "servers/rendering/renderer_target_rows.h"

	virtual InstanceType get_base_type(RID p_rid) const = 0;
	// Frees a RID of any storage of this renderer; false when none of them owns it.
	virtual bool free(RID p_rid) = 0;
	// Registers p_instance with the resource p_base, so that it hears of the resource's
	// changes and deletion.
	virtual void base_update_dependency(RID p_base, DependencyTracker *p_instance) = 0;

	// Whether the graphics platform has a feature ("s3tc", "etc2", ...).
	virtual bool has_os_feature(const String &p_feature) const = 0;
	virtual uint32_t get_maximum_shader_varyings() const = 0;
	virtual uint64_t get_maximum_uniform_buffer_size() const = 0;
	virtual Size2i get_maximum_viewport_size() const = 0;

	// What the rendering server's frame and its queries ask of every renderer. A renderer
	// without GPU timestamps or memory counters keeps the neutral answers below.

	// Whether timestamps are captured this frame; the rendering server writes it directly,
	// from any thread, while the thread that draws reads it.
	std::atomic<bool> capturing_timestamps{ false };

	virtual void capture_timestamps_begin() {}
	virtual void capture_timestamp(const String &) {}
	virtual uint32_t get_captured_timestamps_count() const { return 0; }
	virtual uint64_t get_captured_timestamps_frame() const { return 0; }
	virtual uint64_t get_captured_timestamp_gpu_time(uint32_t) const { return 0; }
	virtual uint64_t get_captured_timestamp_cpu_time(uint32_t) const { return 0; }
	virtual String get_captured_timestamp_name(uint32_t) const { return String(); }
	virtual void set_debug_generate_wireframes(bool) {}
	virtual void update_memory_info() {}
	// A memory figure of the rendering server's RenderingInfo (texture, buffer, video).
	virtual uint64_t get_rendering_info(int32_t) { return 0; }
	virtual String get_video_adapter_name() const { return String(); }
	virtual String get_video_adapter_vendor() const { return String(); }
	// The device type as the rendering device numbers it (0: other).
	virtual int32_t get_video_adapter_type() const { return 0; }
	virtual String get_video_adapter_api_version() const { return String(); }

	virtual ~RendererUtilities() {}
};
