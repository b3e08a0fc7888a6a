#pragma once
// Performance: the engine's running figures for scripts and tools. The built-in monitors are
// read on demand from the service that owns each figure, so nothing here can go stale; only
// the three frame-iteration times are stored, set once a second by Main's frame. A game adds
// its own monitors as callables under an id, kept in insertion order because tools list them
// in that order.
//
// Threads: no lock. The frame iteration and the profiler call it on the main thread.

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"

class Performance : public Object {
	VXCLASS(Performance, Object);

	static Performance *singleton;

	// One custom monitor: the callable and the arguments it is always called with.
	class MonitorCall {
		Callable callable;
		Vector<Variant> arguments;

	public:
		MonitorCall() = default;
		MonitorCall(const Callable &p_callable, const Vector<Variant> &p_arguments) :
			callable(p_callable), arguments(p_arguments) {}
		// The callable's result; r_error set (with r_error_message) when the call failed.
		Variant call(bool &r_error, String &r_error_message) const;
	};

	double process_time = 0.0;
	double physics_process_time = 0.0;
	double navigation_process_time = 0.0;
	HashMap<StringName, MonitorCall> monitor_map;
	uint64_t monitor_modification_time = 0; // OS ticks of the last add or remove.

protected:
	static void _bind_methods();

public:
	enum Monitor {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		NAVIGATION_REGION_COUNT,
		NAVIGATION_AGENT_COUNT,
		NAVIGATION_LINK_COUNT,
		NAVIGATION_POLYGON_COUNT,
		NAVIGATION_EDGE_COUNT,
		NAVIGATION_EDGE_MERGE_COUNT,
		NAVIGATION_EDGE_CONNECTION_COUNT,
		NAVIGATION_EDGE_FREE_COUNT,
		NAVIGATION_OBSTACLE_COUNT,
		PIPELINE_COMPILATIONS_CANVAS,
		PIPELINE_COMPILATIONS_MESH,
		PIPELINE_COMPILATIONS_SURFACE,
		PIPELINE_COMPILATIONS_DRAW,
		PIPELINE_COMPILATIONS_SPECIALIZATION,
		MONITOR_MAX
	};

	static Performance *get_singleton() { return singleton; }

	// 0.0 for an index outside the built-in monitors (MONITOR_MAX and negatives included).
	double get_monitor(Monitor p_monitor) const;

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args = Array());
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id);
	Variant get_custom_monitor(const StringName &p_id);
	uint64_t get_monitor_modification_time();
	Array get_custom_monitor_names();

	// The frame iteration's longest times of the last second, in seconds.
	void set_process_time(double p_seconds) { process_time = p_seconds; }
	void set_physics_process_time(double p_seconds) { physics_process_time = p_seconds; }
	void set_navigation_process_time(double p_seconds) { navigation_process_time = p_seconds; }

	Performance();
	~Performance() override;
};
