// Node's script interface: what scripts can reach by name.

#include "scene/main/node.h"

#include "core/object/class_db.h"
#include "tests/scene/main/node_test_helpers.h"

using NodeBindTest = NodeTreeTest;

TEST_F(NodeBindTest, MethodsPropertiesSignalsAndConstantsAreRegistered) {
	const StringName node_class = "Node";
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
	EXPECT_EQ(ClassDB::get_integer_constant_enum(node_class, "PROCESS_MODE_ALWAYS", true), StringName("ProcessMode"));
}

TEST_F(NodeBindTest, ScriptCallsReachTheTree) {
	Node *parent = make("P", root);
	Node *child = make("C");
	Array add_args;
	add_args.push_back(child);
	parent->callv("add_child", add_args);
	EXPECT_EQ(child->get_parent(), parent);
	Array get_args;
	get_args.push_back(NodePath("C"));
	EXPECT_EQ(parent->callv("get_node", get_args).operator Object *(), child);
	parent->set("name", "Q");
	EXPECT_EQ(String(child->get_path()), String("/root/Q/C"));
	child->set("process_mode", Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(child->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
}
