#pragma once
// RendererUtilities: the renderer's answers about RIDs that belong to no single storage.
// The scene renderer asks it what kind of resource an instance's base is.
//
// This is the part of the interface that the scene renderers call today; the rest joins it
// with the rendering server's storages.

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"

#include <atomic>

class RendererUtilities {
public:
	// The kinds of instance base, as the rendering server numbers them.
	enum InstanceType {
		INSTANCE_NONE,
		INSTANCE_MESH,
		INSTANCE_MULTIMESH,
		INSTANCE_PARTICLES,
		INSTANCE_PARTICLES_COLLISION,
		INSTANCE_LIGHT,
		INSTANCE_REFLECTION_PROBE,
		INSTANCE_DECAL,
		INSTANCE_VOXEL_GI,
		INSTANCE_LIGHTMAP,
		INSTANCE_OCCLUDER,
		INSTANCE_VISIBLITY_NOTIFIER,
		INSTANCE_FOG_VOLUME,
		INSTANCE_MAX,
	};
	// The instance types that draw geometry, as a bit set over InstanceType.
	static constexpr uint32_t INSTANCE_GEOMETRY_MASK = (1 << INSTANCE_MESH) | (1 << INSTANCE_MULTIMESH) | (1 << INSTANCE_PARTICLES);

	virtual InstanceType get_base_type(RID p_rid) const = 0;

	// What the rendering server's frame and its queries ask of every renderer. A renderer
	// without GPU timestamps or memory counters keeps the neutral answers below.

	// Whether timestamps are captured this frame; the rendering server writes it directly,
	// from any thread, while the thread that draws reads it.
	std::atomic<bool> capturing_timestamps{ false };

	// True when one of the compositor's storages owned the RID and freed it.
	virtual bool free(RID) { return false; }
	virtual void capture_timestamps_begin() {}
	virtual void capture_timestamp(const String &) {}
	virtual uint32_t get_captured_timestamps_count() const { return 0; }
	virtual uint64_t get_captured_timestamps_frame() const { return 0; }
	virtual uint64_t get_captured_timestamp_gpu_time(uint32_t) const { return 0; }
	virtual uint64_t get_captured_timestamp_cpu_time(uint32_t) const { return 0; }
	virtual String get_captured_timestamp_name(uint32_t) const { return String(); }
	virtual void set_debug_generate_wireframes(bool) {}
	virtual bool has_os_feature(const String &) const { return false; }
	virtual void update_memory_info() {}
	// A memory figure of the rendering server's RenderingInfo (texture, buffer, video).
	virtual uint64_t get_rendering_info(int32_t) { return 0; }
	virtual String get_video_adapter_name() const { return String(); }
	virtual String get_video_adapter_vendor() const { return String(); }
	// The device type as the rendering device numbers it (0: other).
	virtual int32_t get_video_adapter_type() const { return 0; }
	virtual String get_video_adapter_api_version() const { return String(); }
	virtual Size2i get_maximum_viewport_size() const { return Size2i(); }

	virtual ~RendererUtilities() {}
};
