// The scene layer's registration: every registered class made by name, the kinds, the old
// class names, the scene string names, the settings it defines and its tear-down.

#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/thread_safe.h"
#include "scene/main/node.h"
#include "scene/scene_string_names.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Viewports and windows reach the rendering server when they are made; the server also
// brings project settings with it.
class SceneRegistrationTest : public testing::Test {
protected:
	rendering_server_test::ServerFixture server{ false };

	void SetUp() override {
		set_current_thread_safe_for_nodes(true);
		register_scene_types();
	}
	void TearDown() override { unregister_scene_types(); }
};

// Frees an object made by name the way its kind is freed.
void free_made_object(Object *p_object) {
	if (p_object->is_ref_counted()) {
		Ref<RefCounted> holder(static_cast<RefCounted *>(p_object));
		return;
	}
	memdelete(p_object);
}

} // namespace

TEST_F(SceneRegistrationTest, EveryRegisteredClassIsMadeByNameOrIsAbstract) {
	List<StringName> classes;
	ClassDB::get_class_list(&classes);
	std::vector<std::string> made;
	std::vector<std::string> abstract;
	ErrorCapture capture;
	for (const StringName &name : classes) {
		if (!ClassDB::is_class_exposed(name)) {
			continue; // Only initialised as some registered class's base.
		}
		if (!ClassDB::can_instantiate(name)) {
			abstract.push_back(text(name));
			continue;
		}
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << text(name);
		// Exactly that class, not an old name's stand-in.
		EXPECT_EQ(text(object->get_class()), text(name));
		EXPECT_TRUE(object->is_class_ptr(object->get_class_ptr_static()));
		free_made_object(object);
		made.push_back(text(name));
	}
	EXPECT_EQ(capture.count(), 0u);
	// In name order; the fixture's settings store registered ProjectSettings.
	EXPECT_EQ(abstract, (std::vector<std::string>{ "CanvasItem", "Font", "InstancePlaceholder", "ProjectSettings", "SceneState", "SceneTreeTimer", "ThemeContext", "ThemeDB", "ThemeOwner", "Viewport" }));
	EXPECT_GE(made.size(), 20u);
	for (const char *name : { "Object", "Node", "Window", "SceneTree", "World2D" }) {
		EXPECT_NE(std::find(made.begin(), made.end(), name), made.end()) << name;
	}
}

TEST_F(SceneRegistrationTest, RecordsCarryTheirKind) {
	struct KindCase {
		const char *name;
		bool is_abstract;
		bool is_virtual;
	};
	const KindCase cases[] = {
		{ "Object", false, false },
		{ "Node", false, false },
		{ "MissingNode", false, true },
		{ "Viewport", true, false },
		{ "SubViewport", false, false },
		{ "CanvasItem", true, false },
		{ "Control", false, false },
		{ "Texture", false, true },
		{ "Texture2D", false, true },
		{ "World2D", false, false },
		{ "SceneTree", false, false },
		{ "SceneTreeTimer", true, false },
	};
	for (const KindCase &c : cases) {
		EXPECT_TRUE(ClassDB::is_class_exposed(c.name)) << c.name;
		EXPECT_EQ(ClassDB::is_abstract(c.name), c.is_abstract) << c.name;
		EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual) << c.name;
		EXPECT_EQ(ClassDB::get_api_type(c.name), ClassDB::API_CORE) << c.name;
	}
	// The resource classes' registration recorded the extension of resources, for Resource.
	List<String> extensions;
	ClassDB::get_extensions_for_type("World2D", &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(text(extensions.front()->get()), "res");
}

TEST_F(SceneRegistrationTest, OldClassNamesResolveToTheirClasses) {
	struct OldNameCase {
		const char *old_name;
		const char *current;
	};
	const OldNameCase cases[] = {
		{ "Spatial", "Node3D" },
		{ "Camera", "Camera3D" },
		{ "KinematicBody", "CharacterBody3D" },
		{ "KinematicBody2D", "CharacterBody2D" },
		{ "StreamTexture", "CompressedTexture2D" },
		{ "StreamTexture2D", "CompressedTexture2D" },
		{ "Listener", "AudioListener3D" },
		{ "VisualShaderNodeCubeMapUniform", "VisualShaderNodeCubemapParameter" },
		{ "ClippedCamera", "ClippedCamera3D" }, // No class of this program: stored all the same.
		// A registered name stays itself, even when it is also an old name.
		{ "Viewport", "Viewport" },
		// Neither registered nor old.
		{ "NoSuchClassAnywhere", "NoSuchClassAnywhere" },
	};
	for (const OldNameCase &c : cases) {
		EXPECT_EQ(text(ClassDB::get_compatibility_remapped_class(c.old_name)), c.current) << c.old_name;
	}

	// Made by an old name: the current class. "Viewport" is abstract, and its old meaning is
	// a SubViewport.
	for (const char *name : { "Spatial", "Viewport" }) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(text(object->get_class()), name == std::string("Spatial") ? "Node3D" : "SubViewport");
		memdelete(object);
	}
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("ClippedCamera"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot get class 'ClippedCamera'.");
}

TEST_F(SceneRegistrationTest, StringNamesLiveFromRegistrationToTearDown) {
	const SceneStringNames *names = SceneStringNames::get_singleton();
	ASSERT_NE(names, nullptr);
	// A repeated registration keeps the table it made.
	register_scene_types();
	EXPECT_EQ(SceneStringNames::get_singleton(), names);

	EXPECT_EQ(names->ready, StringName("ready"));
	EXPECT_EQ(names->_ready, StringName("_ready"));
	EXPECT_NE(names->ready, names->_ready);
	EXPECT_EQ(names->default_, StringName("default"));
	EXPECT_EQ(names->FlatButton, StringName("FlatButton"));
	for (const StringName *kept : { &names->RESET, &names->Master, &names->Start, &names->End, &names->FlatButton }) {
		EXPECT_NE(*kept, StringName(String(*kept).to_lower())) << text(*kept);
	}
	EXPECT_FALSE(names->parent_path.is_absolute());
	ASSERT_EQ(names->parent_path.get_name_count(), 1);
	EXPECT_EQ(text(names->parent_path.get_name(0)), "..");

	unregister_scene_types();
	EXPECT_EQ(SceneStringNames::get_singleton(), nullptr);
	unregister_scene_types(); // Nothing left to release.
	register_scene_types();
	EXPECT_NE(SceneStringNames::get_singleton(), nullptr);
}

TEST_F(SceneRegistrationTest, DefinesTheLayerNameSettings) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ASSERT_NE(settings, nullptr);
	struct LayerCase {
		const char *family;
		int32_t last;
	};
	const LayerCase cases[] = {
		{ "layer_names/2d_render", 20 },
		{ "layer_names/3d_render", 20 },
		{ "layer_names/2d_physics", 32 },
		{ "layer_names/2d_navigation", 32 },
		{ "layer_names/3d_physics", 32 },
		{ "layer_names/3d_navigation", 32 },
		{ "layer_names/avoidance", 32 },
	};
	for (const LayerCase &c : cases) {
		const String family(c.family);
		EXPECT_TRUE(settings->has_setting(family + "/layer_1")) << c.family;
		EXPECT_TRUE(settings->has_setting(family + "/layer_" + String::num_int64(c.last))) << c.family;
		EXPECT_FALSE(settings->has_setting(family + "/layer_" + String::num_int64(c.last + 1))) << c.family;
		EXPECT_FALSE(settings->has_setting(family + "/layer_0")) << c.family;
		EXPECT_EQ(settings->get_setting_with_override(family + "/layer_1"), Variant(String())) << c.family;
	}
	// Defined in order: render layers first, avoidance last.
	EXPECT_LT(settings->get_order("layer_names/2d_render/layer_1"), settings->get_order("layer_names/3d_render/layer_1"));
	EXPECT_LT(settings->get_order("layer_names/3d_render/layer_20"), settings->get_order("layer_names/2d_physics/layer_1"));
	EXPECT_LT(settings->get_order("layer_names/3d_navigation/layer_32"), settings->get_order("layer_names/avoidance/layer_1"));
	// Without a display server the dialogs' setting is not defined.
	EXPECT_FALSE(settings->has_setting("gui/common/swap_cancel_ok"));
}
