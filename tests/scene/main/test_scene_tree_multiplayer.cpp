// Multiplayer interfaces per path: which one serves a node, which paths are refused, and the
// polling of every frame.

#include "tests/scene/main/scene_tree_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
// Stands in for a multiplayer interface: logs what the tree asks of it.
class FakeMultiplayer : public RefCounted {
	VXCLASS(FakeMultiplayer, RefCounted);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("poll", &FakeMultiplayer::poll);
		ClassDB::bind_method("object_configuration_add", &FakeMultiplayer::object_configuration_add);
		ClassDB::bind_method("object_configuration_remove", &FakeMultiplayer::object_configuration_remove);
	}

public:
	std::string name;
	std::vector<std::string> *log = nullptr;
	void poll() { log->push_back(name + ":poll"); }
	void object_configuration_add(Object *, const NodePath &p_path) { log->push_back(name + ":add " + String(p_path).utf8().get_data()); }
	void object_configuration_remove(Object *, const NodePath &p_path) { log->push_back(name + ":remove " + String(p_path).utf8().get_data()); }
};

class SceneTreeMultiplayerTest : public SceneTreeFixture {
protected:
	void SetUp() override {
		SceneTreeFixture::SetUp();
		ClassDB::register_class<FakeMultiplayer>();
	}
	Ref<RefCounted> api(const char *p_name) {
		Ref<FakeMultiplayer> fake(memnew(FakeMultiplayer));
		fake->name = p_name;
		fake->log = &log;
		return fake;
	}
};
} // namespace

TEST_F(SceneTreeMultiplayerTest, APathInterfaceServesItsSubtreeAndRefusesPathsBelowIt) {
	Node *g = make("G", root);
	Node *s = make("S", g);
	Node *deep = make("Deep", s);
	Node *outside = make("Outside", root);
	const Ref<RefCounted> tree_wide = api("tree");
	const Ref<RefCounted> for_g = api("g");
	tree->set_multiplayer(tree_wide);
	tree->set_multiplayer(for_g, g->get_path());
	EXPECT_EQ(log, (std::vector<std::string>{ "tree:add /root", "g:add /root/G" }));
	EXPECT_EQ(tree->get_multiplayer(), tree_wide);
	EXPECT_EQ(tree->get_multiplayer(g->get_path()), for_g);
	EXPECT_EQ(tree->get_multiplayer(deep->get_path()), for_g);
	EXPECT_EQ(outside->get_multiplayer(), tree_wide);
	EXPECT_EQ(deep->get_multiplayer(), for_g);
	{
		ErrorCapture capture;
		tree->set_multiplayer(api("s"), s->get_path());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Multiplayer is already configured for a parent of this path: '/root/G/S' in '/root/G'.");
		tree->set_multiplayer(Ref<RefCounted>()); // The tree-wide one is never null.
		EXPECT_EQ(tree->get_multiplayer(), tree_wide);
	}
	// Replacing a path's interface takes the old one's configuration away first.
	log.clear();
	const Ref<RefCounted> for_g2 = api("g2");
	tree->set_multiplayer(for_g2, g->get_path());
	EXPECT_EQ(log, (std::vector<std::string>{ "g:remove /root/G", "g2:add /root/G" }));

	log.clear();
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{ "tree:poll", "g2:poll" }));
	log.clear();
	tree->set_multiplayer_poll_enabled(false);
	tree->process(0.016);
	EXPECT_TRUE(log.empty());

	// Removing the path's interface hands its subtree back to the tree-wide one.
	tree->set_multiplayer(Ref<RefCounted>(), g->get_path());
	EXPECT_EQ(tree->get_multiplayer(deep->get_path()), tree_wide);
	memdelete(g);
	memdelete(outside);
}
