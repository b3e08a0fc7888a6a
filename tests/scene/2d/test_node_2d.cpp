// Node2D: the two forms of the local transform, the global forms, what every change sends
// and notifies, and the child-order connection.

#include "tests/scene/2d/scene_2d_test_helpers.h"

namespace {

using Node2DTest = Scene2DTest;

// Follows Node2D's transform through its two forms, the separate components and the whole matrix,
// and checks that a change to one shows up in the other. Effects are observed in three ways:
// values read back, calls recorded from the rendering server, and notifications that probe nodes
// write to a shared log. The recorded calls and the log pile up, so tests clear them right before
// the step they measure. Nodes outside the tree when a test is done with them are deleted there,
// while those still under the viewport are left in place.
TEST_F(Node2DTest, ScaleGuardReplacesOnlyComponentsBelowTheThreshold) {
	struct Case {
		Vector2 given;
		Vector2 stored;
	};
	// The guard compares magnitudes with 0.00001 and puts the positive threshold in place of
	// anything smaller. So -0.000001 becomes +0.00001 and loses its sign, while -0.00001 is not
	// below the threshold and stays negative. The other component is left alone.
	const Case cases[] = {
		{ Vector2(0, 0), Vector2(0.00001f, 0.00001f) },
		{ Vector2(-0.000001f, 2), Vector2(0.00001f, 2) },
		{ Vector2(0.00001f, 1), Vector2(0.00001f, 1) },
		{ Vector2(-0.00001f, -3), Vector2(-0.00001f, -3) },
	};
	Node2D *node = make<Node2D>("node");
	for (const Case &c : cases) {
		node->set_scale(c.given);
		EXPECT_EQ(node->get_scale(), c.stored) << c.given.x << ", " << c.given.y;
	}
	memdelete(node);
}

TEST_F(Node2DTest, DirectTransformIsKeptAsGivenAndDecomposedOnDemand) {
	Node2D *node = make<Node2D>("node");
	// Rotated by 90°, scaled (2, 3), skewed, mirrored on y: every component is exercised.
	const Transform2D mirrored(real_t(Math_PI / 2), Vector2(2, -3), 0.25f, Vector2(7, 8));
	node->set_transform(mirrored);
	EXPECT_EQ(node->get_transform(), mirrored); // Bit for bit.
	EXPECT_EQ(node->get_position(), Vector2(7, 8));
	// A mirrored matrix decomposes with the minus sign on the y scale, whichever axis was flipped,
	// so the sign is checked here and the magnitudes separately.
	EXPECT_LT(node->get_scale().y, 0);
	EXPECT_TRUE(node->get_scale().abs().is_equal_approx(Vector2(2, 3)));
	// A component setter rebuilds from the decomposed components and reproduces the rest.
	const real_t skew = node->get_skew();
	// Writing back the same rotation changes nothing in meaning but forces the matrix to be
	// rebuilt from its components. That passes through sine and cosine, hence the approximate
	// comparison.
	node->set_rotation(node->get_rotation());
	EXPECT_TRUE(node->get_transform().is_equal_approx(mirrored));
	// A real change of rotation must leave position and skew as they were decomposed; stale
	// components would show up here.
	node->set_rotation(0);
	EXPECT_EQ(node->get_position(), Vector2(7, 8));
	EXPECT_FLOAT_EQ(node->get_skew(), skew);

	// No guard on this path: a zero x axis decomposes into a zero x scale.
	node->set_transform(Transform2D(Vector2(), Vector2(0, 1), Vector2()));
	EXPECT_EQ(node->get_scale().x, 0);

	// Back to identity, so the collapsed x axis does not carry over into the degree checks.
	node->set_transform(Transform2D());
	node->set_rotation_degrees(90);
	// The expected value uses a conversion factor rounded to float first, so that its rounding
	// follows single precision arithmetic.
	EXPECT_FLOAT_EQ(node->get_rotation(), float(90 * float(Math_PI / 180.0)));
	EXPECT_FLOAT_EQ(node->get_rotation_degrees(), 90);
	memdelete(node);
}

TEST_F(Node2DTest, EveryChangeReachesTheServerInsideTheTreeOrNot) {
	Node2D *node = make<Node2D>("node");
	// Making the node already talks to the server; those calls are dropped so the exact text below
	// holds just the two changes.
	forget_calls();
	node->set_position(Vector2(3, 4));
	node->set_transform(Transform2D(0.0, Vector2(1, 2)));
	// Comparing the whole text proves one call for each setter, in order, although the node never
	// enters the tree. The second origin is (1, 2), so the direct transform replaced the position
	// (3, 4) instead of adding to it.
	EXPECT_EQ(calls(),
			"canvas_item_set_transform(rid1, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (3.0, 4.0)])\n"
			"canvas_item_set_transform(rid1, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (1.0, 2.0)])\n");
	// In identity mode a direct transform is not sent; a component change still is.
	node->set_use_identity_transform(true);
	// Cleared after the mode switch, so a call sent by the switch itself cannot count against the
	// direct transform.
	forget_calls();
	node->set_transform(Transform2D(0.0, Vector2(5, 5)));
	EXPECT_FALSE(has_call(calls(), "canvas_item_set_transform"));
	node->set_position(Vector2(6, 6));
	EXPECT_TRUE(has_call(calls(), "canvas_item_set_transform"));
	memdelete(node);
}

TEST_F(Node2DTest, LocalChangesNotifyOnlyInsideTheTreeAndDirtyTheBranch) {
	TransformProbe2D *parent = make<TransformProbe2D>("parent");
	TransformProbe2D *child = make<TransformProbe2D>("child", parent);
	parent->log = &log;
	child->log = &log;
	// The parent asks for local notifications and the child for global ones, so each log entry
	// tells which mechanism fired.
	parent->set_notify_local_transform(true);
	child->set_notify_transform(true);
	parent->set_position(Vector2(1, 0));
	// A frame is run before looking, so a notification that was merely queued would be caught too.
	run_frame();
	EXPECT_TRUE(log.empty());

	viewport->add_child(parent);
	run_frame();
	// Invalidation stops at caches already dirty: reading them makes the branch listen.
	child->get_global_transform();
	// Drops what entering the tree logged; only the two changes below should remain.
	log.clear();
	// Two changes before a single frame tell immediate delivery from queued delivery. After the
	// first, the child is already waiting for the flush, so the second adds no further entry for
	// it.
	parent->set_position(Vector2(2, 0));
	parent->set_rotation(1);
	run_frame();
	// The local notification at once, each time; the child's global one once per flush.
	EXPECT_EQ(log, std::vector<std::string>({ "parent:LOCAL", "parent:LOCAL", "child:GLOBAL" }));
	// The child's own transform is identity and the parent has no parent item, so the child's
	// global transform equals the parent's local one.
	EXPECT_TRUE(child->get_global_transform().is_equal_approx(parent->get_transform()));

	log.clear();
	parent->set_transform_notify_blocked(true);
	parent->set_position(Vector2(3, 0));
	// Checked before a frame runs, so this covers the immediate local notification and says
	// nothing about the child's queued global one.
	EXPECT_TRUE(log.empty()); // Blocked: no local notification.
}

TEST_F(Node2DTest, GlobalSettersActInTheParentItemsSpace) {
	Node2D *parent = make<Node2D>("parent", viewport);
	// Rotation, uneven scale and offset together make local and global values differ, so a setter
	// that skipped the conversion would fail below.
	parent->set_transform(Transform2D(0.5f, Vector2(2, 3), 0.0f, Vector2(10, 20)));
	Node2D *child = make<Node2D>("child", parent);

	// The wanted point has to pass through the inverse of the parent's transform. From (100, 50)
	// the parent's origin leaves (90, 30); turning back by 0.5 and dividing by (2, 3) stores about
	// (46.7, -5.6).
	child->set_global_position(Vector2(100, 50));
	EXPECT_TRUE(child->get_global_position().is_equal_approx(Vector2(100, 50)));
	child->set_global_rotation(1.25f);
	// The angle is recovered from a product of matrices, so a small tolerance is needed.
	EXPECT_NEAR(child->get_global_rotation(), 1.25f, 1e-5);
	child->set_global_scale(Vector2(4, 5));
	EXPECT_TRUE(child->get_global_scale().is_equal_approx(Vector2(4, 5)));
	child->set_global_skew(0.2f);
	EXPECT_NEAR(child->get_global_skew(), 0.2f, 1e-5);
	const Transform2D wanted(0.3f, Vector2(1, 2), 0.1f, Vector2(-5, 6));
	child->set_global_transform(wanted);
	EXPECT_TRUE(child->get_global_transform().is_equal_approx(wanted));
	child->global_translate(Vector2(1, 1));
	// The step is added in global units, untouched by the parent's scale or rotation: (-5, 6) plus
	// (1, 1) gives (-4, 7).
	EXPECT_TRUE(child->get_global_position().is_equal_approx(Vector2(-4, 7)));
	EXPECT_TRUE(child->to_global(child->to_local(Vector2(9, 9))).is_equal_approx(Vector2(9, 9)));

	// Without a parent item the global setters are the local ones.
	parent->set_global_position(Vector2(3, 4));
	EXPECT_EQ(parent->get_position(), Vector2(3, 4));
}

TEST_F(Node2DTest, MovingAndAimingFollowTheLocalAxes) {
	struct Case {
		bool vertical;
		bool scaled;
		Vector2 moved_to;
	};
	// Scaled (2, 2): unscaled moves cover the distance, scaled ones twice it.
	const Case cases[] = {
		{ false, false, Vector2(10, 0) },
		{ false, true, Vector2(20, 0) },
		{ true, false, Vector2(0, 10) },
		{ true, true, Vector2(0, 20) },
	};
	for (const Case &c : cases) {
		// Moves add to the current position, so each case starts with a new node at the origin.
		Node2D *node = make<Node2D>("node", viewport);
		node->set_scale(Vector2(2, 2));
		if (c.vertical) {
			node->move_local_y(10, c.scaled);
		} else {
			node->move_local_x(10, c.scaled);
		}
		EXPECT_TRUE(node->get_position().is_equal_approx(c.moved_to)) << c.vertical << c.scaled;
		viewport->remove_child(node);
		memdelete(node);
	}

	Node2D *node = make<Node2D>("aimer", viewport);
	node->set_position(Vector2(5, 5));
	node->set_rotation(0.5f);
	node->look_at(Vector2(5, 5)); // Its own position: no change.
	EXPECT_FLOAT_EQ(node->get_rotation(), 0.5f);
	// The target lies (0, 10) away from (5, 5). With y pointing down that is a quarter turn,
	// whatever the rotation was before.
	node->look_at(Vector2(5, 15));
	EXPECT_NEAR(node->get_rotation(), float(Math_PI / 2), 1e-5);
	// These three build on the current values: the angle grows by 0.25, the position by (1, 0)
	// along the parent's axes despite the node's rotation, and the scale is multiplied from (1,
	// 1).
	node->rotate(0.25f);
	node->translate(Vector2(1, 0));
	node->apply_scale(Vector2(0.5f, 2));
	EXPECT_NEAR(node->get_rotation(), float(Math_PI / 2) + 0.25f, 1e-5);
	EXPECT_EQ(node->get_position(), Vector2(6, 5));
	EXPECT_EQ(node->get_scale(), Vector2(0.5f, 2));
}

TEST_F(Node2DTest, RelativeTransformWalksUpToTheAncestor) {
	Node2D *top = make<Node2D>("top", viewport);
	Node2D *middle = make<Node2D>("middle", top);
	Node2D *leaf = make<Node2D>("leaf", middle);
	middle->set_position(Vector2(10, 0));
	leaf->set_rotation(0.5f);
	leaf->set_position(Vector2(0, 3));

	// Relative to itself a node has the identity transform, which is what ends the upward walk.
	EXPECT_EQ(leaf->get_relative_transform_to_parent(leaf), Transform2D());
	EXPECT_EQ(leaf->get_relative_transform_to_parent(middle), leaf->get_transform());
	// The ancestor's side goes on the left: leaf's transform applies first, then middle's. In the
	// other order the offset (10, 0) would be turned by leaf's rotation.
	EXPECT_TRUE(leaf->get_relative_transform_to_parent(top).is_equal_approx(middle->get_transform() * leaf->get_transform()));
	// A node that is no ancestor: one report, the product below the topmost Node2D.
	ErrorCapture capture;
	// root is not a Node2D, so the walk runs out at top, and that is where the single error comes
	// from. The steps below it still multiply in their transforms, giving origin (10, 3) and
	// rotation 0.5. Since top is at identity, having it in the expected product changes nothing.
	const Transform2D result = leaf->get_relative_transform_to_parent(root);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"parent_2d\" is null.");
	EXPECT_TRUE(result.is_equal_approx(top->get_transform() * middle->get_transform() * leaf->get_transform()));
}

TEST_F(Node2DTest, ReparentKeepsTheGlobalOrTheLocalTransform) {
	Node2D *first = make<Node2D>("first", viewport);
	Node2D *second = make<Node2D>("second", viewport);
	first->set_position(Vector2(100, 0));
	second->set_transform(Transform2D(1.0f, Vector2(-50, 30)));
	Node2D *node = make<Node2D>("node", first);
	node->set_position(Vector2(1, 2));

	// Must be read before the move, while first is still the parent; it puts the node at (101, 2).
	const Transform2D global = node->get_global_transform();
	node->reparent(second, true);
	// second is turned and shifted, so keeping the global transform means computing a new local
	// one, with rounding.
	EXPECT_TRUE(node->get_global_transform().is_equal_approx(global));
	const Transform2D local = node->get_transform();
	node->reparent(first, false);
	// With false the local transform is left untouched, so it can be compared exactly; the node
	// moves in global space instead.
	EXPECT_EQ(node->get_transform(), local);
}

TEST_F(Node2DTest, SiblingsShareOneChildOrderConnectionWhileInside) {
	Node *parent = make<Node>("parent", viewport);
	// Built separately from the connected callable, yet equal to it, because method pointer
	// callables compare by object and method. That lets is_connected find the connection.
	const Callable resort(memnew((CallableCustomMethodPointer<Viewport, void>)(viewport, &Viewport::_gui_mark_roots_unsorted)));
	const int before = connection_count(parent, "child_order_changed");
	Node2D *a = make<Node2D>("a", parent);
	Node2D *b = make<Node2D>("b", parent);
	EXPECT_TRUE(parent->is_connected("child_order_changed", resort));
	// Canvas items add one connection of their own, shared the same way.
	const int with_both = connection_count(parent, "child_order_changed");
	// One shared connection for Node2D and at most one for canvas items. If each of the two
	// siblings made its own, the rise could reach four.
	EXPECT_LE(with_both - before, 2);
	parent->remove_child(a);
	// b still needs the connection, so the first sibling to leave must not take it away.
	EXPECT_EQ(connection_count(parent, "child_order_changed"), with_both);
	parent->remove_child(b);
	EXPECT_FALSE(parent->is_connected("child_order_changed", resort));
	// Once the last sibling has left, the count is back at its starting value, which shows that
	// nothing leaks.
	EXPECT_EQ(connection_count(parent, "child_order_changed"), before);
	memdelete(a);
	memdelete(b);
}

TEST_F(Node2DTest, ScriptInterfaceIsRegisteredInOrder) {
	const std::vector<std::string> methods = {
		"set_position(Vector2)",
		"set_rotation(float)",
		"set_rotation_degrees(float)",
		"set_skew(float)",
		"set_scale(Vector2)",
		"get_position() const -> Vector2",
		"get_rotation() const -> float",
		"get_rotation_degrees() const -> float",
		"get_skew() const -> float",
		"get_scale() const -> Vector2",
		"rotate(float)",
		"move_local_x(float, bool)",
		"move_local_y(float, bool)",
		"translate(Vector2)",
		"global_translate(Vector2)",
		"apply_scale(Vector2)",
		"set_global_position(Vector2)",
		"get_global_position() const -> Vector2",
		"set_global_rotation(float)",
		"set_global_rotation_degrees(float)",
		"get_global_rotation() const -> float",
		"get_global_rotation_degrees() const -> float",
		"set_global_skew(float)",
		"get_global_skew() const -> float",
		"set_global_scale(Vector2)",
		"get_global_scale() const -> Vector2",
		"set_transform(Transform2D)",
		"set_global_transform(Transform2D)",
		"look_at(Vector2)",
		"get_angle_to(Vector2) const -> float",
		"to_local(Vector2) const -> Vector2",
		"to_global(Vector2) const -> Vector2",
		"get_relative_transform_to_parent(Node) const -> Transform2D",
	};
	EXPECT_EQ(scene_2d_method_signatures("Node2D"), methods);
	// Signature rows carry types but no default values, so the optional flag of move_local_x is
	// checked on its own.
	rendering_server_test::expect_bind_defaults(ClassDB::get_method("Node2D", "move_local_x"), { Variant(false) });

	// The rows ending in 0 are further views of the same transform and are neither saved nor
	// shown. Position, rotation, scale and skew end in 6 and carry the state.
	const std::vector<std::string> properties = {
		"[Transform|]",
		"position Vector2 1 '-99999,99999,or_less,or_greater,hide_slider,suffix:px' 6",
		"rotation float 1 '-360,360,0.1,or_less,or_greater,radians_as_degrees' 6",
		"rotation_degrees float 0 '' 0",
		"scale Vector2 5 '' 6",
		"skew float 1 '-89.9,89.9,0.1,radians_as_degrees' 6",
		"transform Transform2D 0 'suffix:px' 0",
		"global_position Vector2 0 'suffix:px' 0",
		"global_rotation float 0 'radians_as_degrees' 0",
		"global_rotation_degrees float 0 '' 0",
		"global_scale Vector2 0 '' 0",
		"global_skew float 0 'radians_as_degrees' 0",
		"global_transform Transform2D 0 'suffix:px' 0",
	};
	EXPECT_EQ(scene_2d_property_rows("Node2D"), properties);

	// Views without a stored field still read and write through their accessors.
	Node2D *node = make<Node2D>("node", viewport);
	// The node has no parent item, so 90 global degrees arrive in the local rotation as radians.
	node->set("global_rotation_degrees", 90);
	EXPECT_NEAR(double(node->get("rotation")), Math_PI / 2, 1e-5);
	const Transform2D moved(0.0, Vector2(4, 5));
	node->set("transform", moved);
	EXPECT_EQ(Transform2D(node->get("transform")), moved);
	EXPECT_EQ(Transform2D(node->get("global_transform")), moved);
}

} // namespace
