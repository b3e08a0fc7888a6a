// Registers the scene classes that exist so far, each with its creator.

#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "scene/2d/audio_listener_2d.h"
#include "scene/2d/camera_2d.h"
#include "scene/2d/node_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/3d/camera_3d.h"
#include "scene/gui/control.h"
#include "scene/gui/panel.h"
#include "scene/gui/popup.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/status_indicator.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/canvas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/style_box.h"
#include "scene/resources/style_box_flat.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"

namespace {

// The text scene and resource formats, made on the first registration; a later registration
// (tests register again and again) keeps them.
Ref<ResourceFormatLoaderText> resource_loader_text;
Ref<ResourceFormatSaverText> resource_saver_text;

} // namespace

void register_scene_types() {
	Node::_reset_node_hrcr_count();
	ClassDB::register_class<Node>();
	ClassDB::register_class<SceneTree>();
	ClassDB::register_class<Timer>();
	ClassDB::register_class<MissingNode>();
	ClassDB::register_class<ResourcePreloader>();
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<StatusIndicator>();
	ClassDB::register_class<ShaderGlobalsOverride>();

	// Viewports with what they render and the nodes that register with them.
	ClassDB::register_abstract_class<Texture>();
	ClassDB::register_class<Texture2D>();
	ClassDB::register_class<World2D>();
	ClassDB::register_class<World3D>();
	ClassDB::register_class<CanvasItem>();
	ClassDB::register_class<CanvasLayer>();
	ClassDB::register_class<Control>();
	// The 2D base: Node2D and the nodes built on it.
	ClassDB::register_class<Node2D>();
	ClassDB::register_class<Camera2D>();
	ClassDB::register_class<AudioListener2D>();
	ClassDB::register_class<Node3D>();
	ClassDB::register_class<Camera3D>();
	ClassDB::register_class<AudioListener3D>();
	ClassDB::register_abstract_class<Viewport>();
	ClassDB::register_class<SubViewport>();
	ClassDB::register_class<Window>();
	ClassDB::register_class<ViewportTexture>();

	// Canvas items: what they draw with.
	ClassDB::register_class<Material>();
	ClassDB::register_class<Mesh>();
	ClassDB::register_class<MultiMesh>();
	ClassDB::register_class<AtlasTexture>();
	ClassDB::register_class<CanvasTexture>();

	// Themes: the least that window theme lookup needs.
	ClassDB::register_class<Theme>();
	ClassDB::register_abstract_class<Font>();
	ClassDB::register_class<StyleBox>();
	ClassDB::register_class<StyleBoxFlat>();
	// Made by windows and the theme database at run time, after the class database is
	// sealed: registered here so that their first instance finds its class ready.
	ClassDB::register_abstract_class<ThemeOwner>();
	ClassDB::register_abstract_class<ThemeContext>();
	ClassDB::register_abstract_class<ThemeDB>();

	// Popups and the panel behind a popup panel.
	ClassDB::register_class<Panel>();
	ClassDB::register_class<Popup>();
	ClassDB::register_class<PopupPanel>();
	Viewport::install_node_hooks();

	// Packed scenes: the packed form of a tree, the resource carrying it, and the node that
	// stands in for a scene loaded on request.
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
	ClassDB::register_class<InstancePlaceholder>();
	ClassDB::add_resource_base_extension("scn", "PackedScene"); // Binary scenes load by extension.
	PackedScene::install_scene_hooks();

	// Text scenes and resources (".tscn", ".tres"), ahead of the binary format.
	ClassDB::register_class<ResourceFormatLoaderText>();
	ClassDB::register_class<ResourceFormatSaverText>();
	if (resource_loader_text.is_null()) {
		resource_loader_text.instantiate();
		ResourceLoader::add_resource_format_loader(resource_loader_text, true);
		resource_saver_text.instantiate();
		ResourceSaver::add_resource_format_saver(resource_saver_text, true);
	}
}

void unregister_scene_types() {
	if (resource_loader_text.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_text);
		resource_loader_text.unref();
		ResourceSaver::remove_resource_format_saver(resource_saver_text);
		resource_saver_text.unref();
	}
}
