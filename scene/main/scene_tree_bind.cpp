// SceneTree's script interface: its methods by name with their defaults, in the order
// scripts and tools list them, then its properties, signals and constants. The debug hints
// and the edited scene root are inert outside the editor. The tween and multiplayer entries
// join once those classes exist.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

VARIANT_ENUM_CAST(SceneTree::GroupCallFlags);

// Script names are plain strings tied to member pointers, and each property further down finds its
// accessors by those strings, so renaming a method here means changing its property entry too. The
// methods come first so that the accessors exist when the properties name them.
void SceneTree::_bind_methods() {
	const StringName tree_class = get_class_static();

	ClassDB::bind_method("get_root", &SceneTree::get_root);
	ClassDB::bind_method("has_group", &SceneTree::has_group);
	// This switch and quit_on_go_back only gate the root window's close and go-back requests. A
	// direct call to quit ignores both.
	ClassDB::bind_method("is_auto_accept_quit", &SceneTree::is_auto_accept_quit);
	ClassDB::bind_method("set_auto_accept_quit", &SceneTree::set_auto_accept_quit);
	ClassDB::bind_method("is_quit_on_go_back", &SceneTree::is_quit_on_go_back);
	ClassDB::bind_method("set_quit_on_go_back", &SceneTree::set_quit_on_go_back);
	// The three debug hints share one setter that drops its argument and one getter that answers
	// false, so a script that sets a hint to true still reads false.
	ClassDB::bind_method("set_debug_collisions_hint", &SceneTree::_set_inert_hint);
	ClassDB::bind_method("is_debugging_collisions_hint", &SceneTree::_get_inert_hint);
	ClassDB::bind_method("set_debug_paths_hint", &SceneTree::_set_inert_hint);
	ClassDB::bind_method("is_debugging_paths_hint", &SceneTree::_get_inert_hint);
	ClassDB::bind_method("set_debug_navigation_hint", &SceneTree::_set_inert_hint);
	ClassDB::bind_method("is_debugging_navigation_hint", &SceneTree::_get_inert_hint);
	ClassDB::bind_method("set_edited_scene_root", &SceneTree::_set_edited_scene_root);
	ClassDB::bind_method("get_edited_scene_root", &SceneTree::_get_edited_scene_root);
	ClassDB::bind_method("set_pause", &SceneTree::set_pause);
	ClassDB::bind_method("is_paused", &SceneTree::is_paused);
	// A member pointer carries no C++ default arguments, so they are restated here and must match
	// the header. They fill the last parameters: create_timer(2.0) runs with process_always true,
	// physics false and ignore_time_scale false.
	ClassDB::bind_method("create_timer", &SceneTree::_create_timer_bind, true, false, false);
	ClassDB::bind_method("get_node_count", &SceneTree::get_node_count);
	// The counter advances once per physics_process and process leaves it alone: three physics
	// steps and one frame raise it by 3.
	ClassDB::bind_method("get_frame", &SceneTree::get_frame);
	ClassDB::bind_method("quit", &SceneTree::_quit_bind, 0);
	ClassDB::bind_method("set_physics_interpolation_enabled", &SceneTree::set_physics_interpolation_enabled);
	ClassDB::bind_method("is_physics_interpolation_enabled", &SceneTree::is_physics_interpolation_enabled);
	ClassDB::bind_method("queue_delete", &SceneTree::queue_delete);
	{
		// Only the three leading arguments are described. Whatever follows the method name reaches
		// _call_group_flags in the same raw argument array, counted by p_argcount.
		MethodInfo info("call_group_flags", PropertyInfo(Variant::INT, "flags"), PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group_flags", &SceneTree::_call_group_flags, info, Vector<Variant>(), false);
	}
	ClassDB::bind_method("notify_group_flags", &SceneTree::_notify_group_flags_bind);
	// The flags travel as a plain uint32_t rather than as the enum, so combined values pass:
	// GROUP_CALL_DEFERRED with GROUP_CALL_UNIQUE is 2 | 4 = 6.
	ClassDB::bind_method("set_group_flags", &SceneTree::_set_group_flags_bind);
	{
		MethodInfo info("call_group", PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group", &SceneTree::_call_group, info, Vector<Variant>(), false);
	}
	ClassDB::bind_method("notify_group", &SceneTree::_notify_group_bind);
	ClassDB::bind_method("set_group", &SceneTree::_set_group_bind);
	// The C++ method fills a list through a pointer, which a script cannot pass, so the wrapper
	// hands back a typed array instead.
	ClassDB::bind_method("get_nodes_in_group", &SceneTree::_get_nodes_in_group_bind);
	ClassDB::bind_method("get_first_node_in_group", &SceneTree::get_first_node_in_group);
	ClassDB::bind_method("get_node_count_in_group", &SceneTree::get_node_count_in_group);
	ClassDB::bind_method("set_current_scene", &SceneTree::set_current_scene);
	ClassDB::bind_method("get_current_scene", &SceneTree::get_current_scene);
	ClassDB::bind_method("change_scene_to_file", &SceneTree::change_scene_to_file);
	ClassDB::bind_method("change_scene_to_packed", &SceneTree::_change_scene_to_packed_bind);
	ClassDB::bind_method("reload_current_scene", &SceneTree::reload_current_scene);
	ClassDB::bind_method("unload_current_scene", &SceneTree::unload_current_scene);
	ClassDB::bind_method("set_multiplayer_poll_enabled", &SceneTree::set_multiplayer_poll_enabled);
	ClassDB::bind_method("is_multiplayer_poll_enabled", &SceneTree::is_multiplayer_poll_enabled);

	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "auto_accept_quit"), "set_auto_accept_quit", "is_auto_accept_quit");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "quit_on_go_back"), "set_quit_on_go_back", "is_quit_on_go_back");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "debug_collisions_hint"), "set_debug_collisions_hint", "is_debugging_collisions_hint");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "debug_paths_hint"), "set_debug_paths_hint", "is_debugging_paths_hint");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "debug_navigation_hint"), "set_debug_navigation_hint", "is_debugging_navigation_hint");
	// Assigning the property runs set_pause, so it is refused off the main thread, and assigning
	// the present value does nothing.
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
	// PROPERTY_USAGE_NONE keeps these object properties out of storage and the inspector while
	// scripts can still reach them by name.
	ClassDB::add_property(tree_class, PropertyInfo(Variant::OBJECT, "edited_scene_root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_edited_scene_root", "get_edited_scene_root");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::OBJECT, "current_scene", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_current_scene", "get_current_scene");
	// set_root is not among the bound methods, so scripts can read the root but not replace it.
	ClassDB::add_property(tree_class, PropertyInfo(Variant::OBJECT, "root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "", "get_root");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "multiplayer_poll"), "set_multiplayer_poll_enabled", "is_multiplayer_poll_enabled");
	ClassDB::add_property(tree_class, PropertyInfo(Variant::BOOL, "physics_interpolation"), "set_physics_interpolation_enabled", "is_physics_interpolation_enabled");

	const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node");
	ClassDB::add_signal(tree_class, MethodInfo("tree_changed"));
	ClassDB::add_signal(tree_class, MethodInfo("tree_process_mode_changed"));
	ClassDB::add_signal(tree_class, MethodInfo("node_added", node_arg));
	ClassDB::add_signal(tree_class, MethodInfo("node_removed", node_arg));
	ClassDB::add_signal(tree_class, MethodInfo("node_renamed", node_arg));
	ClassDB::add_signal(tree_class, MethodInfo("node_configuration_warning_changed", node_arg));
	// The frame signals must keep the spelling of the name constants that process and
	// physics_process emit. Both fire before the nodes' callbacks, but only process flushes the
	// message queue in between: a call deferred there by a process_frame handler runs before the
	// nodes process, one from a physics_frame handler after them.
	ClassDB::add_signal(tree_class, MethodInfo("process_frame"));
	ClassDB::add_signal(tree_class, MethodInfo("physics_frame"));

// The macro turns the enumerator's own name into the script name, so the two cannot drift apart.
#define SCENE_TREE_CONSTANT(m_name) ClassDB::bind_integer_constant(tree_class, "GroupCallFlags", #m_name, m_name)
	SCENE_TREE_CONSTANT(GROUP_CALL_DEFAULT);
	SCENE_TREE_CONSTANT(GROUP_CALL_REVERSE);
	SCENE_TREE_CONSTANT(GROUP_CALL_DEFERRED);
	SCENE_TREE_CONSTANT(GROUP_CALL_UNIQUE);
#undef SCENE_TREE_CONSTANT
}
