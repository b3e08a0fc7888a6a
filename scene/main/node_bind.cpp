// Node's script interface: its naming settings, then its methods by name with their
// defaults, in the order scripts and tools list them, then its constants, signals and
// properties. Results of classes above Node (viewports, windows, the multiplayer API) are
// described by class name and handed over as plain objects.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

// The enum casts have to stand above _bind_methods, because bind_method instantiates its templates
// there on signatures that use these types, such as the process mode setter and getter. A bound
// method with a new enum type in its signature needs its own line here. DuplicateFlags has none,
// and the default of duplicate is turned into an int by hand.
VARIANT_ENUM_CAST(Node::ProcessMode);
VARIANT_ENUM_CAST(Node::InternalMode);
VARIANT_ENUM_CAST(Node::AutoTranslateMode);
VARIANT_ENUM_CAST(Node::PhysicsInterpolationMode);
VARIANT_ENUM_CAST(Node::ProcessThreadGroup);
// ProcessThreadMessages is a set of flags that can be joined, so it is cast as a bit field and not
// as an enum. Its constants are bound further down with a matching last argument of true; the two
// places have to agree.
VARIANT_BITFIELD_CAST(Node::ProcessThreadMessages);

// A result described as an object of the class the result type names.
template <typename T>
struct NodeScriptObjectBindType {
	// The variant type is OBJECT whatever T is, so the class can't be told from it; it reaches
	// scripts through get_info alone. T has to supply a static class_name and an object member.
	// The conversions here run outward only, to a Variant or a raw pointer, which makes such a
	// type usable as a result but not as a parameter.
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_info() { return method_bind_internal::object(T::class_name); }
	// The cast selects the Variant constructor that takes an object pointer, so the value handed
	// over is the object itself and not the small struct that carried it.
	static Variant to_variant(const T &p_value) { return Variant(static_cast<const Object *>(p_value.object)); }
	// Assigns over the target, so r_ret must point at a Variant that has already been constructed,
	// not at raw memory.
	static void to_validated(const T &p_value, Variant *r_ret) { *r_ret = to_variant(p_value); }
	// Here r_ret is storage for one Object pointer, not for a Variant. Just the pointer is copied:
	// this step takes no reference and does nothing to keep the object alive for the caller.
	static void to_ptr(const T &p_value, void *r_ret) { *static_cast<Object **>(r_ret) = p_value.object; }
};
// The specialisation has an empty body and inherits every member from the shared template. It has
// to be declared before anything instantiates BindType for this type, which is why it sits above
// _bind_methods.
template <>
struct BindType<NodeScriptViewport> : NodeScriptObjectBindType<NodeScriptViewport> {};
template <>
struct BindType<NodeScriptWindow> : NodeScriptObjectBindType<NodeScriptWindow> {};
// A further result type is added in the same way: a struct with class_name and object, then one
// empty specialisation like this one.
template <>
struct BindType<NodeScriptMultiplayerAPI> : NodeScriptObjectBindType<NodeScriptMultiplayerAPI> {};

namespace {
// The naming settings: an integer setting with an enum hint, default 0.
void node_define_naming_setting(const char *p_key, const char *p_hint) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// Without a ProjectSettings instance the setting is skipped and the caller carries on, so the
	// class can still be bound. Nothing here tries again later, so the settings object must exist
	// before binding if the naming settings are to be defined.
	if (settings == nullptr) {
		return;
	}
	// The stored value is a position in the comma-separated hint, counted from 0. The default 0
	// therefore means "None" for the separator and "PascalCase" for the casing, while 2 would mean
	// "Underscore" and "snake_case". Add new choices at the end, since reordering the hint changes
	// the meaning of values already saved in projects.
	settings->global_def_with_info(PropertyInfo(Variant::INT, p_key, PROPERTY_HINT_ENUM, p_hint), 0);
}
} // namespace

// Properties find their accessors by the script names given to bind_method, as plain strings the
// compiler can't check. Renaming a bound method means changing the add_property call that names it
// too. Each accessor is bound above the property that uses it, and new pairs should keep that
// order.
void Node::_bind_methods() {
	const StringName node_class = get_class_static();

	node_define_naming_setting("editor/naming/node_name_num_separator", "None,Space,Underscore,Dash");
	node_define_naming_setting("editor/naming/node_name_casing", "PascalCase,camelCase,snake_case");

	// A pointer to a static member function is an ordinary function pointer and carries no class
	// in its type, so the class is passed by name here.
	ClassDB::bind_static_method(node_class, "print_orphan_nodes", &Node::print_orphan_nodes);
	ClassDB::bind_method("add_sibling", &Node::add_sibling, false);
	ClassDB::bind_method("set_name", &Node::set_name);
	ClassDB::bind_method("get_name", &Node::get_name);
	// Values after the method pointer are defaults for the last parameters, in parameter order.
	// The two here let a script call add_child with the node alone, which then gives false and
	// INTERNAL_MODE_DISABLED.
	ClassDB::bind_method("add_child", &Node::add_child, false, INTERNAL_MODE_DISABLED);
	ClassDB::bind_method("remove_child", &Node::remove_child);
	ClassDB::bind_method("reparent", &Node::reparent, true);
	ClassDB::bind_method("get_child_count", &Node::get_child_count, false);
	ClassDB::bind_method("get_children", &Node::get_children, false);
	ClassDB::bind_method("get_child", &Node::get_child, false);
	ClassDB::bind_method("has_node", &Node::has_node);
	ClassDB::bind_method("get_node", &Node::get_node);
	ClassDB::bind_method("get_node_or_null", &Node::get_node_or_null);
	ClassDB::bind_method("get_parent", &Node::get_parent);
	ClassDB::bind_method("find_child", &Node::find_child, true, true);
	// Three defaults fill the last three parameters, so the first stays required: a call with one
	// argument runs with an empty String, true and true. The defaults are matched from the end, so
	// a parameter added to the C++ method shifts what they apply to.
	ClassDB::bind_method("find_children", &Node::find_children, String(), true, true);
	ClassDB::bind_method("find_parent", &Node::find_parent);
	ClassDB::bind_method("has_node_and_resource", &Node::has_node_and_resource);
	ClassDB::bind_method("get_node_and_resource", &Node::get_node_and_resource);
	ClassDB::bind_method("is_inside_tree", &Node::is_inside_tree);
	ClassDB::bind_method("is_part_of_edited_scene", &Node::is_part_of_edited_scene);
	ClassDB::bind_method("is_ancestor_of", &Node::is_ancestor_of);
	ClassDB::bind_method("is_greater_than", &Node::is_greater_than);
	ClassDB::bind_method("get_path", &Node::get_path);
	ClassDB::bind_method("get_path_to", &Node::get_path_to, false);
	ClassDB::bind_method("add_to_group", &Node::add_to_group, false);
	ClassDB::bind_method("remove_from_group", &Node::remove_from_group);
	ClassDB::bind_method("is_in_group", &Node::is_in_group);
	ClassDB::bind_method("move_child", &Node::move_child);
	// Scripts see get_groups, while the call lands in a separate binding method. The same split is
	// used below for get_window, get_last_exclusive_window, get_viewport and get_multiplayer; a
	// change to a C++ method of the plain name does not by itself change the signature bound here.
	ClassDB::bind_method("get_groups", &Node::_get_groups_bind);
	ClassDB::bind_method("set_owner", &Node::set_owner);
	ClassDB::bind_method("get_owner", &Node::get_owner);
	ClassDB::bind_method("get_index", &Node::get_index, false);
	ClassDB::bind_method("print_tree", &Node::print_tree);
	ClassDB::bind_method("print_tree_pretty", &Node::print_tree_pretty);
	ClassDB::bind_method("get_tree_string", &Node::get_tree_string);
	ClassDB::bind_method("get_tree_string_pretty", &Node::get_tree_string_pretty);
	ClassDB::bind_method("set_scene_file_path", &Node::set_scene_file_path);
	ClassDB::bind_method("get_scene_file_path", &Node::get_scene_file_path);
	ClassDB::bind_method("propagate_notification", &Node::propagate_notification);
	ClassDB::bind_method("propagate_call", &Node::propagate_call, Array(), false);
	ClassDB::bind_method("set_physics_process", &Node::set_physics_process);
	ClassDB::bind_method("get_physics_process_delta_time", &Node::get_physics_process_delta_time);
	ClassDB::bind_method("is_physics_processing", &Node::is_physics_processing);
	ClassDB::bind_method("get_process_delta_time", &Node::get_process_delta_time);
	ClassDB::bind_method("set_process", &Node::set_process);
	ClassDB::bind_method("set_process_priority", &Node::set_process_priority);
	ClassDB::bind_method("get_process_priority", &Node::get_process_priority);
	ClassDB::bind_method("set_physics_process_priority", &Node::set_physics_process_priority);
	ClassDB::bind_method("get_physics_process_priority", &Node::get_physics_process_priority);
	ClassDB::bind_method("is_processing", &Node::is_processing);
	ClassDB::bind_method("set_process_input", &Node::set_process_input);
	ClassDB::bind_method("is_processing_input", &Node::is_processing_input);
	ClassDB::bind_method("set_process_shortcut_input", &Node::set_process_shortcut_input);
	ClassDB::bind_method("is_processing_shortcut_input", &Node::is_processing_shortcut_input);
	ClassDB::bind_method("set_process_unhandled_input", &Node::set_process_unhandled_input);
	ClassDB::bind_method("is_processing_unhandled_input", &Node::is_processing_unhandled_input);
	ClassDB::bind_method("set_process_unhandled_key_input", &Node::set_process_unhandled_key_input);
	ClassDB::bind_method("is_processing_unhandled_key_input", &Node::is_processing_unhandled_key_input);
	ClassDB::bind_method("set_process_mode", &Node::set_process_mode);
	ClassDB::bind_method("get_process_mode", &Node::get_process_mode);
	ClassDB::bind_method("can_process", &Node::can_process);
	ClassDB::bind_method("set_process_thread_group", &Node::set_process_thread_group);
	ClassDB::bind_method("get_process_thread_group", &Node::get_process_thread_group);
	ClassDB::bind_method("set_process_thread_messages", &Node::set_process_thread_messages);
	ClassDB::bind_method("get_process_thread_messages", &Node::get_process_thread_messages);
	ClassDB::bind_method("set_process_thread_group_order", &Node::set_process_thread_group_order);
	ClassDB::bind_method("get_process_thread_group_order", &Node::get_process_thread_group_order);
	ClassDB::bind_method("set_display_folded", &Node::set_display_folded);
	ClassDB::bind_method("is_displayed_folded", &Node::is_displayed_folded);
	ClassDB::bind_method("set_process_internal", &Node::set_process_internal);
	ClassDB::bind_method("is_processing_internal", &Node::is_processing_internal);
	ClassDB::bind_method("set_physics_process_internal", &Node::set_physics_process_internal);
	ClassDB::bind_method("is_physics_processing_internal", &Node::is_physics_processing_internal);
	ClassDB::bind_method("set_physics_interpolation_mode", &Node::set_physics_interpolation_mode);
	ClassDB::bind_method("get_physics_interpolation_mode", &Node::get_physics_interpolation_mode);
	ClassDB::bind_method("is_physics_interpolated", &Node::is_physics_interpolated);
	ClassDB::bind_method("is_physics_interpolated_and_enabled", &Node::is_physics_interpolated_and_enabled);
	ClassDB::bind_method("reset_physics_interpolation", &Node::reset_physics_interpolation);
	ClassDB::bind_method("set_auto_translate_mode", &Node::set_auto_translate_mode);
	ClassDB::bind_method("get_auto_translate_mode", &Node::get_auto_translate_mode);
	ClassDB::bind_method("set_translation_domain_inherited", &Node::set_translation_domain_inherited);
	ClassDB::bind_method("get_window", &Node::_get_window_bind);
	ClassDB::bind_method("get_last_exclusive_window", &Node::_get_last_exclusive_window_bind);
	ClassDB::bind_method("get_tree", &Node::get_tree);
	// "create_tween" joins here once tweens exist.
	ClassDB::bind_method("duplicate", &Node::duplicate, int(DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANTIATION));
	ClassDB::bind_method("replace_by", &Node::replace_by, false);
	ClassDB::bind_method("set_scene_instance_load_placeholder", &Node::set_scene_instance_load_placeholder);
	ClassDB::bind_method("get_scene_instance_load_placeholder", &Node::get_scene_instance_load_placeholder);
	ClassDB::bind_method("set_editable_instance", &Node::set_editable_instance);
	ClassDB::bind_method("is_editable_instance", &Node::is_editable_instance);
	ClassDB::bind_method("get_viewport", &Node::_get_viewport_bind);
	ClassDB::bind_method("queue_free", &Node::queue_free);
	ClassDB::bind_method("request_ready", &Node::request_ready);
	ClassDB::bind_method("is_node_ready", &Node::is_node_ready);
	ClassDB::bind_method("set_multiplayer_authority", &Node::set_multiplayer_authority, true);
	ClassDB::bind_method("get_multiplayer_authority", &Node::get_multiplayer_authority);
	ClassDB::bind_method("is_multiplayer_authority", &Node::is_multiplayer_authority);
	ClassDB::bind_method("get_multiplayer", &Node::_get_multiplayer_bind);
	ClassDB::bind_method("rpc_config", &Node::rpc_config);
	ClassDB::bind_method("get_rpc_config", &Node::get_rpc_config);
	ClassDB::bind_method("set_editor_description", &Node::set_editor_description);
	ClassDB::bind_method("get_editor_description", &Node::get_editor_description);
	// Bound under names with a leading underscore so that the _import_path property below can
	// refer to them.
	ClassDB::bind_method("_set_import_path", &Node::_set_import_path);
	ClassDB::bind_method("_get_import_path", &Node::_get_import_path);
	ClassDB::bind_method("set_unique_name_in_owner", &Node::set_unique_name_in_owner);
	ClassDB::bind_method("is_unique_name_in_owner", &Node::is_unique_name_in_owner);
	ClassDB::bind_method("atr", &Node::atr, StringName());
	ClassDB::bind_method("atr_n", &Node::atr_n, StringName());

	// Storage without the editor flag means the path is saved with the node but not offered in the
	// inspector. Its place above the other add_property calls puts it first among the properties
	// added here.
	ClassDB::add_property(node_class, PropertyInfo(Variant::NODE_PATH, "_import_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_import_path", "_get_import_path");

	{
		// A vararg method receives a list of arguments, so its parameters can't be read from the
		// C++ signature. The MethodInfo names the fixed leading ones and whatever follows is
		// passed along: for rpc that is the method name, for rpc_id the peer and then the method
		// name. The empty Vector means no defaults.
		MethodInfo rpc_info("rpc", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc", &Node::_rpc_bind, rpc_info, Vector<Variant>(), true);
		MethodInfo rpc_id_info("rpc_id", PropertyInfo(Variant::INT, "peer_id"), PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_id", &Node::_rpc_id_bind, rpc_id_info, Vector<Variant>(), true);
	}
	ClassDB::bind_method("update_configuration_warnings", &Node::update_configuration_warnings);
	{
		// This description serves two methods, since both take a method name followed by free
		// arguments. It is kept in its own block so that the shared variable does not leak into
		// the rest of the function.
		MethodInfo info("call_deferred_thread_group", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred_thread_group", &Node::_call_deferred_thread_group_bind, info, Vector<Variant>(), false);
		ClassDB::bind_method("set_deferred_thread_group", &Node::set_deferred_thread_group);
		ClassDB::bind_method("notify_deferred_thread_group", &Node::notify_deferred_thread_group);
		// Only the name differs for the second method. The name is also passed to
		// bind_vararg_method separately, so both have to be changed together or the description
		// would still carry the first method's name.
		info.name = "call_thread_safe";
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_thread_safe", &Node::_call_thread_safe_bind, info, Vector<Variant>(), false);
		ClassDB::bind_method("set_thread_safe", &Node::set_thread_safe);
		ClassDB::bind_method("notify_thread_safe", &Node::notify_thread_safe);
	}

// Turns the identifier itself into the script name, so name and value can't drift apart:
// VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_READY) passes "NOTIFICATION_READY" and
// NOTIFICATION_READY. It relies on the local node_class and on Node's scope to find the constant,
// so it works only inside this function and is undefined after the last use.
#define VEXON_NODE_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(node_class, m_enum, #m_name, m_name)
	// The notifications are bound with no enum name, which makes them plain integer constants of
	// the class and not members of a named enum.
	const StringName no_enum;
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_ENTER_TREE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_EXIT_TREE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_MOVED_IN_PARENT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_READY);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_PAUSED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_UNPAUSED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_PHYSICS_PROCESS);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_PROCESS);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_PARENTED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_UNPARENTED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_SCENE_INSTANTIATED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_DRAG_BEGIN);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_DRAG_END);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_PATH_RENAMED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_CHILD_ORDER_CHANGED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_INTERNAL_PROCESS);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_POST_ENTER_TREE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_DISABLED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_ENABLED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_EDITOR_PRE_SAVE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_EDITOR_POST_SAVE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_MOUSE_ENTER);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_MOUSE_EXIT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_WINDOW_FOCUS_IN);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_CLOSE_REQUEST);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_GO_BACK_REQUEST);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_SIZE_CHANGED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_DPI_CHANGE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_VP_MOUSE_ENTER);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_VP_MOUSE_EXIT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_OS_MEMORY_WARNING);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_TRANSLATION_CHANGED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_WM_ABOUT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_CRASH);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_OS_IME_UPDATE);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_APPLICATION_RESUMED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_APPLICATION_PAUSED);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_APPLICATION_FOCUS_IN);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_APPLICATION_FOCUS_OUT);
	VEXON_NODE_CONSTANT(no_enum, NOTIFICATION_TEXT_SERVER_CHANGED);

	// The string has to match the C++ enum's own name, so that constants and the methods using
	// Node::ProcessMode refer to the same enum. The same holds for the other enum names below.
	const StringName process_mode_enum = "ProcessMode";
	VEXON_NODE_CONSTANT(process_mode_enum, PROCESS_MODE_INHERIT);
	VEXON_NODE_CONSTANT(process_mode_enum, PROCESS_MODE_PAUSABLE);
	VEXON_NODE_CONSTANT(process_mode_enum, PROCESS_MODE_WHEN_PAUSED);
	VEXON_NODE_CONSTANT(process_mode_enum, PROCESS_MODE_ALWAYS);
	VEXON_NODE_CONSTANT(process_mode_enum, PROCESS_MODE_DISABLED);
	const StringName thread_group_enum = "ProcessThreadGroup";
	VEXON_NODE_CONSTANT(thread_group_enum, PROCESS_THREAD_GROUP_INHERIT);
	VEXON_NODE_CONSTANT(thread_group_enum, PROCESS_THREAD_GROUP_MAIN_THREAD);
	VEXON_NODE_CONSTANT(thread_group_enum, PROCESS_THREAD_GROUP_SUB_THREAD);
	// Written out in full because the macro has no place for the final true, which marks the
	// constant as part of a bit field.
	ClassDB::bind_integer_constant(node_class, "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES", FLAG_PROCESS_THREAD_MESSAGES, true);
	ClassDB::bind_integer_constant(node_class, "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_PHYSICS", FLAG_PROCESS_THREAD_MESSAGES_PHYSICS, true);
	ClassDB::bind_integer_constant(node_class, "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_ALL", FLAG_PROCESS_THREAD_MESSAGES_ALL, true);
	const StringName interpolation_enum = "PhysicsInterpolationMode";
	VEXON_NODE_CONSTANT(interpolation_enum, PHYSICS_INTERPOLATION_MODE_INHERIT);
	VEXON_NODE_CONSTANT(interpolation_enum, PHYSICS_INTERPOLATION_MODE_ON);
	VEXON_NODE_CONSTANT(interpolation_enum, PHYSICS_INTERPOLATION_MODE_OFF);
	// These are bound as ordinary enum constants, though they are meant to be joined with |, as
	// the default of duplicate does with all four. A script gets that same default when it leaves
	// the argument out.
	const StringName duplicate_enum = "DuplicateFlags";
	VEXON_NODE_CONSTANT(duplicate_enum, DUPLICATE_SIGNALS);
	VEXON_NODE_CONSTANT(duplicate_enum, DUPLICATE_GROUPS);
	VEXON_NODE_CONSTANT(duplicate_enum, DUPLICATE_SCRIPTS);
	VEXON_NODE_CONSTANT(duplicate_enum, DUPLICATE_USE_INSTANTIATION);
	const StringName internal_enum = "InternalMode";
	VEXON_NODE_CONSTANT(internal_enum, INTERNAL_MODE_DISABLED);
	VEXON_NODE_CONSTANT(internal_enum, INTERNAL_MODE_FRONT);
	VEXON_NODE_CONSTANT(internal_enum, INTERNAL_MODE_BACK);
	const StringName auto_translate_enum = "AutoTranslateMode";
	VEXON_NODE_CONSTANT(auto_translate_enum, AUTO_TRANSLATE_MODE_INHERIT);
	VEXON_NODE_CONSTANT(auto_translate_enum, AUTO_TRANSLATE_MODE_ALWAYS);
	VEXON_NODE_CONSTANT(auto_translate_enum, AUTO_TRANSLATE_MODE_DISABLED);
#undef VEXON_NODE_CONSTANT

	ClassDB::add_signal(node_class, MethodInfo("ready"));
	ClassDB::add_signal(node_class, MethodInfo("renamed"));
	ClassDB::add_signal(node_class, MethodInfo("tree_entered"));
	ClassDB::add_signal(node_class, MethodInfo("tree_exiting"));
	ClassDB::add_signal(node_class, MethodInfo("tree_exited"));
	// The sixth PropertyInfo argument names the class of the object, so tools can show the
	// signal's argument as a Node and not as a bare Object. The hint and usage before it are
	// written out just to reach that position.
	ClassDB::add_signal(node_class, MethodInfo("child_entered_tree", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("child_exiting_tree", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("child_order_changed"));
	ClassDB::add_signal(node_class, MethodInfo("replacing_by", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("editor_description_changed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node")));
	ClassDB::add_signal(node_class, MethodInfo("editor_state_changed"));

	// With no usage flags a property can be read and set from scripts by name, yet is neither
	// saved as a property nor shown in the inspector. The scene file path, owner and multiplayer
	// entries below work the same way.
	ClassDB::add_property(node_class, PropertyInfo(Variant::STRING_NAME, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_name", "get_name");
	// Storage alone: the flag is saved with the scene but does not appear as an inspector field.
	ClassDB::add_property(node_class, PropertyInfo(Variant::BOOL, "unique_name_in_owner", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_unique_name_in_owner", "is_unique_name_in_owner");
	ClassDB::add_property(node_class, PropertyInfo(Variant::STRING, "scene_file_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_file_path", "get_scene_file_path");
	ClassDB::add_property(node_class, PropertyInfo(Variant::OBJECT, "owner", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_owner", "get_owner");
	// The empty setter name makes the property read-only. The getter is given by its script name,
	// get_multiplayer, and not by that of the C++ binding method behind it.
	ClassDB::add_property(node_class, PropertyInfo(Variant::OBJECT, "multiplayer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerAPI", PROPERTY_USAGE_NONE), "", "get_multiplayer");

	// A group takes in the properties added after it whose names start with the prefix, and the
	// inspector drops the prefix from their labels. The order of the calls therefore matters: a
	// property added above this line stays outside the group.
	ClassDB::add_property_group(node_class, "Process", "process_");
	// The labels have no explicit numbers, so they count from 0: Inherit 0, Pausable 1, When
	// Paused 2, Always 3, Disabled 4. They must follow the values of ProcessMode, or the inspector
	// would set a different mode from the one it shows.
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Inherit,Pausable,When Paused,Always,Disabled"), "set_process_mode", "get_process_mode");
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_priority"), "set_process_priority", "get_process_priority");
	// The property name puts process_ first so that it matches the group prefix, while its
	// accessors say physics_process. Scripts thus see two word orders for one value.
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_physics_priority"), "set_physics_process_priority", "get_physics_process_priority");
	// The subgroup prefix has no trailing underscore. It matches the three process_thread
	// properties below but not process_mode or the priorities, which stay directly in the group.
	ClassDB::add_property_subgroup(node_class, "Thread Group", "process_thread");
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_thread_group", PROPERTY_HINT_ENUM, "Inherit,Main Thread,Sub Thread"), "set_process_thread_group", "get_process_thread_group");
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_thread_group_order"), "set_process_thread_group_order", "get_process_thread_group_order");
	// Flag labels stand for successive bits: Process is 1, Physics Process is 2, and ticking both
	// stores 3. The combined constant needs no label of its own.
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "process_thread_messages", PROPERTY_HINT_FLAGS, "Process,Physics Process"), "set_process_thread_messages", "get_process_thread_messages");

	// Starting a new group ends the one before it, along with its subgroup.
	ClassDB::add_property_group(node_class, "Physics Interpolation", "physics_interpolation_");
	// Positions again serve as values, Inherit 0, On 1 and Off 2, and must stay in step with
	// PhysicsInterpolationMode.
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "physics_interpolation_mode", PROPERTY_HINT_ENUM, "Inherit,On,Off"), "set_physics_interpolation_mode", "get_physics_interpolation_mode");

	ClassDB::add_property_group(node_class, "Auto Translate", "auto_translate_");
	// Here Inherit is 0, Always 1 and Disabled 2, so a mode added to AutoTranslateMode needs its
	// label at the matching position.
	ClassDB::add_property(node_class, PropertyInfo(Variant::INT, "auto_translate_mode", PROPERTY_HINT_ENUM, "Inherit,Always,Disabled"), "set_auto_translate_mode", "get_auto_translate_mode");

	ClassDB::add_property_group(node_class, "Editor Description", "editor_");
	// No usage is given, so the default applies and the text is both saved and shown, in a
	// multi-line field.
	ClassDB::add_property(node_class, PropertyInfo(Variant::STRING, "editor_description", PROPERTY_HINT_MULTILINE_TEXT), "set_editor_description", "get_editor_description");
}
