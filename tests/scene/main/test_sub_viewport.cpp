// SubViewport: its defaults, sizes, update and clear modes, activation with the tree and its
// answers to the viewport virtuals.

#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {

using SubViewportTest = ViewportServerTest;

TEST_F(SubViewportTest, StartsWithItsDefaultsAndBecomesActiveOnlyInsideTheTree) {
	SubViewport *viewport = memnew(SubViewport);
	EXPECT_EQ(viewport->get_size(), Vector2i(512, 512));
	EXPECT_EQ(viewport->get_size_2d_override(), Vector2i());
	EXPECT_FALSE(viewport->is_size_2d_override_stretch_enabled());
	EXPECT_EQ(viewport->get_update_mode(), SubViewport::UPDATE_WHEN_VISIBLE);
	EXPECT_EQ(viewport->get_clear_mode(), SubViewport::CLEAR_MODE_ALWAYS);
	EXPECT_EQ(viewport->get_window_id(), -1);
	EXPECT_TRUE(viewport->is_sub_viewport());
	EXPECT_FALSE(viewport->is_embedded_in_parent());
	EXPECT_EQ(viewport->get_container_root_viewport(), viewport);
	const std::string created = calls();
	// An active state or update mode sent at creation would show up in this log. The mode is
	// UPDATE_WHEN_VISIBLE, yet the server hears of it only when it is set.
	EXPECT_FALSE(has_call(created, "viewport_set_active"));
	EXPECT_FALSE(has_call(created, "viewport_set_update_mode"));

	root->add_child(viewport);
	// Reading the log also empties it, so each of these checks sees just the calls since the
	// previous read.
	EXPECT_TRUE(has_call(calls(), "viewport_set_active(rid1, true)"));
	root->remove_child(viewport);
	EXPECT_TRUE(has_call(calls(), "viewport_set_active(rid1, false)"));
	memdelete(viewport);
}

TEST_F(SubViewportTest, SizesReachTheServerRaisedToTwo) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	// Drops what creating and entering the tree sent, so that the checks below see the setters
	// alone.
	forget_calls();
	// Each component is raised to 2 on its own before it is stored, so the getter and the server
	// agree on (2, 2).
	viewport->set_size(Vector2i(0, 0));
	EXPECT_EQ(viewport->get_size(), Vector2i(2, 2));
	EXPECT_TRUE(has_call(calls(), "viewport_set_size(rid1, 2, 2)"));
	viewport->set_size(Vector2i(64, 32));
	viewport->set_size_2d_override(Vector2i(32, 32));
	EXPECT_EQ(viewport->get_size_2d_override(), Vector2i(32, 32));
	// Without stretch the override only lays the content out.
	EXPECT_EQ(viewport->get_stretch_transform(), Transform2D());
	forget_calls();
	viewport->set_size_2d_override_stretch(true);
	// The scale is size divided by override: 64 / 32 = 2 across and 32 / 32 = 1 down.
	EXPECT_EQ(viewport->get_stretch_transform().get_scale(), Vector2(2, 1));
	EXPECT_NE(calls(), "");
	// Enabled again: nothing is applied twice.
	viewport->set_size_2d_override_stretch(true);
	EXPECT_EQ(calls(), "");
}

TEST_F(SubViewportTest, ModesAreStoredAndForwardedOnEveryCall) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	forget_calls();
	viewport->set_update_mode(SubViewport::UPDATE_ONCE);
	// Repeats the same mode on purpose: a shortcut for an unchanged value would drop the second
	// line expected below.
	viewport->set_update_mode(SubViewport::UPDATE_ONCE);
	viewport->set_clear_mode(SubViewport::CLEAR_MODE_ONCE);
	EXPECT_EQ(calls(),
			"viewport_set_update_mode(rid1, 1)\n"
			"viewport_set_update_mode(rid1, 1)\n"
			"viewport_set_clear_mode(rid1, 2)\n");
	EXPECT_EQ(viewport->get_update_mode(), SubViewport::UPDATE_ONCE);
	EXPECT_EQ(viewport->get_clear_mode(), SubViewport::CLEAR_MODE_ONCE);
}

TEST_F(SubViewportTest, ScreenTransformWithoutContainerWarnsOnce) {
	SubViewport *viewport = make<SubViewport>("vp", root);
	// The offset keeps the comparison below from passing merely because both transforms are the
	// identity.
	viewport->set_global_canvas_transform(Transform2D(0.0, Vector2(3, 4)));
	ErrorCapture capture;
	EXPECT_EQ(viewport->get_screen_transform(), viewport->get_final_transform());
	// A second viewport asks the same question, so a warning kept per node instead of per process
	// would be counted twice.
	EXPECT_EQ(make<SubViewport>("other", root)->get_screen_transform(), Transform2D());
	// Once per process: an earlier test may have taken the only report.
	EXPECT_LE(capture.count(), 1u);
	// With no container, the popup anchor falls back to the final transform as well.
	EXPECT_EQ(viewport->get_popup_anchor_transform(), viewport->get_final_transform());
}

} // namespace
