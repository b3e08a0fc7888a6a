#pragma once
// NavigationServer2D: the interface of the 2D navigation server, reduced to what a 2D world
// needs today: creating its navigation map, configuring the map from the project's defaults,
// and freeing it. No navigation engine is registered yet, so the singleton stays null until
// one sets itself as the server; callers must cope with its absence. Regions, agents and
// path queries come with the navigation issues, which grow this.

#include "core/math/math_defs.h"
#include "core/object/object.h"
#include "core/templates/rid.h"

class NavigationServer2D : public Object {
	VXCLASS(NavigationServer2D, Object);

	static inline NavigationServer2D *singleton = nullptr;

public:
	static NavigationServer2D *get_singleton() { return singleton; }

	virtual RID map_create() = 0;
	virtual void map_set_active(RID p_map, bool p_active) = 0;
	virtual void map_set_cell_size(RID p_map, real_t p_cell_size) = 0;
	virtual void map_set_use_edge_connections(RID p_map, bool p_enabled) = 0;
	virtual void map_set_edge_connection_margin(RID p_map, real_t p_margin) = 0;
	virtual void map_set_link_connection_radius(RID p_map, real_t p_radius) = 0;
	virtual void free_rid(RID p_object) = 0;

	// The server constructed last is the one in use until it is destroyed.
	NavigationServer2D() { singleton = this; }
	~NavigationServer2D() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};
