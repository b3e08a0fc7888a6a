// Node's script interface: what scripts can reach by name, in the order tools list it, with
// the arguments, defaults and kinds that compiled scripts rely on.

#include "scene/main/node.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

using NodeBindTest = NodeTreeTest;

namespace {
// One registered method: its fixed arguments, how many of the last ones have defaults, its
// kind ('c' const, 's' static, 'v' vararg, '-' plain) and its result type (NIL: none, or any
// value for the vararg ones and get_rpc_config).
struct NodeBindMethodRow {
	const char *name;
	// For vararg methods this counts just the fixed leading arguments: 1 for "rpc" and 2 for
	// "rpc_id".
	int32_t arguments;
	// Defaults fill from the end. "add_child" with 3 arguments and 2 defaults can be called with
	// the node alone.
	int32_t defaults;
	char kind;
	// NIL cannot tell "returns nothing" from "returns any value", which is why get_rpc_config gets
	// a special case in the checks.
	Variant::Type result;
};
} // namespace

// Checks the table in two passes: first the names as one ordered list, then each method's
// signature looked up by name. A newly bound method needs a row at its place in the registration
// order.
TEST_F(NodeBindTest, MethodsAreRegisteredInOrderWithTheirSignatures) {
	// "create_tween" comes between get_tree and duplicate once tweens exist.
	const NodeBindMethodRow rows[] = {
		{ "print_orphan_nodes", 0, 0, 's', Variant::NIL },
		{ "add_sibling", 2, 1, '-', Variant::NIL },
		{ "set_name", 1, 0, '-', Variant::NIL },
		{ "get_name", 0, 0, 'c', Variant::STRING_NAME },
		{ "add_child", 3, 2, '-', Variant::NIL },
		{ "remove_child", 1, 0, '-', Variant::NIL },
		{ "reparent", 2, 1, '-', Variant::NIL },
		{ "get_child_count", 1, 1, 'c', Variant::INT },
		{ "get_children", 1, 1, 'c', Variant::ARRAY },
		{ "get_child", 2, 1, 'c', Variant::OBJECT },
		{ "has_node", 1, 0, 'c', Variant::BOOL },
		{ "get_node", 1, 0, 'c', Variant::OBJECT },
		{ "get_node_or_null", 1, 0, 'c', Variant::OBJECT },
		{ "get_parent", 0, 0, 'c', Variant::OBJECT },
		{ "find_child", 3, 2, 'c', Variant::OBJECT },
		{ "find_children", 4, 3, 'c', Variant::ARRAY },
		{ "find_parent", 1, 0, 'c', Variant::OBJECT },
		{ "has_node_and_resource", 1, 0, 'c', Variant::BOOL },
		{ "get_node_and_resource", 1, 0, '-', Variant::ARRAY },
		{ "is_inside_tree", 0, 0, 'c', Variant::BOOL },
		{ "is_part_of_edited_scene", 0, 0, 'c', Variant::BOOL },
		{ "is_ancestor_of", 1, 0, 'c', Variant::BOOL },
		{ "is_greater_than", 1, 0, 'c', Variant::BOOL },
		{ "get_path", 0, 0, 'c', Variant::NODE_PATH },
		{ "get_path_to", 2, 1, 'c', Variant::NODE_PATH },
		{ "add_to_group", 2, 1, '-', Variant::NIL },
		{ "remove_from_group", 1, 0, '-', Variant::NIL },
		{ "is_in_group", 1, 0, 'c', Variant::BOOL },
		{ "move_child", 2, 0, '-', Variant::NIL },
		{ "get_groups", 0, 0, 'c', Variant::ARRAY },
		{ "set_owner", 1, 0, '-', Variant::NIL },
		{ "get_owner", 0, 0, 'c', Variant::OBJECT },
		{ "get_index", 1, 1, 'c', Variant::INT },
		{ "print_tree", 0, 0, '-', Variant::NIL },
		{ "print_tree_pretty", 0, 0, '-', Variant::NIL },
		{ "get_tree_string", 0, 0, '-', Variant::STRING },
		{ "get_tree_string_pretty", 0, 0, '-', Variant::STRING },
		{ "set_scene_file_path", 1, 0, '-', Variant::NIL },
		{ "get_scene_file_path", 0, 0, 'c', Variant::STRING },
		{ "propagate_notification", 1, 0, '-', Variant::NIL },
		{ "propagate_call", 3, 2, '-', Variant::NIL },
		{ "set_physics_process", 1, 0, '-', Variant::NIL },
		{ "get_physics_process_delta_time", 0, 0, 'c', Variant::FLOAT },
		{ "is_physics_processing", 0, 0, 'c', Variant::BOOL },
		{ "get_process_delta_time", 0, 0, 'c', Variant::FLOAT },
		{ "set_process", 1, 0, '-', Variant::NIL },
		{ "set_process_priority", 1, 0, '-', Variant::NIL },
		{ "get_process_priority", 0, 0, 'c', Variant::INT },
		{ "set_physics_process_priority", 1, 0, '-', Variant::NIL },
		{ "get_physics_process_priority", 0, 0, 'c', Variant::INT },
		{ "is_processing", 0, 0, 'c', Variant::BOOL },
		{ "set_process_input", 1, 0, '-', Variant::NIL },
		{ "is_processing_input", 0, 0, 'c', Variant::BOOL },
		{ "set_process_shortcut_input", 1, 0, '-', Variant::NIL },
		{ "is_processing_shortcut_input", 0, 0, 'c', Variant::BOOL },
		{ "set_process_unhandled_input", 1, 0, '-', Variant::NIL },
		{ "is_processing_unhandled_input", 0, 0, 'c', Variant::BOOL },
		{ "set_process_unhandled_key_input", 1, 0, '-', Variant::NIL },
		{ "is_processing_unhandled_key_input", 0, 0, 'c', Variant::BOOL },
		{ "set_process_mode", 1, 0, '-', Variant::NIL },
		{ "get_process_mode", 0, 0, 'c', Variant::INT },
		{ "can_process", 0, 0, 'c', Variant::BOOL },
		{ "set_process_thread_group", 1, 0, '-', Variant::NIL },
		{ "get_process_thread_group", 0, 0, 'c', Variant::INT },
		{ "set_process_thread_messages", 1, 0, '-', Variant::NIL },
		{ "get_process_thread_messages", 0, 0, 'c', Variant::INT },
		{ "set_process_thread_group_order", 1, 0, '-', Variant::NIL },
		{ "get_process_thread_group_order", 0, 0, 'c', Variant::INT },
		{ "set_display_folded", 1, 0, '-', Variant::NIL },
		{ "is_displayed_folded", 0, 0, 'c', Variant::BOOL },
		{ "set_process_internal", 1, 0, '-', Variant::NIL },
		{ "is_processing_internal", 0, 0, 'c', Variant::BOOL },
		{ "set_physics_process_internal", 1, 0, '-', Variant::NIL },
		{ "is_physics_processing_internal", 0, 0, 'c', Variant::BOOL },
		{ "set_physics_interpolation_mode", 1, 0, '-', Variant::NIL },
		{ "get_physics_interpolation_mode", 0, 0, 'c', Variant::INT },
		{ "is_physics_interpolated", 0, 0, 'c', Variant::BOOL },
		{ "is_physics_interpolated_and_enabled", 0, 0, 'c', Variant::BOOL },
		{ "reset_physics_interpolation", 0, 0, '-', Variant::NIL },
		{ "set_auto_translate_mode", 1, 0, '-', Variant::NIL },
		{ "get_auto_translate_mode", 0, 0, 'c', Variant::INT },
		{ "set_translation_domain_inherited", 0, 0, '-', Variant::NIL },
		{ "get_window", 0, 0, 'c', Variant::OBJECT },
		{ "get_last_exclusive_window", 0, 0, 'c', Variant::OBJECT },
		{ "get_tree", 0, 0, 'c', Variant::OBJECT },
		{ "duplicate", 1, 1, 'c', Variant::OBJECT },
		{ "replace_by", 2, 1, '-', Variant::NIL },
		{ "set_scene_instance_load_placeholder", 1, 0, '-', Variant::NIL },
		{ "get_scene_instance_load_placeholder", 0, 0, 'c', Variant::BOOL },
		{ "set_editable_instance", 2, 0, '-', Variant::NIL },
		{ "is_editable_instance", 1, 0, 'c', Variant::BOOL },
		{ "get_viewport", 0, 0, 'c', Variant::OBJECT },
		{ "queue_free", 0, 0, '-', Variant::NIL },
		{ "request_ready", 0, 0, '-', Variant::NIL },
		{ "is_node_ready", 0, 0, 'c', Variant::BOOL },
		{ "set_multiplayer_authority", 2, 1, '-', Variant::NIL },
		{ "get_multiplayer_authority", 0, 0, 'c', Variant::INT },
		{ "is_multiplayer_authority", 0, 0, 'c', Variant::BOOL },
		{ "get_multiplayer", 0, 0, 'c', Variant::OBJECT },
		{ "rpc_config", 2, 0, '-', Variant::NIL },
		{ "get_rpc_config", 0, 0, 'c', Variant::NIL },
		{ "set_editor_description", 1, 0, '-', Variant::NIL },
		{ "get_editor_description", 0, 0, 'c', Variant::STRING },
		{ "_set_import_path", 1, 0, '-', Variant::NIL },
		{ "_get_import_path", 0, 0, 'c', Variant::NODE_PATH },
		{ "set_unique_name_in_owner", 1, 0, '-', Variant::NIL },
		{ "is_unique_name_in_owner", 0, 0, 'c', Variant::BOOL },
		{ "atr", 2, 1, 'c', Variant::STRING },
		{ "atr_n", 4, 1, 'c', Variant::STRING },
		{ "rpc", 1, 0, 'v', Variant::NIL },
		{ "rpc_id", 2, 0, 'v', Variant::NIL },
		{ "update_configuration_warnings", 0, 0, '-', Variant::NIL },
		{ "call_deferred_thread_group", 1, 0, 'v', Variant::NIL },
		{ "set_deferred_thread_group", 2, 0, '-', Variant::NIL },
		{ "notify_deferred_thread_group", 1, 0, '-', Variant::NIL },
		{ "call_thread_safe", 1, 0, 'v', Variant::NIL },
		{ "set_thread_safe", 2, 0, '-', Variant::NIL },
		{ "notify_thread_safe", 1, 0, '-', Variant::NIL },
	};
	List<MethodInfo> registered;
	// The last argument keeps inherited methods out, so the list holds what Node itself registers.
	ClassDB::get_method_list("Node", &registered, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : registered) {
		names.push_back(String(info.name).utf8().get_data());
	}
	std::vector<std::string> expected;
	for (const NodeBindMethodRow &row : rows) {
		expected.push_back(row.name);
	}
	// Comparing whole lists catches a missing, extra or misplaced method, and the failure message
	// shows both lists.
	EXPECT_EQ(names, expected);

	for (const NodeBindMethodRow &row : rows) {
		// Adds the method's name to any failure in this pass, as the expectations alone would not
		// say which row failed.
		SCOPED_TRACE(row.name);
		MethodBind *bind = ClassDB::get_method("Node", row.name);
		// The checks below dereference the bind, so a missing method has to end the test here.
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), row.arguments);
		EXPECT_EQ(bind->get_default_argument_count(), row.defaults);
		// The three kind checks exclude each other: a row marked 'c' must also be neither static
		// nor vararg, and a '-' row must be none of the three.
		EXPECT_EQ(bind->is_const(), row.kind == 'c');
		EXPECT_EQ(bind->is_static(), row.kind == 's');
		EXPECT_EQ(bind->is_vararg(), row.kind == 'v');
		// The table records NIL for vararg methods whatever they return, so their result is not
		// compared.
		if (row.kind != 'v') {
			// get_rpc_config returns a plain Variant: it has a return value although its type
			// reads NIL. For the other rows NIL means no return at all.
			EXPECT_EQ(bind->has_return(), row.result != Variant::NIL || String(row.name) == "get_rpc_config");
			EXPECT_EQ(bind->get_return_info().type, row.result);
		}
	}
	// Results of classes above Node name their class.
	EXPECT_EQ(ClassDB::get_method("Node", "get_window")->get_return_info().class_name, StringName("Window"));
	// The table can only say OBJECT for these results; the class name is what tells tools which
	// kind of object to expect.
	EXPECT_EQ(ClassDB::get_method("Node", "get_viewport")->get_return_info().class_name, StringName("Viewport"));
	EXPECT_EQ(ClassDB::get_method("Node", "get_multiplayer")->get_return_info().class_name, StringName("MultiplayerAPI"));
}

// Calls go through callv with short argument arrays, so that the registered defaults are used and
// not the ones in the C++ declarations.
TEST_F(NodeBindTest, DefaultsFillTheArgumentsScriptsLeaveOut) {
	Node *parent = make("P", root);
	Node *child = make("C");
	Node *internal = make("I");
	// An internal child at the back makes the include-internal defaults visible: it counts only
	// when internal children are asked for.
	parent->add_child(internal, false, Node::INTERNAL_MODE_BACK);
	Array args;
	args.push_back(child);
	// Just the node is passed; the internal mode left out must come out as disabled, making this
	// an ordinary child.
	parent->callv("add_child", args);
	EXPECT_EQ(child->get_internal_mode(), Node::INTERNAL_MODE_DISABLED);
	// The parent has two children, but by default the internal one is left out, so the count is 1.
	EXPECT_EQ(parent->callv("get_child_count", Array()).operator int64_t(), 1);
	args.clear();
	args.push_back(-1);
	// Index -1 counts from the end. Without internal children the last one is C; with true added
	// as the second argument it is I, which sits at the back.
	EXPECT_EQ(parent->callv("get_child", args).operator Object *(), child);
	args.push_back(true);
	EXPECT_EQ(parent->callv("get_child", args).operator Object *(), internal);

	Node *grandchild = make("G", child);
	// Gives the branch a known authority of 1, so that the 7 read below can come only from the
	// recursive call on the parent.
	child->set_multiplayer_authority(1);
	args.clear();
	args.push_back(7);
	// With the second argument left out the call is recursive, so 7 passes through C down to G.
	parent->callv("set_multiplayer_authority", args);
	EXPECT_EQ(grandchild->get_multiplayer_authority(), 7);
	args.push_back(false);
	parent->callv("set_multiplayer_authority", args);
	args.clear();
	args.push_back(9);
	args.push_back(false);
	// With false given, only the parent changes to 9, and the grandchild keeps the 7 from the
	// recursive call.
	parent->callv("set_multiplayer_authority", args);
	EXPECT_EQ(parent->get_multiplayer_authority(), 9);
	EXPECT_EQ(grandchild->get_multiplayer_authority(), 7);

	EXPECT_EQ(parent->callv("_get_import_path", Array()).operator NodePath(), NodePath());
	EXPECT_FALSE(parent->callv("is_part_of_edited_scene", Array()).operator bool());
	args.clear();
	args.push_back("Hello");
	// The context argument is left out, and with no translation to apply the message comes back as
	// it was given.
	EXPECT_EQ(parent->callv("atr", args).operator String(), String("Hello"));

	// Added as "b" then "a", so that a sorted result would differ from one in the order of
	// joining, which is what is expected.
	child->add_to_group("b");
	child->add_to_group("a");
	const Array groups = child->callv("get_groups", Array());
	// The groups are indexed next, so a wrong size stops the test.
	ASSERT_EQ(groups.size(), 2);
	EXPECT_EQ(groups[0].operator StringName(), StringName("b"));
	EXPECT_EQ(groups[1].operator StringName(), StringName("a"));
}

TEST_F(NodeBindTest, VarargMethodsCheckTheirFixedArguments) {
	Node *node = make("N", root);
	// One call with the error report and the return value it should give. The two are separate: a
	// call can be well formed and still return an error code.
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		// Zero-based index of the argument at fault; the rows with too few arguments have 0 here.
		int32_t argument;
		// Its meaning depends on the error: the least number of arguments when there are too few,
		// or the wanted Variant type when one has the wrong type.
		int32_t expected;
		Variant result;
	};
	// The count is checked before the types: "rpc_id" with just "m" reports too few arguments, not
	// a bad id. With two arguments the first wrong one is reported, so { "m", "m" } names argument
	// 0 and { 2, 2 } names argument 1. A well-formed "rpc" of "m" passes the check and returns
	// ERR_UNCONFIGURED, as nothing configured that method.
	const Case cases[] = {
		{ "call_thread_safe", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1, Variant() },
		{ "call_thread_safe", { 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME, Variant() },
		{ "call_deferred_thread_group", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1, Variant() },
		{ "rpc", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1, int64_t(ERR_INVALID_PARAMETER) },
		{ "rpc", { 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME, int64_t(ERR_INVALID_PARAMETER) },
		{ "rpc", { "m" }, Callable::CallError::CALL_OK, 0, 0, int64_t(ERR_UNCONFIGURED) },
		{ "rpc_id", { "m" }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2, int64_t(ERR_INVALID_PARAMETER) },
		{ "rpc_id", { "m", "m" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT, int64_t(ERR_INVALID_PARAMETER) },
		{ "rpc_id", { 2, 2 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::STRING_NAME, int64_t(ERR_INVALID_PARAMETER) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		std::vector<const Variant *> pointers;
		// Taken by reference on purpose: the pointers must refer to the values in the table, as
		// the address of a loop copy would be dead by the time of the call.
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		Callable::CallError error;
		const Variant result = node->callp(c.method, pointers.data(), int32_t(pointers.size()), error);
		EXPECT_EQ(error.error, c.error);
		// After a successful call the argument and expected fields carry no meaning, so they are
		// compared only for errors.
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(error.argument, c.argument);
			EXPECT_EQ(error.expected, c.expected);
		}
		// The return value is checked on failure too: the rpc methods give an error code, the
		// others an empty Variant.
		EXPECT_EQ(result, c.result);
	}
	// A name given as String is taken like a StringName.
	const Variant method = String("set_name");
	const Variant name = "Renamed";
	// The first value names the method to call and the rest are handed on to it, so this amounts
	// to set_name("Renamed").
	const Variant *args[2] = { &method, &name };
	Callable::CallError error;
	// The rename is visible right after the call, so here it runs at once and is not deferred.
	node->callp("call_thread_safe", args, 2, error);
	EXPECT_EQ(node->get_name(), StringName("Renamed"));
}

// Order matters as well as presence. Constants are checked at sampled positions, while signals and
// properties are compared as complete lists.
TEST_F(NodeBindTest, ConstantsSignalsAndPropertiesAreRegisteredInOrder) {
	List<String> constants;
	ClassDB::get_integer_constant_list("Node", &constants, true);
	std::vector<std::string> constant_names;
	for (const String &name : constants) {
		constant_names.push_back(name.utf8().get_data());
	}
	// Guards the indexing below, whose highest position is 66, and catches a constant added or
	// removed anywhere, even between the sampled ones.
	ASSERT_EQ(constant_names.size(), 67u);
	struct Constant {
		// Position in registration order, counted from zero across all enums together.
		int index;
		const char *name;
		int64_t value;
		// Empty for constants that belong to no enum, such as the notifications.
		const char *enum_name;
	};
	// The samples sit mostly at the edges of groups, so an insertion shifts what follows: one more
	// notification would move PROCESS_MODE_INHERIT from 43 to 44.
	const Constant checked[] = {
		{ 0, "NOTIFICATION_ENTER_TREE", 10, "" },
		{ 18, "NOTIFICATION_DISABLED", 28, "" },
		{ 20, "NOTIFICATION_RESET_PHYSICS_INTERPOLATION", 2001, "" },
		{ 21, "NOTIFICATION_EDITOR_PRE_SAVE", 9001, "" },
		{ 23, "NOTIFICATION_WM_MOUSE_ENTER", 1002, "" },
		{ 33, "NOTIFICATION_OS_MEMORY_WARNING", 2009, "" },
		{ 42, "NOTIFICATION_TEXT_SERVER_CHANGED", 2018, "" },
		{ 43, "PROCESS_MODE_INHERIT", 0, "ProcessMode" },
		{ 48, "PROCESS_THREAD_GROUP_INHERIT", 0, "ProcessThreadGroup" },
		{ 53, "FLAG_PROCESS_THREAD_MESSAGES_ALL", 3, "ProcessThreadMessages" },
		{ 54, "PHYSICS_INTERPOLATION_MODE_INHERIT", 0, "PhysicsInterpolationMode" },
		{ 60, "DUPLICATE_USE_INSTANTIATION", 8, "DuplicateFlags" },
		{ 61, "INTERNAL_MODE_DISABLED", 0, "InternalMode" },
		{ 66, "AUTO_TRANSLATE_MODE_DISABLED", 2, "AutoTranslateMode" },
	};
	for (const Constant &constant : checked) {
		SCOPED_TRACE(constant.name);
		EXPECT_EQ(constant_names[constant.index], constant.name);
		// Starts false, so the lookup itself has to report success; a value of 0 alone could also
		// mean that the name is unknown.
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Node", constant.name, &found), constant.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("Node", constant.name, true), StringName(constant.enum_name));
	}
	// ProcessThreadMessages is registered as a bit field, whose values may be combined, and
	// DuplicateFlags as an ordinary enum; tools can tell the two apart.
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Node", "ProcessThreadMessages", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Node", "DuplicateFlags", true));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("Node", &signals, true);
	std::vector<std::string> signal_names;
	for (const MethodInfo &info : signals) {
		signal_names.push_back(String(info.name).utf8().get_data());
	}
	EXPECT_EQ(signal_names, (std::vector<std::string>{ "ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree", "child_exiting_tree", "child_order_changed", "replacing_by", "editor_description_changed", "editor_state_changed" }));

	struct Property {
		const char *name;
		// Wider than the unsigned 32-bit usage flags, so that -1 can never equal a real
		// combination of them.
		int64_t usage; // -1: a group or subgroup entry.
		// Empty where the property has no setter, as for "multiplayer"; not compared for group
		// entries.
		const char *setter;
	};
	// Group entries share the list with the properties and apply to those that follow, so moving a
	// row across one would change where it is shown.
	const Property properties[] = {
		{ "_import_path", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL, "_set_import_path" },
		{ "name", PROPERTY_USAGE_NONE, "set_name" },
		{ "unique_name_in_owner", PROPERTY_USAGE_STORAGE, "set_unique_name_in_owner" },
		{ "scene_file_path", PROPERTY_USAGE_NONE, "set_scene_file_path" },
		{ "owner", PROPERTY_USAGE_NONE, "set_owner" },
		{ "multiplayer", PROPERTY_USAGE_NONE, "" },
		{ "Process", -1, "" },
		{ "process_mode", PROPERTY_USAGE_DEFAULT, "set_process_mode" },
		{ "process_priority", PROPERTY_USAGE_DEFAULT, "set_process_priority" },
		{ "process_physics_priority", PROPERTY_USAGE_DEFAULT, "set_physics_process_priority" },
		{ "Thread Group", -1, "" },
		{ "process_thread_group", PROPERTY_USAGE_DEFAULT, "set_process_thread_group" },
		{ "process_thread_group_order", PROPERTY_USAGE_DEFAULT, "set_process_thread_group_order" },
		{ "process_thread_messages", PROPERTY_USAGE_DEFAULT, "set_process_thread_messages" },
		{ "Physics Interpolation", -1, "" },
		{ "physics_interpolation_mode", PROPERTY_USAGE_DEFAULT, "set_physics_interpolation_mode" },
		{ "Auto Translate", -1, "" },
		{ "auto_translate_mode", PROPERTY_USAGE_DEFAULT, "set_auto_translate_mode" },
		{ "Editor Description", -1, "" },
		{ "editor_description", PROPERTY_USAGE_DEFAULT, "set_editor_description" },
	};
	List<PropertyInfo> registered;
	ClassDB::get_property_list("Node", &registered, true);
	std::vector<std::string> registered_names;
	for (const PropertyInfo &info : registered) {
		registered_names.push_back(String(info.name).utf8().get_data());
	}
	std::vector<std::string> expected_names;
	for (const Property &property : properties) {
		expected_names.push_back(property.name);
	}
	EXPECT_EQ(registered_names, expected_names);
	for (const Property &property : properties) {
		SCOPED_TRACE(property.name);
		// For a group only the name and place matter, and the list comparison has covered both.
		if (property.usage < 0) {
			continue;
		}
		// A name that is not found makes no expectation here; the comparison of the name lists
		// reports it.
		for (const PropertyInfo &info : registered) {
			if (info.name == property.name) {
				EXPECT_EQ(int64_t(info.usage), property.usage);
			}
		}
		EXPECT_EQ(ClassDB::get_property_setter("Node", property.name), StringName(property.setter));
	}
	// "multiplayer" has no setter: it can only be read.
	Node *node = make("N", root);
	// Starts true, so that the refused write has to clear it.
	bool valid = true;
	node->set("multiplayer", Variant(), &valid);
	EXPECT_FALSE(valid);
	// Reading is still allowed and gives a null object in this setup.
	EXPECT_EQ(node->get("multiplayer").operator Object *(), nullptr);
}

// Checks presence without order or completeness, so a failure here means that something scripts
// use is gone, not just moved.
TEST_F(NodeBindTest, MethodsPropertiesSignalsAndConstantsAreRegistered) {
	const StringName node_class = "Node";
	// The last argument of the lookup asks for Node's own registration, so a method found only in
	// a base class would not pass.
	for (const char *method : { "add_child", "add_sibling", "remove_child", "move_child", "get_child", "get_child_count",
				 "get_children", "get_index", "get_node", "get_node_or_null", "has_node", "get_path", "get_path_to",
				 "find_child", "find_children", "find_parent", "set_owner", "get_owner", "set_name", "get_name",
				 "add_to_group", "remove_from_group", "is_in_group", "set_process", "set_process_mode", "can_process",
				 "request_ready", "is_node_ready", "propagate_notification", "propagate_call", "queue_free", "duplicate",
				 "reparent", "replace_by", "call_thread_safe", "call_deferred_thread_group", "get_tree_string" }) {
		SCOPED_TRACE(method);
		EXPECT_TRUE(ClassDB::has_method(node_class, method, true));
	}
	struct Property {
		const char *name;
		const char *setter;
	};
	// The type is spelled out on each entry because a range-for over a braced list cannot deduce
	// it from nested braces.
	for (const Property &property : { Property{ "name", "set_name" }, Property{ "owner", "set_owner" },
				 Property{ "unique_name_in_owner", "set_unique_name_in_owner" }, Property{ "process_mode", "set_process_mode" },
				 Property{ "process_priority", "set_process_priority" }, Property{ "process_physics_priority", "set_physics_process_priority" },
				 Property{ "auto_translate_mode", "set_auto_translate_mode" } }) {
		SCOPED_TRACE(property.name);
		EXPECT_EQ(ClassDB::get_property_setter(node_class, property.name), StringName(property.setter));
	}
	for (const char *signal : { "ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree",
				 "child_exiting_tree", "child_order_changed" }) {
		SCOPED_TRACE(signal);
		EXPECT_TRUE(ClassDB::has_signal(node_class, signal, true));
	}
	struct Constant {
		const char *name;
		int64_t value;
	};
	// These numbers are fixed as literals, since compiled scripts may hold the value and not the
	// name; renumbering an enum in C++ must fail here.
	for (const Constant &constant : { Constant{ "NOTIFICATION_ENTER_TREE", 10 }, Constant{ "NOTIFICATION_PARENTED", 18 },
				 Constant{ "NOTIFICATION_CHILD_ORDER_CHANGED", 24 }, Constant{ "NOTIFICATION_POST_ENTER_TREE", 27 },
				 Constant{ "NOTIFICATION_RESET_PHYSICS_INTERPOLATION", 2001 }, Constant{ "PROCESS_MODE_DISABLED", 4 },
				 Constant{ "INTERNAL_MODE_BACK", 2 }, Constant{ "DUPLICATE_USE_INSTANTIATION", 8 },
				 Constant{ "FLAG_PROCESS_THREAD_MESSAGES_ALL", 3 } }) {
		SCOPED_TRACE(constant.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(node_class, constant.name, &found), constant.value);
		EXPECT_TRUE(found);
	}
	// A lookup by value cannot show which enum a constant belongs to, so one member is checked for
	// that.
	EXPECT_EQ(ClassDB::get_integer_constant_enum(node_class, "PROCESS_MODE_ALWAYS", true), StringName("ProcessMode"));
}

// Goes through the name-based calls and properties, then reads the result with the C++ getters, to
// show that both work on the same state.
TEST_F(NodeBindTest, ScriptCallsReachTheTree) {
	Node *parent = make("P", root);
	Node *child = make("C");
	Array add_args;
	add_args.push_back(child);
	parent->callv("add_child", add_args);
	EXPECT_EQ(child->get_parent(), parent);
	Array get_args;
	// The path is relative to the parent, so the bare child name is enough.
	get_args.push_back(NodePath("C"));
	EXPECT_EQ(parent->callv("get_node", get_args).operator Object *(), child);
	parent->set("name", "Q");
	// Renaming the parent through its property has to show in the child's path as well, which
	// becomes /root/Q/C and not /root/P/C.
	EXPECT_EQ(String(child->get_path()), String("/root/Q/C"));
	// The enum travels as an integer inside a Variant and must arrive at the setter as the same
	// mode.
	child->set("process_mode", Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(child->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
}
