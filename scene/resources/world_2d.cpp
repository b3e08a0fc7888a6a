// World2D: the canvas at construction, the physics space and navigation map on demand.

#include "scene/resources/world_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/navigation_server_2d.h"
#include "servers/physics_server_2d.h"
#include "servers/rendering_server.h"

namespace {

// The servers declare these settings with their defaults; until a server does, the same
// defaults stand in so that a world made without them still gets a sound space and map.
Variant world_2d_setting(const char *p_name, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	// p_default answers in two cases: there is no ProjectSettings object, or it has no setting of
	// this name. The null test must stay first, because the second half dereferences settings.
	if (settings == nullptr || !settings->has_setting(p_name)) {
		return p_default;
	}
	return settings->get_setting_with_override(p_name);
}

} // namespace

// Const although it may create the space: the member is a mutable cache, filled by the first call
// that finds a physics server. Without a server the RID stays invalid and nothing is remembered,
// so a later call tries again.
RID World2D::get_space() const {
	PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
	if (space.is_valid() || physics == nullptr) {
		return space;
	}
	space = physics->space_create();
	physics->space_set_active(space, true);
	// The space's RID stands for its default area.
	physics->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY, world_2d_setting("physics/2d/default_gravity", 980.0));
	// Strength and direction are separate parameters. With the defaults, 980 along (0, 1) pulls
	// toward positive y, which is down in 2D.
	physics->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY_VECTOR, world_2d_setting("physics/2d/default_gravity_vector", Vector2(0, 1)));
	physics->area_set_param(space, PhysicsServer2D::AREA_PARAM_LINEAR_DAMP, world_2d_setting("physics/2d/default_linear_damp", 0.1));
	physics->area_set_param(space, PhysicsServer2D::AREA_PARAM_ANGULAR_DAMP, world_2d_setting("physics/2d/default_angular_damp", 1.0));
	return space;
}

RID World2D::get_navigation_map() const {
	NavigationServer2D *navigation = NavigationServer2D::get_singleton();
	// One test serves both exits: a map made earlier is returned even after its server has gone,
	// and with neither map nor server the member is still the invalid RID.
	if (navigation_map.is_valid() || navigation == nullptr) {
		return navigation_map;
	}
	navigation_map = navigation->map_create();
	navigation->map_set_active(navigation_map, true);
	// The area parameters above take the setting's Variant as it is, while these setters get
	// explicit conversions, so a cell size stored as the integer 2 arrives as 2.0.
	navigation->map_set_cell_size(navigation_map, real_t(world_2d_setting("navigation/2d/default_cell_size", 1.0)));
	navigation->map_set_use_edge_connections(navigation_map, bool(world_2d_setting("navigation/2d/use_edge_connections", true)));
	navigation->map_set_edge_connection_margin(navigation_map, real_t(world_2d_setting("navigation/2d/default_edge_connection_margin", 1.0)));
	navigation->map_set_link_connection_radius(navigation_map, real_t(world_2d_setting("navigation/2d/default_link_connection_radius", 4.0)));
	return navigation_map;
}

PhysicsDirectSpaceState2D *World2D::get_direct_space_state() {
	PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
	// Unlike the two RID getters, which quietly return an invalid RID, this one reports a missing
	// server as an error and returns null.
	ERR_FAIL_NULL_V(physics, nullptr);
	return physics->space_get_direct_state(get_space());
}

void World2D::_bind_methods() {
	const StringName world_class = get_class_static();
	ClassDB::bind_method("get_canvas", &World2D::get_canvas);
	ClassDB::bind_method("get_space", &World2D::get_space);
	ClassDB::bind_method("get_navigation_map", &World2D::get_navigation_map);
	ClassDB::bind_method("get_direct_space_state", &World2D::get_direct_space_state);

	// The empty setter name makes these properties read-only, and PROPERTY_USAGE_NONE keeps them
	// out of saved files and the inspector. An RID names a server object of the running process,
	// so a stored one would mean nothing after loading.
	ClassDB::add_property(world_class, PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_canvas");
	// Reading this property goes through get_space, so a script that merely looks at it can create
	// the space; navigation_map and direct_space_state act alike.
	ClassDB::add_property(world_class, PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_space");
	ClassDB::add_property(world_class, PropertyInfo(Variant::RID, "navigation_map", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_navigation_map");
	ClassDB::add_property(world_class, PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState2D", PROPERTY_USAGE_NONE), "", "get_direct_space_state");
}

World2D::World2D() {
	// The canvas is tried only here. A world made before the rendering server exists keeps an
	// invalid canvas for life, since get_canvas does not retry.
	if (RenderingServer::get_singleton() != nullptr) {
		canvas = RenderingServer::get_singleton()->canvas_create();
	}
}

World2D::~World2D() {
	// Each object goes back to the server that made it; one missing server does not keep
	// the others' objects alive.
	if (canvas.is_valid()) {
		RenderingServer *rendering = RenderingServer::get_singleton();
		if (rendering == nullptr) {
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		} else {
			rendering->free_rid(canvas);
		}
	}
	// Tests the member rather than calling get_space, which would create a space just to free it.
	if (space.is_valid()) {
		PhysicsServer2D *physics = PhysicsServer2D::get_singleton();
		if (physics == nullptr) {
			ERR_PRINT("Parameter \"PhysicsServer2D::get_singleton()\" is null.");
		} else {
			physics->free_rid(space);
		}
	}
	if (navigation_map.is_valid()) {
		NavigationServer2D *navigation = NavigationServer2D::get_singleton();
		if (navigation == nullptr) {
			ERR_PRINT("Parameter \"NavigationServer2D::get_singleton()\" is null.");
		} else {
			navigation->free_rid(navigation_map);
		}
	}
	viewports.clear();
}
