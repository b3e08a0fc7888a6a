// Canvas items in the tree: attaching to the canvas, notifications, the redraw cycle,
// visibility of a branch, cached global transforms and their batched notifications, top
// level and draw order.

#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/canvas_item_test_helpers.h"
#include "tests/test_host/stub_script.h"
#include "tests/test_host/stub_script_instance.h"

namespace {
// Counts the signals of one item.
struct CanvasSignalCounter {
	int32_t draw = 0;
	int32_t visibility_changed = 0;
	int32_t hidden = 0;
	std::vector<std::string> *log = nullptr;
	std::string name;

	void on_draw() { draw++; }
	void on_visibility_changed() {
		visibility_changed++;
		if (log != nullptr) {
			log->push_back(name + ":visibility_changed");
		}
	}
	void on_hidden() {
		hidden++;
		if (log != nullptr) {
			log->push_back(name + ":hidden");
		}
	}
};

class CanvasSignalSink : public Object {
	VXCLASS(CanvasSignalSink, Object);

public:
	CanvasSignalCounter counter;
	void on_draw() { counter.on_draw(); }
	void on_draw_logged() { counter.log->push_back(counter.name + ":draw"); }
	void on_visibility_changed() { counter.on_visibility_changed(); }
	void on_hidden() { counter.on_hidden(); }

	void watch(CanvasItem *p_item) {
		counter.name = String(p_item->get_name()).utf8().get_data();
		p_item->connect("draw", Callable(memnew((CallableCustomMethodPointer<CanvasSignalSink, void>)(this, &CanvasSignalSink::on_draw))));
		p_item->connect("visibility_changed", Callable(memnew((CallableCustomMethodPointer<CanvasSignalSink, void>)(this, &CanvasSignalSink::on_visibility_changed))));
		p_item->connect("hidden", Callable(memnew((CallableCustomMethodPointer<CanvasSignalSink, void>)(this, &CanvasSignalSink::on_hidden))));
	}
};
// A script whose "_draw" logs and draws a line into its item.
class CanvasDrawScriptInstance : public StubScriptInstance {
public:
	CanvasItem *owner = nullptr;
	std::vector<std::string> *log = nullptr;

	bool has_method(const StringName &p_method) const override { return p_method == StringName("_draw"); }
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override {
		if (!has_method(p_method)) {
			return StubScriptInstance::callp(p_method, p_args, p_argcount, r_error);
		}
		r_error.error = Callable::CallError::CALL_OK;
		log->push_back("script:_draw");
		owner->draw_line(Vector2(), Vector2(1, 0), Color(1, 1, 1));
		return Variant();
	}
};
} // namespace

TEST_F(CanvasItemTest, ARedrawRunsTheNotificationTheSignalThenTheScript) {
	TestItem *a = item("a", vp);
	CanvasSignalSink *sink = memnew(CanvasSignalSink);
	sink->counter.log = &log;
	sink->watch(a);
	a->connect("draw", Callable(memnew((CallableCustomMethodPointer<CanvasSignalSink, void>)(sink, &CanvasSignalSink::on_draw_logged))));
	CanvasDrawScriptInstance *instance = memnew(CanvasDrawScriptInstance);
	instance->script = Ref<Script>(memnew(StubScript));
	instance->owner = a;
	instance->log = &log;
	a->set_script_instance(instance);
	flush(); // The redraw queued on entering.
	log.clear();
	EXPECT_EQ(draw_calls(a, nullptr),
			"canvas_item_clear(rid1)\n"
			"canvas_item_add_line(rid1, (0.0, 0.0), (1.0, 0.0), (1.0, 1.0, 1.0, 1.0), -1.0, false)\n");
	EXPECT_EQ(log, std::vector<std::string>({ "a:DRAW", "a:draw", "script:_draw" }));
	a->set_script_instance(nullptr);
	memdelete(sink);
}

TEST_F(CanvasItemTest, EnteringAttachesQueuesOneRedrawAndOneTransformNotification) {
	TestItem *a = make<TestItem>("a");
	TestItem *b = make<TestItem>("b", a);
	a->log = &log;
	b->log = &log;
	a->queue_redraw(); // Outside the tree: ignored.
	EXPECT_FALSE(a->is_redraw_queued());
	vp->add_child(a);
	const RID canvas = vp->find_world_2d()->get_canvas();
	EXPECT_EQ(a->get_canvas(), canvas);
	// A root item hangs under the canvas (rid3) and joins its root group; a child under its
	// parent. Without a canvas item above, the texture settings resolve to the server default.
	EXPECT_EQ(calls(),
			"canvas_item_initialize(rid1)\n"
			"canvas_item_initialize(rid2)\n"
			"canvas_item_set_parent(rid1, rid3)\n"
			"canvas_item_set_visibility_layer(rid1, 1)\n"
			"canvas_item_set_visible(rid1, true)\n"
			"canvas_item_set_default_texture_filter(rid1, 0)\n"
			"canvas_item_set_default_texture_repeat(rid1, 0)\n"
			"canvas_item_set_parent(rid2, rid1)\n"
			"canvas_item_set_visibility_layer(rid2, 1)\n"
			"canvas_item_set_visible(rid2, true)\n"
			"canvas_item_set_default_texture_filter(rid2, 0)\n"
			"canvas_item_set_default_texture_repeat(rid2, 0)\n");
	const StringName root_group = "_root_canvas" + uitos(canvas.get_id());
	EXPECT_TRUE(a->is_in_group(root_group));
	EXPECT_FALSE(b->is_in_group(root_group));

	a->queue_redraw();
	a->queue_redraw();
	flush();
	frame();
	frame();
	vp->remove_child(a);
	EXPECT_EQ(log, std::vector<std::string>({
						   "a:ENTER_CANVAS",
						   "a:VISIBILITY_CHANGED",
						   "b:ENTER_CANVAS",
						   "b:VISIBILITY_CHANGED",
						   "a:DRAW",
						   "b:DRAW",
						   "a:TRANSFORM_CHANGED",
						   "b:TRANSFORM_CHANGED",
						   "b:EXIT_CANVAS",
						   "a:EXIT_CANVAS",
				   }));
	EXPECT_TRUE(has_call(calls(), "canvas_item_set_parent(rid1, rid-null)"));
	EXPECT_FALSE(a->is_in_group(root_group));
	memdelete(a);
}

TEST_F(CanvasItemTest, RedrawsAreCoalescedAndSkipItemsHiddenInTheTree) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	CanvasSignalSink *sink = memnew(CanvasSignalSink);
	sink->watch(child);
	flush();
	EXPECT_EQ(sink->counter.draw, 1); // The redraw queued on entering.

	// Requests made while the item draws are ignored: no second redraw follows.
	child->on_draw = [](TestItem *p_item) {
		EXPECT_TRUE(p_item->is_drawing());
		EXPECT_EQ(CanvasItem::get_current_item_drawn(), p_item);
		p_item->queue_redraw();
	};
	child->queue_redraw();
	flush();
	flush();
	EXPECT_EQ(sink->counter.draw, 2);
	EXPECT_EQ(CanvasItem::get_current_item_drawn(), nullptr);
	EXPECT_FALSE(child->is_drawing());

	// Under a hidden parent the item is emptied and draws nothing.
	child->on_draw = nullptr;
	parent->hide();
	flush();
	forget_calls();
	child->queue_redraw();
	flush();
	EXPECT_EQ(calls(), "canvas_item_clear(rid1)\n");
	EXPECT_EQ(sink->counter.draw, 2);
	memdelete(sink);
}

TEST_F(CanvasItemTest, HidingWalksDownTheVisiblePartOfTheBranch) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	TestItem *grandchild = item("grandchild", child);
	TestItem *hidden = item("hidden", parent);
	hidden->hide();
	std::vector<CanvasSignalSink *> sinks;
	for (TestItem *watched : { parent, child, grandchild, hidden }) {
		sinks.push_back(memnew(CanvasSignalSink));
		sinks.back()->counter.log = &log;
		sinks.back()->watch(watched);
	}
	flush();
	log.clear();
	forget_calls();

	parent->hide();
	EXPECT_EQ(log, std::vector<std::string>({
						   "parent:visibility_changed",
						   "parent:VISIBILITY_CHANGED",
						   "parent:hidden",
						   "child:visibility_changed",
						   "child:VISIBILITY_CHANGED",
						   "child:hidden",
						   "grandchild:visibility_changed",
						   "grandchild:VISIBILITY_CHANGED",
						   "grandchild:hidden",
				   }));
	EXPECT_EQ(calls(),
			"canvas_item_set_visible(rid1, false)\n"
			"canvas_item_set_visible(rid2, false)\n"
			"canvas_item_set_visible(rid3, false)\n");
	EXPECT_TRUE(child->is_visible());
	EXPECT_FALSE(child->is_visible_in_tree());

	// Hiding an item whose parent is hidden tells only the item.
	log.clear();
	child->hide();
	EXPECT_EQ(log, std::vector<std::string>({ "child:visibility_changed", "child:VISIBILITY_CHANGED" }));
	EXPECT_EQ(calls(), "");

	// Showing the parent leaves the hidden child, and what is below it, hidden and silent.
	log.clear();
	parent->show();
	EXPECT_EQ(log, std::vector<std::string>({ "parent:visibility_changed", "parent:VISIBILITY_CHANGED" }));
	EXPECT_FALSE(grandchild->is_visible_in_tree());
	EXPECT_TRUE(parent->is_visible_in_tree());

	for (CanvasSignalSink *sink : sinks) {
		memdelete(sink);
	}
}

TEST_F(CanvasItemTest, GlobalTransformsAreCachedAndNotifiedOncePerFlush) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	TestItem *top = item("top", parent);
	parent->set_local(Transform2D(0.0, Vector2(10, 0)));
	child->set_local(Transform2D(0.0, Vector2(1, 2)));
	top->set_local(Transform2D(0.0, Vector2(5, 5)));
	top->set_as_top_level(true);
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(11, 2));
	EXPECT_EQ(top->get_global_transform().get_origin(), Vector2(5, 5));
	frame();
	log.clear();

	child->set_notify_transform(true);
	top->set_notify_transform(true);
	parent->set_local(Transform2D(0.0, Vector2(20, 0)));
	parent->set_local(Transform2D(0.0, Vector2(30, 0)));
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(31, 2));
	parent->set_local(Transform2D(0.0, Vector2(40, 0)));
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(41, 2));
	frame();
	// One notification however often it moved; the top-level item is not reached.
	EXPECT_EQ(log, std::vector<std::string>({ "child:TRANSFORM_CHANGED" }));

	// Forcing delivers a pending notification at once, and only a pending one.
	log.clear();
	child->set_notify_local_transform(true);
	child->set_local(Transform2D(0.0, Vector2(3, 3)));
	child->force_update_transform();
	child->force_update_transform();
	frame();
	EXPECT_EQ(log, std::vector<std::string>({ "child:LOCAL_TRANSFORM_CHANGED", "child:TRANSFORM_CHANGED" }));

	TestItem *outside = make<TestItem>("outside");
	ErrorCapture capture;
	outside->force_update_transform();
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true.");
	memdelete(outside);
}

TEST_F(CanvasItemTest, TopLevelItemsHangUnderTheCanvasAndLeaveIt) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	frame();
	forget_calls();
	const StringName root_group = "_root_canvas" + uitos(vp->find_world_2d()->get_canvas().get_id());
	child->set_as_top_level(true);
	EXPECT_TRUE(child->is_in_group(root_group));
	EXPECT_EQ(child->get_parent_item(), nullptr);
	child->set_as_top_level(true); // Unchanged: nothing.
	EXPECT_EQ(calls(),
			"canvas_item_set_parent(rid1, rid-null)\n"
			"canvas_item_set_parent(rid1, rid2)\n"
			"canvas_item_set_visibility_layer(rid1, 1)\n");
	child->set_as_top_level(false);
	EXPECT_FALSE(child->is_in_group(root_group));
	// RIDs are numbered anew in each read of the calls: rid2 is the parent's item now.
	EXPECT_EQ(calls(),
			"canvas_item_set_parent(rid1, rid-null)\n"
			"canvas_item_set_parent(rid1, rid2)\n"
			"canvas_item_set_visibility_layer(rid1, 1)\n");
}

TEST_F(CanvasItemTest, DrawOrderFollowsChildIndexOrTheCanvasRootGroup) {
	TestItem *parent = item("parent", vp);
	TestItem *first = item("first", parent);
	make<Node>("plain", parent);
	TestItem *third = item("third", parent);
	TestItem *other_root = item("other_root", vp);
	frame();
	forget_calls();

	// Children of an item take their index among all children.
	third->update_draw_order();
	first->update_draw_order();
	EXPECT_EQ(calls(), "canvas_item_set_draw_index(rid1, 2)\ncanvas_item_set_draw_index(rid2, 0)\n");

	// Root items of a canvas take the next values of the viewport's counter, in group order,
	// through one deferred call however many asked.
	other_root->update_draw_order();
	parent->update_draw_order();
	other_root->update_draw_order();
	EXPECT_EQ(calls(), "");
	frame();
	const std::string raised = calls();
	EXPECT_EQ(std::count(raised.begin(), raised.end(), '\n'), 2) << raised;
	EXPECT_LT(raised.find("canvas_item_set_draw_index(rid1,"), raised.find("canvas_item_set_draw_index(rid2,")) << raised;

	TestItem *loose = make<TestItem>("loose");
	forget_calls();
	loose->update_draw_order(); // Outside the tree: nothing.
	EXPECT_EQ(calls(), "");
	memdelete(loose);
}

TEST_F(CanvasItemTest, ItemsUnderALayerDrawIntoItsCanvasButTakeVisibilityFromTheirParent) {
	CanvasLayer *layer = make<CanvasLayer>("layer", vp);
	TestItem *direct = item("direct", layer);
	TestItem *deep = item("deep", make<Node>("plain", layer));
	for (TestItem *under : { direct, deep }) {
		EXPECT_EQ(under->get_canvas(), layer->get_canvas());
		EXPECT_EQ(under->get_canvas_layer_node(), layer);
	}
	layer->hide();
	EXPECT_FALSE(direct->is_visible_in_tree());
	// Below a plain node the viewport above decides.
	EXPECT_TRUE(deep->is_visible_in_tree());
}

TEST_F(CanvasItemTest, ARedrawQueuedForAFreedItemDoesNothing) {
	TestItem *doomed = item("doomed", vp); // Its first redraw is queued.
	memdelete(doomed);
	forget_calls();
	flush();
	EXPECT_FALSE(has_call(calls(), "canvas_item_clear"));
}

TEST_F(CanvasItemTest, TransformChangesFromAThreadNotAllowedToUseTheTreeAreDeferred) {
	TestItem *parent = item("parent", vp);
	TestItem *child = item("child", parent);
	child->set_notify_transform(true);
	frame();
	log.clear();

	set_current_thread_safe_for_nodes(false);
	parent->set_local(Transform2D(0.0, Vector2(1, 0)));
	set_current_thread_safe_for_nodes(true);
	EXPECT_FALSE(child->get_transform_change_link()->in_list());
	flush(); // The deferred addition runs on the thread that flushes.
	EXPECT_TRUE(child->get_transform_change_link()->in_list());
	frame();
	EXPECT_EQ(log, std::vector<std::string>({ "child:TRANSFORM_CHANGED" }));
}

TEST_F(CanvasItemTest, FollowsTheVisibilityOfItsWindow) {
	ErrorCapture capture; // Whatever the display server answers for a native window.
	Window *window = make<Window>("window", root);
	TestItem *top = item("top", window);
	flush();
	EXPECT_TRUE(top->is_visible_in_tree());
	log.clear();
	window->hide();
	EXPECT_FALSE(top->is_visible_in_tree());
	EXPECT_EQ(log, std::vector<std::string>({ "top:VISIBILITY_CHANGED" }));
	window->show();
	EXPECT_TRUE(top->is_visible_in_tree());

	// An item that left stops listening: the window's later changes reach it no more.
	window->remove_child(top);
	log.clear();
	window->hide();
	EXPECT_TRUE(log.empty());
	EXPECT_FALSE(top->is_visible_in_tree());
	memdelete(top);
}
