// World2D: the canvas from the start, the physics space and navigation map created once on
// first request with the project's defaults, and each freed through its own server.

#include "core/config/project_settings.h"
#include "scene/resources/world_2d.h"
#include "servers/navigation_server_2d.h"
#include "servers/physics_server_2d_dummy.h"
#include "tests/scene/2d/scene_2d_test_helpers.h"

namespace {

// Servers that hand out numbered handles and log what they were asked.
class RecordingPhysics2D : public PhysicsServer2DDummy {
public:
	std::vector<std::string> log;
	// Handles count up from 100, so a second space would show as 101 in the log and in the
	// returned RID.
	uint64_t next_id = 100;
	RID space_create() override {
		log.push_back("space_create");
		return RID::from_uint64(next_id++);
	}
	void space_set_active(RID p_space, bool p_active) override { log.push_back("space_set_active " + std::to_string(p_space.get_id()) + " " + (p_active ? "true" : "false")); }
	// The space's own RID arrives here as the area: the expected log shows 100 for both. The
	// parameter is logged as its enum number and the value as Variant text, so an int reads "500"
	// and a float "1.0".
	void area_set_param(RID p_area, AreaParameter p_param, const Variant &p_value) override {
		log.push_back("area_set_param " + std::to_string(p_area.get_id()) + " " + std::to_string(int(p_param)) + " " + p_value.stringify().utf8().get_data());
	}
	void free_rid(RID p_rid) override { log.push_back("free " + std::to_string(p_rid.get_id())); }
	RecordingPhysics2D() { init(); }
};

class RecordingNavigation2D : public NavigationServer2D {
public:
	std::vector<std::string> log;
	// The handle is 200 however often this is called, so equal RIDs do not prove that one map was
	// made. Only the log reveals a second creation.
	RID map_create() override {
		log.push_back("map_create");
		return RID::from_uint64(200);
	}
	void map_set_active(RID, bool p_active) override { log.push_back(std::string("map_set_active ") + (p_active ? "true" : "false")); }
	// std::to_string prints six decimals, which is why a size of 1 is expected as "1.000000".
	void map_set_cell_size(RID, real_t p_size) override { log.push_back("map_set_cell_size " + std::to_string(p_size)); }
	void map_set_use_edge_connections(RID, bool p_enabled) override { log.push_back(std::string("map_set_use_edge_connections ") + (p_enabled ? "true" : "false")); }
	void map_set_edge_connection_margin(RID, real_t p_margin) override { log.push_back("map_set_edge_connection_margin " + std::to_string(p_margin)); }
	void map_set_link_connection_radius(RID, real_t p_radius) override { log.push_back("map_set_link_connection_radius " + std::to_string(p_radius)); }
	void free_rid(RID p_rid) override { log.push_back("free " + std::to_string(p_rid.get_id())); }
};

using World2DTest = ViewportServerTest;

TEST_F(World2DTest, SpaceIsCreatedOnceWithTheDefaultsReadAtThatMoment) {
	// Making the recorder is enough for World2D to find it as the physics server. It has to exist
	// before get_space is called and still be there when the world is released.
	RecordingPhysics2D physics;
	ProjectSettings::get_singleton()->set("physics/2d/default_gravity", 500);
	Ref<World2D> world;
	world.instantiate();
	EXPECT_TRUE(world->get_canvas().is_valid());
	EXPECT_TRUE(physics.log.empty());

	const RID space = world->get_space();
	// Changed after the space exists: the log must still show gravity 500, and the second request
	// must return the same RID without another "space_create".
	ProjectSettings::get_singleton()->set("physics/2d/default_gravity", 700);
	EXPECT_EQ(world->get_space(), space);
	// Settings no server declared yet fall back to the declared defaults.
	const std::vector<std::string> expected = {
		"space_create",
		"space_set_active 100 true",
		"area_set_param 100 1 500",
		"area_set_param 100 2 (0.0, 1.0)",
		"area_set_param 100 6 0.1",
		"area_set_param 100 8 1.0",
	};
	EXPECT_EQ(physics.log, expected);

	physics.log.clear();
	// The state is looked up for the space already made, so the server log stays empty.
	EXPECT_NE(world->get_direct_space_state(), nullptr);
	EXPECT_TRUE(physics.log.empty());
	// This is the only reference, so the world is destroyed here, while the recorder is still
	// alive to log the freeing.
	world.unref();
	EXPECT_EQ(physics.log, std::vector<std::string>({ "free 100" }));
}

TEST_F(World2DTest, NavigationMapIsCreatedOnFirstRequestAndFreedWithTheWorld) {
	RecordingNavigation2D navigation;
	Ref<World2D> world;
	world.instantiate();
	EXPECT_TRUE(navigation.log.empty());
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(200));
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(200));
	const std::vector<std::string> expected = {
		"map_create",
		"map_set_active true",
		"map_set_cell_size 1.000000",
		"map_set_use_edge_connections true",
		"map_set_edge_connection_margin 1.000000",
		"map_set_link_connection_radius 4.000000",
	};
	EXPECT_EQ(navigation.log, expected);
	// Emptied so that the final comparison sees only what destroying the world does.
	navigation.log.clear();
	world.unref();
	EXPECT_EQ(navigation.log, std::vector<std::string>({ "free 200" }));
}

TEST_F(World2DTest, AWorldThatNeverAskedFreesOnlyItsCanvasAndAMissingServerIsReported) {
	// No physics or navigation server: nothing to create, nothing to free, no report.
	{
		Ref<World2D> world;
		world.instantiate();
		// Without a server the request returns an empty RID, and the world then has no space to
		// free.
		EXPECT_EQ(world->get_space(), RID());
		// Drops the rendering calls made so far, leaving only the freeing of the canvas to be
		// compared.
		forget_calls();
		ErrorCapture capture;
		world.unref();
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(calls(), "free(rid1)\n");
	}
	// A space whose server went away is reported and left alone; the canvas still goes.
	Ref<World2D> world;
	{
		// The recorder lives only in this inner block, while the world is declared outside it. The
		// world therefore still holds a space handle after the server is gone.
		RecordingPhysics2D physics;
		world.instantiate();
		world->get_space();
	}
	forget_calls();
	ErrorCapture capture;
	world.unref();
	// The report comes from the attempt to free the space, and it does not stop the destructor
	// from freeing the canvas.
	EXPECT_EQ(capture.last().error, "Parameter \"PhysicsServer2D::get_singleton()\" is null.");
	EXPECT_EQ(calls(), "free(rid1)\n");
}

TEST_F(World2DTest, ViewportsRegisterOnceAndUnknownOnesUnregisterQuietly) {
	Ref<World2D> world;
	world.instantiate();
	SubViewport *viewport = make<SubViewport>("vp", root);
	// Giving the viewport a world registers it, so the explicit register_viewport call below is a
	// repeat and the count stays at 1.
	viewport->set_world_2d(world);
	EXPECT_TRUE(world->get_viewports().has(viewport));
	world->register_viewport(viewport);
	EXPECT_EQ(world->get_viewports().size(), 1u);
	// This viewport was never given the world, so unregistering it must leave the one registered
	// entry alone.
	SubViewport *other = memnew(SubViewport);
	world->unregister_viewport(other);
	EXPECT_EQ(world->get_viewports().size(), 1u);
	memdelete(other);
	// Taken out of the tree before it is deleted. The test still holds the world, so it can check
	// that no pointer to the dead viewport is left in the set.
	root->remove_child(viewport);
	memdelete(viewport);
	EXPECT_TRUE(world->get_viewports().is_empty());
}

TEST_F(World2DTest, ScriptInterfaceOffersReadOnlyViews) {
	// No setter is among the methods. get_direct_space_state is the only one not marked const.
	const std::vector<std::string> methods = {
		"get_canvas() const -> RID",
		"get_space() const -> RID",
		"get_navigation_map() const -> RID",
		"get_direct_space_state() -> PhysicsDirectSpaceState2D",
	};
	EXPECT_EQ(scene_2d_method_signatures("World2D"), methods);
	const std::vector<std::string> properties = {
		"canvas RID 0 '' 0",
		"space RID 0 '' 0",
		"navigation_map RID 0 '' 0",
		"direct_space_state Object 17 'PhysicsDirectSpaceState2D' 0",
	};
	EXPECT_EQ(scene_2d_property_rows("World2D"), properties);
	Ref<World2D> world;
	world.instantiate();
	// Reading by property name must reach the same canvas as the getter, not just list the
	// property.
	EXPECT_EQ(RID(world->get("canvas")), world->get_canvas());
}

} // namespace
