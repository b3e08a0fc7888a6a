#pragma once
// World2D: the 2D world that viewports draw, reduced to what the viewport needs today: the
// rendering-server canvas of the world and the set of viewports that show it. The 2D
// physics space, the navigation map and the rest come with the canvas-item issue.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class Viewport;

class World2D : public Resource {
	VXCLASS(World2D, Resource);

	RID canvas;
	HashSet<Viewport *> viewports; // Not owned; each viewport removes itself.

public:
	RID get_canvas() const { return canvas; }
	void add_viewport(Viewport *p_viewport) { viewports.insert(p_viewport); }
	void remove_viewport(Viewport *p_viewport) { viewports.erase(p_viewport); }
	const HashSet<Viewport *> &get_viewports() const { return viewports; }

	World2D();
	~World2D() override;
};
