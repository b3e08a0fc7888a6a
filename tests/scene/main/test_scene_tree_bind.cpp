// The tree's script interface: the registered surface, and the entries whose behaviour is
// only visible by name (defaults, inert editor hints, properties with usage none).

#include "core/object/method_bind.h"
#include "core/os/os.h"
#include "core/variant/typed_array.h"
#include "tests/scene/main/scene_tree_test_helpers.h"

namespace {
using SceneTreeBindTest = SceneTreeFixture;

// Calls a method the way a script does, by name and with Variant arguments. callp() takes an array
// of pointers, which point into p_args and so hold only for the call. A failed call is reported
// with EXPECT because ASSERT cannot be used in a function that returns a value.
Variant scene_tree_call(Object *p_object, const char *p_method, const std::vector<Variant> &p_args = {}) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}
} // namespace

TEST_F(SceneTreeBindTest, MethodsAreRegisteredWithTheirArgumentsDefaultsAndConstness) {
	struct Row {
		const char *name;
		int32_t arguments;
		// How many of the arguments may be left out: create_timer has 4 arguments and 3 defaults,
		// so a caller must give just the first.
		int32_t defaults;
		bool is_const;
	};
	const Row rows[] = {
		{ "get_root", 0, 0, true },
		{ "has_group", 1, 0, true },
		{ "set_auto_accept_quit", 1, 0, false },
		{ "is_debugging_collisions_hint", 0, 0, true },
		{ "set_edited_scene_root", 1, 0, false },
		{ "get_edited_scene_root", 0, 0, true },
		{ "set_pause", 1, 0, false },
		{ "create_timer", 4, 3, false },
		{ "get_node_count", 0, 0, true },
		{ "get_frame", 0, 0, true },
		{ "quit", 1, 1, false },
		{ "queue_delete", 1, 0, false },
		{ "notify_group_flags", 3, 0, false },
		{ "set_group_flags", 4, 0, false },
		{ "notify_group", 2, 0, false },
		{ "set_group", 3, 0, false },
		{ "get_nodes_in_group", 1, 0, false },
		{ "get_first_node_in_group", 1, 0, false },
		{ "get_node_count_in_group", 1, 0, true },
		{ "set_current_scene", 1, 0, false },
		{ "get_current_scene", 0, 0, true },
		{ "change_scene_to_file", 1, 0, false },
		{ "change_scene_to_packed", 1, 0, false },
		{ "reload_current_scene", 0, 0, false },
		{ "unload_current_scene", 0, 0, false },
		{ "set_multiplayer_poll_enabled", 1, 0, false },
		{ "is_multiplayer_poll_enabled", 0, 0, true },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		const MethodBind *method = ClassDB::get_method("SceneTree", row.name);
		// Has to be an ASSERT, as the checks below go through the pointer. It ends the whole test,
		// so the rows after an unregistered method are not checked in that run.
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_argument_count(), row.arguments);
		EXPECT_EQ(method->get_default_argument_count(), row.defaults);
		EXPECT_EQ(method->is_const(), row.is_const);
		EXPECT_FALSE(method->is_vararg());
	}
	// These take a variable number of arguments, so they are kept out of the table, whose rows
	// each expect a fixed count and no vararg.
	for (const char *vararg : { "call_group", "call_group_flags" }) {
		const MethodBind *method = ClassDB::get_method("SceneTree", vararg);
		ASSERT_NE(method, nullptr);
		EXPECT_TRUE(method->is_vararg());
	}
	EXPECT_EQ(ClassDB::get_parent_class("SceneTree"), "MainLoop");
	// Pins the number itself, since scripts can combine these flags by value.
	EXPECT_EQ(ClassDB::get_integer_constant("SceneTree", "GROUP_CALL_UNIQUE"), 4);
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("SceneTree", "GROUP_CALL_DEFERRED")), "GroupCallFlags");
	for (const char *signal : { "tree_changed", "tree_process_mode_changed", "node_added", "node_removed", "node_renamed", "node_configuration_warning_changed", "process_frame", "physics_frame" }) {
		EXPECT_TRUE(ClassDB::has_signal("SceneTree", signal)) << signal;
	}
}

TEST_F(SceneTreeBindTest, CallsByNameUseTheDefaultsAndTheInertEntriesStayInert) {
	// The Variant returned by the call is a temporary; the Ref keeps the timer alive for the
	// checks. Only the time is passed, so the three getters show the defaults true, false, false.
	const Ref<SceneTreeTimer> timer = Object::cast_to<SceneTreeTimer>(scene_tree_call(tree, "create_timer", { 1.5 }).get_live_object());
	ASSERT_TRUE(timer.is_valid());
	EXPECT_TRUE(timer->is_process_while_paused());
	EXPECT_FALSE(timer->is_using_physics_frames());
	EXPECT_FALSE(timer->is_ignoring_time_scale());

	const int32_t old_code = OS::get_singleton()->get_exit_code();
	// Any value but 0 will do: it shows that quit() without an argument really writes 0 and does
	// not just leave the code alone. The old code is put back because the OS singleton outlives
	// this test.
	OS::get_singleton()->set_exit_code(7);
	scene_tree_call(tree, "quit");
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), 0);
	OS::get_singleton()->set_exit_code(old_code);

	Node *scene = make("S", root);
	for (const char *hint : { "debug_collisions_hint", "debug_paths_hint", "debug_navigation_hint" }) {
		// Setting the hint is accepted but has no effect, so it still reads false.
		tree->set(hint, true);
		EXPECT_EQ(tree->get(hint), Variant(false)) << hint;
	}
	tree->set("edited_scene_root", scene);
	// The edited scene root is inert in the same way and stays null, whereas current_scene below
	// keeps the node it is given.
	EXPECT_EQ(tree->get("edited_scene_root").get_live_object(), nullptr);
	tree->set("current_scene", scene);
	EXPECT_EQ(tree->get("current_scene"), Variant(scene));
	EXPECT_EQ(tree->get("root"), Variant(root));
	List<PropertyInfo> properties;
	tree->get_property_list(&properties);
	// Counts the matches, because the usage check in the loop would pass unnoticed if one of the
	// three properties were not listed at all.
	int32_t hidden = 0;
	for (const PropertyInfo &info : properties) {
		if (info.name == "root" || info.name == "current_scene" || info.name == "edited_scene_root") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE)) << String(info.name).utf8().get_data();
			hidden++;
		}
	}
	EXPECT_EQ(hidden, 3);

	// Members added out of tree order come back in tree order, as nodes.
	Node *second = make("Second");
	second->add_to_group("g");
	Node *first = make("First");
	first->add_to_group("g");
	root->add_child(first);
	root->add_child(second);
	// On entering the tree, First joined ahead of Second. The move puts Second before First, so a
	// list left in joining order would fail the checks below.
	root->move_child(second, 0);
	const Array members = scene_tree_call(tree, "get_nodes_in_group", { StringName("g") });
	ASSERT_EQ(members.size(), 2);
	EXPECT_EQ(Object::cast_to<Node>(members[0]), second);
	EXPECT_EQ(Object::cast_to<Node>(members[1]), first);
	EXPECT_EQ(scene_tree_call(tree, "get_first_node_in_group", { StringName("g") }), Variant(second));
	// An unknown group gives an empty array, and the call itself still succeeds.
	EXPECT_EQ(Array(scene_tree_call(tree, "get_nodes_in_group", { StringName("none") })).size(), 0);
	// The array carries its element class, so a script gets an array of Node and not an untyped
	// one.
	EXPECT_EQ(members.get_typed_class_name(), "Node");
	memdelete(first);
	memdelete(second);
	memdelete(scene);
}
