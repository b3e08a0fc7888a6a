// ViewportTexture: the viewport's own texture, binding by path for a scene (at once, when
// the scene becomes ready, again on a new path), the proxy RID that survives every binding,
// and the size queries.

#include "scene/main/window.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {

// Counts the "changed" emissions of a resource.
class ChangedProbe : public Object {
public:
	int32_t emitted = 0;
	void on_changed() { emitted++; }
	void watch(Resource *p_resource) {
		p_resource->connect_changed(Callable(memnew((CallableCustomMethodPointer<ChangedProbe, void>)(this, &ChangedProbe::on_changed))));
	}
};

class ViewportTextureTest : public ViewportServerTest {
protected:
	Node *scene = nullptr;
	SubViewport *viewport = nullptr;
	Ref<ViewportTexture> texture;
	ChangedProbe changed;

	// A scene with a sub-viewport "vp" and a plain node "plain", and a texture of its own.
	void SetUp() override {
		ViewportServerTest::SetUp();
		scene = make<Node>("scene");
		viewport = make<SubViewport>("vp", scene);
		make<Node>("plain", scene);
		texture.instantiate();
		changed.watch(texture.ptr());
	}
	void TearDown() override {
		texture.unref();
		if (scene->get_parent() == nullptr) {
			memdelete(scene);
		}
		ViewportServerTest::TearDown();
	}
	void make_local_to_scene() {
		HashMap<Ref<Resource>, Ref<Resource>> remap;
		texture->assign_local_scene(scene, remap);
	}
};

TEST_F(ViewportTextureTest, ViewportOwnTextureAnswersFromTheViewport) {
	const Ref<ViewportTexture> own = viewport->get_texture();
	EXPECT_TRUE(own->get_rid().is_valid());
	EXPECT_EQ(own->get_width(), 512);
	EXPECT_EQ(own->get_size(), Size2(512, 512));
	EXPECT_FALSE(own->has_alpha());
	viewport->set_transparent_background(true);
	EXPECT_FALSE(own->has_alpha());

	// A window's texture is as large as its stretched content: truncated width, rounded-up size.
	Window *window = make<Window>("window", root);
	window->set_size_internal(Vector2i(101, 100), Vector2i(2, 2), true);
	const Ref<ViewportTexture> stretched = window->get_texture();
	EXPECT_EQ(stretched->get_width(), 5100);
	EXPECT_EQ(stretched->get_height(), 5000);
	EXPECT_EQ(stretched->get_size(), Size2(5101, 5000));

	// A size change tells the textures.
	ChangedProbe own_changed;
	own_changed.watch(own.ptr());
	viewport->set_size(Vector2i(64, 64));
	EXPECT_EQ(own_changed.emitted, 1);
}

TEST_F(ViewportTextureTest, BindsAtOnceForAReadySceneAndKeepsItsRid) {
	root->add_child(scene);
	const RID rid = texture->get_rid();
	ASSERT_TRUE(rid.is_valid());
	make_local_to_scene();
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_EQ(texture->get_viewport(), viewport);
	EXPECT_TRUE(viewport->has_viewport_texture(texture.ptr()));
	EXPECT_EQ(texture->get_rid(), rid);
	EXPECT_EQ(texture->get_width(), 512);
	EXPECT_EQ(changed.emitted, 1);

	// The same path again changes nothing.
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_EQ(changed.emitted, 1);

	// An empty path unbinds; the queries then report that no viewport is set.
	texture->set_viewport_path_in_scene(NodePath());
	EXPECT_EQ(texture->get_viewport(), nullptr);
	EXPECT_FALSE(viewport->has_viewport_texture(texture.ptr()));
	EXPECT_EQ(changed.emitted, 2);
	EXPECT_EQ(texture->get_rid(), rid);
	ErrorCapture capture;
	EXPECT_EQ(texture->get_width(), 0);
	EXPECT_EQ(capture.last().error, "Viewport Texture must be set to use it.");
}

TEST_F(ViewportTextureTest, BadPathsReportOnceAndLeaveTheTextureQuiet) {
	root->add_child(scene);
	make_local_to_scene();
	struct PathCase {
		const char *path;
		const char *error;
	};
	const PathCase cases[] = {
		{ "plain", "Path to node does not point to a viewport: 'plain'." },
		{ "missing", "Path to node is invalid: 'missing'." },
	};
	for (const PathCase &path : cases) {
		ErrorCapture capture;
		texture->set_viewport_path_in_scene(NodePath(path.path));
		EXPECT_EQ(capture.last().message, path.error);
		EXPECT_EQ(texture->get_viewport(), nullptr);
		capture.clear();
		EXPECT_EQ(texture->get_width(), 0);
		EXPECT_EQ(texture->get_image(), Ref<Image>());
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST_F(ViewportTextureTest, WaitsForItsSceneToBecomeReady) {
	make_local_to_scene();
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_TRUE(texture->is_setup_pending());
	EXPECT_EQ(texture->get_viewport(), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(texture->get_width(), 0);
	EXPECT_EQ(capture.count(), 0u);
	// A pending texture ignores further setup requests.
	texture->setup_local_to_scene();
	EXPECT_TRUE(texture->is_setup_pending());

	root->add_child(scene);
	EXPECT_FALSE(texture->is_setup_pending());
	EXPECT_EQ(texture->get_viewport(), viewport);
	EXPECT_EQ(changed.emitted, 1);
}

TEST_F(ViewportTextureTest, DyingWhilePendingLeavesNoCallToTheScene) {
	make_local_to_scene();
	texture->set_viewport_path_in_scene(NodePath("vp"));
	ASSERT_TRUE(texture->is_setup_pending());
	texture.unref();
	ErrorCapture capture;
	root->add_child(scene);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ViewportTextureTest, OutlivingItsViewportReportsOnUse) {
	root->add_child(scene);
	make_local_to_scene();
	texture->set_viewport_path_in_scene(NodePath("vp"));
	ASSERT_EQ(texture->get_viewport(), viewport);
	scene->remove_child(viewport);
	memdelete(viewport);
	EXPECT_EQ(texture->get_viewport(), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(texture->get_height(), 0);
	EXPECT_EQ(capture.last().error, "Viewport Texture must be set to use it.");
}

} // namespace
