// Canvas item properties and queries: what the appearance setters send, their range checks,
// texture filter and repeat inheritance, and the coordinate and viewport queries.

#include "core/input/input_event.h"
#include "scene/resources/material.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/canvas_item_test_helpers.h"

// The rows run in order on one item and lean on each other: an unchanged row repeats the value of
// the row before it, and clearing layer bit 0 starts from the mask that bit 31 was added to.
TEST_F(CanvasItemTest, AppearanceSettersSendTheirValueOnceChanged) {
	TestItem *a = item("a", vp);
	flush();
	forget_calls();
	struct Setter {
		const char *name;
		std::function<void()> set;
		const char *sent; // Empty: an unchanged value sends nothing.
	};
	// The layer mask starts at 1, so adding bit 31 gives 2147483648 + 1 and clearing bit 0 leaves
	// 2147483648; both need an unsigned 32-bit value. The z index is sent even when it hasn't
	// changed, unlike modulate and the light mask. A null material is sent too, although this item
	// never had one.
	const Setter setters[] = {
		{ "modulate", [&] { a->set_modulate(Color(1, 0, 0)); }, "canvas_item_set_modulate(rid1, (1.0, 0.0, 0.0, 1.0))\n" },
		{ "modulate unchanged", [&] { a->set_modulate(Color(1, 0, 0)); }, "" },
		{ "self modulate", [&] { a->set_self_modulate(Color(0, 1, 0)); }, "canvas_item_set_self_modulate(rid1, (0.0, 1.0, 0.0, 1.0))\n" },
		{ "light mask", [&] { a->set_light_mask(5); }, "canvas_item_set_light_mask(rid1, 5)\n" },
		{ "light mask unchanged", [&] { a->set_light_mask(5); }, "" },
		{ "visibility layer bit 31", [&] { a->set_visibility_layer_bit(31, true); }, "canvas_item_set_visibility_layer(rid1, 2147483649)\n" },
		{ "visibility layer bit cleared", [&] { a->set_visibility_layer_bit(0, false); }, "canvas_item_set_visibility_layer(rid1, 2147483648)\n" },
		{ "z index at its bound", [&] { a->set_z_index(4096); }, "canvas_item_set_z_index(rid1, 4096)\n" },
		{ "z index sent again", [&] { a->set_z_index(4096); }, "canvas_item_set_z_index(rid1, 4096)\n" },
		{ "z relative", [&] { a->set_z_as_relative(false); }, "canvas_item_set_z_as_relative_to_parent(rid1, false)\n" },
		{ "y sort", [&] { a->set_y_sort_enabled(true); }, "canvas_item_set_sort_children_by_y(rid1, true)\n" },
		{ "behind parent", [&] { a->set_draw_behind_parent(true); }, "canvas_item_set_draw_behind_parent(rid1, true)\n" },
		{ "parent material", [&] { a->set_use_parent_material(true); }, "canvas_item_set_use_parent_material(rid1, true)\n" },
		{ "clip children", [&] { a->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_AND_DRAW); }, "canvas_item_set_canvas_group_mode(rid1, 2, 5.0, false, 0.0, false)\n" },
		{ "no material", [&] { a->set_material(Ref<Material>()); }, "canvas_item_set_material(rid1, rid-null)\n" },
	};
	for (const Setter &setter : setters) {
		SCOPED_TRACE(setter.name);
		setter.set();
		// Reading calls() also empties the log, so each row is compared with its own call alone
		// and the numbering starts again at rid1.
		EXPECT_EQ(calls(), setter.sent);
	}
	EXPECT_TRUE(a->get_visibility_layer_bit(31));
	EXPECT_FALSE(a->get_visibility_layer_bit(0));
}

TEST_F(CanvasItemTest, OutOfRangeSettingsAreRefusedUnchanged) {
	TestItem *a = item("a", vp);
	flush();
	forget_calls();
	struct Refusal {
		std::function<void()> set;
		const char *error;
	};
	// The values sit just past the accepted ranges: z index 4096 passes in the test above and 4097
	// doesn't, filters end at 6, repeat modes at 3 and layer bits at 31. The casts are needed to
	// form enum values that have no enumerator.
	const Refusal refusals[] = {
		{ [&] { a->set_z_index(4097); }, "Condition \"p_z > RenderingServer::CANVAS_ITEM_Z_MAX\" is true." },
		{ [&] { a->set_z_index(-4097); }, "Condition \"p_z < RenderingServer::CANVAS_ITEM_Z_MIN\" is true." },
		{ [&] { a->set_clip_children_mode(CanvasItem::ClipChildrenMode(3)); }, "Condition \"p_clip_mode >= CLIP_CHILDREN_MAX\" is true." },
		{ [&] { a->set_clip_children_mode(CanvasItem::ClipChildrenMode(-1)); }, "Condition \"p_clip_mode < CLIP_CHILDREN_DISABLED\" is true." },
		{ [&] { a->set_texture_filter(CanvasItem::TextureFilter(7)); }, "Index p_texture_filter = 7 is out of bounds (TEXTURE_FILTER_MAX = 7)." },
		{ [&] { a->set_texture_filter(CanvasItem::TextureFilter(-1)); }, "Index p_texture_filter = -1 is out of bounds (TEXTURE_FILTER_MAX = 7)." },
		{ [&] { a->set_texture_repeat(CanvasItem::TextureRepeat(4)); }, "Index p_texture_repeat = 4 is out of bounds (TEXTURE_REPEAT_MAX = 4)." },
		{ [&] { a->set_visibility_layer_bit(32, true); }, "Index p_visibility_layer = 32 is out of bounds (32 = 32)." },
	};
	for (const Refusal &refusal : refusals) {
		SCOPED_TRACE(refusal.error);
		ErrorCapture capture;
		refusal.set();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, refusal.error);
	}
	// One check after the loop is enough, because nothing inside it reads or clears the log.
	EXPECT_EQ(calls(), "");
	EXPECT_EQ(a->get_z_index(), 0);
	EXPECT_EQ(a->get_texture_filter(), CanvasItem::TEXTURE_FILTER_PARENT_NODE);
	EXPECT_EQ(a->get_visibility_layer(), 1u);
}

// own and top each differ from child in one respect: own has a filter of its own, and top is cut
// off from its parent's settings by being top level.
TEST_F(CanvasItemTest, TextureSettingsInheritDownTheBranchButNotIntoTopLevelItems) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	TestItem *grandchild = item("grandchild", child);
	TestItem *own = item("own", parent);
	TestItem *top = item("top", parent);
	own->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	top->set_as_top_level(true);
	parent->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST);
	// Neither grandchild nor child has a setting, so the parent's NEAREST, 1, applies.
	EXPECT_EQ(grandchild->get_effective_texture_filter(), 1);
	EXPECT_EQ(own->get_effective_texture_filter(), 4);
	EXPECT_EQ(top->get_effective_texture_filter(), 0); // The server default.
	// Also completes the redraws asked for so far, so the queued redraw checked below comes from
	// the next filter change.
	flush();
	forget_calls();

	// The log names RIDs as they first appear: parent, child and grandchild. A further line would
	// mean that own or top had been reached, though neither takes its filter from the parent.
	parent->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR);
	// Pushed to the inheriting part of the branch, in order; each asks for a redraw.
	EXPECT_EQ(calls(),
			"canvas_item_set_default_texture_filter(rid1, 2)\n"
			"canvas_item_set_default_texture_filter(rid2, 2)\n"
			"canvas_item_set_default_texture_filter(rid3, 2)\n");
	EXPECT_TRUE(grandchild->is_redraw_queued());

	parent->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MIRROR);
	EXPECT_EQ(child->get_effective_texture_repeat(), 3);
	EXPECT_EQ(top->get_effective_texture_repeat(), 0);
	// Filter and repeat are inherited separately: own has a filter but no repeat setting, so it
	// follows the parent here.
	EXPECT_EQ(own->get_effective_texture_repeat(), 3);
}

// The sum climbs while the items are relative: 10 - 3 = 7 for child. absolute leaves out the
// parent's 10 and keeps 2. Being top level ends the climb as well, which leaves child with -3.
TEST_F(CanvasItemTest, AccumulatedZIndexAddsRelativeParents) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	TestItem *absolute = item("absolute", parent);
	parent->set_z_index(10);
	child->set_z_index(-3);
	absolute->set_z_index(2);
	absolute->set_z_as_relative(false);
	EXPECT_EQ(child->get_accumulated_z_index(), 7);
	EXPECT_EQ(absolute->get_accumulated_z_index(), 2);
	child->set_as_top_level(true);
	EXPECT_EQ(child->get_accumulated_z_index(), -3);
}

TEST_F(CanvasItemTest, CoordinatesGoThroughTheCanvasTransform) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	vp->set_canvas_transform(Transform2D(0.0, Vector2(100, 0)));
	parent->set_local(Transform2D(0.0, Vector2(10, 0)));
	child->set_local(Transform2D(0.0, Vector2(1, 0)));
	// 100 from the canvas, 10 from the parent and 1 from the child make 111.
	EXPECT_EQ(child->get_global_transform_with_canvas().get_origin(), Vector2(111, 0));
	EXPECT_EQ(child->get_canvas_transform().get_origin(), Vector2(100, 0));
	EXPECT_EQ(child->get_viewport_transform().get_origin(), Vector2(100, 0));
	// The inverse of that sum: 111 - 111 = 0, while y isn't moved by any of the three.
	EXPECT_EQ(child->make_canvas_position_local(Vector2(111, 5)), Vector2(0, 5));
	EXPECT_EQ(child->get_world_2d(), vp->find_world_2d());
	EXPECT_EQ(child->get_viewport_rid(), vp->get_viewport_rid());
	// Top level changes the global transform, not the canvas.
	child->set_as_top_level(true);
	// The parent's 10 drops out: 100 + 1 = 101.
	EXPECT_EQ(child->get_global_transform_with_canvas().get_origin(), Vector2(101, 0));
	EXPECT_EQ(child->get_canvas_transform().get_origin(), Vector2(100, 0));

	Ref<InputEventMouseButton> click;
	click.instantiate();
	click->set_position(Vector2(111, 7));
	const Ref<InputEventMouseButton> local = child->make_input_local(click);
	// child is still top level, so 101 is taken off: 111 - 101 = 10.
	EXPECT_EQ(local->get_position(), Vector2(10, 7));
	EXPECT_EQ(click->get_position(), Vector2(111, 7)); // A new event; the original stays.
}

// Each query is checked at once, because last() moves on with the next report. The fallback is a
// default value, except for make_canvas_position_local, which hands its argument back unchanged.
TEST_F(CanvasItemTest, QueriesThatNeedTheTreeAnswerTheirFallbacksOutsideIt) {
	TestItem *outside = make<TestItem>("outside");
	ErrorCapture capture;
	EXPECT_EQ(outside->get_canvas(), RID());
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: RID()");
	EXPECT_EQ(outside->get_canvas_transform(), Transform2D());
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: Transform2D()");
	EXPECT_EQ(outside->get_viewport_rect(), Rect2());
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: Rect2()");
	EXPECT_TRUE(outside->get_world_2d().is_null());
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: Ref<World2D>()");
	EXPECT_EQ(outside->make_canvas_position_local(Vector2(3, 4)), Vector2(3, 4));
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: screen_point");
	EXPECT_EQ(outside->get_global_mouse_position(), Vector2());
	EXPECT_EQ(capture.last().error, "Parameter \"get_viewport()\" is null.");
	EXPECT_TRUE(outside->make_input_local(Ref<InputEvent>()).is_null());
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true. Returning: p_event");
	// Without a layer, outside the tree: the global transform alone.
	EXPECT_EQ(outside->get_global_transform_with_canvas(), Transform2D());
	// The item was never added to a tree, so no parent frees it and the test has to.
	memdelete(outside);
}

TEST_F(CanvasItemTest, InstanceShaderParametersAreDynamicProperties) {
	TestItem *a = item("a", vp);
	flush();
	forget_calls();
	bool valid = false;
	// The part after the slash is the name the server gets: tint, without the prefix.
	a->set("instance_shader_parameters/tint", Color(1, 0, 0), &valid);
	EXPECT_TRUE(valid);
	Ref<Material> material;
	material.instantiate();
	a->set_instance_shader_parameter("albedo", Variant(static_cast<const Object *>(material.ptr()))); // Objects go by their RID.
	a->set("instance_shader_parameters/tint", Variant());											  // Back to the default, unstored.
	// The reset takes two calls: the server is asked for the default, and its answer is sent back
	// as the value. Here that answer is an empty Variant, printed as null.
	EXPECT_EQ(calls(),
			"canvas_item_set_instance_shader_parameter(rid1, tint, (1.0, 0.0, 0.0, 1.0))\n"
			"canvas_item_set_instance_shader_parameter(rid1, albedo, rid2)\n"
			"canvas_item_get_instance_shader_parameter_default_value(rid1, tint)\n"
			"canvas_item_set_instance_shader_parameter(rid1, tint, <null>)\n");
	// Still valid after the reset, although no value is stored for tint any more.
	a->get("instance_shader_parameters/tint", &valid);
	EXPECT_TRUE(valid);
	a->get("not_a_parameter", &valid);
	EXPECT_FALSE(valid);
}

namespace {
// An item with no children to clip, which hides the setting.
class CanvasUnclippedItem : public TestItem {
	VXCLASS(CanvasUnclippedItem, TestItem);

public:
	CanvasUnclippedItem() { clip_children_hidden = true; }
};

uint32_t canvas_property_usage(const Object *p_object, const char *p_name) {
	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	for (const PropertyInfo &info : properties) {
		if (info.name == p_name) {
			return info.usage;
		}
	}
	// All bits set matches neither usage the test expects. Zero wouldn't do: PROPERTY_USAGE_NONE
	// is 0, so a property missing from the list would pass as hidden.
	return ~0u;
}
} // namespace

TEST_F(CanvasItemTest, SubclassesCanHideTheClipChildrenProperty) {
	ClassDB::register_class<CanvasUnclippedItem>();
	TestItem *plain = make<TestItem>("plain");
	CanvasUnclippedItem *unclipped = make<CanvasUnclippedItem>("unclipped");
	EXPECT_EQ(canvas_property_usage(plain, "clip_children"), uint32_t(PROPERTY_USAGE_DEFAULT));
	// Hidden means listed without usage flags; the property itself stays in the list.
	EXPECT_EQ(canvas_property_usage(unclipped, "clip_children"), uint32_t(PROPERTY_USAGE_NONE));
	EXPECT_EQ(canvas_property_usage(unclipped, "light_mask"), uint32_t(PROPERTY_USAGE_DEFAULT));
	memdelete(plain);
	memdelete(unclipped);
}
