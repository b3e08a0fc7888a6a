// Performance's monitors. Each built-in figure is asked of its owner at the moment it is
// read, and a service that does not exist yet (no rendering or physics server, no scene
// tree as the main loop) reads as 0 rather than failing: tools poll every monitor once a
// second, whatever the game has brought up.

#include "main/performance.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/object/object_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "servers/audio_server.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"

// Serves two kinds of monitor: built-in ones, looked up by enum value and returned as a double,
// and custom ones, which run a stored callable and return whatever Variant it gives. The small
// helpers below fetch a figure from a singleton and turn a null one into 0. Custom monitors live
// in monitor_map, and both adding and removing one stamp monitor_modification_time, so a tool can
// compare stamps instead of fetching the names again. The pointer here is set by the constructor
// and cleared by the destructor.
Performance *Performance::singleton = nullptr;

namespace {

// p_info is cast straight to RenderingInfo, so the numbers passed in get_monitor must follow the
// order of that enum.
double rendering_info(int32_t p_info) {
	RenderingServer *rendering = RenderingServer::get_singleton();
	return rendering != nullptr ? double(rendering->get_rendering_info(RenderingServer::RenderingInfo(p_info))) : 0.0;
}

double physics_2d_info(PhysicsServer2D::ProcessInfo p_info) {
	PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
	return physics != nullptr ? double(physics->get_process_info(p_info)) : 0.0;
}

double physics_3d_info(PhysicsServer3D::ProcessInfo p_info) {
	PhysicsServer3D *physics = PhysicsServer3D::get_singleton();
	return physics != nullptr ? double(physics->get_process_info(p_info)) : 0.0;
}

double scene_tree_node_count() {
	const OS *os = OS::get_singleton();
	// A main loop that is not a SceneTree casts to null and so counts no nodes.
	SceneTree *tree = os != nullptr ? Object::cast_to<SceneTree>(os->get_main_loop()) : nullptr;
	return tree != nullptr ? double(tree->get_node_count()) : 0.0;
}

} // namespace

// callp takes an array of pointers, so one is built over the stored arguments, which must stay
// unchanged until the call returns. r_error is written on success as well, but r_error_message
// only on failure.
Variant Performance::MonitorCall::call(bool &r_error, String &r_error_message) const {
	LocalVector<const Variant *> argument_pointers;
	for (int64_t i = 0; i < arguments.size(); i++) {
		argument_pointers.push_back(&arguments[i]);
	}
	Variant result;
	Callable::CallError call_error;
	callable.callp(const_cast<const Variant **>(argument_pointers.ptr()), int(arguments.size()), result, call_error);
	r_error = call_error.error != Callable::CallError::CALL_OK;
	if (r_error) {
		// The text is made from the same callable and arguments as the call, so it can describe
		// what did not fit.
		r_error_message = Variant::get_callable_error_text(callable, const_cast<const Variant **>(argument_pointers.ptr()), int(arguments.size()), call_error);
	}
	// Returned after a failed call too; the caller has to look at r_error to tell the two apart.
	return result;
}

// Takes no lock and stores nothing; two reads in the same frame ask the owner twice and may
// differ.
double Performance::get_monitor(Monitor p_monitor) const {
	switch (p_monitor) {
		case TIME_FPS:
			return Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_frames_per_second() : 0.0;
		// This and the next two return what the setters last stored, 0 until the first time they
		// are called.
		case TIME_PROCESS:
			return process_time;
		case TIME_PHYSICS_PROCESS:
			return physics_process_time;
		case TIME_NAVIGATION_PROCESS:
			return navigation_process_time;
		case MEMORY_STATIC:
		case MEMORY_STATIC_MAX:
			return 0.0; // The allocator keeps no byte totals.
		case MEMORY_MESSAGE_BUFFER_MAX: {
			const CallQueue *queue = MessageQueue::get_singleton();
			return queue != nullptr ? double(queue->get_max_buffer_usage()) : 0.0;
		}
		case OBJECT_COUNT:
			return double(ObjectDB::get_instance_count());
		// Counts the resources in the cache, not every Resource object that exists.
		case OBJECT_RESOURCE_COUNT:
			return double(ResourceCache::get_cached_resource_count());
		case OBJECT_NODE_COUNT:
			return scene_tree_node_count();
		case OBJECT_ORPHAN_NODE_COUNT:
			return double(Node::get_orphan_node_count());
		// The rendering server numbers its figures differently: video memory is 5, texture 3,
		// buffer 4.
		case RENDER_TOTAL_OBJECTS_IN_FRAME:
			return rendering_info(0);
		case RENDER_TOTAL_PRIMITIVES_IN_FRAME:
			return rendering_info(1);
		case RENDER_TOTAL_DRAW_CALLS_IN_FRAME:
			return rendering_info(2);
		case RENDER_VIDEO_MEM_USED:
			return rendering_info(5);
		case RENDER_TEXTURE_MEM_USED:
			return rendering_info(3);
		case RENDER_BUFFER_MEM_USED:
			return rendering_info(4);
		case PHYSICS_2D_ACTIVE_OBJECTS:
			return physics_2d_info(PhysicsServer2D::INFO_ACTIVE_OBJECTS);
		case PHYSICS_2D_COLLISION_PAIRS:
			return physics_2d_info(PhysicsServer2D::INFO_COLLISION_PAIRS);
		case PHYSICS_2D_ISLAND_COUNT:
			return physics_2d_info(PhysicsServer2D::INFO_ISLAND_COUNT);
		case PHYSICS_3D_ACTIVE_OBJECTS:
			return physics_3d_info(PhysicsServer3D::INFO_ACTIVE_OBJECTS);
		case PHYSICS_3D_COLLISION_PAIRS:
			return physics_3d_info(PhysicsServer3D::INFO_COLLISION_PAIRS);
		case PHYSICS_3D_ISLAND_COUNT:
			return physics_3d_info(PhysicsServer3D::INFO_ISLAND_COUNT);
		case AUDIO_OUTPUT_LATENCY: {
			AudioDriver *driver = AudioDriver::get_singleton();
			return driver != nullptr ? double(driver->get_latency()) : 0.0;
		}
		// The navigation server has no process figures yet.
		case NAVIGATION_ACTIVE_MAPS:
		case NAVIGATION_REGION_COUNT:
		case NAVIGATION_AGENT_COUNT:
		case NAVIGATION_LINK_COUNT:
		case NAVIGATION_POLYGON_COUNT:
		case NAVIGATION_EDGE_COUNT:
		case NAVIGATION_EDGE_MERGE_COUNT:
		case NAVIGATION_EDGE_CONNECTION_COUNT:
		case NAVIGATION_EDGE_FREE_COUNT:
		case NAVIGATION_OBSTACLE_COUNT:
			return 0.0;
		// The pipeline figures continue the rendering server's numbering after video memory, from
		// 6 to 10.
		case PIPELINE_COMPILATIONS_CANVAS:
			return rendering_info(6);
		case PIPELINE_COMPILATIONS_MESH:
			return rendering_info(7);
		case PIPELINE_COMPILATIONS_SURFACE:
			return rendering_info(8);
		case PIPELINE_COMPILATIONS_DRAW:
			return rendering_info(9);
		case PIPELINE_COMPILATIONS_SPECIALIZATION:
			return rendering_info(10);
		// Listed by name instead of a default label, so that a compiler's switch warning can point
		// out a new monitor without a case.
		case MONITOR_MAX:
			break;
	}
	return 0.0; // Out of range, negative indices included.
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	// A taken id is refused with an error and the existing monitor stays as it was; replacing one
	// means removing it first.
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");
	// The arguments are copied out of the caller's array, so entries added to or removed from it
	// later do not change the monitor.
	Vector<Variant> arguments;
	for (int64_t i = 0; i < p_args.size(); i++) {
		arguments.push_back(p_args[i]);
	}
	// The callable is neither tried nor checked here; one that cannot be called shows up as an
	// error when the monitor is first read.
	monitor_map.insert(p_id, MonitorCall(p_callable, arguments));
	// Needs the OS singleton to exist, as does removal.
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	// An unknown id is reported and leaves the modification time alone, so tools see no change.
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exists.");
	monitor_map.erase(p_id);
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

bool Performance::has_custom_monitor(const StringName &p_id) {
	return monitor_map.has(p_id);
}

// Runs the callable on every read and caches nothing, so the cost and side effects of the game's
// function recur with each poll.
Variant Performance::get_custom_monitor(const StringName &p_id) {
	// Also makes sure that the map lookup below finds an existing entry.
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exists.");
	bool error = false;
	String error_message;
	Variant return_value = monitor_map[p_id].call(error, error_message);
	// A failed call is reported with the monitor's id, and the caller still gets the Variant that
	// the call left.
	ERR_FAIL_COND_V_MSG(error, return_value, "Error calling from custom monitor '" + String(p_id) + "' to callable: " + error_message);
	return return_value;
}

// In microseconds of OS ticks, 0 until the first custom monitor is added. It says that the set of
// monitors changed, not that a value did.
uint64_t Performance::get_monitor_modification_time() {
	return monitor_modification_time;
}

Array Performance::get_custom_monitor_names() {
	Array names;
	// The element type is set while the array is still empty, so each name is pushed into an array
	// already typed as StringName.
	names.set_typed(Variant::STRING_NAME, StringName(), Variant());
	for (const auto &entry : monitor_map) {
		names.push_back(entry.key);
	}
	return names;
}

Performance::Performance() {
	// A later instance takes over the singleton without a check.
	singleton = this;
}

Performance::~Performance() {
	monitor_map.clear(); // Drops the callables without calling them.
	// Destroying an instance that has been replaced must not clear the pointer to its successor.
	if (singleton == this) {
		singleton = nullptr;
	}
}
