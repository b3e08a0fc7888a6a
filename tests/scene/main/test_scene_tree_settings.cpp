// A tree's construction: the project settings it defines, with their defaults and hints, and
// what it takes from them for itself and its root.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"

namespace {
// Keys that must exist once a tree has been constructed. The loop over them checks presence only;
// a few defaults are compared separately. The ".mobile" entry is looked up by its full name, as a
// key of its own beside the plain atlas_size.
const char *const scene_tree_defined_keys[] = {
	"debug/shapes/collision/shape_color",
	"debug/shapes/collision/contact_color",
	"debug/shapes/paths/geometry_color",
	"debug/shapes/paths/geometry_width",
	"debug/shapes/collision/max_contacts_displayed",
	"debug/shapes/collision/draw_2d_outlines",
	"physics/common/physics_interpolation",
	"rendering/viewport/transparent_background",
	"rendering/anti_aliasing/quality/screen_space_aa",
	"rendering/anti_aliasing/quality/use_taa",
	"rendering/anti_aliasing/quality/use_debanding",
	"rendering/occlusion_culling/use_occlusion_culling",
	"rendering/mesh_lod/lod_change/threshold_pixels",
	"rendering/2d/snap/snap_2d_transforms_to_pixel",
	"rendering/2d/snap/snap_2d_vertices_to_pixel",
	"rendering/vrs/mode",
	"rendering/vrs/texture",
	"rendering/lights_and_shadows/positional_shadow/atlas_size",
	"rendering/lights_and_shadows/positional_shadow/atlas_size.mobile",
	"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_0_subdiv",
	"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_1_subdiv",
	"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_2_subdiv",
	"rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv",
	"rendering/2d/sdf/oversize",
	"rendering/2d/sdf/scale",
	"rendering/environment/defaults/default_environment",
	"physics/common/enable_object_picking",
};

// Scans the settings' property list and returns a copy of the first entry with this name. A
// missing name records a non-fatal failure and yields a default PropertyInfo, so the calling test
// keeps running.
PropertyInfo scene_tree_listed(const ProjectSettings *p_settings, const char *p_name) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	for (const PropertyInfo &info : list) {
		if (info.name == p_name) {
			return info;
		}
	}
	ADD_FAILURE() << "not listed: " << p_name;
	return PropertyInfo();
}

class SceneTreeSettingsTest : public testing::Test {
protected:
	// Both calls must precede the tree, because its constructor already makes the root node. This
	// runs before each test, so the registration is repeated within one run.
	void SetUp() override {
		register_scene_types();
		set_current_thread_safe_for_nodes(true);
	}
};
} // namespace

TEST_F(SceneTreeSettingsTest, AProjectThatSetsNothingGetsTheDefaults) {
	// Declared before the tree and destroyed after it: the tree is deleted by hand while these
	// settings are still in place.
	WithProjectSettings settings;
	SceneTree *tree = memnew(SceneTree);
	for (const char *key : scene_tree_defined_keys) {
		EXPECT_TRUE(settings->has_setting(key)) << key;
	}
	EXPECT_EQ(double(settings->get_setting_with_override("debug/shapes/paths/geometry_width")), 2.0);
	EXPECT_EQ(int32_t(settings->get_setting_with_override("rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv")), 4);
	EXPECT_TRUE(bool(settings->get_setting_with_override("physics/common/enable_object_picking")));
	// The hint lives in the property list, not in the value, hence the lookup. The names in an
	// enum hint count from 0, so FXAA is 1.
	const PropertyInfo aa = scene_tree_listed(settings.get(), "rendering/anti_aliasing/quality/screen_space_aa");
	EXPECT_EQ(aa.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(aa.hint_string, "Disabled (Fastest),FXAA (Fast)");
	EXPECT_EQ(tree->get_debug_collision_color(), Color(0.0, 0.6, 0.7, 0.42));
	EXPECT_EQ(tree->get_collision_debug_contact_count(), 10000);
	EXPECT_FALSE(tree->is_physics_interpolation_enabled());
	// Read from the core's setting, true by default.
	EXPECT_EQ(tree->get_root()->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_EQ(tree->get_root()->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
	memdelete(tree);
}

TEST_F(SceneTreeSettingsTest, TheProjectsValuesReachTheTreeAndItsRoot) {
	WithProjectSettings settings;
	// Set before construction, since the tree gets no later call to pick them up. Each value
	// differs from its default (true, false, 10000), so the checks below cannot pass on defaults.
	settings->set("internationalization/rendering/root_node_auto_translate", false);
	settings->set("physics/common/physics_interpolation", true);
	settings->set("debug/shapes/collision/max_contacts_displayed", 5);
	// Non-null only when this test had to create the engine; an existing one is used and left
	// alive.
	Engine *engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	// A non-zero start gives the check for 0.0 its meaning: constructing the tree takes the value
	// from 0.5 to 0.0.
	Engine::get_singleton()->set_physics_jitter_fix(0.5);
	SceneTree *tree = memnew(SceneTree);
	EXPECT_EQ(Engine::get_singleton()->get_physics_jitter_fix(), 0.0);
	EXPECT_EQ(tree->get_root()->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_TRUE(tree->is_physics_interpolation_enabled());
	EXPECT_EQ(tree->get_collision_debug_contact_count(), 5);
	memdelete(tree);
	// The engine may outlive this test, so the 0.0 left by the tree must not stay in it.
	Engine::get_singleton()->set_physics_jitter_fix(0.5);
	if (engine != nullptr) {
		memdelete(engine);
	}
}
