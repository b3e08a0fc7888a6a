// The script face of AStar3D and AStar2D: the same method list for both, positions as
// Vector3 or Vector2. The cost callbacks are reached by name and are not bound here.

#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

namespace {

// Files an older signature of a method among its compatibility binds.
void a_star_bind_compat(MethodBind *p_bind, const char *p_name) {
	// The `true` marks the bind as a compatibility one. The null pointer and zero count mean no
	// default arguments, so both ids are required in the older form.
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, true, p_name, nullptr, 0);
}

} // namespace

// Passing false keeps the two-argument behaviour: an unreachable end gives an empty path, never a
// partial one.
Vector<Vector3> AStar3D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

// Same fixed false as for the positions, so both older forms agree on when a path is empty.
Vector<int64_t> AStar3D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_compatibility_methods() {
	// Registered under the public name rather than the wrapper's own, since that is the name
	// existing scripts call.
	a_star_bind_compat(create_method_bind(&AStar3D::_get_id_path_bind_compat), "get_id_path");
	a_star_bind_compat(create_method_bind(&AStar3D::_get_point_path_bind_compat), "get_point_path");
}

// Values after the method pointer are defaults for its last parameters. They repeat the defaults
// in the class declaration by hand, so a change there must be made here too, or scripts and C++
// callers would get different behaviour.
void AStar3D::_bind_methods() {
	ClassDB::bind_method("get_available_point_id", &AStar3D::get_available_point_id);
	// A script that leaves out the weight scale gets 1.0, which add_point accepts as it is not
	// negative.
	ClassDB::bind_method("add_point", &AStar3D::add_point, 1.0f);
	ClassDB::bind_method("get_point_position", &AStar3D::get_point_position);
	ClassDB::bind_method("set_point_position", &AStar3D::set_point_position);
	ClassDB::bind_method("get_point_weight_scale", &AStar3D::get_point_weight_scale);
	ClassDB::bind_method("set_point_weight_scale", &AStar3D::set_point_weight_scale);
	ClassDB::bind_method("remove_point", &AStar3D::remove_point);
	ClassDB::bind_method("has_point", &AStar3D::has_point);
	ClassDB::bind_method("get_point_connections", &AStar3D::get_point_connections);
	ClassDB::bind_method("get_point_ids", &AStar3D::get_point_ids);
	// Calling this with an id alone disables the point; enabling it takes an explicit false.
	ClassDB::bind_method("set_point_disabled", &AStar3D::set_point_disabled, true);
	ClassDB::bind_method("is_point_disabled", &AStar3D::is_point_disabled);
	// The three connection methods share the default of true, so a script that connects and
	// disconnects with ids alone adds and removes both directions.
	ClassDB::bind_method("connect_points", &AStar3D::connect_points, true);
	ClassDB::bind_method("disconnect_points", &AStar3D::disconnect_points, true);
	ClassDB::bind_method("are_points_connected", &AStar3D::are_points_connected, true);
	ClassDB::bind_method("get_point_count", &AStar3D::get_point_count);
	ClassDB::bind_method("get_point_capacity", &AStar3D::get_point_capacity);
	ClassDB::bind_method("reserve_space", &AStar3D::reserve_space);
	ClassDB::bind_method("clear", &AStar3D::clear);
	// Disabled points are skipped unless the script asks for them.
	ClassDB::bind_method("get_closest_point", &AStar3D::get_closest_point, false);
	ClassDB::bind_method("get_closest_position_in_segment", &AStar3D::get_closest_position_in_segment);
	// Partial paths are off by default, which makes a two-argument call give the same result as
	// the older form.
	ClassDB::bind_method("get_point_path", &AStar3D::get_point_path, false);
	ClassDB::bind_method("get_id_path", &AStar3D::get_id_path, false);
	// Called from here explicitly; without it the two-argument forms would not be registered.
	_bind_compatibility_methods();
}

// Goes through AStar2D's own query, so the path comes back as Vector2 and the search uses the
// costs set on the AStar2D.
Vector<Vector2> AStar2D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

// Needed separately from AStar3D's version, because the wrappers are members of this class and
// return 2D positions.
void AStar2D::_bind_compatibility_methods() {
	a_star_bind_compat(create_method_bind(&AStar2D::_get_id_path_bind_compat), "get_id_path");
	a_star_bind_compat(create_method_bind(&AStar2D::_get_point_path_bind_compat), "get_point_path");
}

// AStar2D derives from RefCounted and only embeds an AStar3D, so it inherits none of the binds
// above. A method added to one list has to be added to the other to keep the two script interfaces
// alike.
void AStar2D::_bind_methods() {
	ClassDB::bind_method("get_available_point_id", &AStar2D::get_available_point_id);
	// Most of these targets are thin forwarders to the embedded graph, so the checks and error
	// reports are those of AStar3D.
	ClassDB::bind_method("add_point", &AStar2D::add_point, 1.0f);
	ClassDB::bind_method("get_point_position", &AStar2D::get_point_position);
	ClassDB::bind_method("set_point_position", &AStar2D::set_point_position);
	ClassDB::bind_method("get_point_weight_scale", &AStar2D::get_point_weight_scale);
	ClassDB::bind_method("set_point_weight_scale", &AStar2D::set_point_weight_scale);
	ClassDB::bind_method("remove_point", &AStar2D::remove_point);
	ClassDB::bind_method("has_point", &AStar2D::has_point);
	ClassDB::bind_method("get_point_connections", &AStar2D::get_point_connections);
	ClassDB::bind_method("get_point_ids", &AStar2D::get_point_ids);
	ClassDB::bind_method("set_point_disabled", &AStar2D::set_point_disabled, true);
	ClassDB::bind_method("is_point_disabled", &AStar2D::is_point_disabled);
	// These defaults must also match AStar3D's list, or the same script call would link points
	// differently in 2D and 3D.
	ClassDB::bind_method("connect_points", &AStar2D::connect_points, true);
	ClassDB::bind_method("disconnect_points", &AStar2D::disconnect_points, true);
	ClassDB::bind_method("are_points_connected", &AStar2D::are_points_connected, true);
	ClassDB::bind_method("get_point_count", &AStar2D::get_point_count);
	ClassDB::bind_method("get_point_capacity", &AStar2D::get_point_capacity);
	ClassDB::bind_method("reserve_space", &AStar2D::reserve_space);
	ClassDB::bind_method("clear", &AStar2D::clear);
	ClassDB::bind_method("get_closest_point", &AStar2D::get_closest_point, false);
	ClassDB::bind_method("get_closest_position_in_segment", &AStar2D::get_closest_position_in_segment);
	// The path queries are AStar2D's own rather than forwarders, so that its cost callbacks are
	// the ones consulted.
	ClassDB::bind_method("get_point_path", &AStar2D::get_point_path, false);
	ClassDB::bind_method("get_id_path", &AStar2D::get_id_path, false);
	_bind_compatibility_methods();
}
