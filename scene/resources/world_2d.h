#pragma once
// World2D: what a 2D scene shares between the viewports that show it: one rendering-server
// canvas that their canvas items draw into, one 2D physics space and one 2D navigation map.
//
// The canvas lives from construction to destruction. The space and the map cost a server
// object each and most worlds never use them, so each is created on its first request, set
// up from the project's defaults read at that moment; later changes of the settings do not
// reach them. Each server object is freed through its own server; a server that has gone
// away is reported and its object is left alone.
//
// Threads: none; the lazy creation assumes one caller at a time per world.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class PhysicsDirectSpaceState2D;
class Viewport;

class World2D : public Resource {
	VXCLASS(World2D, Resource);

	RID canvas;
	mutable RID space;			   // Created by the first get_space.
	mutable RID navigation_map;	   // Created by the first get_navigation_map.
	HashSet<Viewport *> viewports; // Not owned; each viewport removes itself.

protected:
	static void _bind_methods();

public:
	RID get_canvas() const { return canvas; }
	RID get_space() const;
	RID get_navigation_map() const;
	// Owned by the physics server; creates the space when needed.
	PhysicsDirectSpaceState2D *get_direct_space_state();

	// A viewport registers while it shows this world.
	void register_viewport(Viewport *p_viewport) { viewports.insert(p_viewport); }
	void unregister_viewport(Viewport *p_viewport) { viewports.erase(p_viewport); }
	const HashSet<Viewport *> &get_viewports() const { return viewports; }

	World2D();
	~World2D() override;
};
