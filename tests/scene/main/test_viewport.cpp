// Viewport core: what construction, the tree and the size setter send to the rendering
// server, the transforms, canvas draw order, texture paths, worlds, cameras and listeners.

#include "core/object/message_queue.h"
#include "scene/2d/audio_listener_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {

// Counts the emissions of "size_changed".
class SizeSignalProbe : public Object {
public:
	// Running total of signals seen. Tests compare it after each step, so an unchanged value
	// proves that a call stayed silent.
	int32_t emitted = 0;
	void on_size_changed() { emitted++; }
	// The callable keeps a plain pointer to this probe, so the probe has to stay alive as long as
	// the viewport can still emit. The size test meets this by deleting its viewport while the
	// probe is still on the stack.
	void watch(Viewport *p_viewport) {
		p_viewport->connect("size_changed", Callable(memnew((CallableCustomMethodPointer<SizeSignalProbe, void>)(this, &SizeSignalProbe::on_size_changed))));
	}
};

// Compares the whole log as one text, so an extra, missing or reordered server call fails the
// test. Server ids are printed as rid1, rid2 and so on in order of first use, which keeps the text
// independent of the real ids.
TEST_F(ViewportServerTest, ConstructionSendsTheInitialRenderTargetSettings) {
	SubViewport *viewport = memnew(SubViewport);
	// The world's canvas comes first, then the viewport with its settings.
	EXPECT_EQ(calls(),
			"canvas_initialize(rid1)\n"
			"viewport_initialize(rid2)\n"
			"viewport_get_texture(rid2)\n"
			"viewport_set_positional_shadow_atlas_size(rid2, 2048, true)\n"
			"viewport_set_positional_shadow_atlas_quadrant_subdivision(rid2, 0, 4)\n"
			"viewport_set_positional_shadow_atlas_quadrant_subdivision(rid2, 1, 4)\n"
			"viewport_set_positional_shadow_atlas_quadrant_subdivision(rid2, 2, 16)\n"
			"viewport_set_positional_shadow_atlas_quadrant_subdivision(rid2, 3, 64)\n"
			"viewport_set_mesh_lod_threshold(rid2, 1.0)\n"
			"viewport_set_scaling_3d_scale(rid2, 1.0)\n"
			"viewport_set_sdf_oversize_and_scale(rid2, 1, 1)\n"
			"viewport_set_size(rid2, 512, 512)\n");
	// The default size shows up in two places that must agree: the node's own value here and the
	// last server call above.
	EXPECT_EQ(viewport->get_size(), Vector2i(512, 512));
	EXPECT_TRUE(viewport->get_world_2d().is_valid());
	// The link runs both ways: the viewport holds its world, and the world lists the viewport.
	// Replacing the world or deleting the viewport has to update both sides.
	EXPECT_TRUE(viewport->get_world_2d()->get_viewports().has(viewport));
	// An assertion that stops the test, because the next lines dereference the texture.
	ASSERT_TRUE(viewport->get_texture().is_valid());
	EXPECT_EQ(viewport->get_texture()->get_viewport(), viewport);
	EXPECT_TRUE(viewport->has_viewport_texture(viewport->get_texture().ptr()));
	// A null entry stands in the layer set from construction on, before any CanvasLayer exists.
	EXPECT_TRUE(viewport->has_canvas_layer(nullptr));
	EXPECT_EQ(viewport->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_ON);

	// These references keep the world and the texture alive past the viewport's deletion. Without
	// them the checks after it would read freed objects.
	const Ref<World2D> world = viewport->get_world_2d();
	const Ref<ViewportTexture> texture = viewport->get_texture();
	memdelete(viewport);
	// Destruction frees the server viewport and leaves the texture and world without it.
	EXPECT_TRUE(has_call(calls(), "free("));
	EXPECT_EQ(texture->get_viewport(), nullptr);
	EXPECT_FALSE(world->get_viewports().has(viewport));
}

// Walks one viewport through clamping, unchanged input, a target without memory, the 2D override
// and XR. Each step starts from the size the previous one left, so the order of the steps matters.
TEST_F(ViewportServerTest, SizeSetterClampsStretchesAndSkipsUnchangedInputs) {
	SubViewport *viewport = memnew(SubViewport);
	SizeSignalProbe probe;
	probe.watch(viewport);
	forget_calls();

	// Each component is raised to at least 2, so (1, 0) becomes (2, 2). The server receives the
	// clamped size, not the requested one.
	EXPECT_TRUE(viewport->set_size_internal(Vector2i(1, 0), Vector2i(), true));
	EXPECT_EQ(viewport->get_size_internal(), Vector2i(2, 2));
	EXPECT_TRUE(has_call(calls(), "viewport_set_size(rid1, 2, 2)"));
	EXPECT_EQ(probe.emitted, 1);
	// The same inputs again: no call, no signal.
	EXPECT_FALSE(viewport->set_size_internal(Vector2i(2, 2), Vector2i(), true));
	// Reading the log also empties it, so an empty text here means that nothing was sent since the
	// previous read.
	EXPECT_EQ(calls(), "");
	EXPECT_EQ(probe.emitted, 1);

	// Not allocated: the server gets no memory, the node keeps the size.
	EXPECT_TRUE(viewport->set_size_internal(Vector2i(300, 200), Vector2i(), false));
	// The allocation flag counts as an input of its own: size and flag are both new here, and the
	// server is told 0 by 0 although the node reports 300 by 200.
	EXPECT_TRUE(has_call(calls(), "viewport_set_size(rid1, 0, 0)"));
	EXPECT_EQ(viewport->get_size_internal(), Vector2i(300, 200));
	EXPECT_EQ(viewport->get_visible_rect(), Rect2(0, 0, 300, 200));

	// An override lays the 2D content out smaller and, with stretch, scales it up.
	viewport->set_size_2d_override_stretch(true);
	// The scale is target size divided by override size, per axis: 200 / 100 = 2 and 200 / 50 = 4.
	// The unequal factors would expose swapped axes.
	EXPECT_TRUE(viewport->set_size_internal(Vector2i(200, 200), Vector2i(100, 50), true));
	EXPECT_EQ(viewport->get_stretch_transform().get_scale(), Vector2(2, 4));
	// With an override the visible rectangle is the override size, since that is the space the 2D
	// content is laid out in, not the 200 by 200 pixels of the target.
	EXPECT_EQ(viewport->get_visible_rect(), Rect2(0, 0, 100, 50));
	EXPECT_EQ(viewport->get_final_transform().get_scale(), Vector2(2, 4));
	// A point in 2D content units goes through the same scale, so (1, 1) lands on (1 * 2, 1 * 4).
	EXPECT_EQ(viewport->to_camera_coords(Vector2(1, 1)), Vector2(2, 4));
	// An override component of 0 stretches nothing.
	EXPECT_TRUE(viewport->set_size_internal(Vector2i(200, 200), Vector2i(100, 0), true));
	// With an override of (100, 0) the height would mean dividing 200 by 0. The whole transform
	// falls back to identity, so the valid width does not stretch either.
	EXPECT_EQ(viewport->get_stretch_transform(), Transform2D());

	// While XR sizes the target, no size reaches the server.
	viewport->set_use_xr(true);
	// Empties the log so that the check below sees only what the size change itself sends.
	forget_calls();
	EXPECT_TRUE(viewport->set_size_internal(Vector2i(64, 64), Vector2i(), true));
	EXPECT_FALSE(has_call(calls(), "viewport_set_size"));
	// The node has just accepted 64 by 64, yet the effective size reads as zero while XR is on.
	EXPECT_EQ(viewport->get_effective_size(), Vector2i());
	// The viewport was never given a parent, so the test has to delete it.
	memdelete(viewport);
}

// The walk that queues redraws has to pass through plain nodes but stop at a nested window, which
// lays out its content by its own size.
TEST_F(ViewportServerTest, SizeChangeRedrawsCanvasItemsButNotInsideOtherWindows) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	CanvasItem *item = make<CanvasItem>("item", viewport);
	// A plain Node sits between the two canvas items, so reaching this one shows that the walk
	// does not end at a node that cannot draw.
	CanvasItem *deep = make<CanvasItem>("deep", make<Node>("plain", item));
	Window *window = make<Window>("window", viewport);
	CanvasItem *hidden = make<CanvasItem>("hidden", window);
	// The first redraws, queued on entering, run first.
	MessageQueue::get_singleton()->flush();
	// The size has to differ from the current 512 by 512, because an unchanged size does nothing
	// and would queue no redraw.
	viewport->set_size(Vector2i(100, 100));
	EXPECT_TRUE(item->is_redraw_queued());
	EXPECT_TRUE(deep->is_redraw_queued());
	EXPECT_FALSE(hidden->is_redraw_queued());
}

// Checks both directions with a viewport nested in another, which also fixes the order between the
// two: the outer one finishes all its calls before the inner one starts, on entering and on
// leaving.
TEST_F(ViewportServerTest, EnteringAndLeavingTheTreeAttachesAndDetaches) {
	SubViewport *outer = memnew(SubViewport);
	// Added while the outer viewport is still outside the tree, so both enter together through the
	// single add_child on the root.
	SubViewport *inner = make<SubViewport>("inner", outer);
	forget_calls();
	outer->set_name("outer");
	// The cull mask 4294967295 is 2^32 - 1, all 32 bits set, so no canvas layer bit is masked out.
	// The scenario is null because neither viewport has a 3D world to find.
	root->add_child(outer);
	// Numbered in order of first use: outer, its canvas, inner, inner's canvas.
	EXPECT_EQ(calls(),
			"viewport_set_parent_viewport(rid1, rid-null)\n"
			"viewport_attach_canvas(rid1, rid2)\n"
			"viewport_set_canvas_transform(rid1, rid2, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)])\n"
			"viewport_set_canvas_cull_mask(rid1, 4294967295)\n"
			"viewport_set_scenario(rid1, rid-null)\n"
			"viewport_set_active(rid1, true)\n"
			"viewport_set_parent_viewport(rid3, rid1)\n"
			"viewport_attach_canvas(rid3, rid4)\n"
			"viewport_set_canvas_transform(rid3, rid4, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)])\n"
			"viewport_set_canvas_cull_mask(rid3, 4294967295)\n"
			"viewport_set_scenario(rid3, rid-null)\n"
			"viewport_set_active(rid3, true)\n");
	EXPECT_TRUE(outer->is_in_group("_viewports"));
	// A viewport counts as its own viewport, so the enclosing one has to be asked for with
	// get_parent_viewport.
	EXPECT_EQ(inner->get_parent_viewport(), outer);
	EXPECT_EQ(inner->get_viewport(), inner);

	root->remove_child(outer);
	EXPECT_EQ(calls(),
			"viewport_set_active(rid1, false)\n"
			"viewport_set_scenario(rid1, rid-null)\n"
			"viewport_remove_canvas(rid1, rid2)\n"
			"viewport_set_active(rid1, false)\n"
			"viewport_set_parent_viewport(rid1, rid-null)\n"
			"viewport_set_active(rid3, false)\n"
			"viewport_set_scenario(rid3, rid-null)\n"
			"viewport_remove_canvas(rid3, rid4)\n"
			"viewport_set_active(rid3, false)\n"
			"viewport_set_parent_viewport(rid3, rid-null)\n");
	EXPECT_FALSE(outer->is_in_group("_viewports"));
	// Removing the node from the root hands it back to the test, which must delete it. The inner
	// viewport goes with it as its child.
	memdelete(outer);
}

TEST_F(ViewportServerTest, QueriesThatNeedTheTreeFailOutsideIt) {
	SubViewport *viewport = memnew(SubViewport);
	ErrorCapture capture;
	EXPECT_EQ(viewport->get_base_window(), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: nullptr");
	// Both queries report the same text, so without this the second check could pass on the error
	// left by the first.
	capture.clear();
	EXPECT_EQ(viewport->get_parent_viewport(), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: nullptr");
	memdelete(viewport);

	// Inside, the base window is the first window up the chain.
	Window *window = make<Window>("window", root);
	SubViewport *nested = make<SubViewport>("nested", window);
	// A window is its own base window, so the search starts at the viewport itself and not at its
	// parent.
	EXPECT_EQ(nested->get_base_window(), window);
	EXPECT_EQ(window->get_base_window(), window);
	// Nodes reach both through their viewport.
	Node *leaf = make<Node>("leaf", nested);
	EXPECT_EQ(leaf->get_viewport(), nested);
	EXPECT_EQ(leaf->get_window(), window);
	// No window lies on the way up from this viewport, so the search runs out and returns null.
	EXPECT_EQ(make<SubViewport>("alone", root)->get_base_window(), nullptr);
}

TEST_F(ViewportServerTest, CanvasReorderingIsCoalescedAndSkipsFreedParents) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	// Children of a canvas item take their index among its children as draw index.
	CanvasItem *parent = make<CanvasItem>("parent", viewport);
	make<CanvasItem>("a", parent);
	make<CanvasItem>("b", parent);
	// The third child of the same parent, after "a" at index 0 and "b" at index 1. It takes part
	// in the same pass but is ordered by a stacking call on the viewport instead of a draw index.
	CanvasLayer *layer = make<CanvasLayer>("layer", parent);
	Node *doomed = make<Node>("doomed", viewport);
	make<CanvasItem>("c", doomed);
	// The first redraws and draw orders, queued on entering, run first.
	MessageQueue::get_singleton()->flush();
	forget_calls();

	// Marking only records the parent and defers the work to the message queue. The repeated mark
	// must not repeat the calls, which the exact text below checks.
	viewport->mark_canvas_parent_dirty(parent);
	viewport->mark_canvas_parent_dirty(parent);
	viewport->mark_canvas_parent_dirty(doomed);
	// Deleted while its mark is still pending. The deferred pass has to notice that the node is
	// gone, as using it would touch freed memory.
	memdelete(doomed);
	// Drops whatever the deletion sent, leaving only the calls of the deferred pass to compare.
	forget_calls();
	MessageQueue::get_singleton()->flush();
	// The layer stacks after the two items (its sibling index is 2).
	EXPECT_EQ(calls(),
			"canvas_item_set_draw_index(rid1, 0)\n"
			"canvas_item_set_draw_index(rid2, 1)\n"
			"viewport_set_canvas_stacking(rid3, rid4, 1, 2)\n");
	// The set is empty again: a new request queues a new pass.
	viewport->mark_canvas_parent_dirty(parent);
	MessageQueue::get_singleton()->flush();
	EXPECT_TRUE(has_call(calls(), "viewport_set_canvas_stacking("));
	EXPECT_EQ(layer->get_canvas().is_valid(), true);
}

TEST_F(ViewportServerTest, CanvasLayersRegisterWhileInsideAndTheNullEntryStays) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	CanvasLayer *layer = make<CanvasLayer>("layer", viewport);
	EXPECT_TRUE(viewport->has_canvas_layer(layer));
	// Leaving the tree is what unregisters the layer; the node itself still exists and is deleted
	// at the end.
	viewport->remove_child(layer);
	EXPECT_FALSE(viewport->has_canvas_layer(layer));
	// A request to unregister null is ignored, so the entry made at construction cannot be lost
	// this way.
	viewport->unregister_canvas_layer(nullptr);
	EXPECT_TRUE(viewport->has_canvas_layer(nullptr));
	memdelete(layer);
}

TEST_F(ViewportServerTest, TexturePathsFollowTheViewportFromItsSceneRoot) {
	Node *scene = make<Node>("scene", root);
	Node *holder = make<Node>("holder", scene);
	SubViewport *viewport = memnew(SubViewport);
	viewport->set_name("vp");
	holder->add_child(viewport);
	const Ref<ViewportTexture> texture = viewport->get_texture();
	// Without an owner there is no scene root: nothing changes.
	EXPECT_TRUE(texture->get_viewport_path_in_scene().is_empty());

	// An owner has to be an ancestor of the node, so this can only follow add_child. The path is
	// then measured from that owner: scene, holder, vp gives "holder/vp".
	viewport->set_owner(scene);
	viewport->update_texture_paths();
	EXPECT_EQ(String(texture->get_viewport_path_in_scene()), "holder/vp");
	// Renaming an ancestor changes the path too, and here it is refreshed with no explicit call to
	// update_texture_paths.
	holder->set_name("box");
	EXPECT_EQ(String(texture->get_viewport_path_in_scene()), "box/vp");
	// The root of an instantiated scene names itself.
	viewport->set_scene_file_path("res://vp.tscn");
	viewport->update_texture_paths();
	EXPECT_EQ(String(texture->get_viewport_path_in_scene()), ".");
	// Paths are written without binding again.
	EXPECT_EQ(texture->get_viewport(), viewport);
}

// The nested viewport has its own 2D world, so a change of the outer world must not reach the item
// inside it. Both items write to one log, where a stray notification would show.
TEST_F(ViewportServerTest, WorldTwoDChangesReattachTheCanvasAndNotifyCanvasItems) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	CanvasProbe *item = make<CanvasProbe>("item", viewport);
	item->log = &log;
	SubViewport *nested = make<SubViewport>("nested", viewport);
	make<CanvasProbe>("inside_nested", nested)->log = &log;
	const Ref<World2D> old_world = viewport->get_world_2d();
	forget_calls();

	// Setting the world already in use has to be a no-op; otherwise the canvas would be detached
	// and attached again for nothing.
	viewport->set_world_2d(old_world);
	EXPECT_EQ(calls(), "");

	Ref<World2D> world;
	world.instantiate();
	viewport->set_world_2d(world);
	// The new world's canvas, the item moving its server item to it, then the viewport.
	EXPECT_EQ(calls(),
			"canvas_initialize(rid1)\n"
			"viewport_remove_canvas(rid2, rid3)\n"
			"canvas_item_set_parent(rid4, rid-null)\n"
			"canvas_item_set_parent(rid4, rid1)\n"
			"canvas_item_set_visibility_layer(rid4, 1)\n"
			"viewport_attach_canvas(rid2, rid1)\n");
	// Only the outer item is listed. An entry for "inside_nested" would mean that the notification
	// crossed into a viewport with a world of its own.
	EXPECT_EQ(log, std::vector<std::string>({ "item:WORLD_2D_CHANGED" }));
	EXPECT_FALSE(old_world->get_viewports().has(viewport));
	EXPECT_TRUE(world->get_viewports().has(viewport));
	EXPECT_EQ(viewport->find_world_2d(), world);

	ErrorCapture capture;
	// A null world is not stored. The viewport warns and takes a fresh world instead, so it is
	// never left without a canvas.
	viewport->set_world_2d(Ref<World2D>());
	EXPECT_EQ(capture.last().error, "Invalid world_2d");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	ASSERT_TRUE(viewport->get_world_2d().is_valid());
	EXPECT_NE(viewport->get_world_2d(), world);
	EXPECT_TRUE(viewport->get_world_2d()->get_viewports().has(viewport));
}

// Goes through the states of the private world in turn: created from nothing, copied from a shared
// world, replaced when that one changes, and dropped. At each switch the nodes below must leave
// the old world before entering the new one.
TEST_F(ViewportServerTest, OwnWorldThreeDReentersTheNodesBelowButNotNestedWorlds) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	make<Node3DProbe>("body", viewport)->log = &log;
	SubViewport *nested = make<SubViewport>("nested", viewport);
	Ref<World3D> nested_world;
	nested_world.instantiate();
	// A world of its own makes the nested viewport a boundary, so its body must stay out of the
	// log throughout.
	nested->set_world_3d(nested_world);
	make<Node3DProbe>("inside_nested", nested)->log = &log;
	forget_calls();
	log.clear();

	EXPECT_EQ(viewport->find_world_3d(), Ref<World3D>());
	viewport->set_use_own_world_3d(true);
	EXPECT_TRUE(viewport->is_using_own_world_3d());
	EXPECT_TRUE(viewport->find_world_3d().is_valid());
	// The getter returns only the world that was assigned, still null here, while find_world_3d
	// returns the private one in use.
	EXPECT_EQ(viewport->get_world_3d(), Ref<World3D>());
	EXPECT_EQ(log, std::vector<std::string>({ "body:EXIT_WORLD", "body:ENTER_WORLD" }));
	// The private world's scenario, then the viewport rendering it.
	EXPECT_TRUE(has_call(calls(), "scenario_initialize(rid1)\nviewport_set_scenario(rid2, rid1)"));

	// While the copy is in use, a change of the shared world replaces the copy.
	Ref<World3D> shared;
	shared.instantiate();
	viewport->set_world_3d(shared);
	const Ref<World3D> copy = viewport->find_world_3d();
	EXPECT_NE(copy, shared);
	log.clear();
	shared->emit_changed();
	EXPECT_NE(viewport->find_world_3d(), copy);
	EXPECT_NE(viewport->find_world_3d(), shared);
	EXPECT_EQ(log, std::vector<std::string>({ "body:EXIT_WORLD", "body:ENTER_WORLD" }));

	log.clear();
	// The shared world was kept beside the copy all along, so switching back needs no new
	// assignment.
	viewport->set_use_own_world_3d(false);
	EXPECT_FALSE(viewport->is_using_own_world_3d());
	EXPECT_EQ(viewport->find_world_3d(), shared);
	// The shared world's changes no longer reach the viewport.
	shared->emit_changed();
	// The log was cleared before the switch, so a single pair means that the second emission
	// caused no further round.
	EXPECT_EQ(log, std::vector<std::string>({ "body:EXIT_WORLD", "body:ENTER_WORLD" }));

	ErrorCapture capture;
	// Called directly with no private world present, the handler has to stop at its guard instead
	// of replacing something that does not exist.
	viewport->_own_world_3d_changed();
	EXPECT_EQ(capture.last().error, "Condition \"own_world_3d.is_null()\" is true.");
}

TEST_F(ViewportServerTest, ReadyMakesTheFirstCameraInTreeOrderCurrent) {
	SubViewport *viewport = memnew(SubViewport);
	Camera3DProbe *first = make<Camera3DProbe>("first", viewport);
	Camera3DProbe *second = make<Camera3DProbe>("second", viewport);
	Camera3DProbe *third = make<Camera3DProbe>("third", viewport);
	AudioListener3D *listener_a = make<AudioListener3D>("listener_a", viewport);
	make<AudioListener3D>("listener_b", viewport);
	// Registration order differs from tree order.
	viewport->move_child(first, 2);
	// After the move the children stand as second, third, first, so "second" has to win although
	// "first" was added earlier. The logs are attached before the tree is entered so that the
	// choice made there is recorded.
	for (Camera3DProbe *camera : { first, second, third }) {
		camera->log = &log;
	}
	root->add_child(viewport);
	EXPECT_EQ(viewport->get_camera_3d(), second);
	EXPECT_EQ(viewport->get_audio_listener_3d(), listener_a);
	EXPECT_EQ(log, std::vector<std::string>({ "second:BECAME_CURRENT" }));
	EXPECT_TRUE(has_call(calls(), "viewport_attach_camera"));

	log.clear();
	third->make_current();
	// The old camera is told first, so two cameras are never both current from the point of view
	// of their notifications.
	EXPECT_EQ(log, std::vector<std::string>({ "second:LOST_CURRENT", "third:BECAME_CURRENT" }));

	// Unregistering the current camera leaves none until one asks for the next.
	log.clear();
	viewport->remove_child(third);
	EXPECT_EQ(viewport->get_camera_3d(), nullptr);
	EXPECT_EQ(log, std::vector<std::string>({ "third:LOST_CURRENT" }));
	EXPECT_TRUE(has_call(calls(), "viewport_attach_camera(rid1, rid-null)"));
	// The argument is the camera to pass over. With "third" removed and "second" excluded, "first"
	// is the one left.
	viewport->make_next_camera_3d_current(second);
	EXPECT_EQ(viewport->get_camera_3d(), first);
	memdelete(third);
}

TEST_F(ViewportServerTest, TwoDCamerasAndListenersFollowTheirRules) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	Camera2D *disabled = make<Camera2D>("disabled", viewport);
	disabled->set_enabled(false);
	disabled->add_to_group("cameras");
	Camera2D *enabled = make<Camera2D>("enabled", viewport);
	enabled->add_to_group("cameras");
	// Candidates come from the named group. The disabled camera was added first and is skipped, so
	// the enabled one becomes current.
	viewport->make_next_camera_2d_current("cameras");
	EXPECT_EQ(viewport->get_camera_2d(), enabled);
	// Moves the canvas away from identity so that the reset below can be seen. A group without
	// members leaves no current camera and puts the transform back.
	viewport->set_canvas_transform(Transform2D(0.0, Vector2(5, 5)));
	viewport->make_next_camera_2d_current("nobody");
	EXPECT_EQ(viewport->get_camera_2d(), nullptr);
	EXPECT_EQ(viewport->get_canvas_transform(), Transform2D());

	AudioListener2D *a = make<AudioListener2D>("a", viewport);
	AudioListener2D *b = make<AudioListener2D>("b", viewport);
	a->make_current();
	b->make_current();
	EXPECT_EQ(viewport->get_audio_listener_2d(), b);
	EXPECT_FALSE(a->is_current());
	// Unregistering a listener that is not the current one must leave the current one in place;
	// only removing "b" itself clears the slot.
	viewport->unregister_audio_listener_2d(a);
	EXPECT_EQ(viewport->get_audio_listener_2d(), b);
	viewport->unregister_audio_listener_2d(b);
	EXPECT_EQ(viewport->get_audio_listener_2d(), nullptr);

	SubViewport *outside = memnew(SubViewport);
	ErrorCapture capture;
	// The group lookup needs the scene tree, so outside it the call reports an error and no camera
	// is chosen.
	outside->make_next_camera_2d_current("cameras");
	EXPECT_EQ(capture.last().error, "Parameter \"data.tree\" is null.");
	EXPECT_EQ(outside->get_camera_2d(), nullptr);
	memdelete(outside);
}

} // namespace
