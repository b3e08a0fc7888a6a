#pragma once
// SceneStringNames: the names that scene classes compare with, emit as signals, look up as
// theme items and use as group, metadata, animation, pose and bus names, interned once when
// the scene classes are registered so that the hot paths of nodes and controls never build
// a name from text. Users read the members directly and compare by pointer:
// `SceneStringNames::get_singleton()->ready`.
//
// Each name is interned from its literal without copying the text; each member bears its
// text as its name, case included ("RESET", "Master", "Start", "End", "FlatButton"), except
// `parent_path`, the relative path "..", and `default_` ("default", a keyword).
//
// Lifetime: register_scene_types creates the one instance and unregister_scene_types
// destroys it; outside that span get_singleton() answers null. A name released after the
// name table has gone does nothing (StringName's own rule), so a late destruction is safe.
//
// Threads: created and destroyed on the main thread while no scene object exists; in
// between the members never change and any thread may read them without a lock.

#include "core/string/node_path.h"
#include "core/string/string_name.h"

// One member that holds its own text.
#define VEXON_SCENE_NAME(m_name) const StringName m_name = StringName(StaticCString::create(#m_name))
#define VEXON_SCENE_NAME_AS(m_name, m_text) const StringName m_name = StringName(StaticCString::create(m_text))

class SceneStringNames {
	static SceneStringNames *singleton;

	SceneStringNames() = default;

public:
	// Null before register_scene_types and after unregister_scene_types.
	static SceneStringNames *get_singleton() { return singleton; }
	// Makes the instance; a second call keeps the first one. For the scene registration.
	static void create();
	// Destroys the instance (none: nothing happens). For the scene unregistration.
	static void free();

	SceneStringNames(const SceneStringNames &) = delete;
	SceneStringNames &operator=(const SceneStringNames &) = delete;

	// Declared, and so constructed, in this order.
	VEXON_SCENE_NAME(resized);
	VEXON_SCENE_NAME(draw);
	VEXON_SCENE_NAME(hidden);
	VEXON_SCENE_NAME(visibility_changed);
	VEXON_SCENE_NAME(input_event);
	VEXON_SCENE_NAME(gui_input);
	VEXON_SCENE_NAME(window_input);
	VEXON_SCENE_NAME(tree_entered);
	VEXON_SCENE_NAME(tree_exiting);
	VEXON_SCENE_NAME(tree_exited);
	VEXON_SCENE_NAME(ready);
	VEXON_SCENE_NAME(_ready);
	VEXON_SCENE_NAME(item_rect_changed);
	VEXON_SCENE_NAME(size_flags_changed);
	VEXON_SCENE_NAME(minimum_size_changed);
	VEXON_SCENE_NAME(sleeping_state_changed);
	VEXON_SCENE_NAME(node_configuration_warning_changed);
	VEXON_SCENE_NAME(update);
	VEXON_SCENE_NAME(updated);
	VEXON_SCENE_NAME(line_separation);
	VEXON_SCENE_NAME(font);
	VEXON_SCENE_NAME(font_size);
	VEXON_SCENE_NAME(font_color);
	VEXON_SCENE_NAME(mouse_entered);
	VEXON_SCENE_NAME(mouse_exited);
	VEXON_SCENE_NAME(mouse_shape_entered);
	VEXON_SCENE_NAME(mouse_shape_exited);
	VEXON_SCENE_NAME(focus_entered);
	VEXON_SCENE_NAME(focus_exited);
	VEXON_SCENE_NAME(pre_sort_children);
	VEXON_SCENE_NAME(sort_children);
	VEXON_SCENE_NAME(finished);
	VEXON_SCENE_NAME(animation_finished);
	VEXON_SCENE_NAME(animation_changed);
	VEXON_SCENE_NAME(animation_started);
	VEXON_SCENE_NAME(RESET);
	VEXON_SCENE_NAME(pose_updated);
	VEXON_SCENE_NAME(skeleton_updated);
	VEXON_SCENE_NAME(bone_enabled_changed);
	VEXON_SCENE_NAME(show_rest_only_changed);
	VEXON_SCENE_NAME(body_shape_entered);
	VEXON_SCENE_NAME(body_entered);
	VEXON_SCENE_NAME(body_shape_exited);
	VEXON_SCENE_NAME(body_exited);
	VEXON_SCENE_NAME(area_shape_entered);
	VEXON_SCENE_NAME(area_shape_exited);
	VEXON_SCENE_NAME(screen_entered);
	VEXON_SCENE_NAME(screen_exited);
	VEXON_SCENE_NAME(_spatial_editor_group);
	VEXON_SCENE_NAME(_request_gizmo);
	VEXON_SCENE_NAME(offset);
	VEXON_SCENE_NAME(rotation_mode);
	VEXON_SCENE_NAME(rotate);
	VEXON_SCENE_NAME(h_offset);
	VEXON_SCENE_NAME(v_offset);
	VEXON_SCENE_NAME(area_entered);
	VEXON_SCENE_NAME(area_exited);
	VEXON_SCENE_NAME(frame_changed);
	VEXON_SCENE_NAME(texture_changed);
	VEXON_SCENE_NAME(autoplay);
	VEXON_SCENE_NAME(blend_times);
	VEXON_SCENE_NAME(speed);
	// The parent of a node: the one path among the names.
	NodePath parent_path = NodePath(String(".."));
	VEXON_SCENE_NAME_AS(default_, "default"); // A keyword as a member name.
	VEXON_SCENE_NAME(output);
	VEXON_SCENE_NAME(Master);
	VEXON_SCENE_NAME(theme_changed);
	VEXON_SCENE_NAME(shader);
	VEXON_SCENE_NAME(_shader_overrides_group_);
	VEXON_SCENE_NAME(_shader_overrides_group_active_);
	VEXON_SCENE_NAME(_custom_type_script);
	VEXON_SCENE_NAME(pressed);
	VEXON_SCENE_NAME(id_pressed);
	VEXON_SCENE_NAME(toggled);
	VEXON_SCENE_NAME(hover);
	VEXON_SCENE_NAME(panel);
	VEXON_SCENE_NAME(item_selected);
	VEXON_SCENE_NAME(confirmed);
	VEXON_SCENE_NAME(text_changed);
	VEXON_SCENE_NAME(text_submitted);
	VEXON_SCENE_NAME(value_changed);
	VEXON_SCENE_NAME(Start);
	VEXON_SCENE_NAME(End);
	VEXON_SCENE_NAME(FlatButton);
};

#undef VEXON_SCENE_NAME
#undef VEXON_SCENE_NAME_AS
