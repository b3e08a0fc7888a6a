/*
 * Checks the records by which typed containers decide whether a value may enter. validate compares
 * the Variant type, converts a few types in place and passes objects on to checks of their class
 * and then their script, with a report for a refusal. The helpers build records for a type, a
 * class or a script, and the tests run values through them and compare records with == and
 * admits_type_of. The last test goes through Array and Dictionary to see that they keep and apply
 * the scripts they are given. Report counts add up over the life of an ErrorCapture, so the order
 * of the checks within a test matters.
 */
#include "core/variant/container_type_validate.h"

#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

using variant_test::Counted;
using variant_test::text;

namespace {

// An empty class name with the type OBJECT stands for any object, and p_context is the container's
// name in the report texts. The script stays unset; script_typed adds it.
ContainerTypeValidate typed(Variant::Type p_type, const char *p_context = "TypedArray", const StringName &p_class = StringName()) {
	ContainerTypeValidate record;
	record.type = p_type;
	record.class_name = p_class;
	record.context_name = p_context;
	return record;
}

// The report quotes the source text of the failed condition, so renaming a variable in that
// condition changes this text too.
const char *const CLASS_MISMATCH = "Condition \"!ClassDB::is_parent_class(object->get_class_name(), class_name)\" is true. Returning: false";

} // namespace

// A default record has no type and must not touch the value. identity_compare would notice an
// Array replaced by an equal copy, which a comparison by content would miss.
TEST(ContainerTypeValidate, UntypedAcceptsEverythingUnchanged) {
	const ContainerTypeValidate untyped;
	EXPECT_EQ(std::string(untyped.context_name), "container");
	Object *object = memnew(Object);
	const Variant values[] = { Variant(), Variant(3), Variant(StringName("n")), Variant("s"), Variant(object), Variant(Array()) };
	ErrorCapture capture;
	for (const Variant &value : values) {
		// validate may rewrite its argument, so it gets a copy and the original stays for
		// comparison.
		Variant copy = value;
		EXPECT_TRUE(untyped.validate(copy, "push_back"));
		EXPECT_EQ(copy.get_type(), value.get_type());
		EXPECT_TRUE(copy.identity_compare(value)) << text(value);
	}
	EXPECT_EQ(capture.count(), 0u);
	memdelete(object);
}

// Accepted conversions are int to float, String to StringName and back, and nil to an empty object
// slot. Float to int, bool to int and nil to any of the other types tried are refused, even where
// the value would fit, as with 3.0.
TEST(ContainerTypeValidate, TypedRecordsAcceptConvertOrReject) {
	// 16777217 is two to the 24th plus 1 and needs 25 bits, so going through a 32-bit float makes
	// it 16777216. In the same way two to the 40th plus 1 loses its last bit.
	const struct {
		Variant::Type type;
		Variant value;
		bool accepted;
		Variant stored; // What the value has become when accepted.
	} cases[] = {
		{ Variant::INT, Variant(3), true, Variant(3) },
		{ Variant::FLOAT, Variant(2.5), true, Variant(2.5) },
		{ Variant::FLOAT, Variant(3), true, Variant(3.0) },
		// Through a 32-bit float: 24 significant bits.
		{ Variant::FLOAT, Variant(16777217), true, Variant(16777216.0) },
		{ Variant::FLOAT, Variant(int64_t(1) << 40 | 1), true, Variant(double(int64_t(1) << 40)) },
		{ Variant::STRING, Variant(StringName("b")), true, Variant("b") },
		{ Variant::STRING_NAME, Variant("b"), true, Variant(StringName("b")) },
		{ Variant::OBJECT, Variant(), true, Variant() },
		{ Variant::INT, Variant(3.0), false, Variant() },
		{ Variant::INT, Variant(true), false, Variant() },
		{ Variant::INT, Variant(), false, Variant() },
		{ Variant::STRING, Variant(5), false, Variant() },
		{ Variant::VECTOR2, Variant(Vector2i(1, 2)), false, Variant() },
		{ Variant::ARRAY, Variant(PackedInt32Array()), false, Variant() },
		{ Variant::OBJECT, Variant(5), false, Variant() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.type)) + " <- " + text(c.value));
		const ContainerTypeValidate record = typed(c.type);
		Variant value = c.value;
		// A new capture per case lets the counts below be exactly 0 or 1.
		ErrorCapture capture;
		EXPECT_EQ(record.validate(value, "push_back"), c.accepted);
		if (c.accepted) {
			// The type is checked on its own so that a missed conversion between String and
			// StringName cannot hide behind equal text.
			EXPECT_EQ(value.get_type(), c.stored.get_type());
			EXPECT_TRUE(value.hash_compare(c.stored)) << text(value);
			EXPECT_EQ(capture.count(), 0u);
		} else {
			// Rejected values are left as they were.
			EXPECT_EQ(value.get_type(), c.value.get_type());
			EXPECT_TRUE(value.hash_compare(c.value));
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
			EXPECT_EQ(capture.last().type, REPORT_ERROR);
		}
	}
}

// The operation text is put in as it stands after "Attempted to", which is why a caller may pass a
// phrase such as "use 'has'". The value's type, the context name and the wanted type follow.
TEST(ContainerTypeValidate, RejectionTextsNameOperationTypesAndContainer) {
	ErrorCapture capture;
	Variant value(3.0);
	EXPECT_FALSE(typed(Variant::INT).validate(value, "push_back"));
	EXPECT_EQ(capture.last().message, "Attempted to push_back a variable of type 'float' into a TypedArray of type 'int'.");

	Variant nil;
	EXPECT_FALSE(typed(Variant::STRING, "TypedDictionary.Key").validate(nil, "use 'has'"));
	EXPECT_EQ(capture.last().message, "Attempted to use 'has' a variable of type 'Nil' into a TypedDictionary.Key of type 'String'.");

	Variant vector(Vector3(1, 2, 3));
	// A single Vector3 is not turned into a packed array of one element.
	EXPECT_FALSE(typed(Variant::PACKED_VECTOR3_ARRAY, "TypedDictionary.Value").validate(vector, "set"));
	EXPECT_EQ(capture.last().message,
			"Attempted to set a variable of type 'Vector3' into a TypedDictionary.Value of type 'PackedVector3Array'.");
	EXPECT_EQ(capture.count(), 3u);
}

TEST(ContainerTypeValidate, ObjectsMustBeOfTheClass) {
	const ContainerTypeValidate counted_only = typed(Variant::OBJECT, "TypedArray", StringName("RefCounted"));
	// The two counted objects go straight into Variants and are not deleted by hand, while the
	// plain Object below is not counted and needs its memdelete.
	Counted *derived = memnew(Counted);
	Variant derived_value(derived);
	RefCounted *exact = memnew(RefCounted);
	Variant exact_value(exact);
	Object *base = memnew(Object);
	Variant base_value(base);
	// An OBJECT Variant that holds null, unlike the nil Variant of the earlier table. It passes
	// even though the record names a class.
	Variant null_object(static_cast<Object *>(nullptr));

	ErrorCapture capture;
	EXPECT_TRUE(counted_only.validate(derived_value, "push_back"));
	EXPECT_TRUE(counted_only.validate(exact_value, "push_back"));
	EXPECT_TRUE(counted_only.validate(null_object, "push_back"));
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_FALSE(counted_only.validate(base_value, "push_back"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, CLASS_MISMATCH);
	EXPECT_EQ(capture.last().message,
			"Attempted to push_back an object of type 'Object' into a TypedArray, which does not inherit from 'RefCounted'.");
	EXPECT_EQ(capture.last().type, REPORT_ERROR);

	// Without a class every object passes, and the object is not looked at.
	const ContainerTypeValidate any_object = typed(Variant::OBJECT);
	EXPECT_TRUE(any_object.validate(base_value, "push_back"));
	// base_value still names the object after this. The checks that follow use the stale value on
	// purpose, first with a record without a class and then with one that names a class.
	memdelete(base);
	EXPECT_TRUE(any_object.validate(base_value, "push_back"));
	// Still the one report from the class mismatch, so accepting the stale value was silent.
	EXPECT_EQ(capture.count(), 1u);

	// With a class, a freed object is refused without touching it.
	EXPECT_FALSE(counted_only.validate(base_value, "insert"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"previously_freed\" is true. Returning: false");
	EXPECT_EQ(capture.last().message, "Attempted to insert a previously freed object into a TypedArray.");

	// The object part alone, as assignments between typed arrays call it.
	EXPECT_TRUE(counted_only.validate_object(derived_value, "assign"));
	// Called directly, validate_object has no type check before it and must refuse a non-object
	// itself. It also accepts a temporary, so unlike validate it has no way to convert the
	// caller's value in place.
	EXPECT_FALSE(counted_only.validate_object(Variant(1), "assign"));
	EXPECT_EQ(capture.last().error, "Condition \"p_variant.get_type() != Variant::OBJECT\" is true. Returning: false");
}

// Equality needs the same type and class, while admits_type_of runs in one direction: it asks
// whether whatever the other record lets in would be let in here too.
TEST(ContainerTypeValidate, EqualityAndAdmission) {
	const ContainerTypeValidate any_object = typed(Variant::OBJECT);
	const ContainerTypeValidate counted = typed(Variant::OBJECT, "TypedArray", StringName("RefCounted"));
	const ContainerTypeValidate counted_key = typed(Variant::OBJECT, "TypedDictionary.Key", StringName("RefCounted"));
	const ContainerTypeValidate nodes = typed(Variant::OBJECT, "TypedArray", StringName("Node"));

	EXPECT_TRUE(counted == counted_key); // The context name is not compared.
	EXPECT_FALSE(counted == any_object);
	EXPECT_FALSE(typed(Variant::INT) == typed(Variant::FLOAT));
	EXPECT_TRUE(ContainerTypeValidate() == ContainerTypeValidate());

	EXPECT_TRUE(any_object.admits_type_of(counted));
	EXPECT_TRUE(any_object.admits_type_of(any_object));
	EXPECT_TRUE(counted.admits_type_of(counted_key));
	EXPECT_FALSE(counted.admits_type_of(any_object)); // Any object may not be counted.
	// Neither class counts as a parent of the other, so both directions are refused.
	EXPECT_FALSE(counted.admits_type_of(nodes));
	EXPECT_FALSE(nodes.admits_type_of(counted));

	// A container of a class admits the elements of containers of its derived classes.
	Counted::initialize_class();
	// The test makes no Counted object, so the class was registered by the explicit call above;
	// the parent lookup needs it to be known before it can find RefCounted.
	const ContainerTypeValidate derived = typed(Variant::OBJECT, "TypedArray", StringName("Counted"));
	EXPECT_TRUE(counted.admits_type_of(derived));
	EXPECT_FALSE(derived.admits_type_of(counted));
}

namespace {

// Scripts that make no instances, so that attaching one only records it on the object.
Ref<script_test::ProbeScript> idle_script(const Ref<script_test::ProbeScript> &p_base = Ref<script_test::ProbeScript>()) {
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	script->instantiable = false;
	// A null p_base leaves the script without a parent, so it inherits from nothing but itself.
	script->base = p_base;
	return script;
}

// Variants hold scripts as plain Object pointers, hence the cast. A null reference becomes an
// OBJECT Variant holding null.
Variant script_value(const Ref<script_test::ProbeScript> &p_script) {
	return Variant(static_cast<Object *>(p_script.ptr()));
}

// The script goes through script_from, the filter that turns anything but a Script into nil. The
// class is named as well because containers refuse a script without one.
ContainerTypeValidate script_typed(const Ref<script_test::ProbeScript> &p_script) {
	ContainerTypeValidate record = typed(Variant::OBJECT, "TypedArray", StringName("RefCounted"));
	record.script = ContainerTypeValidate::script_from(script_value(p_script));
	return record;
}

// A counted object carrying p_script (none when null).
Ref<Counted> counted_with(const Ref<script_test::ProbeScript> &p_script) {
	Ref<Counted> object;
	object.instantiate();
	// A null p_script leaves the object with no script at all, which the record reports
	// differently from a script of the wrong kind.
	if (p_script.is_valid()) {
		object->set_script(script_value(p_script));
	}
	return object;
}

} // namespace

// All objects here are Counted and so pass the class check, which leaves the script to decide.
TEST(ContainerTypeValidate, ScriptTypedRecordsNeedTheScriptOrOneInheritingIt) {
	const Ref<script_test::ProbeScript> base = idle_script();
	const Ref<script_test::ProbeScript> derived = idle_script(base);
	const Ref<script_test::ProbeScript> other = idle_script();
	const ContainerTypeValidate record = script_typed(base);
	// Had the script been lost, the record would accept by class alone and the results below would
	// mean nothing, so the test stops here.
	ASSERT_EQ(record.get_script_object(), base.ptr());

	ErrorCapture capture;
	for (const Ref<script_test::ProbeScript> &accepted : { base, derived }) {
		// The temporary Ref ends with this statement, so the object lives on through the count
		// held by the Variant.
		Variant value(static_cast<Object *>(counted_with(accepted).ptr()));
		EXPECT_TRUE(record.validate(value, "push_back"));
	}
	EXPECT_EQ(capture.count(), 0u);

	const struct {
		Ref<script_test::ProbeScript> script;
		const char *error;
	} refused[] = {
		{ other, "Condition \"!other_script->inherits_script(script)\" is true. Returning: false" },
		{ Ref<script_test::ProbeScript>(), "Condition \"other_script.is_null()\" is true. Returning: false" },
	};
	for (const auto &c : refused) {
		const Ref<Counted> object = counted_with(c.script);
		Variant value(static_cast<Object *>(object.ptr()));
		EXPECT_FALSE(record.validate(value, "push_back"));
		EXPECT_EQ(capture.last().error, c.error);
		// Both refusals share this message; the condition text alone tells a foreign script from a
		// missing one.
		EXPECT_EQ(capture.last().message, "Attempted to push_back an object into a TypedArray, that does not inherit from 'ProbeScript'.");
	}

	// Only a Script is kept as the record's script.
	EXPECT_EQ(ContainerTypeValidate::script_from(Variant(1)).get_type(), Variant::NIL);
	// Being an object is not enough: a counted object that is no Script also turns into nil.
	EXPECT_EQ(ContainerTypeValidate::script_from(Variant(static_cast<Object *>(counted_with(nullptr).ptr()))).get_type(), Variant::NIL);
}

TEST(ContainerTypeValidate, ScriptsTakePartInEqualityAndAdmission) {
	const Ref<script_test::ProbeScript> base = idle_script();
	const Ref<script_test::ProbeScript> derived = idle_script(base);
	const ContainerTypeValidate of_base = script_typed(base);
	const ContainerTypeValidate of_derived = script_typed(derived);
	const ContainerTypeValidate of_class = typed(Variant::OBJECT, "TypedArray", StringName("RefCounted"));

	// A second record built from the same script is equal, so the script is compared and not the
	// record's identity.
	EXPECT_TRUE(of_base == script_typed(base));
	EXPECT_FALSE(of_base == of_derived);
	EXPECT_FALSE(of_base == of_class);

	EXPECT_TRUE(of_base.admits_type_of(of_derived));
	EXPECT_FALSE(of_derived.admits_type_of(of_base));
	EXPECT_FALSE(of_base.admits_type_of(of_class)); // Objects without the script may come.
	// A record without a script lets in objects with any script, as long as the class fits.
	EXPECT_TRUE(of_class.admits_type_of(of_base));
}

TEST(ContainerTypeValidate, TypedContainersKeepAndCheckTheirScripts) {
	const Ref<script_test::ProbeScript> base = idle_script();
	const Ref<script_test::ProbeScript> derived = idle_script(base);

	Array array;
	// The script is read back both directly and through the record form, since the two are
	// separate ways to ask.
	array.set_typed(Variant::OBJECT, "RefCounted", script_value(base));
	EXPECT_EQ(array.get_typed_script().get_live_object(), base.ptr());
	EXPECT_EQ(array.get_typed().script.get_live_object(), base.ptr());
	array.push_back(Variant(static_cast<Object *>(counted_with(derived).ptr())));
	{
		ErrorCapture capture;
		// The object has the right class but no script, so the array refuses it and its size stays
		// at 1.
		array.push_back(Variant(static_cast<Object *>(counted_with(nullptr).ptr())));
		EXPECT_EQ(capture.count(), 2u); // The check's report and the method's.
	}
	EXPECT_EQ(array.size(), 1);

	// A typed copy of the record form keeps the script; an array of the derived script's
	// objects is taken over as it is.
	Array copy;
	copy.set_typed(array.get_typed());
	EXPECT_TRUE(copy.is_same_typed(array));
	Array derived_array;
	derived_array.set_typed(Variant::OBJECT, "RefCounted", script_value(derived));
	// The element pushed earlier carries the derived script, so it meets the stricter type of this
	// array too.
	derived_array.push_back(array[0]);
	copy.assign(derived_array);
	EXPECT_EQ(copy.size(), 1);

	Dictionary dictionary;
	// The key half is a plain INT with no class and no script, so reading its script below gives
	// no object, while the value half keeps its own.
	dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "RefCounted", script_value(base));
	EXPECT_EQ(dictionary.get_typed_value_script().get_live_object(), base.ptr());
	EXPECT_EQ(dictionary.get_typed_key_script().get_live_object(), nullptr);
	{
		ErrorCapture capture;
		dictionary.set(1, Variant(static_cast<Object *>(counted_with(nullptr).ptr())));
		EXPECT_GE(capture.count(), 1u);
		EXPECT_TRUE(dictionary.is_empty());
	}

	// A script needs a class to go with it.
	ErrorCapture capture;
	Array classless;
	// The call is refused as a whole: the array stays untyped instead of becoming an array of any
	// objects.
	classless.set_typed(Variant::OBJECT, StringName(), script_value(base));
	EXPECT_EQ(capture.last().message, "Script class can only be set together with base class name");
	EXPECT_FALSE(classless.is_typed());
	Dictionary classless_keys;
	// Here the key half breaks the rule and the value half is untyped. The expected text ends in a
	// full stop, which the text from Array does not have.
	classless_keys.set_typed(Variant::OBJECT, StringName(), script_value(base), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(capture.last().message, "Script class can only be set together with base class name.");
}
