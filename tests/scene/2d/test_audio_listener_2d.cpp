// AudioListener2D: the wish to be current, how the viewport's one current listener passes
// between listeners, and the "current" property that scenes store.

#include "scene/2d/audio_listener_2d.h"
#include "tests/scene/2d/scene_2d_test_helpers.h"

namespace {

using AudioListener2DTest = Scene2DTest;

TEST_F(AudioListener2DTest, TheRolePassesBetweenListenersAndSurvivesLeavingTheTree) {
	AudioListener2D *first = make<AudioListener2D>("first");
	first->make_current(); // Outside the tree only the wish is stored.
	EXPECT_TRUE(first->is_current());
	viewport->add_child(first);
	EXPECT_EQ(viewport->get_audio_listener_2d(), first);

	AudioListener2D *second = make<AudioListener2D>("second", viewport);
	EXPECT_EQ(viewport->get_audio_listener_2d(), first);
	second->clear_current(); // Not the current one: only its own flag changes.
	EXPECT_EQ(viewport->get_audio_listener_2d(), first);
	second->make_current();
	EXPECT_EQ(viewport->get_audio_listener_2d(), second);
	EXPECT_FALSE(first->is_current());

	// The current one leaves: the viewport has none, and it takes the role back on return.
	viewport->remove_child(second);
	EXPECT_EQ(viewport->get_audio_listener_2d(), nullptr);
	EXPECT_TRUE(second->is_current());
	viewport->add_child(second);
	EXPECT_EQ(viewport->get_audio_listener_2d(), second);

	// One that had lost the role leaves without the wish and does not take it on return.
	viewport->remove_child(first);
	EXPECT_FALSE(first->is_current());
	viewport->add_child(first);
	EXPECT_EQ(viewport->get_audio_listener_2d(), second);
}

TEST_F(AudioListener2DTest, CurrentPropertyIsServedByTheHooksAndConvertsToBool) {
	AudioListener2D *listener = make<AudioListener2D>("listener");
	bool found = false;
	List<PropertyInfo> properties;
	listener->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.name == StringName("current")) {
			found = true;
			EXPECT_EQ(property.type, Variant::BOOL);
			EXPECT_EQ(property.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
	EXPECT_TRUE(found);

	// A scene sets the property before the node enters; entering registers it.
	listener->set("current", 1);
	EXPECT_EQ(listener->get("current"), Variant(true));
	viewport->add_child(listener);
	EXPECT_EQ(viewport->get_audio_listener_2d(), listener);
	listener->set("current", "");
	EXPECT_EQ(viewport->get_audio_listener_2d(), nullptr);
	EXPECT_EQ(listener->get("current"), Variant(false));

	const std::vector<std::string> methods = { "make_current()", "clear_current()", "is_current() const -> bool" };
	EXPECT_EQ(scene_2d_method_signatures("AudioListener2D"), methods);
}

} // namespace
