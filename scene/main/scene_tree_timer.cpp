// SceneTreeTimer: dropping its connections, and its script interface.

#include "scene/main/scene_tree_timer.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Collects the outgoing connections into a local list before cutting them, so the loop never walks
// the connection data that disconnect() changes.
void SceneTreeTimer::disconnect_all() {
	List<Connection> connections;
	get_outgoing_connections(&connections);
	for (const Connection &connection : connections) {
		disconnect(connection.signal.get_name(), connection.callable);
	}
}

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method("set_time_left", &SceneTreeTimer::set_time_left);
	ClassDB::bind_method("get_time_left", &SceneTreeTimer::get_time_left);

	// Goes through the accessors bound above, so a stored -0.02 reads as 0, though a negative
	// value written is kept.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");

	ClassDB::add_signal(get_class_static(), MethodInfo("timeout"));
}
