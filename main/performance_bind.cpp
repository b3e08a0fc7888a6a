// Performance's script face. Tools read it by method and constant name only, so the names
// and the order of the constants are fixed.

#include "main/performance.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Publishes Performance to scripts through ClassDB: the monitor methods are bound first, then each
// Monitor value as an integer constant from a name table indexed by that value. The enum cast
// stands ahead of the binds so that the templates they instantiate can convert Monitor to and from
// Variant.
VARIANT_ENUM_CAST(Performance::Monitor)

void Performance::_bind_methods() {
	ClassDB::bind_method("get_monitor", &Performance::get_monitor);
	// Array() is the default for the last parameter, so a script may leave that argument out.
	ClassDB::bind_method("add_custom_monitor", &Performance::add_custom_monitor, Array());
	ClassDB::bind_method("remove_custom_monitor", &Performance::remove_custom_monitor);
	ClassDB::bind_method("has_custom_monitor", &Performance::has_custom_monitor);
	ClassDB::bind_method("get_custom_monitor", &Performance::get_custom_monitor);
	ClassDB::bind_method("get_monitor_modification_time", &Performance::get_monitor_modification_time);
	ClassDB::bind_method("get_custom_monitor_names", &Performance::get_custom_monitor_names);

	// Position gives the value: "TIME_FPS" is bound as 0, "TIME_PROCESS" as 1. The order must
	// therefore match the Monitor enum, and a swap would still compile. A surplus name fails to
	// compile, but a missing one leaves a null pointer at the end, which the loop below would pass
	// on as a name.
	static const char *const monitor_names[MONITOR_MAX + 1] = {
		"TIME_FPS",
		"TIME_PROCESS",
		"TIME_PHYSICS_PROCESS",
		"TIME_NAVIGATION_PROCESS",
		"MEMORY_STATIC",
		"MEMORY_STATIC_MAX",
		"MEMORY_MESSAGE_BUFFER_MAX",
		"OBJECT_COUNT",
		"OBJECT_RESOURCE_COUNT",
		"OBJECT_NODE_COUNT",
		"OBJECT_ORPHAN_NODE_COUNT",
		"RENDER_TOTAL_OBJECTS_IN_FRAME",
		"RENDER_TOTAL_PRIMITIVES_IN_FRAME",
		"RENDER_TOTAL_DRAW_CALLS_IN_FRAME",
		"RENDER_VIDEO_MEM_USED",
		"RENDER_TEXTURE_MEM_USED",
		"RENDER_BUFFER_MEM_USED",
		"PHYSICS_2D_ACTIVE_OBJECTS",
		"PHYSICS_2D_COLLISION_PAIRS",
		"PHYSICS_2D_ISLAND_COUNT",
		"PHYSICS_3D_ACTIVE_OBJECTS",
		"PHYSICS_3D_COLLISION_PAIRS",
		"PHYSICS_3D_ISLAND_COUNT",
		"AUDIO_OUTPUT_LATENCY",
		"NAVIGATION_ACTIVE_MAPS",
		"NAVIGATION_REGION_COUNT",
		"NAVIGATION_AGENT_COUNT",
		"NAVIGATION_LINK_COUNT",
		"NAVIGATION_POLYGON_COUNT",
		"NAVIGATION_EDGE_COUNT",
		"NAVIGATION_EDGE_MERGE_COUNT",
		"NAVIGATION_EDGE_CONNECTION_COUNT",
		"NAVIGATION_EDGE_FREE_COUNT",
		"NAVIGATION_OBSTACLE_COUNT",
		"PIPELINE_COMPILATIONS_CANVAS",
		"PIPELINE_COMPILATIONS_MESH",
		"PIPELINE_COMPILATIONS_SURFACE",
		"PIPELINE_COMPILATIONS_DRAW",
		"PIPELINE_COMPILATIONS_SPECIALIZATION",
		"MONITOR_MAX",
	};
	const StringName monitor_enum = BindType<Monitor>::get_info().class_name;
	// The bound is inclusive so that MONITOR_MAX itself is registered too.
	for (int32_t i = 0; i <= MONITOR_MAX; i++) {
		ClassDB::bind_integer_constant(get_class_static(), monitor_enum, monitor_names[i], i);
	}
}
