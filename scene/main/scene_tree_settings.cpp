// SceneTree construction: the project settings the tree defines (with their defaults and
// hints, so that a project that sets none still lists them), the values it keeps from them,
// and its root.
//
// Most rendering settings are applied to the root viewport; until viewports exist they are
// only defined here, so that projects can already set them.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/rendering_server.h"

namespace {
struct SceneTreeSetting {
	const char *key;
	Variant::Type type;
	int32_t default_int; // Bool and int settings.
	PropertyHint hint;
	const char *hint_text;
	bool basic;
};

const char *const scene_tree_shadow_subdiv_hint = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";

// The bool and int settings that only a viewport reads.
const SceneTreeSetting scene_tree_viewport_settings[] = {
	{ "rendering/viewport/transparent_background", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", false },
	{ "rendering/anti_aliasing/quality/screen_space_aa", Variant::INT, 0, PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast)", true },
	{ "rendering/anti_aliasing/quality/use_taa", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", true },
	{ "rendering/anti_aliasing/quality/use_debanding", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", false },
	{ "rendering/occlusion_culling/use_occlusion_culling", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", false },
	{ "rendering/2d/snap/snap_2d_transforms_to_pixel", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", true },
	{ "rendering/2d/snap/snap_2d_vertices_to_pixel", Variant::BOOL, 0, PROPERTY_HINT_NONE, "", false },
	{ "rendering/vrs/mode", Variant::INT, 0, PROPERTY_HINT_ENUM, "Disabled,Texture,XR", false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_size", Variant::INT, 4096, PROPERTY_HINT_RANGE, "256,16384", false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", Variant::INT, 2048, PROPERTY_HINT_NONE, "", false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_0_subdiv", Variant::INT, 2, PROPERTY_HINT_ENUM, scene_tree_shadow_subdiv_hint, false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_1_subdiv", Variant::INT, 2, PROPERTY_HINT_ENUM, scene_tree_shadow_subdiv_hint, false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_2_subdiv", Variant::INT, 3, PROPERTY_HINT_ENUM, scene_tree_shadow_subdiv_hint, false },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", Variant::INT, 4, PROPERTY_HINT_ENUM, scene_tree_shadow_subdiv_hint, false },
	{ "rendering/2d/sdf/oversize", Variant::INT, 1, PROPERTY_HINT_ENUM, "100%,120%,150%,200%", false },
	{ "rendering/2d/sdf/scale", Variant::INT, 1, PROPERTY_HINT_ENUM, "100%,50%,25%", false },
	{ "physics/common/enable_object_picking", Variant::BOOL, 1, PROPERTY_HINT_NONE, "", false },
};

Variant scene_tree_def(ProjectSettings *p_settings, const PropertyInfo &p_info, const Variant &p_default, bool p_basic = false) {
	return p_settings->global_def_with_info(p_info, p_default, false, false, p_basic);
}
} // namespace

void SceneTree::_define_settings_and_make_root() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		debug_collision_color = scene_tree_def(settings, PropertyInfo(Variant::COLOR, "debug/shapes/collision/shape_color"), Color(0.0, 0.6, 0.7, 0.42));
		debug_contact_color = scene_tree_def(settings, PropertyInfo(Variant::COLOR, "debug/shapes/collision/contact_color"), Color(1.0, 0.2, 0.1, 0.8));
		debug_path_color = scene_tree_def(settings, PropertyInfo(Variant::COLOR, "debug/shapes/paths/geometry_color"), Color(0.1, 1.0, 0.7, 0.4));
		debug_path_width = float(double(scene_tree_def(settings, PropertyInfo(Variant::FLOAT, "debug/shapes/paths/geometry_width", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 2.0)));
		debug_max_contacts = int32_t(scene_tree_def(settings, PropertyInfo(Variant::INT, "debug/shapes/collision/max_contacts_displayed", PROPERTY_HINT_RANGE, "0,20000,1"), 10000));
		scene_tree_def(settings, PropertyInfo(Variant::BOOL, "debug/shapes/collision/draw_2d_outlines"), true);
	} else {
		debug_collision_color = Color(0.0, 0.6, 0.7, 0.42);
		debug_contact_color = Color(1.0, 0.2, 0.1, 0.8);
		debug_path_color = Color(0.1, 1.0, 0.7, 0.4);
		debug_path_width = 2.0f;
		debug_max_contacts = 10000;
	}

	Math::randomize();

	// The root is the window bound to the display server's main window once it enters; a
	// tree made without a rendering server (tools, tests of the node layer) has nothing to
	// render into, and its root stays a plain node.
	Node *new_root = nullptr;
	if (RenderingServer::get_singleton() != nullptr) {
		Window *window = memnew(Window);
		// Sub-windows are drawn inside the root when the project asks for it and when the
		// display server cannot open windows of its own ("--single-window" is start-up's).
		const char *embed_key = "display/window/subwindows/embed_subwindows";
		const bool embed_setting = settings != nullptr && settings->has_setting(embed_key) && bool(settings->get_setting_with_override(embed_key));
		DisplayServer *ds = DisplayServer::get_singleton();
		window->set_embedding_subwindows(embed_setting || ds == nullptr || !ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS));
		new_root = window;
	} else {
		new_root = memnew(Node);
	}
	new_root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	const char *auto_translate_key = "internationalization/rendering/root_node_auto_translate";
	const bool auto_translate = settings != nullptr && settings->has_setting(auto_translate_key) && bool(settings->get_setting_with_override(auto_translate_key));
	new_root->set_auto_translate_mode(auto_translate ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
	new_root->set_name("root");
	root = new_root;
	root_owned = true;

	if (settings == nullptr) {
		return;
	}
	const bool interpolation = scene_tree_def(settings, PropertyInfo(Variant::BOOL, "physics/common/physics_interpolation"), false);
	set_physics_interpolation_enabled(interpolation);
	if (physics_interpolation && Engine::get_singleton() != nullptr) {
		// Interpolation smooths the steps itself; the jitter fix would fight it.
		Engine::get_singleton()->set_physics_jitter_fix(0.0);
	}
	for (const SceneTreeSetting &setting : scene_tree_viewport_settings) {
		const Variant value = setting.type == Variant::BOOL ? Variant(setting.default_int != 0) : Variant(setting.default_int);
		scene_tree_def(settings, PropertyInfo(setting.type, setting.key, setting.hint, setting.hint_text), value, setting.basic);
	}
	scene_tree_def(settings, PropertyInfo(Variant::STRING, "rendering/vrs/texture", PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp"), String());
	scene_tree_def(settings, PropertyInfo(Variant::FLOAT, "rendering/mesh_lod/lod_change/threshold_pixels", PROPERTY_HINT_RANGE, "0,1024,0.1"), 1.0);

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("Environment", &extensions);
	String hint;
	for (const String &extension : extensions) {
		if (!hint.is_empty()) {
			hint += ",";
		}
		hint += "*." + extension;
	}
	scene_tree_def(settings, PropertyInfo(Variant::STRING, "rendering/environment/defaults/default_environment", PROPERTY_HINT_FILE, hint), String());
}
