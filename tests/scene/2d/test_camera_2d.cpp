// Camera2D: which camera is current, and the view it computes: limits, offset, zoom, anchor,
// rotation, dragging and smoothing, checked against the viewport's canvas transform.

#include "core/config/engine.h"
#include "scene/2d/camera_2d.h"
#include "tests/scene/2d/scene_2d_test_helpers.h"

#include <cmath>

namespace {

// Records the "_camera_moved" calls of its camera group.
class CameraFollower2D : public Node {
	VXCLASS(CameraFollower2D, Node);

protected:
	static void _bind_methods() { ClassDB::bind_method("_camera_moved", &CameraFollower2D::_camera_moved); }

public:
	std::vector<std::vector<Variant>> moves;
	void _camera_moved(const Transform2D &p_transform, const Vector2 &p_anchor, const Vector2 &p_corner) {
		moves.push_back({ p_transform, p_anchor, p_corner });
	}
};

class Camera2DTest : public Scene2DTest {
protected:
	void SetUp() override {
		Scene2DTest::SetUp();
		ClassDB::register_class<CameraFollower2D>();
	}
	Camera2D *camera_at(const Vector2 &p_position, Node *p_parent = nullptr) {
		Camera2D *camera = make<Camera2D>("camera");
		camera->set_position(p_position);
		(p_parent != nullptr ? p_parent : viewport)->add_child(camera);
		return camera;
	}
	static StringName group_of(Viewport *p_viewport) {
		return StringName(("__cameras_" + std::to_string(int64_t(p_viewport->get_viewport_rid().get_id()))).c_str());
	}
};

TEST_F(Camera2DTest, ViewFollowsLimitsOffsetZoomAndAnchor) {
	struct Case {
		const char *what;
		Vector2 node;
		void (*setup)(Camera2D *);
		Vector2 center; // The canvas point at the centre of the 1000 × 600 view.
		Vector2 x_axis; // The canvas transform's x axis.
	};
	const Case cases[] = {
		{ "centred on the node", Vector2(40, 30), [](Camera2D *) {}, Vector2(40, 30), Vector2(1, 0) },
		{ "zoom 2 shows half the screen", Vector2(0, 0), [](Camera2D *c) { c->set_zoom(Vector2(2, 2)); }, Vector2(0, 0), Vector2(2, 0) },
		{ "negative zoom mirrors", Vector2(0, 0), [](Camera2D *c) { c->set_zoom(Vector2(-1, 1)); }, Vector2(0, 0), Vector2(-1, 0) },
		{ "top-left anchor", Vector2(30, 40), [](Camera2D *c) { c->set_anchor_mode(Camera2D::ANCHOR_MODE_FIXED_TOP_LEFT); }, Vector2(530, 340), Vector2(1, 0) },
		{ "left limit", Vector2(0, 0), [](Camera2D *c) { c->set_limit(SIDE_LEFT, -100); }, Vector2(400, 0), Vector2(1, 0) },
		{ "bottom limit", Vector2(0, 0), [](Camera2D *c) { c->set_limit(SIDE_BOTTOM, 100); }, Vector2(0, -200), Vector2(1, 0) },
		// A box narrower than the view: the right limit wins; lower: the top limit wins.
		{ "narrow box", Vector2(0, 0), [](Camera2D *c) { c->set_limit(SIDE_LEFT, 0); c->set_limit(SIDE_RIGHT, 800); }, Vector2(300, 0), Vector2(1, 0) },
		{ "low box", Vector2(0, 0), [](Camera2D *c) { c->set_limit(SIDE_TOP, 0); c->set_limit(SIDE_BOTTOM, 400); }, Vector2(0, 300), Vector2(1, 0) },
		// The offset comes after the limits and shows canvas beyond them.
		{ "offset past the right limit", Vector2(2000, 300), [](Camera2D *c) { c->set_limit(SIDE_RIGHT, 1000); c->set_offset(Vector2(100, 0)); }, Vector2(600, 300), Vector2(1, 0) },
		{ "rotation followed", Vector2(0, 0), [](Camera2D *c) { c->set_rotation(real_t(Math_PI / 2)); c->set_ignore_rotation(false); }, Vector2(0, 0), Vector2(0, -1) },
	};
	for (const Case &c : cases) {
		Camera2D *camera = camera_at(c.node);
		c.setup(camera);
		camera->force_update_scroll();
		const Transform2D canvas = viewport->get_canvas_transform();
		EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(c.center)) << c.what << ": " << String(camera->get_screen_center_position()).utf8().get_data();
		EXPECT_TRUE(canvas.columns[0].is_equal_approx(c.x_axis)) << c.what << ": " << String(canvas).utf8().get_data();
		// The centre of the view lands in the middle of the viewport.
		EXPECT_TRUE(canvas.xform(c.center).is_equal_approx(Vector2(500, 300))) << c.what;
		viewport->remove_child(camera);
		memdelete(camera);
	}
}

TEST_F(Camera2DTest, DragMarginsHoldTheTargetUntilTheNodeLeavesTheBand) {
	Camera2D *camera = camera_at(Vector2());
	camera->set_drag_horizontal_enabled(true);
	// Margins 0.2 of half a 1000-pixel screen: 100 units either side.
	const struct {
		real_t node_x;
		real_t target_x;
	} steps[] = { { 50, 0 }, { -90, 0 }, { 150, 50 }, { 400, 300 }, { -200, -100 } };
	for (const auto &step : steps) {
		camera->set_position(Vector2(step.node_x, 0));
		camera->force_update_scroll();
		EXPECT_FLOAT_EQ(camera->get_target_position().x, step.target_x) << step.node_x;
	}

	// A new drag offset places the target once, by the right margin for a negative one;
	// dragging resumes from there.
	camera->set_drag_margin(SIDE_RIGHT, 0.3f);
	camera->set_drag_horizontal_offset(-1);
	EXPECT_FLOAT_EQ(camera->get_target_position().x, -200 - 150);
	camera->set_position(Vector2(-210, 0));
	camera->force_update_scroll();
	EXPECT_FLOAT_EQ(camera->get_target_position().x, -350);

	// A negative vertical offset takes the bottom margin when set, the top one in align.
	camera->set_drag_margin(SIDE_TOP, 0.1f);
	camera->set_drag_margin(SIDE_BOTTOM, 0.3f);
	camera->set_drag_vertical_offset(-1);
	EXPECT_FLOAT_EQ(camera->get_target_position().y, -90);
	// With dragging on, the update after align keeps the target it placed.
	camera->set_drag_vertical_enabled(true);
	camera->align();
	EXPECT_FLOAT_EQ(camera->get_target_position().y, -30);
}

TEST_F(Camera2DTest, PositionSmoothingMovesTheViewOnProcessingOnly) {
	Camera2D *camera = make<Camera2D>("camera");
	camera->set_position_smoothing_enabled(true);
	viewport->add_child(camera); // The first computation snaps to the node.
	EXPECT_EQ(camera->get_screen_center_position(), Vector2());

	camera->set_position(Vector2(100, 0));
	EXPECT_EQ(camera->get_screen_center_position(), Vector2()); // Moving alone does nothing.
	run_frame(0.1);												// Weight 0.1 × 5: half way.
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(50, 0)));

	// A setting pushes the view at once but keeps the smoothed position where it was.
	camera->set_offset(Vector2());
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(75, 0)));
	camera->force_update_scroll();
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(75, 0)));

	camera->reset_smoothing();
	camera->force_update_scroll();
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(100, 0)));

	// Limit smoothing acts on the target; with both the view eases into the limit.
	camera->set_limit(SIDE_RIGHT, 500);
	camera->set_limit_smoothing_enabled(true);
	EXPECT_FLOAT_EQ(camera->get_target_position().x, 0);
}

TEST_F(Camera2DTest, RotationSmoothingTakesTheShorterWay) {
	Camera2D *camera = camera_at(Vector2());
	camera->set_ignore_rotation(false);
	camera->set_rotation_smoothing_enabled(true);
	// The view's angle, read back from the canvas transform (its inverse rotation).
	const auto view_angle = [&]() { return -viewport->get_canvas_transform().get_rotation(); };
	// One step of weight 5 × 0.1 from p_from toward p_to, the shorter way round.
	const auto stepped = [](double p_from, double p_to) {
		const double difference = std::fmod(p_to - p_from, Math_TAU);
		return p_from + 0.5 * (std::fmod(2 * difference, Math_TAU) - difference);
	};
	camera->set_rotation(3.0f);
	run_frame(0.1);
	const double before = view_angle();
	EXPECT_GT(before, 0);
	EXPECT_LT(before, 3);
	camera->force_update_scroll();
	EXPECT_NEAR(view_angle(), stepped(before, 3), 1e-4);

	// From near 3 toward −3 the shorter way passes through π: the angle grows.
	const double near_three = view_angle();
	camera->set_rotation(-3.0f);
	camera->force_update_scroll();
	const double expected = stepped(near_three, -3);
	EXPECT_GT(expected, near_three);
	EXPECT_TRUE(Vector2(1, 0).rotated(view_angle()).is_equal_approx(Vector2(1, 0).rotated(real_t(expected))));
}

TEST_F(Camera2DTest, OneCurrentCameraPerViewportAndTheRolePassesInTreeOrder) {
	Camera2D *first = camera_at(Vector2(10, 0));
	Camera2D *second = camera_at(Vector2(20, 0));
	EXPECT_TRUE(first->is_current());
	EXPECT_FALSE(second->is_current());
	second->make_current();
	EXPECT_EQ(viewport->get_camera_2d(), second);
	EXPECT_TRUE(viewport->get_canvas_transform().xform(Vector2(20, 0)).is_equal_approx(Vector2(500, 300)));

	ErrorCapture capture;
	first->set_enabled(false);
	first->make_current();
	EXPECT_EQ(capture.last().error, "Condition \"!enabled || !is_inside_tree()\" is true.");
	first->clear_current();
	EXPECT_EQ(capture.last().error, "Condition \"!is_current()\" is true.");
	EXPECT_EQ(viewport->get_camera_2d(), second);

	// Disabling the current camera passes the role to the first enabled one: none here.
	second->set_enabled(false);
	EXPECT_EQ(viewport->get_camera_2d(), nullptr);
	EXPECT_EQ(viewport->get_canvas_transform(), Transform2D());
	first->set_enabled(true); // A viewport without a camera takes an enabled one.
	EXPECT_EQ(viewport->get_camera_2d(), first);
	second->set_enabled(true);
	viewport->remove_child(first);
	EXPECT_EQ(viewport->get_camera_2d(), second);
	memdelete(first);
	MessageQueue::get_singleton()->flush();
}

TEST_F(Camera2DTest, ScrollUpdatesReachTheCameraGroup) {
	CameraFollower2D *follower = make<CameraFollower2D>("follower", viewport);
	follower->add_to_group(group_of(viewport));
	Camera2D *camera = camera_at(Vector2(100, 50));
	ASSERT_FALSE(follower->moves.empty());
	follower->moves.clear();
	camera->force_update_scroll();
	ASSERT_EQ(follower->moves.size(), 1u);
	const std::vector<Variant> &move = follower->moves[0];
	EXPECT_EQ(Transform2D(move[0]), viewport->get_canvas_transform());
	EXPECT_EQ(Vector2(move[1]), Vector2(500, 300));
	EXPECT_EQ(Vector2(move[2]), Vector2(-400, -250)); // The view's top-left corner.

	camera->set_anchor_mode(Camera2D::ANCHOR_MODE_FIXED_TOP_LEFT);
	EXPECT_EQ(Vector2(follower->moves.back()[1]), Vector2());
	EXPECT_EQ(Vector2(follower->moves.back()[2]), Vector2(100, 50));
}

TEST_F(Camera2DTest, SettersRefuseBadValuesAndKeepTheOldOnes) {
	Camera2D *camera = camera_at(Vector2());
	ErrorCapture capture;
	for (const Vector2 &zoom : { Vector2(0, 2), Vector2(0.000009f, 1), Vector2(1, -0.000001f) }) {
		capture.clear();
		camera->set_zoom(zoom);
		EXPECT_EQ(capture.last().error, "Condition \"Math::is_zero_approx(p_zoom.x) || Math::is_zero_approx(p_zoom.y)\" is true.");
		EXPECT_EQ(capture.last().message, "Zoom level must be different from 0 (can be negative).");
		EXPECT_EQ(camera->get_zoom(), Vector2(1, 1));
	}
	capture.clear();
	EXPECT_EQ(camera->get_limit(Side(4)), 0);
	EXPECT_NE(capture.last().error.find("(int)p_side"), std::string::npos) << capture.last().error;
	camera->set_drag_margin(Side(-1), 0.9f);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(camera->get_drag_margin(Side(-1)), 0);

	// Speeds are never negative; with both at 0 an idle camera stops processing.
	camera->set_position_smoothing_speed(-3);
	EXPECT_EQ(camera->get_position_smoothing_speed(), 0);
	EXPECT_TRUE(camera->is_processing_internal());
	camera->set_rotation_smoothing_speed(0);
	EXPECT_FALSE(camera->is_processing_internal());
	camera->set_process_callback(Camera2D::CAMERA2D_PROCESS_PHYSICS);
	EXPECT_FALSE(camera->is_processing_internal());
	EXPECT_TRUE(camera->is_physics_processing_internal());

	camera->_set_old_smoothing(0);
	EXPECT_FALSE(camera->is_position_smoothing_enabled());
	camera->_set_old_smoothing(7);
	EXPECT_TRUE(camera->is_position_smoothing_enabled());
	EXPECT_EQ(camera->get_position_smoothing_speed(), 7);
}

TEST_F(Camera2DTest, CustomViewportMovesTheGroupsAndAFreedOneIsNeverUsed) {
	SubViewport *other = make<SubViewport>("other", root);
	other->set_size(Vector2i(200, 100));
	Camera2D *camera = camera_at(Vector2());
	camera->set_custom_viewport(other);
	EXPECT_EQ(camera->get_custom_viewport(), other);
	EXPECT_TRUE(camera->is_in_group(group_of(other)));
	EXPECT_FALSE(camera->is_in_group(group_of(viewport)));
	camera->make_current();
	EXPECT_EQ(other->get_camera_2d(), camera);

	// A plain node clears the choice: the camera serves its own viewport again.
	Node *plain = make<Node>("plain", root);
	camera->set_custom_viewport(plain);
	EXPECT_EQ(camera->get_custom_viewport(), nullptr);
	EXPECT_TRUE(camera->is_in_group(group_of(viewport)));

	// Freed while recorded: the camera is no longer current and stops updating quietly.
	camera->set_custom_viewport(other);
	camera->make_current();
	root->remove_child(other);
	memdelete(other);
	EXPECT_EQ(camera->get_custom_viewport(), nullptr);
	EXPECT_FALSE(camera->is_current());
	ErrorCapture capture;
	camera->force_update_scroll();
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(camera->get_camera_transform(), Transform2D());
	EXPECT_EQ(capture.last().error, "Condition \"custom_viewport && !ObjectDB::get_instance(custom_viewport_id)\" is true. Returning: Transform2D()");
}

TEST_F(Camera2DTest, AFreedCameraLeavesNoRecordBehind) {
	SubViewport *other = make<SubViewport>("other", root);
	Camera2D *camera = camera_at(Vector2());
	camera->set_custom_viewport(other);
	camera->make_current();
	// Switching back leaves the other viewport's record naming the camera, as designed...
	camera->set_custom_viewport(make<Node>("plain", root));
	EXPECT_EQ(other->get_camera_2d(), camera);
	// ...but freeing the camera takes it back.
	viewport->remove_child(camera);
	memdelete(camera);
	EXPECT_EQ(other->get_camera_2d(), nullptr);
	MessageQueue::get_singleton()->flush();
}

TEST_F(Camera2DTest, OutsideTheTreeSettersOnlyStore) {
	Camera2D *camera = make<Camera2D>("camera");
	camera->set_offset(Vector2(5, 5));
	camera->set_zoom(Vector2(2, 2));
	EXPECT_FALSE(camera->is_current());
	ErrorCapture capture;
	EXPECT_EQ(camera->get_camera_transform(), Transform2D());
	EXPECT_EQ(capture.last().error, "Parameter \"data.tree\" is null.");
	camera->make_current();
	EXPECT_EQ(capture.last().error, "Condition \"!enabled || !is_inside_tree()\" is true.");
	memdelete(camera);
}

TEST_F(Camera2DTest, PhysicsInterpolationShowsTheViewBetweenTheLastTwoTicks) {
	Engine engine; // Counts the physics frames and holds the interpolation fraction.
	tree->set_physics_interpolation_enabled(true);
	Camera2D *camera = camera_at(Vector2());
	Camera2D *other = camera_at(Vector2());
	// Only the current camera processes.
	EXPECT_TRUE(camera->is_processing_internal());
	EXPECT_TRUE(camera->is_physics_processing_internal());
	EXPECT_FALSE(other->is_processing_internal());
	EXPECT_FALSE(other->is_physics_processing_internal());

	camera->set_position(Vector2(100, 0));
	tree->physics_process(1.0 / 60); // The tick records the view at 100, the one before at 0.
	engine.set_physics_interpolation_fraction(0.5);
	run_frame();
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(50, 0)));
	// A reset makes both records equal: no jump on the next frames.
	camera->notification(Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	run_frame();
	EXPECT_TRUE(camera->get_screen_center_position().is_equal_approx(Vector2(100, 0)));

	tree->set_physics_interpolation_enabled(false);
}

} // namespace
