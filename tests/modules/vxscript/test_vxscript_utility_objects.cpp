// The utility functions that look into objects, on real script classes: an instance's
// members to a Dictionary and back (the save-game round trip, which must not run `_init` or
// setters), the inner-class path, their failures; and the type test against native classes,
// scripts and freed objects.

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"
#include "tests/modules/vxscript/vxscript_utility_test_helpers.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/dictionary.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/stub_script.h"
#include "tests/test_host/text_helpers.h"

using namespace vxscript_test;

namespace {

// Builds small script classes by hand, calls the utilities through `call_utility` and checks both
// the returned value and the call error. The round trip depends on the resource path: `SavedClass`
// puts its script at a path, `inst_to_dict` writes that path into the dictionary, and
// `dict_to_inst` loads the script from it again. `expect_failure` covers the refusals, where the
// message comes back as the result. The `_init` functions of these classes write into the
// fixture's `log`, so a test that wants to show that no constructor ran must empty the log after
// making its first instance.
class VXScriptUtilityObjects : public UtilityRegistryTest {
protected:
	// The base fixture goes first, then the two native classes that the scripts and the plain
	// objects below are made of, parent before child.
	void SetUp() override {
		UtilityRegistryTest::SetUp();
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
	// An Array is a handle to shared storage, so the copies passed on to the logging functions
	// append to this same log.
	Array log;
};

// "var count: int", "var tags", "var fresh = 'made'" (initialiser), "_init(): log 'init'";
// a RefCounted class at a resource path, so that the dictionary form can find it again.
struct SavedClass {
	Ref<VXScript> script = make_class(Ref<VXScript>(), "RefCounted");

	// The members are added in the order in which `inst_to_dict` is expected to list them: count,
	// tags, fresh.
	SavedClass(const Array &p_log, const String &p_path) {
		add_member(*script, "count", VXScriptDataType::make_builtin(Variant::INT));
		add_member(*script, "tags");
		const int32_t fresh = add_member(*script, "fresh");
		Assembler init;
		// The index that `add_member` returned becomes the member operand, so the code writes
		// straight into that slot of the instance.
		init.op(OPCODE_ASSIGN, { member(fresh), init.constant("made") });
		// The initialisers are a function apart from `_init`. That is why `dict_to_inst` can give
		// `fresh` its "made" and still leave the log empty.
		add_function(*script, init, "@implicit_new");
		add_logging_function(*script, "_init", p_log, "init");
		// With an empty path the script counts as never saved, which the "Not based on a resource
		// file." case needs.
		script->set_path(p_path);
	}
	// While the path is set, loading it gives this very script object. Clearing it frees the path
	// for other tests.
	~SavedClass() { script->set_path(""); }

	// A full construction, `_init` included, so it leaves an entry in the log.
	Variant make() const {
		Callable::CallError ce;
		return script->_new(nullptr, 0, ce);
	}
};

// A refused call returns its message as the result and marks the call as an invalid argument.
// `p_argument` counts from 0; `p_expected` is NIL where no single type would do. The message is
// repeated in the output to tell apart several checks in one test.
void expect_failure(const UtilityOutcome &p_outcome, const char *p_message, int32_t p_argument, Variant::Type p_expected) {
	EXPECT_EQ(text(p_outcome.result.operator String()), p_message);
	EXPECT_EQ(p_outcome.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) << p_message;
	EXPECT_EQ(p_outcome.error.argument, p_argument) << p_message;
	EXPECT_EQ(p_outcome.error.expected, int32_t(p_expected)) << p_message;
}

} // namespace

TEST_F(VXScriptUtilityObjects, AnInstanceRoundTripsThroughItsDictionaryWithoutItsConstructor) {
	SavedClass saved(log, "res://saved.vx");
	const Variant original = saved.make();
	Object *object = original.get_live_object();
	object->set("count", 7);
	object->set("tags", array_of({ "a", "b" }));
	// Making the original ran `_init`; from here on an entry could only come from the restoring.
	log.clear();

	const Dictionary d = call_utility("inst_to_dict", { original }).result;
	// The two marker keys come first, then the members in the order of their declaration.
	EXPECT_EQ(d.keys(), array_of({ "@subpath", "@path", StringName("count"), StringName("tags"), StringName("fresh") }));
	// The instance belongs to the script's outermost class, so the path below the script is empty.
	EXPECT_EQ(d["@subpath"], Variant(NodePath()));
	EXPECT_EQ(d["@path"], Variant("res://saved.vx"));
	EXPECT_EQ(d[StringName("count")], Variant(7));

	// Members absent from the dictionary keep their initialiser's value; a value of another
	// type than the member's goes in unchanged, without conversion.
	Dictionary restored_state = d.duplicate();
	// Edited in a duplicate: one member missing, one with a value of the wrong type, and one key
	// that names no member.
	restored_state.erase(StringName("fresh"));
	restored_state[StringName("count")] = "not an int";
	// A key without a member is passed over; the call must still end in CALL_OK.
	restored_state[StringName("unknown")] = 1;
	const UtilityOutcome back = call_utility("dict_to_inst", { restored_state });
	ASSERT_EQ(back.error.error, Callable::CallError::CALL_OK);
	Object *restored = back.result.get_live_object();
	ASSERT_NE(restored, nullptr);
	// Restoring makes a second object and does not hand back the one that was saved.
	EXPECT_NE(restored, object);
	EXPECT_TRUE(saved.script->instance_has(restored));
	EXPECT_EQ(restored->get("count"), Variant("not an int"));
	EXPECT_EQ(restored->get("tags"), Variant(array_of({ "a", "b" })));
	EXPECT_EQ(restored->get("fresh"), Variant("made"));
	EXPECT_TRUE(log.is_empty()); // `_init` did not run.
}

TEST_F(VXScriptUtilityObjects, AnInnerClassIsNamedByItsPathBelowTheScript) {
	// outer.vx { class A { class B } }
	SavedClass outer(log, "");
	// A and B get no resource path of their own, so the saved path has to come from the outermost
	// class.
	Ref<VXScript> a = make_class(Ref<VXScript>(), "RefCounted");
	Ref<VXScript> b = make_class(Ref<VXScript>(), "RefCounted");
	add_empty_initializer(*a);
	add_empty_initializer(*b);
	add_member(*b, "depth");
	a->local_name = "A";
	// The classes are linked both ways. Saving climbs `outer_class` from the instance's class to
	// the script, and restoring descends through `subclasses` by name, so a class with one link
	// missing would survive only half of the trip.
	a->outer_class = outer.script.ptr();
	outer.script->subclasses.insert("A", a);
	b->local_name = "B";
	b->outer_class = a.ptr();
	a->subclasses.insert("B", b);
	outer.script->set_path("res://outer.vx");

	Callable::CallError ce;
	const Variant inner = b->_new(nullptr, 0, ce);
	inner.get_live_object()->set("depth", 2);
	const Dictionary d = call_utility("inst_to_dict", { inner }).result;
	// From B up: "B", then "A", then the outermost class, which adds no name because `@path`
	// already stands for it. The result is "A/B".
	EXPECT_EQ(d["@subpath"], Variant(NodePath("A/B")));
	EXPECT_EQ(d["@path"], Variant("res://outer.vx"));

	const Variant restored = call_utility("dict_to_inst", { d }).result;
	EXPECT_TRUE(b->instance_has(restored.get_live_object()));
	EXPECT_EQ(restored.get_live_object()->get("depth"), Variant(2));

	// The path may also come as text; a name that is no inner class is refused.
	Dictionary as_text = d.duplicate();
	// A String in place of the NodePath, and one level higher: the new instance must be of A, not
	// of B.
	as_text["@subpath"] = "A";
	EXPECT_TRUE(a->instance_has(call_utility("dict_to_inst", { as_text }).result.get_live_object()));
	// A is found, but C is not among its subclasses, so the failure comes at the second step of
	// the descent.
	as_text["@subpath"] = "A/C";
	expect_failure(call_utility("dict_to_inst", { as_text }), "Invalid instance dictionary (invalid subclasses).", 0, Variant::DICTIONARY);
	// The failed search for C must not leave an entry behind in the map: B is still the sole
	// subclass.
	EXPECT_EQ(a->subclasses.size(), 1);
	outer.script->set_path("");
	// The upward links are cut before the scripts are released, because an inner class is still
	// held by its outer class's `subclasses` and could otherwise outlive what `outer_class` names.
	a->outer_class = nullptr;
	b->outer_class = nullptr;
}

TEST_F(VXScriptUtilityObjects, InstToDictRefusesWhatItCannotName) {
	// Nil, a null object and a value that is no object have nothing to convert and give nil, in
	// contrast to the live objects below, which are refused with a message.
	EXPECT_EQ(call_utility("inst_to_dict", { Variant() }).result.get_type(), Variant::NIL);
	EXPECT_EQ(call_utility("inst_to_dict", { Variant(static_cast<Object *>(nullptr)) }).result.get_type(), Variant::NIL);
	EXPECT_EQ(call_utility("inst_to_dict", { 5 }).result.get_type(), Variant::NIL);

	// A live object without any script instance fails at the first check.
	const Variant plain = Variant(memnew(RefCounted));
	expect_failure(call_utility("inst_to_dict", { plain }), "Not a script with an instance.", 0, Variant::OBJECT);

	// An instance of this language's kind (here: none yet) whose script is no VXScript.
	Ref<StubScript> stub;
	stub.instantiate();
	Object *placeholder_owner = memnew(Object);
	// The placeholder gives `VXScript::language` as its language and so passes that first check;
	// its script is a StubScript, so the next one refuses it.
	placeholder_owner->set_script_instance(memnew(PlaceHolderScriptInstance(VXScript::language, stub, placeholder_owner)));
	expect_failure(call_utility("inst_to_dict", { Variant(placeholder_owner) }), "Not based on a script.", 0, Variant::OBJECT);
	// A plain Object is not reference counted and has to be deleted by hand.
	memdelete(placeholder_owner);

	// A script that was never saved has no resource path to name.
	SavedClass unsaved(log, "");
	expect_failure(call_utility("inst_to_dict", { unsaved.make() }), "Not based on a resource file.", 0, Variant::OBJECT);

	// Freed objects count as none.
	Object *freed = memnew(Object);
	// The Variant is made while the object lives and kept past its deletion.
	const Variant stale = freed;
	memdelete(freed);
	EXPECT_EQ(call_utility("inst_to_dict", { stale }).result.get_type(), Variant::NIL);
}

TEST_F(VXScriptUtilityObjects, DictToInstRefusesDictionariesThatNameNoClass) {
	expect_failure(call_utility("dict_to_inst", { Dictionary() }), "Invalid instance dictionary format (missing @path).", 0, Variant::DICTIONARY);
	// A value of another type gets the same answer as a dictionary without `@path`.
	expect_failure(call_utility("dict_to_inst", { String("not a dictionary") }), "Invalid instance dictionary format (missing @path).", 0, Variant::DICTIONARY);

	Dictionary d;
	d["@path"] = "res://nowhere.vx";
	{
		// The capture is confined to this block, around the one call whose loader error is
		// expected.
		ErrorCapture errors; // The loader reports the missing file itself.
		expect_failure(call_utility("dict_to_inst", { d }), "Invalid instance dictionary format (can't load script at @path).", 0, Variant::DICTIONARY);
	}

	Ref<StubScript> other;
	other.instantiate();
	// The stub is reachable at its path without a file, so loading succeeds and the refusal comes
	// from the kind of script.
	other->set_path("res://other_language.stub");
	d["@path"] = "res://other_language.stub";
	expect_failure(call_utility("dict_to_inst", { d }), "Invalid instance dictionary format (invalid script at @path).", 0, Variant::DICTIONARY);
	other->set_path("");

	// A class that cannot be made keeps the error its creation set.
	SavedClass broken(log, "res://broken.vx");
	// The script is found and is a VXScript, but an invalid class refuses to make an instance.
	broken.script->valid = false;
	d["@path"] = "res://broken.vx";
	const UtilityOutcome outcome = call_utility("dict_to_inst", { d });
	EXPECT_EQ(text(outcome.result.operator String()), "Cannot instantiate VXScript class.");
	// Not checked with `expect_failure`: the error is CALL_ERROR_INVALID_METHOD, which the
	// creation set, and not the invalid argument that `dict_to_inst` reports for a bad dictionary.
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	broken.script->valid = true;
}

TEST_F(VXScriptUtilityObjects, IsInstanceOfFollowsNativeClassesAndScriptChains) {
	SavedClass base(log, "");
	// The chain under test is derived, base.script, RefCounted, Object. `unrelated` has the same
	// shape as `base` but is not on that chain.
	Ref<VXScript> derived = make_class(base.script);
	add_empty_initializer(*derived);
	SavedClass unrelated(log, "");
	Callable::CallError ce;
	const Variant object = derived->_new(nullptr, 0, ce);
	const Variant plain = Variant(memnew(RefCounted));
	// A native class reaches the utility as an object that wraps the class name.
	const Variant counted_class = Variant(memnew(VXScriptNativeClass("RefCounted")));
	const Variant object_class = Variant(memnew(VXScriptNativeClass("Object")));
	const Variant node_class = Variant(memnew(VXScriptNativeClass("Node")));

	// The rows cover native ancestors, the script itself, its base, a stranger, and values that
	// are null or no object; those last ones answer false without an error.
	const struct {
		Variant value;
		Variant type;
		bool expected;
	} cases[] = {
		{ object, counted_class, true },
		{ object, object_class, true },
		{ plain, node_class, false },
		{ object, Variant(derived.ptr()), true },
		{ object, Variant(base.script.ptr()), true },
		{ object, Variant(unrelated.script.ptr()), false },
		{ plain, Variant(base.script.ptr()), false },
		{ Variant(static_cast<Object *>(nullptr)), object_class, false },
		{ 3, object_class, false },
	};
	for (const auto &c : cases) {
		const UtilityOutcome outcome = call_utility("is_instance_of", { c.value, c.type });
		// The pointer difference is the row's index, to find the failing case.
		EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK) << (&c - cases);
		EXPECT_EQ(outcome.result, Variant(c.expected)) << (&c - cases);
	}

	const char *invalid_type = "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.";
	// `plain` is an object but neither a class nor a script. The refusal concerns the second
	// argument, hence index 1.
	expect_failure(call_utility("is_instance_of", { object, plain }), invalid_type, 1, Variant::NIL);
	expect_failure(call_utility("is_instance_of", { object, Variant(static_cast<Object *>(nullptr)) }), invalid_type, 1, Variant::NIL);

	Object *freed = memnew(Object);
	const Variant stale = freed;
	memdelete(freed);
	// Freed objects get messages of their own, and the index tells which side was stale: 1 for the
	// type, 0 for the value.
	expect_failure(call_utility("is_instance_of", { object, stale }), "Type argument is a previously freed instance.", 1, Variant::NIL);
	expect_failure(call_utility("is_instance_of", { stale, object_class }), "Value argument is a previously freed instance.", 0, Variant::NIL);
	// A type code looks at the value's type alone: a freed object is still an Object value.
	EXPECT_EQ(call_utility("is_instance_of", { stale, int(Variant::OBJECT) }).result, Variant(true));
}

TEST_F(VXScriptUtilityObjects, LoadGivesTheResourceOrANullObject) {
	SavedClass saved(log, "res://loadable.vx");
	// No file is involved: the path leads to the script already in memory, and the same object
	// comes back.
	EXPECT_EQ(call_utility("load", { String("res://loadable.vx") }).result.get_live_object(), saved.script.ptr());
	ErrorCapture errors;
	const UtilityOutcome missing = call_utility("load", { String("res://missing.vx") });
	// A missing resource is no call error. The result is a null value of type Object, not nil.
	EXPECT_EQ(missing.result.get_type(), Variant::OBJECT);
	EXPECT_EQ(missing.result.get_live_object(), nullptr);
	EXPECT_EQ(missing.error.error, Callable::CallError::CALL_OK);
}
