// Script classes and their instances: attaching a class to an object and "new", the order
// member initialisers and constructors run in, members with types and accessors, calls and
// notifications along the class chain, and the script object's own statics and constants.

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include "tests/test_host/error_capture.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// Most tests assemble functions by hand, hang them on script records and read the order of
// execution from the log. An Array shares its contents when copied, so functions that hold the log
// as a constant append to this very one, and clearing it here empties it for them too.
class VXScriptClass : public testing::Test {
protected:
	// "new" makes the owner through the class database.
	void SetUp() override {
		// Creation looks native classes up by name, so both bases used in these tests must be
		// registered first.
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
	Array log;
};

// A: "var a = 'A'" (implicit), "_init(x): log x". B extends A: "var b" (implicit), no _init.
struct TwoClasses {
	// The base is kept beside the derived class so that tests can change either record and watch
	// the effect through the other.
	Ref<VXScript> a;
	Ref<VXScript> b;

	explicit TwoClasses(const Array &p_log) {
		a = make_class();
		const int32_t slot_a = add_member(*a, "a");
		Assembler a_init;
		log_step(a_init, p_log, "A members");
		a_init.op(OPCODE_ASSIGN, { member(slot_a), a_init.constant("A") });
		add_function(*a, a_init, "@implicit_new");
		// One stack slot is enough: local(0) is the parameter x.
		Assembler ctor(1);
		ctor.add_parameter();
		// The operands are the argument, the object called on and the place for the result, here
		// thrown away; the second list gives the argument count and the method name. It amounts to
		// log.push_back(x).
		ctor.op_list(OPCODE_CALL, { local(0), ctor.constant(p_log), NIL }, { 1, ctor.name("push_back") });
		add_function(*a, ctor, "_init");

		b = make_class(a);
		// The slot of "b" comes after the inherited "a", so an instance of B holds two members.
		add_member(*b, "b");
		Assembler b_init;
		log_step(b_init, p_log, "B members");
		add_function(*b, b_init, "@implicit_new");
	}
};

} // namespace

TEST_F(VXScriptClass, NewRunsBaseInitialisersFirstThenTheInheritedConstructor) {
	TwoClasses classes(log);
	const Variant arg = String("ctor");
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	// The argument passes through "new" to A's "_init", since B defines none.
	const Variant made = classes.b->call_by_name("new", args, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	Object *object = made.get_live_object();
	ASSERT_NE(object, nullptr);

	// Base members are set before derived ones, and both before the constructor body, so a
	// constructor can rely on every member being initialised.
	EXPECT_EQ(log, array_of({ "A members", "B members", "ctor" }));
	// B takes over A's function itself, not a copy, so the pointers are equal.
	EXPECT_EQ(classes.b->initializer, classes.a->member_functions["_init"]);
	EXPECT_TRUE(classes.b->instance_has(object));
	EXPECT_EQ(object->get("a"), Variant("A"));
	EXPECT_EQ(VXScriptInstance::of(object)->members.size(), 2);
	// Object is not reference counted, so the Variant does not keep or free it; deleting it also
	// takes the instance out of the class's set.
	memdelete(object);
	EXPECT_TRUE(classes.b->instances.is_empty());
}

TEST_F(VXScriptClass, FailedCreationLeavesNoInstanceBehind) {
	TwoClasses classes(log);
	Callable::CallError ce;

	// The constructor needs one argument: the half-made object is deleted again.
	{
		ErrorCapture errors;
		EXPECT_EQ(classes.b->call_by_name("new", nullptr, 0, ce).get_type(), Variant::NIL);
		EXPECT_EQ(errors.count(), 1u);
		EXPECT_NE(errors.last().message.find("Error constructing a VXScriptInstance: "), std::string::npos);
	}
	EXPECT_TRUE(classes.b->instances.is_empty());

	// A base that failed to compile stops every derived class, silently for "new".
	classes.a->valid = false;
	// Called on A itself, "new" is refused like an unknown method, without constructing anything.
	EXPECT_EQ(classes.a->call_by_name("new", nullptr, 0, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	{
		ErrorCapture errors;
		// set_script reports the refusal once and leaves the object alive without an instance, so
		// the test still has to delete it.
		Object *object = memnew(Object);
		object->set_script(Variant(classes.b.ptr()));
		EXPECT_EQ(object->get_script_instance(), nullptr);
		EXPECT_EQ(errors.count(), 1u);
		memdelete(object);
	}

	// A class whose chain extends RefCounted cannot go on a plain Object.
	Ref<VXScript> counted = make_class(Ref<VXScript>(), "RefCounted");
	add_empty_initializer(*counted);
	{
		ErrorCapture errors;
		Object *object = memnew(Object);
		object->set_script(Variant(counted.ptr()));
		EXPECT_EQ(object->get_script_instance(), nullptr);
		EXPECT_EQ(errors.last().message, "Script inherits from native type 'RefCounted', so it can't be assigned to an object of type 'Object'.");
		EXPECT_TRUE(counted->instances.is_empty());
		memdelete(object);
	}
	// "new" on it gives a counted reference that frees the object with its last holder.
	const Variant made = counted->call_by_name("new", nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	// The ID is kept instead of the pointer, because looking up an ID stays valid after the object
	// is gone.
	const ObjectID id = made.get_live_object()->get_instance_id();
	EXPECT_EQ(counted->instances.size(), 1);
	{ const Variant drop = made; }
	const_cast<Variant &>(made) = Variant();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_TRUE(counted->instances.is_empty());
}

// Uses a typed member and one with accessors to show what a write does to the slot: convert,
// refuse, or pass through the setter.
TEST_F(VXScriptClass, MembersConvertToTheirTypeAndGoThroughAccessors) {
	Ref<VXScript> script = make_class();
	add_empty_initializer(*script);
	const int32_t ratio = add_member(*script, "ratio", VXScriptDataType::make_builtin(Variant::FLOAT));
	// "var guarded: set = _store, get = _load": the setter stores twice the value.
	const int32_t guarded = add_member(*script, "guarded", VXScriptDataType(), "_store", "_load");
	// Two stack slots: local(0) holds the incoming value, local(1) the doubled result.
	Assembler store(2);
	store.add_parameter();
	store.op_operator(Variant::OP_MULTIPLY, local(0), store.constant(2), local(1));
	// The code writes the slot directly, so the setter does not call itself.
	store.op(OPCODE_ASSIGN, { member(guarded), local(1) });
	add_function(*script, store, "_store");
	Assembler load;
	load.op(OPCODE_RETURN, { member(guarded) });
	add_function(*script, load, "_load");

	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	VXScriptInstance *instance = VXScriptInstance::of(object);
	ASSERT_NE(instance, nullptr);

	// The integer 3 is converted on the way in and stored as 3.0. An Array has no conversion to
	// float, so that write returns false and the slot keeps 3.0.
	EXPECT_TRUE(instance->set("ratio", 3));
	EXPECT_EQ(instance->members[ratio].get_type(), Variant::FLOAT);
	EXPECT_FALSE(instance->set("ratio", Array()));
	EXPECT_EQ(instance->members[ratio], Variant(3.0));

	EXPECT_TRUE(instance->set("guarded", 5));
	// Reading the slot past the getter shows that the setter ran: 5 came in and 10 was stored.
	EXPECT_EQ(instance->members[guarded], Variant(10));
	Variant value;
	EXPECT_TRUE(instance->get("guarded", value));
	EXPECT_EQ(value, Variant(10));

	// While the class is not valid its accessors do not run.
	script->valid = false;
	// The write still succeeds but goes straight to the slot, so 5 stays 5.
	EXPECT_TRUE(instance->set("guarded", 5));
	EXPECT_EQ(instance->members[guarded], Variant(5));
	script->valid = true;

	// A member added to the class after the instance was made has no slot there.
	add_member(*script, "late");
	{
		ErrorCapture errors;
		// The instance's member array keeps the size it had at creation. The read and the write
		// both fail on the missing slot with one report each instead of reaching past the end.
		EXPECT_FALSE(instance->set("late", 1));
		EXPECT_FALSE(instance->get("late", value));
		EXPECT_EQ(errors.count(), 2u);
	}

	bool is_valid = false;
	EXPECT_EQ(instance->get_property_type("ratio", &is_valid), Variant::FLOAT);
	EXPECT_TRUE(is_valid);
	instance->get_property_type("missing", &is_valid);
	EXPECT_FALSE(is_valid);
	memdelete(object);
}

// Declares one name of each kind on A only and looks them all up through an instance of B.
TEST_F(VXScriptClass, NamesResolveAlongTheChain) {
	TwoClasses classes(log);
	classes.a->constants.insert("LIMIT", 9);
	classes.a->signals.insert("hit", MethodInfo("hit"));
	add_logging_function(*classes.a, "shout", log, "A shout");
	Ref<VXScript> inner = make_class();
	classes.a->subclasses.insert("Inner", inner);
	const int32_t counter = add_static(*classes.a, "counter");

	Object *object = memnew(Object);
	const Variant arg = 0;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	// The instance is made directly because A's "_init" needs an argument and set_script has no
	// way to pass one.
	VXScriptInstance *instance = classes.b->_create_instance(args, 1, object, ce);
	ASSERT_NE(instance, nullptr);

	Variant value;
	EXPECT_TRUE(instance->get("LIMIT", value));
	EXPECT_EQ(value, Variant(9));
	EXPECT_TRUE(instance->get("hit", value));
	// Signals and functions come back bound to the object they were read from, while constants and
	// inner classes come back as plain values.
	EXPECT_EQ(value, Variant(Signal(object, "hit")));
	EXPECT_TRUE(instance->get("shout", value));
	EXPECT_EQ(value, Variant(Callable(object, "shout")));
	EXPECT_TRUE(instance->get("Inner", value));
	EXPECT_EQ(value.get_live_object(), inner.ptr());
	EXPECT_TRUE(instance->set("counter", 4));
	// The write through an instance of B lands in A's storage; the static belongs to the class
	// that declares it.
	EXPECT_EQ(classes.a->static_variables[counter], Variant(4));
	EXPECT_FALSE(instance->get("nothing", value));

	// Calls by name on the object reach the base's function; unknown names fail.
	object->callp("shout", nullptr, 0, ce);
	EXPECT_EQ(log.back(), Variant("A shout"));
	// The instance searches the whole chain, but the script record answers only for its own
	// functions, so B says no to a function that A has.
	EXPECT_TRUE(instance->has_method("shout"));
	EXPECT_FALSE(classes.b->has_method("shout"));
	instance->callp("nothing", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// The derived definition wins, and the method list shows both, derived first.
	add_logging_function(*classes.b, "shout", log, "B shout");
	object->callp("shout", nullptr, 0, ce);
	EXPECT_EQ(log.back(), Variant("B shout"));
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	LocalVector<String> names;
	for (const MethodInfo &method : methods) {
		names.push_back(method.name);
	}
	// The three are B's "shout", then A's "_init" and "shout". The functions whose names start
	// with "@" are left out.
	EXPECT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], "shout");
	EXPECT_TRUE(classes.b->has_script_signal("hit"));
	memdelete(object);
}

TEST_F(VXScriptClass, ReadyAndNotificationsReachEveryClassOfTheChain) {
	TwoClasses classes(log);
	for (const Ref<VXScript> &script : { classes.a, classes.b }) {
		// Both classes get functions of the same names, so the logged prefix is what tells them
		// apart.
		const String name = script == classes.a ? "A" : "B";
		add_logging_function(*script, "@implicit_ready", log, name + " onready");
		// The notification number arrives as a parameter but is not used; only who was called, and
		// in which order, matters.
		Assembler notify(1);
		notify.add_parameter();
		log_step(notify, log, name + " notified");
		add_function(*script, notify, "_notification");
	}
	add_logging_function(*classes.b, "_ready", log, "B ready");

	Object *object = memnew(Object);
	const Variant arg = 0;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	VXScriptInstance *instance = classes.b->_create_instance(args, 1, object, ce);
	ASSERT_NE(instance, nullptr);
	// Creation has already logged the member initialisers and the constructor argument; they are
	// dropped so that only later calls show.
	log.clear();

	instance->callp("_ready", nullptr, 0, ce);
	// The ready-time initialisers run along the chain, base first, before the body of "_ready",
	// which may therefore use their results.
	EXPECT_EQ(log, array_of({ "A onready", "B onready", "B ready" }));
	log.clear();
	// The second argument reverses the direction: false goes from base to derived, true from
	// derived to base.
	instance->notification(7, false);
	instance->notification(7, true);
	EXPECT_EQ(log, array_of({ "A notified", "B notified", "B notified", "A notified" }));

	// Without a "_ready" anywhere the ready-time initialisers still run.
	memdelete(classes.b->member_functions["_ready"]);
	// The map holds plain pointers, so the entry has to go together with the deleted function, or
	// the next call would reach freed memory.
	classes.b->member_functions.erase("_ready");
	log.clear();
	instance->callp("_ready", nullptr, 0, ce);
	// The call still counts as an unknown method although the initialisers ran, so this error does
	// not mean that nothing happened.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(log, array_of({ "A onready", "B onready" }));

	// Only B is marked invalid, yet A is not notified either: the state of the instance's own
	// class decides for the whole chain.
	classes.b->valid = false;
	log.clear();
	instance->notification(7, false);
	EXPECT_TRUE(log.is_empty());
	classes.b->valid = true;
	memdelete(object);
}

TEST_F(VXScriptClass, PropertyListsPutEachClassesOwnMembersInSlotOrder) {
	TwoClasses classes(log);
	// "c" is added last and so takes the slot after "b", the order expected in the list.
	add_member(*classes.b, "c");
	// "_get_property_list" on B: one kept entry, one empty stored name, one bad type.
	Array extra;
	Dictionary kept;
	kept["name"] = "extra";
	kept["type"] = int(Variant::INT);
	Dictionary unnamed;
	unnamed["name"] = "";
	unnamed["type"] = int(Variant::INT);
	Dictionary bad_type;
	bad_type["name"] = "bad";
	bad_type["type"] = 39;
	extra.push_back(kept);
	extra.push_back(unnamed);
	extra.push_back(bad_type);
	Assembler list;
	list.op(OPCODE_RETURN, { list.constant(extra) });
	add_function(*classes.b, list, "_get_property_list");

	Object *object = memnew(Object);
	const Variant arg = 0;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	VXScriptInstance *instance = classes.b->_create_instance(args, 1, object, ce);
	ASSERT_NE(instance, nullptr);

	// Capturing starts after creation, so the two reports counted below come from listing alone,
	// one for each rejected entry.
	ErrorCapture errors;
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	LocalVector<String> names;
	for (const PropertyInfo &property : properties) {
		names.push_back(property.name);
	}
	// Derived classes come first although A's member has the lower slot: "b" and "c", then what
	// B's own "_get_property_list" adds, then "a" from the base.
	ASSERT_EQ(names.size(), 4u);
	EXPECT_EQ(names[0], "b");
	EXPECT_EQ(names[1], "c");
	EXPECT_EQ(names[2], "extra");
	EXPECT_EQ(names[3], "a");
	EXPECT_EQ(errors.count(), 2u);

	List<PropertyInfo> script_properties;
	classes.b->get_script_property_list(&script_properties);
	// The class-level list has "b", "c" and "a" but not "extra", which only running the script's
	// function on an instance can supply.
	EXPECT_EQ(script_properties.size(), 3);
	EXPECT_EQ(script_properties.front()->get().name, "b");
	memdelete(object);
}

// Covers a function that returns a string and then, on the same live object, one that does not.
TEST_F(VXScriptClass, ToStringComesFromTheScriptWhenItReturnsAString) {
	Ref<VXScript> script = make_class();
	add_empty_initializer(*script);
	Assembler text;
	text.op(OPCODE_RETURN, { text.constant(String("scripted")) });
	add_function(*script, text, "_to_string");
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	bool valid = false;
	EXPECT_EQ(VXScriptInstance::of(object)->to_string(&valid), "scripted");
	EXPECT_TRUE(valid);

	memdelete(script->member_functions["_to_string"]);
	// The old function is deleted and its entry erased before the replacement is added under the
	// same name. The existing instance then uses the new one.
	script->member_functions.erase("_to_string");
	Assembler number;
	number.op(OPCODE_RETURN, { number.constant(5) });
	add_function(*script, number, "_to_string");
	ErrorCapture errors;
	// The 5 is not turned into "5": the result is empty, the flag is cleared and one error is
	// reported.
	EXPECT_EQ(VXScriptInstance::of(object)->to_string(&valid), "");
	EXPECT_FALSE(valid);
	EXPECT_EQ(errors.count(), 1u);
	memdelete(object);
}

TEST_F(VXScriptClass, TheScriptObjectCallsStaticsAndExposesItsClassData) {
	TwoClasses classes(log);
	Assembler twice(2);
	twice.add_parameter();
	twice.op_operator(Variant::OP_MULTIPLY, local(0), twice.constant(2), local(1));
	twice.op(OPCODE_RETURN, { local(1) });
	// The last argument marks the function as static, which lets the script object run it without
	// an instance.
	add_function(*classes.a, twice, "twice", true);
	add_logging_function(*classes.a, "member_only", log, "ran");
	const int32_t count = add_static(*classes.a, "count", VXScriptDataType::make_builtin(Variant::INT));
	classes.a->init_static_defaults();
	// A static typed as int starts at 0, the default of its type, and not at null.
	EXPECT_EQ(classes.a->static_variables[count], Variant(0));
	classes.a->constants.insert("LIMIT", 9);

	// A static of the base, called through the derived class.
	const Variant arg = 21;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	EXPECT_EQ(classes.b->call_by_name("twice", args, 1, ce), Variant(42));
	{
		ErrorCapture errors;
		EXPECT_EQ(classes.b->call_by_name("member_only", nullptr, 0, ce).get_type(), Variant::NIL);
		EXPECT_EQ(errors.last().message, "Can't call non-static function 'member_only' in script.");
		// The refusal comes before the function runs, so nothing is logged.
		EXPECT_TRUE(log.is_empty());
	}

	// A typed static takes a value constructed as its type; one that cannot be is refused.
	bool valid = false;
	classes.b->set("count", 2.75, &valid);
	EXPECT_TRUE(valid);
	// Constructing an int from 2.75 drops the fraction, giving 2, and the value is stored in A
	// although it was set through B. The refused Array below leaves that 2 in place.
	EXPECT_EQ(classes.a->static_variables[count], Variant(2));
	classes.b->set("count", Array(), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(classes.b->get("count"), Variant(2));
	EXPECT_EQ(classes.b->get("LIMIT"), Variant(9));
	// The callable is bound to A, the class that defines the static, not to B, where it was read.
	EXPECT_EQ(classes.b->get("twice"), Variant(Callable(classes.a.ptr(), "twice")));
	classes.b->get("member_only", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(VXScriptClass, RecordQueries) {
	TwoClasses classes(log);
	Ref<VXScript> unrelated = make_class();
	// A class counts as inheriting from itself; the relation otherwise runs only from derived to
	// base.
	EXPECT_TRUE(classes.b->inherits_script(classes.a));
	EXPECT_TRUE(classes.b->inherits_script(classes.b));
	EXPECT_FALSE(classes.a->inherits_script(classes.b));
	EXPECT_FALSE(classes.b->inherits_script(unrelated));
	EXPECT_EQ(classes.b->get_instance_base_type(), StringName("Object"));

	// A script without a path gets one built from its instance ID, which keeps unnamed scripts
	// apart.
	EXPECT_EQ(unrelated->get_script_path(), "vxscript://" + String::num_uint64(uint64_t(unrelated->get_instance_id())) + ".vx");
	unrelated->set_name("N");
	EXPECT_EQ(unrelated->get_debug_path(), "N(" + unrelated->get_script_path() + ")");
	// The compiled extension is turned into the source one, so both files lead to the same path; a
	// source path is returned unchanged.
	EXPECT_EQ(VXScript::canonicalize_path("res://a/b.vxc"), "res://a/b.vx");
	EXPECT_EQ(VXScript::canonicalize_path("res://a/b.vx"), "res://a/b.vx");

	// Root "res://r.vx" declares I, and I declares D.
	Ref<VXScript> root = make_class();
	Ref<VXScript> i = make_class();
	Ref<VXScript> d = make_class();
	root->path = "res://r.vx";
	root->subclasses.insert("I", i);
	// The link outwards is set by hand next to the subclass entry, because lookups go both down
	// into inner classes and out to enclosing ones.
	i->outer_class = root.ptr();
	i->subclasses.insert("D", d);
	d->outer_class = i.ptr();
	EXPECT_EQ(root->find_class("I::D"), d.ptr());
	// The first part must be found before the rest is tried, so the existing D does not help an
	// unknown X.
	EXPECT_EQ(root->find_class("X::D"), nullptr);
	EXPECT_EQ(d->find_class("I::D"), d.ptr());
	// The first part may also be the root's path, followed by the names of the inner classes.
	EXPECT_EQ(root->find_class("res://r.vx::I"), i.ptr());
}

// Runs hand-assembled code that names another class as an operand, once on an object that has a
// script and once on one that has none.
TEST_F(VXScriptClass, TheInterpreterReachesRealClassesThroughItsHooks) {
	TwoClasses classes(log);
	const int32_t shared = add_static(*classes.a, "shared");
	Object *object = memnew(Object);
	const Variant arg = 0;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	ASSERT_NE(classes.b->_create_instance(args, 1, object, ce), nullptr);

	// "return [value is A, A.shared = 5]" from a function of an unrelated class: the class
	// operand and the type test both resolve through the language's hooks.
	Ref<VXScript> other = make_class();
	// Three stack slots: local(0) is the value to test, local(1) the result of the test and
	// local(2) the array that is returned.
	Assembler a(3);
	a.add_parameter();
	const int32_t class_a = a.constant(Variant(classes.a.ptr()));
	a.op(OPCODE_TYPE_TEST_SCRIPT, { local(1), local(0), class_a });
	a.op(OPCODE_SET_STATIC_VARIABLE, { a.constant(5), class_a, shared });
	// The array takes one element, the test result, so the function returns [true] or [false]. The
	// write to the static is checked separately on A's record.
	a.op_list(OPCODE_CONSTRUCT_ARRAY, { local(1), local(2) }, { 1 });
	a.op(OPCODE_RETURN, { local(2) });
	VXScriptFunction *f = add_function(*other, a, "probe", true);

	// The object's script is B, and the test against A is still true because it follows the base
	// classes.
	EXPECT_EQ(run(f, { object }), Variant(array_of({ true })));
	EXPECT_EQ(classes.a->static_variables[shared], Variant(5));
	Object *plain = memnew(Object);
	// An object without a script is simply not an A: the test gives false and the function runs to
	// its end.
	EXPECT_EQ(run(f, { plain }), Variant(array_of({ false })));
	memdelete(plain);
	memdelete(object);
}
