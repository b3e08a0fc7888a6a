// Scene changes: the request detaches the current scene at once, the next frame frees it
// and lets the new one enter; the error codes of the failing requests.

#include "tests/scene/main/scene_tree_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <thread>

namespace {
using SceneTreeScenesTest = SceneTreeFixture;

// Stands in for packed scenes: every resource instantiates to a fresh node named "Built".
Node *scene_tree_test_instantiate(const Ref<Resource> &) {
	Node *node = memnew(Node);
	node->set_name("Built");
	return node;
}
} // namespace

TEST_F(SceneTreeScenesTest, AChangeDetachesNowAndInstallsAtTheNextFrame) {
	GroupProbeNode *a = probe("A", nullptr);
	tree->add_current_scene(a);
	EXPECT_EQ(tree->get_current_scene(), a);
	GroupProbeNode *b = probe("B", nullptr);
	GroupProbeNode *c = probe("C", nullptr);
	ASSERT_EQ(tree->change_scene_to_node(b), OK);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_FALSE(a->is_inside_tree());
	EXPECT_TRUE(log.empty()); // Not freed yet.
	// A second change in the same frame: B is dropped at the end of it, C lands.
	ASSERT_EQ(tree->change_scene_to_node(c), OK);
	tree->physics_process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{ "B:freed" }));
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{ "B:freed", "A:freed" }));
	EXPECT_EQ(tree->get_current_scene(), c);
	EXPECT_EQ(c->get_parent(), root);

	// Unloading frees at once; a scene that leaves the tree stops being current.
	tree->unload_current_scene();
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(log.back(), "C:freed");
	Node *d = make("D", root);
	tree->set_current_scene(d);
	root->remove_child(d);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	{
		ErrorCapture capture;
		tree->set_current_scene(d); // Not a child of the root.
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(tree->get_current_scene(), nullptr);
	}
	memdelete(d);
}

TEST_F(SceneTreeScenesTest, FailedChangesReportTheirCodeAndKeepTheCurrentScene) {
	Node *current = make("Current");
	tree->add_current_scene(current);
	const Ref<Resource> resource(memnew(Resource));
	struct Case {
		const char *name;
		std::function<Error(SceneTree *)> request;
		Error expected;
	};
	const Case cases[] = {
		{ "no such file", [](SceneTree *t) { return t->change_scene_to_file("res://missing.scn"); }, ERR_CANT_OPEN },
		{ "null scene", [](SceneTree *t) { return t->change_scene_to_packed(Ref<Resource>()); }, ERR_INVALID_PARAMETER },
		{ "does not instantiate", [resource](SceneTree *t) { return t->change_scene_to_packed(resource); }, ERR_CANT_CREATE },
		{ "no scene file", [](SceneTree *t) { return t->reload_current_scene(); }, ERR_CANT_OPEN },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_EQ(c.request(tree), c.expected);
		EXPECT_EQ(tree->get_current_scene(), current);
		EXPECT_TRUE(current->is_inside_tree());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(tree->change_scene_to_packed(Ref<Resource>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	}
	// From another thread: refused with the main-thread message.
	{
		ErrorCapture capture;
		Error from_thread = OK;
		SceneTree *t = tree;
		std::thread worker([t, &from_thread]() { from_thread = t->change_scene_to_file("res://any.scn"); });
		worker.join();
		EXPECT_EQ(from_thread, ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Changing scene can only be done from the main thread.");
	}
	// With a way to instantiate, the packed change goes through.
	SceneTree::scene_instantiator = &scene_tree_test_instantiate;
	EXPECT_EQ(tree->change_scene_to_packed(resource), OK);
	SceneTree::scene_instantiator = nullptr;
	tree->process(0.016);
	ASSERT_NE(tree->get_current_scene(), nullptr);
	EXPECT_EQ(String(tree->get_current_scene()->get_name()), "Built");
	memdelete(tree->get_current_scene());

	ErrorCapture capture;
	EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
}
