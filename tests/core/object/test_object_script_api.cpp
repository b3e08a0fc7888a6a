/*
 * Checks what a script sees when it reaches an Object by method name: the bound methods and their
 * shapes, the descriptions of their results, the filling of default arguments, the argument checks
 * of the variable-argument methods, and the arrays that the list methods return. The first two
 * tests only query ClassDB, so they register Object by hand. The others make an object, initialize
 * it and go through call(), which turns a braced list of Variants into the pointer array that
 * call_by_name takes. Emitter adds one signal and one method of its own, so counts and orders can
 * tell what a class declares from what it inherits.
 */
#include "core/object/method_bind_templates.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Object's scripting interface: the methods every class inherits, their shapes and order,
// and the lists they hand to scripts.

namespace {

// Calls a method by name the way a script does.
Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	// The pointers refer to the caller's braced list, whose elements live until the end of the
	// full expression holding the call. They are good for this one call and must not be kept.
	std::vector<const Variant *> pointers;
	// Iterating by reference matters: with a copy per step, each stored address would point at a
	// loop variable that is already gone.
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	// An empty list passes a null array with a count of 0, so the callee has to look at the count
	// before it reads an argument.
	return p_object->call_by_name(p_method, pointers.empty() ? nullptr : pointers.data(), int32_t(pointers.size()), r_error);
}

// Lives on the stack in these tests, so initialize() is called by hand instead of through memnew.
class Emitter : public Object {
	VXCLASS(Emitter, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("fired"));
		ClassDB::bind_method("take", &Emitter::take);
	}
	// Each notification becomes one entry, so 42 gives "Emitter:42". Tests clear the log first, so
	// that what initialization may have logged does not count.
	void _notification(int p_what) { log.push_back("Emitter:" + std::to_string(p_what)); }

public:
	std::vector<std::string> log;
	void take() {}
	String to_string() override { return "emitter"; }
};

} // namespace

TEST(ObjectScriptApi, MethodsInOrderWithTheirShapes) {
	// No object is made here, so nothing else in this test would register the class before the
	// database is asked about it.
	Object::initialize_class();
	struct Shape {
		const char *name;
		int32_t arguments;
		int32_t defaults;
		bool is_const;
	};
	// Row order is part of the check, since the list is compared position by position. Arguments
	// include those with defaults: "connect" has 3 and 1, so a script must give at least two.
	// Variable-argument methods count only their leading argument, so "call" has 1.
	const Shape shapes[] = {
		{ "get_class", 0, 0, true },
		{ "is_class", 1, 0, true },
		{ "set", 2, 0, false },
		{ "get", 1, 0, true },
		{ "set_indexed", 2, 0, false },
		{ "get_indexed", 1, 0, true },
		{ "get_property_list", 0, 0, true },
		{ "get_method_list", 0, 0, true },
		{ "property_can_revert", 1, 0, true },
		{ "property_get_revert", 1, 0, true },
		{ "notification", 2, 1, false },
		{ "to_string", 0, 0, false },
		{ "get_instance_id", 0, 0, true },
		{ "set_script", 1, 0, false },
		{ "get_script", 0, 0, true },
		{ "set_meta", 2, 0, false },
		{ "remove_meta", 1, 0, false },
		{ "get_meta", 2, 1, true },
		{ "has_meta", 1, 0, true },
		{ "get_meta_list", 0, 0, true },
		{ "add_user_signal", 2, 1, false },
		{ "has_user_signal", 1, 0, true },
		{ "remove_user_signal", 1, 0, false },
		{ "emit_signal", 1, 0, false },
		{ "call", 1, 0, false },
		{ "call_deferred", 1, 0, false },
		{ "set_deferred", 2, 0, false },
		{ "callv", 2, 0, false },
		{ "has_method", 1, 0, true },
		{ "get_method_argument_count", 1, 0, true },
		{ "has_signal", 1, 0, true },
		{ "get_signal_list", 0, 0, true },
		{ "get_signal_connection_list", 1, 0, true },
		{ "get_incoming_connections", 0, 0, true },
		{ "connect", 3, 1, false },
		{ "disconnect", 2, 0, false },
		{ "is_connected", 2, 0, true },
		{ "has_connections", 1, 0, true },
		{ "set_block_signals", 1, 0, false },
		{ "is_blocking_signals", 0, 0, true },
		{ "notify_property_list_changed", 0, 0, false },
		{ "set_message_translation", 1, 0, false },
		{ "can_translate_messages", 0, 0, true },
		{ "tr", 2, 1, true },
		{ "tr_n", 4, 1, true },
		{ "get_translation_domain", 0, 0, true },
		{ "set_translation_domain", 1, 0, false },
		{ "is_queued_for_deletion", 0, 0, true },
		{ "cancel_free", 0, 0, false },
	};
	// Together with the size assertion below, this keeps the running index inside the table. A
	// newly bound method needs a row at its place and a new number in both checks.
	static_assert(sizeof(shapes) / sizeof(shapes[0]) == 49, "Object binds 49 methods");

	List<MethodInfo> methods;
	ClassDB::get_method_list("Object", &methods, true);
	ASSERT_EQ(methods.size(), 49);
	int32_t index = 0;
	for (const MethodInfo &info : methods) {
		const Shape &shape = shapes[index++];
		// Stops at the first wrong name, because one inserted or missing method would shift every
		// row after it.
		ASSERT_EQ(text(info.name), shape.name);
		// The listed MethodInfo supplies the name and argument descriptions, while the counts and
		// constness come from the bind.
		MethodBind *bind = ClassDB::get_method("Object", shape.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), shape.arguments) << shape.name;
		EXPECT_EQ(bind->get_default_argument_count(), shape.defaults) << shape.name;
		EXPECT_EQ(bind->is_const(), shape.is_const) << shape.name;
		// Only the variable-argument methods name their leading argument.
		const std::string vararg_name = text(shape.name) == "emit_signal" ? "signal" : "method";
		for (const PropertyInfo &argument : info.arguments) {
			EXPECT_EQ(text(argument.name), bind->is_vararg() ? vararg_name : "") << shape.name;
		}
	}
}

TEST(ObjectScriptApi, ResultDescriptions) {
	Object::initialize_class();
	struct Result {
		const char *method;
		PropertyInfo info;
	};
	// A typed array names its element type in the hint string. An Error result is an INT whose
	// class name is the enum. NIL with PROPERTY_USAGE_NIL_IS_VARIANT means that a value of any
	// type comes back, which plain NIL would not tell apart from no result.
	const Result results[] = {
		{ "get_property_list", PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "Dictionary") },
		{ "get_incoming_connections", PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "Dictionary") },
		{ "get_meta_list", PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "StringName") },
		{ "get_instance_id", PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID) },
		{ "emit_signal", PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error") },
		{ "connect", PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error") },
		{ "call_deferred", PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT) },
	};
	for (const Result &result : results) {
		MethodBind *bind = ClassDB::get_method("Object", result.method);
		ASSERT_NE(bind, nullptr) << result.method;
		EXPECT_TRUE(bind->get_return_info() == result.info) << result.method;
	}
	// "call" answers a Variant, too.
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Object", "call", &info));
	EXPECT_EQ(info.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
}

TEST(ObjectScriptApi, DefaultsFillMissingArguments) {
	Emitter emitter;
	emitter.initialize();
	Callable::CallError error;
	// notification with one argument goes in forward order (the default false).
	emitter.log.clear();
	// Only the first of two declared arguments is passed, so the bind has to supply the other.
	call(&emitter, "notification", { 42 }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(emitter.log, std::vector<std::string>{ "Emitter:42" });

	// get_meta with one argument answers null for a missing entry (and reports it).
	ErrorCapture capture;
	EXPECT_EQ(call(&emitter, "get_meta", { StringName("missing") }, error).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);

	// connect with two arguments connects with flags 0.
	Emitter target;
	const Callable take(&target, "take");
	EXPECT_EQ(int64_t(call(&emitter, "connect", { StringName("fired"), take }, error)), int64_t(OK));
	// Read through the C++ list, not through the script call, to see the stored flags as connect
	// left them.
	List<Object::Connection> connections;
	emitter.get_signal_connection_list("fired", &connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().flags, 0u);

	// A virtual member answers the subclass's override.
	EXPECT_EQ(text(String(call(&emitter, "to_string", {}, error))), "emitter");
	EXPECT_EQ(text(String(call(&emitter, "get_class", {}, error))), "Emitter");
}

TEST(ObjectScriptApi, VariableArgumentMethodsCheckTheirFirstArgument) {
	Object object;
	object.initialize();
	Callable::CallError error;
	// Without a method name there is nothing to call: the result is nil, and the error carries the
	// least number of arguments, 1.
	EXPECT_EQ(call(&object, "call", {}, error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	ErrorCapture capture;
	// The integer 7 is no signal name. The failure shows in two places: the returned value is the
	// Error code as an INT, and r_error names argument 0 and the type it wanted.
	const Variant result = call(&object, "emit_signal", { 7 }, error);
	EXPECT_EQ(result.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(result), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, int32_t(Variant::STRING_NAME));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
}

TEST(ObjectScriptApi, ListsAreTypedArrays) {
	Emitter emitter;
	emitter.initialize();
	Emitter target;
	target.initialize();
	Callable::CallError error;

	// The element type is set even when there is nothing to list, so a script can rely on it for
	// an empty result.
	const Array none = call(&emitter, "get_signal_connection_list", { StringName("fired") }, error);
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	const Callable take(&target, "take");
	// A flag other than 0 makes the "flags" entry below meaningful. Nothing is emitted, so no call
	// queue is needed.
	ASSERT_EQ(emitter.connect("fired", take, Object::CONNECT_DEFERRED), OK);
	// One connection read from both ends has to give equal dictionaries, which is why a single
	// loop checks both lists.
	const Array outgoing = call(&emitter, "get_signal_connection_list", { StringName("fired") }, error);
	const Array incoming = call(&target, "get_incoming_connections", {}, error);
	for (const Array &list : { outgoing, incoming }) {
		ASSERT_EQ(list.size(), 1);
		EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
		const Dictionary connection = list[0];
		EXPECT_EQ(Signal(connection["signal"]), Signal(&emitter, "fired"));
		EXPECT_EQ(Callable(connection["callable"]), take);
		EXPECT_EQ(int64_t(connection["flags"]), int64_t(Object::CONNECT_DEFERRED));
	}
	const Array signals = call(&emitter, "get_signal_list", {}, error);
	ASSERT_EQ(signals.size(), 3); // "fired", then Object's two.
	EXPECT_EQ(text(Dictionary(signals[0])["name"]), "fired");

	// Set in an order that is not alphabetical, so the checks below tell insertion order from
	// sorting.
	emitter.set_meta("second", 2);
	emitter.set_meta("first", 1);
	const Array meta = call(&emitter, "get_meta_list", {}, error);
	EXPECT_EQ(meta.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	ASSERT_EQ(meta.size(), 2);
	EXPECT_EQ(meta[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(text(meta[0]), "second");
	EXPECT_EQ(text(meta[1]), "first");

	// The count relies on the two metadata entries set above; without them it would be 2.
	const Array properties = call(&emitter, "get_property_list", {}, error);
	EXPECT_EQ(properties.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(properties.size(), 4); // The "Emitter" category, "script", the two metadata entries.
	EXPECT_EQ(text(Dictionary(properties[0])["name"]), "Emitter");
	EXPECT_EQ(text(Dictionary(properties[1])["name"]), "script");

	const Array methods = call(&emitter, "get_method_list", {}, error);
	EXPECT_EQ(methods.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(methods.size(), 50); // "take", then Object's 49.
	EXPECT_EQ(text(Dictionary(methods[0])["name"]), "take");
	// A class's own methods come before the inherited ones, so Object's table starts at index 1.
	EXPECT_EQ(text(Dictionary(methods[1])["name"]), "get_class");
}
