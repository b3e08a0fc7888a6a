// Joining texts and containers with `+` and formatting with `%` through the operator tables:
// what a join keeps of its operands (types, read-only state, shared storage) and how each of
// the three entries of a format tells a failure.

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_forms.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using variant_op_test::evaluate;
using variant_op_test::Evaluation;
using variant_test::text;

namespace {

// The array stays untyped, so get_typed_builtin gives NIL for it. The join cases rely on this:
// their expected arrays carry values only, and the element type is compared on its own.
Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// Same as array_of but with a builtin element type. The class name and script stay empty because
// they matter to object elements, and the values passed in must already be of p_type for the
// result to hold what the caller wrote.
Array typed_array_of(Variant::Type p_type, std::initializer_list<Variant> p_values) {
	Array array;
	// The type is set while the array is still empty, so the pushes below go into an array that
	// already has its element type.
	array.set_typed(p_type, StringName(), Variant());
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// The checked entry succeeds with a STRING.
void expect_text(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, const String &p_expected) {
	// The trace puts the whole expression into a failure message. Callers run this from a loop
	// over a table, where the line number alone would not tell which row failed.
	SCOPED_TRACE(text(p_a.stringify() + " " + Variant::get_operator_name(p_op) + " " + p_b.stringify()));
	const Evaluation e = evaluate(p_op, p_a, p_b);
	EXPECT_TRUE(e.valid);
	// A fatal assertion leaves this helper but not its caller, so a wrong type skips the text
	// comparison for that row while the caller's loop goes on with the next one.
	ASSERT_EQ(e.result.get_type(), Variant::STRING);
	EXPECT_EQ(text(e.result), text(p_expected));
}

} // namespace

// Covers the four pairings of String and StringName. Because expect_text insists on STRING, name
// plus name must not give a name back, and joining two empty operands must still give an empty
// STRING rather than NIL or a StringName.
TEST(VariantOpText, TextsJoinIntoAString) {
	const struct {
		Variant a, b;
		const char *expected;
	} cases[] = {
		{ Variant("ab"), Variant("cd"), "abcd" },
		{ Variant(StringName("node")), Variant("_2"), "node_2" },
		{ Variant("node"), Variant(StringName("_2")), "node_2" },
		{ Variant(StringName("a")), Variant(StringName("b")), "ab" },
		{ Variant(StringName()), Variant(""), "" },
		{ Variant(""), Variant(StringName()), "" },
		// A name made from a static C string is Latin-1, one character per byte.
		{ Variant(StringName(StaticCString::create("caf\xe9"))), Variant(String("!")), "caf\xe9!" },
	};
	for (const auto &c : cases) {
		expect_text(Variant::OP_ADD, c.a, c.b, c.expected);
	}
	EXPECT_EQ(String(variant_op_test::evaluate_in_place(Variant::OP_ADD, Variant("ab"), Variant(StringName("cd"))).result), String("abcd"));
}

// A pair without a join reports it in two ways: valid is false and the result is NIL. A failed
// format differs, since there the result is a STRING with the reason. Close relatives are refused
// as well, such as an Array with a packed array or two packed arrays of different element types.
TEST(VariantOpText, NoImplicitConversionsInJoins) {
	const struct {
		Variant a, b;
	} cases[] = {
		{ Variant("a"), Variant(1) },
		{ Variant(1), Variant("a") },
		{ Variant("a"), Variant(NodePath("a")) },
		{ Variant(Array()), Variant(PackedInt32Array()) },
		{ Variant(PackedByteArray()), Variant(PackedInt32Array()) },
	};
	for (const auto &c : cases) {
		const Evaluation e = evaluate(Variant::OP_ADD, c.a, c.b);
		EXPECT_FALSE(e.valid);
		EXPECT_EQ(e.result.get_type(), Variant::NIL);
	}
}

TEST(VariantOpText, ArrayJoinKeepsOnlyACommonElementType) {
	// The operands are shared by the rows of the table and looked at again after the loop, so a
	// join that wrote into one of them would show up in the final size checks.
	const Array ints = typed_array_of(Variant::INT, { 1, 2 });
	const Array more_ints = typed_array_of(Variant::INT, { 3 });
	const Array floats = typed_array_of(Variant::FLOAT, { 0.5 });
	const Array untyped = array_of({ "x" });
	// The element type survives when both sides have the same one: INT with INT stays INT, while
	// INT with FLOAT, or INT with an untyped array, gives an untyped result, written here as NIL.
	const struct {
		Array a, b;
		Variant::Type element_type;
		Array expected;
	} cases[] = {
		{ ints, more_ints, Variant::INT, array_of({ 1, 2, 3 }) },
		{ ints, untyped, Variant::NIL, array_of({ 1, 2, "x" }) },
		{ untyped, ints, Variant::NIL, array_of({ "x", 1, 2 }) },
		{ ints, floats, Variant::NIL, array_of({ 1, 2, 0.5 }) },
		{ Array(), Array(), Variant::NIL, Array() },
		{ untyped, untyped, Variant::NIL, array_of({ "x", "x" }) },
	};
	for (const auto &c : cases) {
		const Evaluation e = evaluate(Variant::OP_ADD, Variant(c.a), Variant(c.b));
		EXPECT_TRUE(e.valid);
		ASSERT_EQ(e.result.get_type(), Variant::ARRAY);
		const Array joined = e.result;
		EXPECT_EQ(joined.get_typed_builtin(), uint32_t(c.element_type));
		// Element-wise, with types: 1 and 1.0 differ.
		EXPECT_EQ(text(Variant(joined).stringify()), text(Variant(c.expected).stringify()));
		EXPECT_EQ(joined.size(), c.expected.size());
		for (int32_t i = 0; i < joined.size(); i++) {
			EXPECT_EQ(joined[i].get_type(), c.expected[i].get_type());
		}
		// Holds for empty operands too: a shortcut that returned the left array for Array() +
		// Array() would fail here. Packed arrays behave differently, as an empty right side gives
		// back the left storage.
		EXPECT_FALSE(joined.shares_body(c.a) || joined.shares_body(c.b));
	}
	// Operands untouched.
	EXPECT_EQ(ints.size(), 2);
	// This array is the left operand of the { untyped, ints } row, so a join that appended in
	// place would have grown it from 1 element to 3.
	EXPECT_EQ(untyped.size(), 1);
}

TEST(VariantOpText, ArrayJoinIsAlwaysANewWritableArray) {
	Array left = array_of({ 1, 2, 3 });
	// Locked after it has been filled, because a read-only array takes no more elements. The flag
	// belongs to this operand and must not pass to the joined array.
	left.make_read_only();
	const Array right = array_of({ 4 });
	Evaluation e = evaluate(Variant::OP_ADD, Variant(left), Variant(right));
	Array joined = e.result;
	EXPECT_FALSE(joined.is_read_only());
	// The join gives 3 + 1 = 4 elements and this push makes 5. The operands staying at 3 and 1
	// shows that the push reached neither of them.
	joined.push_back(5);
	EXPECT_EQ(joined.size(), 5);
	EXPECT_EQ(left.size(), 3);
	EXPECT_EQ(right.size(), 1);

	// The validated and pointer entries give their result a new array: whoever else held
	// the result's previous array keeps its contents.
	const Array previous = array_of({ "kept" });
	// The last argument is what the result holds before the call. Its body is shared with the
	// local handle, so clearing or appending to that body in place would change the local array
	// too; the entry has to put a new array into the result instead.
	const Array validated = variant_op_test::validated<Array>(Variant::OP_ADD, right, right, previous);
	const Array pointer = variant_op_test::pointer<Array>(Variant::OP_ADD, right, left, previous);
	EXPECT_EQ(validated.size(), 2);
	EXPECT_EQ(pointer.size(), 4);
	EXPECT_EQ(previous.size(), 1);
	EXPECT_EQ(String(previous[0]), String("kept"));

	// An array joined with itself, into itself.
	Variant value(array_of({ 1, 2, 3 }));
	// One Variant serves as left, right and result. Both operands must be read in full before the
	// result is replaced, otherwise the second half would come from an array that is already
	// cleared or already longer.
	bool valid = false;
	Variant::evaluate(Variant::OP_ADD, value, value, value, valid);
	EXPECT_EQ(text(value.stringify()), "[1, 2, 3, 1, 2, 3]");
}

// Packed arrays share their buffer until one holder writes, so a join may hand back an operand's
// storage as long as a later write cannot be seen through that operand.
TEST(VariantOpText, PackedArraysJoinWithoutChangingTheirOperands) {
	const PackedInt32Array left = Vector<int32_t>({ 1, 2 });
	const PackedInt32Array right = Vector<int32_t>({ 3 });
	Evaluation e = evaluate(Variant::OP_ADD, Variant(left), Variant(right));
	EXPECT_TRUE(e.valid);
	ASSERT_EQ(e.result.get_type(), Variant::PACKED_INT32_ARRAY);
	PackedInt32Array joined = e.result;
	EXPECT_TRUE(joined == Vector<int32_t>({ 1, 2, 3 }));
	// Writing to the result copies it away from the operands.
	joined.set(0, 9);
	EXPECT_TRUE(left == Vector<int32_t>({ 1, 2 }));

	// An empty right side gives the left array itself, sharing its storage.
	e = evaluate(Variant::OP_ADD, Variant(left), Variant(PackedInt32Array()));
	// Compared by buffer address, since equal contents would not tell a shared buffer from a copy.
	EXPECT_EQ(PackedInt32Array(e.result).ptr(), left.ptr());
	e = evaluate(Variant::OP_ADD, Variant(PackedInt32Array()), Variant(PackedInt32Array()));
	EXPECT_TRUE(PackedInt32Array(e.result).is_empty());

	const PackedStringArray names = Vector<String>({ "a", "b" });
	e = evaluate(Variant::OP_ADD, Variant(names), Variant(names));
	EXPECT_EQ(text(e.result.stringify()), text(Variant(Vector<String>({ "a", "b", "a", "b" })).stringify()));
	EXPECT_TRUE(variant_op_test::pointer<PackedVector3Array>(Variant::OP_ADD, Vector<Vector3>({ Vector3(1, 2, 3) }),
						Vector<Vector3>({ Vector3(4, 5, 6) })) == Vector<Vector3>({ Vector3(1, 2, 3), Vector3(4, 5, 6) }));
}

// An Array on the right is the list of arguments; another value is a single argument. So "%d"
// takes 5 and [5] alike, and "abc" accepts an empty Array because there is nothing left over,
// while "abc" with the plain value 5 is a failure in FormatFailuresDifferByEntry.
TEST(VariantOpText, FormatFillsTheTextWithTheRightOperand) {
	Dictionary dictionary;
	dictionary[Variant("k")] = Variant(1);
	// The expected texts for nil, packed arrays and dictionaries are built with stringify, so
	// these rows check how the value is passed on and do not fix its spelling.
	const Variant nil;
	const Variant packed(Vector<int32_t>({ 1, 2 }));
	const struct {
		Variant format, values;
		String expected;
	} cases[] = {
		{ Variant("%d"), Variant(3), "3" },
		{ Variant("%d.%d"), Variant(array_of({ 1, 2 })), "1.2" },
		{ Variant("abc"), Variant(Array()), "abc" },
		{ Variant("%d"), Variant(array_of({ 5 })), "5" },
		{ Variant("%d"), Variant(typed_array_of(Variant::INT, { 5 })), "5" },
		{ Variant(StringName("%d")), Variant(2), "2" },
		{ Variant("<%s>"), nil, "<" + nil.stringify() + ">" },
		// A packed array or a dictionary is one value, never a list of values.
		{ Variant("%s"), packed, packed.stringify() },
		{ Variant("%s"), Variant(dictionary), Variant(dictionary).stringify() },
		{ Variant("%s %s"), Variant(array_of({ packed, "x" })), packed.stringify() + " x" },
		{ Variant("%v"), Variant(Vector2i(1, 2)), "(1.000000, 2.000000)" },
	};
	for (const auto &c : cases) {
		expect_text(Variant::OP_MODULE, c.format, c.values, c.expected);
	}
	const Evaluation in_place = variant_op_test::evaluate_in_place(Variant::OP_MODULE, Variant("%d!"), Variant(7));
	EXPECT_TRUE(in_place.valid);
	EXPECT_EQ(String(in_place.result), String("7!"));

	// A RID is not formatted.
	const Evaluation e = evaluate(Variant::OP_MODULE, Variant("%s"), Variant(RID()));
	// Fails like a join that does not exist, with NIL, and not like a bad format, whose result is
	// a STRING with the reason.
	EXPECT_FALSE(e.valid);
	EXPECT_EQ(e.result.get_type(), Variant::NIL);
}

TEST(VariantOpText, FormatOfAnObjectLooksItUp) {
	Object *object = memnew(Object);
	// A plain Object is not counted, so this Variant does not keep it alive. The memdelete below
	// leaves the Variant referring to an object that is gone, which is the state the second half
	// needs.
	const Variant live(object);
	const Evaluation alive = evaluate(Variant::OP_MODULE, Variant("%s"), live);
	EXPECT_EQ(text(alive.result), text(live.stringify()));
	EXPECT_EQ(variant_op_test::validated<String>(Variant::OP_MODULE, String("%s"), live), String(alive.result));
	// The pointer entry takes the address of an object pointer, not the object itself, hence this
	// extra variable.
	Object *const slot = object;
	const auto ptr = Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::OBJECT);
	const String format("%s");
	String formatted;
	ptr(&format, &slot, &formatted);
	EXPECT_EQ(formatted, String(alive.result));
	memdelete(object);

	// A freed object is formatted as a null one: no failure, no stale pointer.
	const String null_text = evaluate(Variant::OP_MODULE, Variant("%s"), Variant(static_cast<const Object *>(nullptr))).result;
	const Evaluation freed = evaluate(Variant::OP_MODULE, Variant("%s"), live);
	EXPECT_TRUE(freed.valid);
	EXPECT_EQ(String(freed.result), null_text);
	EXPECT_EQ(variant_op_test::validated<String>(Variant::OP_MODULE, String("%s"), live), null_text);
	// A null slot in the pointer entry is no object either.
	ptr(&format, nullptr, &formatted);
	// The string still holds the text of the live object from the first call, so equality with the
	// null text also shows that this call wrote its result.
	EXPECT_EQ(formatted, null_text);
}

TEST(VariantOpText, FormatFailuresDifferByEntry) {
	const char *const not_enough = "not enough arguments for format string";
	// The failure text comes back as the result while valid is false, so the type STRING alone
	// does not mean success. In the row with a nested array the outer one is the argument list and
	// the inner one is its single argument, which is not a number.
	const struct {
		Variant format, values;
		const char *failure;
	} cases[] = {
		{ Variant("abc"), Variant(5), "not all arguments converted during string formatting" },
		{ Variant("%d.%d"), Variant(5), not_enough },
		{ Variant("%d"), Variant(array_of({ array_of({ 5 }) })), "a number is required" },
		{ Variant("%d"), Variant(Vector<int32_t>({ 1 })), "a number is required" },
		{ Variant("%d"), Variant(), "a number is required" },
		{ Variant(StringName("%")), Variant(Array()), "incomplete format" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(text(c.format.stringify() + " % " + c.values.stringify()));
		const Evaluation e = evaluate(Variant::OP_MODULE, c.format, c.values);
		EXPECT_FALSE(e.valid);
		ASSERT_EQ(e.result.get_type(), Variant::STRING);
		EXPECT_EQ(String(e.result), String(c.failure));
	}

	// The pointer entry answers the failure text, silently.
	ErrorCapture capture;
	// The result starts as "previous", so the check also proves that the failure text replaces
	// what was there.
	EXPECT_EQ(variant_op_test::pointer<String>(Variant::OP_MODULE, String("%d.%d"), int64_t(5), String("previous")), String(not_enough));
	EXPECT_EQ(capture.count(), 0u);

	// The validated entry keeps the unformatted text and reports, naming its own instance.
	EXPECT_EQ(variant_op_test::validated<String>(Variant::OP_MODULE, String("%d.%d"), int64_t(5)), String("%d.%d"));
	// Fatal, because the next line reads the last report and needs one to be there.
	ASSERT_EQ(capture.count(), 1u);
	CapturedReport report = capture.last();
	EXPECT_EQ(report.function, "OperatorEvaluatorStringFormat<class String,__int64>::validated_evaluate");
	EXPECT_EQ(report.error, "Method/function failed.");
	EXPECT_EQ(report.message, std::string("String formatting error: ") + not_enough + ".");
	EXPECT_EQ(report.type, REPORT_ERROR);
	EXPECT_FALSE(report.editor_notify);

	// A name format stays a String when it is kept.
	const String kept = variant_op_test::validated<String>(Variant::OP_MODULE, StringName("%d %d"), Vector<uint8_t>({ 1 }));
	// The packed array counts as one value and cannot fill two %d, so the format fails and its
	// text comes back unformatted, as a String although the format was a StringName.
	EXPECT_EQ(kept, String("%d %d"));
	EXPECT_EQ(capture.last().function, "OperatorEvaluatorStringFormat<class StringName,class Vector<unsigned char>>::validated_evaluate");

	// Success reports nothing.
	capture.clear();
	// A float is accepted by %d and loses its fraction, 4.5 giving "4". The capture was cleared
	// first because it still held the reports of the failures above.
	EXPECT_EQ(variant_op_test::validated<String>(Variant::OP_MODULE, StringName("%d"), 4.5), String("4"));
	EXPECT_EQ(capture.count(), 0u);
}
