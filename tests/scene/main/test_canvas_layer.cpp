// CanvasLayer: its own canvas and transform, attaching to a viewport (its own or a custom
// one), following the viewport's camera, and the visibility it hands to its items.

#include "scene/main/canvas_layer.h"
#include "tests/scene/2d/scene_2d_test_helpers.h"

namespace {

using CanvasLayerTest = Scene2DTest;

// The layer never joins the tree here, so the defaults and the transform arithmetic are tested
// without a viewport, and the test has to free the layer itself.
TEST_F(CanvasLayerTest, TransformKeepsTheMatrixGivenAndDecomposesOnDemand) {
	CanvasLayer *layer = memnew(CanvasLayer);
	EXPECT_EQ(layer->get_layer(), 1);
	EXPECT_TRUE(layer->is_visible());
	EXPECT_EQ(layer->get_transform(), Transform2D());
	EXPECT_FALSE(layer->is_following_viewport());
	EXPECT_EQ(layer->get_follow_viewport_scale(), 1.0f);
	EXPECT_TRUE(layer->get_canvas().is_valid());
	layer->set_layer(500); // The range hint is not enforced.
	EXPECT_EQ(layer->get_layer(), 500);

	// A mirrored, rotated matrix comes back bit for bit; its components on demand.
	const Transform2D given(Vector2(0, 2), Vector2(3, 0), Vector2(7, 8));
	// The determinant is 0*0 - 2*3 = -6, so the matrix is mirrored. The rotation is the angle of
	// the X axis (0, 2), a quarter turn; the scale takes the axis lengths 2 and 3 and puts the
	// mirror's minus sign on Y, giving (2, -3).
	layer->set_transform(given);
	EXPECT_EQ(layer->get_transform(), given);
	EXPECT_FLOAT_EQ(layer->get_rotation(), float(Math_PI / 2));
	EXPECT_EQ(layer->get_offset(), Vector2(7, 8));
	EXPECT_TRUE(layer->get_scale().is_equal_approx(Vector2(2, -3)));
	// A component setter rebuilds from the decomposed components.
	layer->set_offset(Vector2(1, 1));
	// Rebuilding from a quarter turn and scale (2, -3) gives the same axes again, but only
	// approximately, because the cosine of a float quarter turn is not exactly zero.
	EXPECT_TRUE(layer->get_transform().is_equal_approx(Transform2D(Vector2(0, 2), Vector2(3, 0), Vector2(1, 1))));
	// Scale (2, -3) and offset (1, 1) must survive a change of rotation, so with no turn the axes
	// become (2, 0) and (0, -3).
	layer->set_rotation(0);
	EXPECT_TRUE(layer->get_transform().is_equal_approx(Transform2D(Vector2(2, 0), Vector2(0, -3), Vector2(1, 1))));
	// Outside the tree nothing reaches the server.
	EXPECT_FALSE(has_call(calls(), "viewport_set_canvas_transform"));
	// With no viewport to ask, the size falls back to 1 by 1 rather than zero.
	EXPECT_EQ(layer->get_viewport_size(), Size2(1, 1));
	memdelete(layer);
}

TEST_F(CanvasLayerTest, EnteringAttachesTheCanvasAndStacksItAfterTheDeferredPass) {
	CanvasLayer *layer = memnew(CanvasLayer);
	// Set before entering, the offset reaches the server only as part of the attach sequence
	// below.
	layer->set_offset(Vector2(5, 0));
	forget_calls();
	viewport->add_child(layer);
	// Reading the calls also empties the record, so each later comparison sees just what happened
	// since the previous one. The null parent means that the canvas does not follow the viewport.
	EXPECT_EQ(calls(),
			"viewport_attach_canvas(rid1, rid2)\n"
			"viewport_set_canvas_transform(rid1, rid2, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (5.0, 0.0)])\n"
			"canvas_set_parent(rid2, rid-null, 1.0)\n");
	EXPECT_TRUE(viewport->has_canvas_layer(layer));
	EXPECT_EQ(layer->get_viewport_size(), Size2(1000, 600));
	// Stacking needs the layer's place among its siblings, so on entry it waits for the message
	// queue. The last two numbers sent are the layer and that place.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(calls(), "viewport_set_canvas_stacking(rid1, rid2, 1, 0)\n");

	// Once the layer is attached, its setters talk to the server at once, without a flush. Setting
	// the rotation to the value it already has still sends the transform.
	layer->set_layer(3);
	layer->set_rotation(0);
	EXPECT_EQ(calls(),
			"viewport_set_canvas_stacking(rid1, rid2, 3, 0)\n"
			"viewport_set_canvas_transform(rid1, rid2, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (5.0, 0.0)])\n");

	viewport->remove_child(layer);
	EXPECT_EQ(calls(),
			"viewport_remove_canvas(rid1, rid2)\n"
			"canvas_set_parent(rid2, rid-null, 1.0)\n");
	EXPECT_FALSE(viewport->has_canvas_layer(layer));
	// After leaving, the layer has no viewport to update, so the setter must change only its own
	// state.
	layer->set_offset(Vector2());
	EXPECT_EQ(calls(), "");
	memdelete(layer);
}

TEST_F(CanvasLayerTest, SiblingLayersShareOneChildOrderConnection) {
	Node *parent = make<Node>("parent", viewport);
	CanvasLayer *a = make<CanvasLayer>("a", parent);
	CanvasLayer *b = make<CanvasLayer>("b", parent);
	// This sends stacking of its own, which the forget_calls() below drops so that the flush is
	// checked alone.
	b->set_layer(2);
	EXPECT_EQ(connection_count(parent, "child_order_changed"), 1);
	forget_calls();
	MessageQueue::get_singleton()->flush();
	const std::string stacking = calls();
	// The siblings share one viewport, rid1. Layer a gets layer 1 at place 0 and b gets layer 2 at
	// place 1.
	EXPECT_TRUE(has_call(stacking, "viewport_set_canvas_stacking(rid1, rid2, 1, 0)")) << stacking;
	EXPECT_TRUE(has_call(stacking, "viewport_set_canvas_stacking(rid1, rid3, 2, 1)")) << stacking;
	// Moving a layer re-sends the stacking through the shared connection.
	parent->move_child(b, 0);
	// The move is answered through the queue as well, so nothing can be expected before this
	// flush. RIDs are numbered afresh for each reading: b is sent first now and becomes rid2, with
	// layer 2 at place 0.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(calls(),
			"viewport_set_canvas_stacking(rid1, rid2, 2, 0)\n"
			"viewport_set_canvas_stacking(rid1, rid3, 1, 1)\n");

	// The connection has to outlive the first layer that leaves, or b would miss later moves; it
	// goes with the last one.
	parent->remove_child(a);
	EXPECT_EQ(connection_count(parent, "child_order_changed"), 1);
	parent->remove_child(b);
	EXPECT_EQ(connection_count(parent, "child_order_changed"), 0);
	// Once removed, the layers no longer belong to a parent that would free them.
	memdelete(a);
	memdelete(b);
}

TEST_F(CanvasLayerTest, VisibilityReachesDirectItemsThatAreThemselvesVisible) {
	CanvasLayer *layer = make<CanvasLayer>("layer", viewport);
	CanvasItem *shown = make<CanvasItem>("shown", layer);
	CanvasItem *hidden = make<CanvasItem>("hidden", layer);
	CanvasItem *grandchild = make<CanvasItem>("grandchild", shown);
	// Hidden by its own flag before the layer changes, this item must stay hidden when the layer
	// is shown again.
	hidden->hide();
	SignalCounter2D emitted;
	emitted.watch(layer, "visibility_changed");
	forget_calls();

	layer->set_visible(false);
	// Repeating the same value must not emit the signal a second time.
	layer->set_visible(false);
	EXPECT_EQ(emitted.count, 1);
	EXPECT_FALSE(shown->is_visible_in_tree());
	EXPECT_FALSE(grandchild->is_visible_in_tree());
	std::string sent = calls();
	EXPECT_TRUE(has_call(sent, "canvas_item_set_visible(rid1, false)")) << sent;

	// Each direct item is sent the layer's visibility combined with its own: true for the shown
	// item, false for the hidden one. The grandchild follows through its parent.
	layer->show();
	EXPECT_EQ(emitted.count, 2);
	EXPECT_TRUE(shown->is_visible_in_tree());
	EXPECT_TRUE(grandchild->is_visible_in_tree());
	EXPECT_FALSE(hidden->is_visible_in_tree());
	// RIDs by first use: rid1 the shown item, rid2 its child, rid3 the hidden item.
	sent = calls();
	EXPECT_TRUE(has_call(sent, "canvas_item_set_visible(rid1, true)")) << sent;
	EXPECT_TRUE(has_call(sent, "canvas_item_set_visible(rid3, false)")) << sent;
	EXPECT_FALSE(has_call(sent, "canvas_item_set_visible(rid3, true)")) << sent;
}

TEST_F(CanvasLayerTest, ItemsBelowDrawOnTheLayersCanvasThroughItsTransform) {
	CanvasLayer *layer = make<CanvasLayer>("layer", viewport);
	layer->set_offset(Vector2(30, 40));
	Node2D *item = make<Node2D>("item", layer);
	Node2D *nested = make<Node2D>("nested", item);
	// The canvas is inherited at any depth below the layer, so the nested item must report the
	// same one as its parent.
	EXPECT_EQ(item->get_canvas(), layer->get_canvas());
	EXPECT_EQ(nested->get_canvas(), layer->get_canvas());
	EXPECT_EQ(item->get_canvas_layer_node(), layer);
	// The viewport's own canvas transform does not move the layer's items.
	viewport->set_canvas_transform(Transform2D(0.0, Vector2(500, 0)));
	// If the viewport's shift were applied too, the origin would be (530, 40) instead of (30, 40).
	EXPECT_EQ(nested->get_canvas_transform(), layer->get_final_transform());
	EXPECT_EQ(item->get_canvas_transform().get_origin(), Vector2(30, 40));
}

TEST_F(CanvasLayerTest, FollowingTheViewportParentsTheCanvasAndScalesTheFinalTransform) {
	CanvasLayer *layer = make<CanvasLayer>("layer", viewport);
	layer->set_offset(Vector2(10, 0));
	EXPECT_EQ(layer->get_final_transform(), layer->get_transform());
	forget_calls();

	SignalCounter2D list_changes;
	list_changes.watch(layer, "property_list_changed");
	// Looks up the current usage flags of the scale property. They depend on whether the layer
	// follows, so they are read again for each check.
	const auto usage_of_scale = [&]() {
		List<PropertyInfo> properties;
		layer->get_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == StringName("follow_viewport_scale")) {
				return property.usage;
			}
		}
		// All bits set stands for a property that is not listed, and it matches neither of the
		// expected usages.
		return uint32_t(0xffffffff);
	};
	// While the layer does not follow, the scale is still stored but kept out of the editor.
	EXPECT_EQ(usage_of_scale(), uint32_t(PROPERTY_USAGE_NO_EDITOR));

	layer->set_follow_viewport(true);
	// The repeat changes nothing: one property list change and one parent call with scale 1.0 are
	// expected. The call with 2.0 comes from the scale setter.
	layer->set_follow_viewport(true);
	EXPECT_EQ(list_changes.count, 1);
	EXPECT_EQ(usage_of_scale(), uint32_t(PROPERTY_USAGE_DEFAULT));
	layer->set_follow_viewport_scale(2);
	EXPECT_EQ(calls(),
			"canvas_set_parent(rid1, rid2, 1.0)\n"
			"canvas_set_parent(rid1, rid2, 2.0)\n");
	// The layer's offset 10 is doubled by the follow scale and then shifted by 100, so the origin
	// is 2 * 10 + 100 = 120 and the axes are doubled.
	viewport->set_canvas_transform(Transform2D(0.0, Vector2(100, 0)));
	// The viewport's canvas transform, then the follow scale, then the layer's own.
	EXPECT_EQ(layer->get_final_transform(), Transform2D(Vector2(2, 0), Vector2(0, 2), Vector2(120, 0)));
}

TEST_F(CanvasLayerTest, CustomViewportTakesTheCanvasAndAPlainNodeGivesItBack) {
	SubViewport *other = make<SubViewport>("other", root);
	CanvasLayer *layer = make<CanvasLayer>("layer", viewport);
	forget_calls();

	// Inside the tree the switch takes effect at once: the canvas leaves rid1 for rid3, and the
	// stacking is sent without waiting for a flush.
	layer->set_custom_viewport(other);
	EXPECT_EQ(layer->get_custom_viewport(), other);
	EXPECT_FALSE(viewport->has_canvas_layer(layer));
	EXPECT_TRUE(other->has_canvas_layer(layer));
	EXPECT_EQ(calls(),
			"viewport_remove_canvas(rid1, rid2)\n"
			"viewport_attach_canvas(rid3, rid2)\n"
			"viewport_set_canvas_stacking(rid3, rid2, 1, 0)\n"
			"viewport_set_canvas_transform(rid3, rid2, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)])\n");

	Node *plain = make<Node>("plain", root);
	// A node that is no viewport clears the custom one, so the layer returns to the viewport it
	// sits under.
	layer->set_custom_viewport(plain);
	EXPECT_EQ(layer->get_custom_viewport(), nullptr);
	EXPECT_TRUE(viewport->has_canvas_layer(layer));
	EXPECT_FALSE(other->has_canvas_layer(layer));

	ErrorCapture capture;
	// Null is refused with an error and leaves the attachment as it was; to go back, a plain node
	// is passed instead.
	layer->set_custom_viewport(nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_viewport\" is null.");
	EXPECT_TRUE(viewport->has_canvas_layer(layer));

	// A custom viewport freed while the layer is outside the tree is passed over on entry.
	viewport->remove_child(layer);
	layer->set_custom_viewport(other);
	root->remove_child(other);
	memdelete(other);
	// The getter must notice that the viewport is gone rather than return a stale pointer.
	EXPECT_EQ(layer->get_custom_viewport(), nullptr);
	viewport->add_child(layer);
	EXPECT_TRUE(viewport->has_canvas_layer(layer));
}

TEST_F(CanvasLayerTest, ScriptInterfaceIsRegisteredInOrder) {
	// The whole list is compared, so a method that is added, dropped or moved needs the same
	// change here.
	const std::vector<std::string> methods = {
		"set_layer(int)",
		"get_layer() const -> int",
		"set_visible(bool)",
		"is_visible() const -> bool",
		"show()",
		"hide()",
		"set_transform(Transform2D)",
		"get_transform() const -> Transform2D",
		"get_final_transform() const -> Transform2D",
		"set_offset(Vector2)",
		"get_offset() const -> Vector2",
		"set_rotation(float)",
		"get_rotation() const -> float",
		"set_scale(Vector2)",
		"get_scale() const -> Vector2",
		"set_follow_viewport(bool)",
		"is_following_viewport() const -> bool",
		"set_follow_viewport_scale(float)",
		"get_follow_viewport_scale() const -> float",
		"set_custom_viewport(Node)",
		"get_custom_viewport() const -> Node",
		"get_canvas() const -> RID",
	};
	EXPECT_EQ(scene_2d_method_signatures("CanvasLayer"), methods);
	// Property rows hold name, type, hint, hint string and usage; bracketed rows are groups with
	// their prefix. The empty group ends "Transform", so that custom_viewport is not listed under
	// it.
	const std::vector<std::string> properties = {
		"[Layer|]",
		"layer int 1 '-128,128,1' 6",
		"visible bool 0 '' 6",
		"[Transform|]",
		"offset Vector2 0 'suffix:px' 6",
		"rotation float 1 '-1080,1080,0.1,or_less,or_greater,radians_as_degrees' 6",
		"scale Vector2 5 '' 6",
		"transform Transform2D 0 'suffix:px' 6",
		"[|]",
		"custom_viewport Object 17 'Viewport' 0",
		"[Follow Viewport|follow_viewport]",
		"follow_viewport_enabled bool 0 '' 6",
		"follow_viewport_scale float 1 '0.001,1000,0.001,or_greater,or_less' 6",
	};
	EXPECT_EQ(scene_2d_property_rows("CanvasLayer"), properties);
	List<MethodInfo> signals;
	// The last argument leaves out inherited signals, so the count covers CanvasLayer's own.
	ClassDB::get_signal_list("CanvasLayer", &signals, true);
	// Stops the test here on a wrong count, since front() is dereferenced next.
	ASSERT_EQ(signals.size(), 1);
	EXPECT_EQ(String(signals.front()->get().name), "visibility_changed");
}

} // namespace
