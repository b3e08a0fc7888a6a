/*
 * Exercises Array from the outside: handles sharing one body, positions, element types, the
 * read-only state, copies, comparison, hashing and cycles. Many tests walk a table of cases, build
 * the array for a case, run one call and compare the printed array afterwards; the print separates
 * 1 from 1.0, so it shows conversions too. An ErrorCapture is created or cleared right before the
 * calls whose reports are counted, after the set-up. Sharing is measured through body identity,
 * reference counts and the engine's allocation count. Tests that put an array inside itself clear
 * it before they end, because a body holding a handle to itself would not be freed.
 */
#include "core/variant/array.h"

#include "core/math/color.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/container_element_type.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using variant_test::Counted;
using variant_test::text;

using container_test::expect_last_report;
using container_test::expect_one_report;
using container_test::make_array;
using container_test::text_of;
using container_test::typed_array;

namespace {

// The message that goes with the read-only condition. It is compared as exact text, both for the
// refused writers and for set_typed on a read-only array.
const char *const READ_ONLY = "Array is in read-only state.";

} // namespace

TEST(Array, HandlesShareOneBody) {
	// Taken before the inner block opens, so that the check after the block sees every body,
	// element storage and string of the test already freed.
	const int64_t allocations = Memory::get_alloc_count();
	{
		Array a;
		EXPECT_NE(a.id(), nullptr); // Never a null handle.
		EXPECT_TRUE(a.is_empty());
		Array b = a;
		// Written through b and read through a below: a write through one handle shows through the
		// other, because copying a handle does not copy the elements.
		b.push_back(Variant(1));
		b.push_back(Variant("two"));
		EXPECT_EQ(a.size(), 2);
		EXPECT_TRUE(a.shares_body(b));
		EXPECT_EQ(a.get_reference_count(), 2u);

		// Assignment to itself or to a handle of the same body changes no count.
		a = a;
		a = b;
		EXPECT_EQ(a.get_reference_count(), 2u);

		// Starts with a body of its own, so the assignment below has to let go of one body and
		// take on another, unlike the two assignments above.
		Array other;
		other.push_back(Variant(3.5));
		const void *old_body = other.id();
		other = a; // Its old body goes with its element.
		EXPECT_NE(other.id(), old_body);
		// The three handles are a, b and other.
		EXPECT_EQ(a.get_reference_count(), 3u);
		EXPECT_EQ(text_of(other), "[1, \"two\"]");

		// A copy or a Variant holding the array costs a count, never an allocation.
		const int64_t before_copies = Memory::get_alloc_count();
		const Array copy = a;
		const Variant held(a);
		EXPECT_EQ(Memory::get_alloc_count(), before_copies);
		// Two more than before: the handle copy and the one inside the Variant held, which makes
		// a, b, other, copy and held.
		EXPECT_EQ(a.get_reference_count(), 5u);
	}
	// Back at the starting number, which also proves that the first body of other was freed when
	// it was reassigned.
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Array, ElementAccess) {
	Array a;
	// Growing an untyped array fills it with NIL, so both positions exist before the writes below;
	// set and [] do not extend an array.
	ASSERT_EQ(a.resize(2), OK);
	EXPECT_EQ(a[0].get_type(), Variant::NIL);
	a.set(1, Variant(7));
	a[0] = Variant("zero");
	EXPECT_EQ(text(a.get(0)), "zero");
	EXPECT_EQ(text(a.front()), "zero");
	EXPECT_EQ(text(a.back()), "7");

	ErrorCapture capture;
	EXPECT_EQ(a.get(2).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Index p_index = 2 is out of bounds (_p->array.size() = 2).");
	// A negative index is out of range here, not counted from the end as pop_at does. The count of
	// 2 below is one report for get(2) and one for this call.
	a.set(-1, Variant(1));
	EXPECT_EQ(capture.count(), 2u);

	// A bad index through the writable access is reported and writes into a scratch value.
	a[5] = Variant(9);
	EXPECT_EQ(capture.last().error, "Index p_index = 5 is out of bounds (_p->array.size() = 2).");
	// Reads as NIL although 9 was just written through another bad index: a lost write must not
	// show up in a later bad read.
	EXPECT_EQ(a[-1].get_type(), Variant::NIL);
	EXPECT_EQ(text_of(a), "[\"zero\", 7]");

	capture.clear();
	const Array empty;
	EXPECT_EQ(empty.front().get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Can't take value from empty array.");
	EXPECT_EQ(empty.back().get_type(), Variant::NIL);
	// One report from front and one from back, counted from the clear above.
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Array, EditingKeepsOrder) {
	Array a = make_array({ 1, 2, 3 });
	a.push_front(Variant(0));
	a.push_back(Variant(2));
	EXPECT_EQ(text_of(a), "[0, 1, 2, 3, 2]");
	// The array holds 2 at positions 2 and 4. Position 2 goes and the later elements move down, so
	// the 2 at the end stays.
	a.erase(Variant(2)); // The first equal element only.
	EXPECT_EQ(text_of(a), "[0, 1, 3, 2]");
	a.reverse();
	EXPECT_EQ(text_of(a), "[2, 3, 1, 0]");
	a.append_array(make_array({ "x" }));
	// Five elements become ten. Reading the live array while appending to it would keep moving the
	// end that the loop runs towards.
	a.append_array(a); // Reads a stable copy of itself.
	EXPECT_EQ(text_of(a), "[2, 3, 1, 0, \"x\", 2, 3, 1, 0, \"x\"]");
	a.fill(Variant(Array()));
	// fill shares one container between all elements.
	EXPECT_TRUE(VariantInternal::get_array(&a[0])->shares_body(*VariantInternal::get_array(&a[9])));
	EXPECT_EQ(text(a.pop_front()), "[]");
	EXPECT_EQ(a.size(), 9);
	a.clear();
	EXPECT_TRUE(a.is_empty());
}

TEST(Array, PositionsAndTheirErrors) {
	// Each row makes one call on a fresh [0, 1, 2], so the rows do not depend on their order.
	struct Case {
		const char *what;
		int32_t position;
		bool insert;		// Else pop_at.
		const char *result; // The array afterwards.
		const char *error;	// Empty when nothing is reported.
		const char *message;
	};
	// insert accepts 0 to 3, because its bound is the size after the insertion, 4. pop_at first
	// adds the size to a negative position: -3 + 3 = 0 is the first element, while -4 + 3 = -1 is
	// refused, which is why that report names -1 and not -4.
	const Case cases[] = {
		{ "insert at the end appends", 3, true, "[0, 1, 2, 9]", "", "" },
		{ "insert at 0", 0, true, "[9, 0, 1, 2]", "", "" },
		{ "insert does not count from the end", -1, true, "[0, 1, 2]", "Index p_pos = -1 is out of bounds (new_size = 4).", "" },
		{ "insert past the end", 4, true, "[0, 1, 2]", "Index p_pos = 4 is out of bounds (new_size = 4).", "" },
		{ "pop_at -1 takes the last", -1, false, "[0, 1]", "", "" },
		{ "pop_at -3 takes the first", -3, false, "[1, 2]", "", "" },
		{ "pop_at past the end", 5, false, "[0, 1, 2]", "Index p_pos = 5 is out of bounds (_p->array.size() = 3).",
				"The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`." },
		{ "pop_at before the start", -4, false, "[0, 1, 2]", "Index p_pos = -1 is out of bounds (_p->array.size() = 3).",
				"The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Array a = make_array({ 0, 1, 2 });
		ErrorCapture capture;
		if (c.insert) {
			const Error err = a.insert(c.position, Variant(9));
			// The first character of the expected error decides: an empty text means the call must
			// succeed.
			EXPECT_EQ(err, *c.error ? ERR_INVALID_PARAMETER : OK);
		} else {
			const Variant popped = a.pop_at(c.position);
			EXPECT_EQ(popped.get_type(), *c.error ? Variant::NIL : Variant::INT);
		}
		EXPECT_EQ(text_of(a), c.result);
		// Together with expect_last_report this means exactly one report when an error is
		// expected, since that helper alone only asks for at least one.
		EXPECT_LE(capture.count(), 1u);
		expect_last_report(capture, c.error, c.message);
	}

	Array a = make_array({ 0, 1, 2 });
	ErrorCapture capture;
	// Unlike pop_at(-1), which takes the last element, remove_at refuses a negative index.
	a.remove_at(-1);
	EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds (size() = 3).");
	a.remove_at(1);
	EXPECT_EQ(text_of(a), "[0, 2]");

	// Popping an empty array is silent.
	capture.clear();
	Array empty;
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
	// With no elements, -1 + 0 is still -1 and would be out of range, so the check for an empty
	// array has to come before the range check to keep this silent.
	EXPECT_EQ(empty.pop_at(-1).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Array, ResizeFillsTypedArraysWithTheTypeDefault) {
	struct Case {
		Variant::Type type;
		Variant::Type element_type;
		const char *text;
	};
	// The fill value is the type's own default, not zeros throughout: a Color has alpha 1.0, a
	// Transform2D is the identity and a Quaternion ends in 1. An OBJECT array is filled with NIL,
	// so its element type differs from its array type.
	const Case cases[] = {
		{ Variant::NIL, Variant::NIL, "[<null>, <null>, <null>]" },
		{ Variant::INT, Variant::INT, "[0, 0, 0]" },
		{ Variant::STRING, Variant::STRING, "[\"\", \"\", \"\"]" },
		{ Variant::COLOR, Variant::COLOR, "[(0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0)]" },
		{ Variant::TRANSFORM2D, Variant::TRANSFORM2D, "[[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)], [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)], [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]]" },
		{ Variant::QUATERNION, Variant::QUATERNION, "[(0, 0, 0, 1), (0, 0, 0, 1), (0, 0, 0, 1)]" },
		{ Variant::ARRAY, Variant::ARRAY, "[[], [], []]" },
		{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_BYTE_ARRAY, "[[], [], []]" },
		{ Variant::OBJECT, Variant::NIL, "[<null>, <null>, <null>]" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		// The type has to be set while the array is still empty; set_typed refuses once there are
		// elements.
		Array a = typed_array(c.type);
		ASSERT_EQ(a.resize(3), OK);
		EXPECT_EQ(a[2].get_type(), c.element_type);
		EXPECT_EQ(text_of(a), c.text);
		// Container defaults are containers of their own.
		EXPECT_FALSE(a[0].identity_compare(a[1]) && Variant::is_type_shared(c.element_type));
		// Shrinking cuts elements off the end and needs no default.
		ASSERT_EQ(a.resize(1), OK);
		EXPECT_EQ(a.size(), 1);
	}
}

TEST(Array, SliceStepsAndBounds) {
	const Array letters = make_array({ "a", "b", "c", "d" });
	struct Case {
		int32_t begin, end, step;
		const char *result;
		const char *error; // Empty when nothing is reported.
		const char *message;
	};
	// Negative bounds have the size 4 added. In { -1, -5, -1 } the walk starts at 3 and ends
	// before -1, so it still includes index 0. { -1, 0, -2 } visits 3 and 1 and stops before 0.
	// Ends beyond the array are cut to its size, and a start outside it gives an empty result
	// without a report.
	const Case cases[] = {
		{ 1, 3, 1, "[\"b\", \"c\"]", "", "" },
		{ 0, 4, 2, "[\"a\", \"c\"]", "", "" },
		{ 0, 100, 3, "[\"a\", \"d\"]", "", "" },
		{ -1, -5, -1, "[\"d\", \"c\", \"b\", \"a\"]", "", "" },
		{ -1, 0, -2, "[\"d\", \"b\"]", "", "" },
		{ -3, 0x7FFFFFFF, 1, "[\"b\", \"c\", \"d\"]", "", "" },
		{ 4, 10, 1, "[]", "", "" },	 // Begins past the end.
		{ -5, 0, -1, "[]", "", "" }, // Begins before the start, walking down.
		{ 2, 2, 1, "[]", "", "" },
		{ 0, 1, 0, "[]", "Condition \"p_step == 0\" is true. Returning: result", "Slice step cannot be zero." },
		{ 3, 1, 1, "[]", "Condition \"p_step > 0 && begin > end\" is true. Returning: result", "Slice step is positive, but bounds are decreasing." },
		{ 0, 3, -1, "[]", "Condition \"p_step < 0 && begin < end\" is true. Returning: result", "Slice step is negative, but bounds are increasing." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.begin) + ", " + std::to_string(c.end) + ", " + std::to_string(c.step));
		ErrorCapture capture;
		EXPECT_EQ(text_of(letters.slice(c.begin, c.end, c.step)), c.result);
		EXPECT_LE(capture.count(), 1u);
		expect_last_report(capture, c.error, c.message);
	}
	ErrorCapture capture;
	// The zero step is reported even for an empty array, so that check must come before an early
	// return for having nothing to slice.
	EXPECT_TRUE(Array().slice(0, 1, 0).is_empty());
	EXPECT_EQ(capture.count(), 1u);

	// The result is typed like the source, also when empty; deep copies nested containers.
	Array numbers = typed_array(Variant::INT);
	numbers.push_back(Variant(1));
	// The slice begins past the single element and returns early; that path has to carry the type
	// over as well.
	EXPECT_EQ(numbers.slice(5, 6).get_typed_builtin(), uint32_t(Variant::INT));
	const Array nested = make_array({ Variant(make_array({ 1 })) });
	// Without the deep flag the slice holds a handle to the same nested array, not a copy of it.
	EXPECT_TRUE(nested.slice(0, 1)[0].identity_compare(nested[0]));
	const Array deep = nested.slice(0, 1, 1, true);
	EXPECT_FALSE(deep[0].identity_compare(nested[0]));
	EXPECT_EQ(text_of(deep), "[[1]]");
}

TEST(Array, DuplicatesAndWhatTheyShare) {
	PackedInt32Array packed;
	packed.push_back(7);
	const Array inner = make_array({ 1 });
	// Setting the type NIL leaves the array untyped, so it can take an array, a packed array and a
	// string side by side.
	Array source = typed_array(Variant::NIL);
	source.push_back(Variant(inner));
	source.push_back(Variant(packed));
	source.push_back(Variant("text"));

	// Shallow: a new body (one allocation) sharing the element storage and nested values.
	const int64_t before = Memory::get_alloc_count();
	Array shallow = source.duplicate();
	// The one allocation is the new body. A second one would mean that the element storage was
	// copied before anything was written.
	EXPECT_EQ(Memory::get_alloc_count(), before + 1);
	EXPECT_FALSE(shallow.shares_body(source));
	EXPECT_TRUE(shallow[0].identity_compare(source[0]));
	EXPECT_TRUE(shallow[1].identity_compare(source[1]));
	shallow.push_back(Variant(4)); // The first write makes the storage private.
	EXPECT_EQ(source.size(), 3);

	// Deep: nested arrays and packed arrays are new, equal values.
	const Array deep = source.duplicate(true);
	// Deep copies must differ in identity here and still compare equal to the source below; either
	// check alone would miss half of that.
	EXPECT_FALSE(deep[0].identity_compare(source[0]));
	EXPECT_FALSE(deep[1].identity_compare(source[1]));
	EXPECT_TRUE(deep == source);
	// Writes into the nested array itself. The shallow copy shows the 2 as well, although its own
	// storage became private with the push_back above: making the storage private copies the
	// handles in it, not the arrays behind them.
	VariantInternal::get_array(&source[0])->push_back(Variant(2));
	EXPECT_EQ(text_of(deep), "[[1], [7], \"text\"]");
	EXPECT_EQ(text_of(shallow), "[[1, 2], [7], \"text\", 4]");

	// A duplicate keeps the type and is writable whatever the source's state.
	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(Variant(1));
	floats.make_read_only();
	// Being read-only belongs to the source's body and is not copied, while the element type is.
	Array copy = floats.duplicate(true);
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.is_same_typed(floats));
	// The integer is stored as 2.0, so the duplicate still converts by type and does not merely
	// report the same type.
	copy.push_back(Variant(2));
	EXPECT_EQ(text_of(copy), "[1.0, 2.0]");

	// Duplicating an array that contains itself cuts the cycle where it closes: the copy
	// holds an empty array there, as the recursion limit leaves one.
	Array looped;
	// The body now holds a handle to itself, so dropping the variable alone would not free it.
	looped.push_back(Variant(looped));
	ErrorCapture capture;
	const Array cut = looped.duplicate(true);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	EXPECT_EQ(text_of(cut), "[[]]");
	looped.clear(); // Breaks the cycle so that both bodies are freed.
}

TEST(Array, TypedElementChecks) {
	struct Case {
		Variant::Type array_type;
		Variant value;
		Variant::Type stored_type; // NIL when refused (an OBJECT array stores NIL as NIL).
		const char *stored;
		const char *message;
	};
	// Accepted conversions are integer to float and String to and from StringName. 16777217 is 2
	// to the power 24 plus 1, which a 32-bit float cannot hold, and it reads back as 16777216.0.
	// Float to int and bool to int are refused here, although assign converts both.
	const Case cases[] = {
		{ Variant::NIL, Variant(), Variant::NIL, "<null>", "" },
		{ Variant::FLOAT, Variant(3), Variant::FLOAT, "3.0", "" },
		{ Variant::FLOAT, Variant(16777217), Variant::FLOAT, "16777216.0", "" },
		{ Variant::STRING, Variant(StringName("name")), Variant::STRING, "name", "" },
		{ Variant::STRING_NAME, Variant("name"), Variant::STRING_NAME, "name", "" },
		{ Variant::OBJECT, Variant(), Variant::NIL, "<null>", "" },
		{ Variant::INT, Variant(3.0), Variant::NIL, "", "Attempted to push_back a variable of type 'float' into a TypedArray of type 'int'." },
		{ Variant::INT, Variant(true), Variant::NIL, "", "Attempted to push_back a variable of type 'bool' into a TypedArray of type 'int'." },
		{ Variant::STRING, Variant(1), Variant::NIL, "", "Attempted to push_back a variable of type 'int' into a TypedArray of type 'String'." },
		{ Variant::INT, Variant(), Variant::NIL, "", "Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.value.stringify()) + " into " + text(Variant::get_type_name(c.array_type)));
		Array a = typed_array(c.array_type);
		ErrorCapture capture;
		a.push_back(c.value);
		if (*c.message) {
			EXPECT_TRUE(a.is_empty());
			const std::vector<CapturedReport> reports = capture.reports();
			// A refused element gives two reports: first the type check with the message for the
			// reader, then the writer whose condition failed. The count is asserted because both
			// entries are indexed next.
			ASSERT_EQ(reports.size(), 2u);
			EXPECT_EQ(reports[0].error, "Method/function failed. Returning: false");
			EXPECT_EQ(reports[0].message, c.message);
			EXPECT_EQ(reports[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
		} else {
			EXPECT_EQ(capture.count(), 0u);
			ASSERT_EQ(a.size(), 1);
			EXPECT_EQ(a[0].get_type(), c.stored_type);
			EXPECT_EQ(text(a[0].stringify()), c.stored);
		}
	}
}

TEST(Array, EveryWriterNamesItsCheck) {
	struct Case {
		const char *operation;
		// The lambdas in the table capture nothing, so they convert to plain function pointers;
		// whatever a case needs has to come in through the array argument.
		void (*call)(Array &);
		const char *error;
	};
	// The expected errors quote the checked expression, so renaming a variable in that expression
	// changes the report and breaks these rows. append_array checks its own copy of the elements:
	// 5 passes, "x" fails, and neither 5 nor 6 gets into the array.
	const Case cases[] = {
		{ "push_front", [](Array &a) { a.push_front(Variant("x")); }, "Condition \"!_p->typed.validate(value, \"push_front\")\" is true." },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, Variant("x")), ERR_INVALID_PARAMETER); }, "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "set", [](Array &a) { a.set(0, Variant("x")); }, "Condition \"!_p->typed.validate(value, \"set\")\" is true." },
		{ "fill", [](Array &a) { a.fill(Variant("x")); }, "Condition \"!_p->typed.validate(value, \"fill\")\" is true." },
		{ "erase", [](Array &a) { a.erase(Variant("x")); }, "Condition \"!_p->typed.validate(value, \"erase\")\" is true." },
		{ "append_array", [](Array &a) { a.append_array(make_array({ 5, "x", 6 })); }, "Condition \"!_p->typed.validate(validated_array.write[i], \"append_array\")\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.operation);
		Array a = typed_array(Variant::INT);
		a.push_back(Variant(1));
		ErrorCapture capture;
		c.call(a);
		EXPECT_EQ(text_of(a), "[1]"); // Nothing changed, not even a part of append_array.
		const std::vector<CapturedReport> reports = capture.reports();
		ASSERT_EQ(reports.size(), 2u);
		EXPECT_EQ(reports[0].message, "Attempted to " + std::string(c.operation) + " a variable of type 'String' into a TypedArray of type 'int'.");
		EXPECT_EQ(reports[1].error, c.error);
	}

	// Conversions apply to the appended copy, not to the caller's array.
	Array floats = typed_array(Variant::FLOAT);
	const Array ints = make_array({ 1, 2 });
	floats.append_array(ints);
	EXPECT_EQ(text_of(floats), "[1.0, 2.0]");
	// Still an integer: the conversion to 1.0 and 2.0 did not reach the array that was passed in.
	EXPECT_EQ(ints[0].get_type(), Variant::INT);
	floats.erase(Variant(1)); // Searched for as 1.0.
	EXPECT_EQ(text_of(floats), "[2.0]");
}

TEST(Array, ObjectElementsAreCheckedByClass) {
	Counted *counted = memnew(Counted);
	RefCounted *plain = memnew(RefCounted);
	// The Variants hold the two objects from here on, which is why the test does not delete them
	// itself.
	const Variant counted_value(counted);
	const Variant plain_value(plain);

	Array base = typed_array(Variant::OBJECT, "RefCounted");
	base.push_back(counted_value); // A derived class fits.
	base.push_back(plain_value);
	EXPECT_EQ(base.size(), 2);
	EXPECT_EQ(base.get_typed_class_name(), StringName("RefCounted"));

	Array derived = typed_array(Variant::OBJECT, "Counted");
	ErrorCapture capture;
	derived.push_back(plain_value);
	// One report from the class check and one from push_back, as for a wrong builtin type.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to push_back an object of type 'RefCounted' into a TypedArray, which does not inherit from 'Counted'.");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!ClassDB::is_parent_class(object->get_class_name(), class_name)\" is true. Returning: false");
	derived.push_back(Variant(1));
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
	capture.clear();
	derived.push_back(counted_value);
	// NIL fits an array restricted to a class: it stands for no object, so there is no class to
	// check.
	derived.push_back(Variant());
	EXPECT_EQ(capture.count(), 0u);
	// The counted object and the NIL; the plain object and the number left nothing behind.
	EXPECT_EQ(derived.size(), 2);
}

TEST(Array, SetTypedRefusals) {
	struct Case {
		const char *what;
		void (*prepare)(Array &, Array &);
		// Wider than Variant::Type on purpose of the last row, which passes a number that is not
		// one of its values.
		uint32_t type;
		const char *class_name;
		const char *error;
		const char *message;
	};
	// Each row breaks a single condition, so exactly one report is expected and it shows which
	// check answered.
	const Case cases[] = {
		{ "read-only", [](Array &a, Array &) { a.make_read_only(); }, Variant::INT, "", "Condition \"_p->read_only\" is true.", READ_ONLY },
		{ "not empty", [](Array &a, Array &) { a.push_back(Variant(1)); }, Variant::INT, "", "Condition \"_p->array.size() > 0\" is true.", "Type can only be set when array is empty." },
		{ "two handles", [](Array &a, Array &b) { b = a; }, Variant::INT, "", "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when array has no more than one user." },
		{ "typed twice", [](Array &a, Array &) { a.set_typed(Variant::FLOAT, StringName(), Variant()); }, Variant::INT, "", "Condition \"_p->typed.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class name without OBJECT", [](Array &, Array &) {}, Variant::INT, "Node", "Condition \"p_class_name != StringName() && p_type != Variant::OBJECT\" is true.", "Class names can only be set for type OBJECT" },
		{ "not a Variant type", [](Array &, Array &) {}, 39, "", "Condition \"p_type >= Variant::VARIANT_MAX\" is true.", "Type must be one of the Variant types." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Array a;
		// Declared here and not inside prepare, because the second handle has to be alive while
		// set_typed runs; otherwise the count would be back at 1 and the call would succeed.
		Array other;
		c.prepare(a, other);
		// Not NIL for every row: the array typed twice is FLOAT already and must stay FLOAT.
		const uint32_t type_before = a.get_typed_builtin();
		ErrorCapture capture;
		a.set_typed(c.type, StringName(c.class_name), Variant());
		expect_one_report(capture, c.error, c.message);
		EXPECT_EQ(a.get_typed_builtin(), type_before);
	}

	// The record form and the queries.
	Array a;
	ContainerElementType element_type;
	element_type.builtin_type = Variant::OBJECT;
	element_type.class_name = "Counted";
	a.set_typed(element_type);
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed().builtin_type, Variant::OBJECT);
	EXPECT_EQ(a.get_typed().class_name, StringName("Counted"));
	// With no script set, the query gives an OBJECT value that holds null, not a NIL value;
	// callers that test the type alone would take it for an object.
	EXPECT_EQ(a.get_typed_script().get_type(), Variant::OBJECT);
	EXPECT_TRUE(a.get_typed_script().is_zero());
	EXPECT_TRUE(a.is_same_typed(typed_array(Variant::OBJECT, "Counted")));
	// The builtin type is the same, but the class name is part of the type too.
	EXPECT_FALSE(a.is_same_typed(typed_array(Variant::OBJECT)));
}

TEST(Array, TypedConstructor) {
	const Array base = make_array({ 1, 2.5 });
	const Array floats(base, Variant::FLOAT, StringName(), Variant());
	EXPECT_EQ(text_of(floats), "[1.0, 2.5]");
	EXPECT_EQ(floats.get_typed_builtin(), uint32_t(Variant::FLOAT));

	// A refused type leaves the new array untyped, which then shares the base's elements.
	ErrorCapture capture;
	// A class name is given without the type OBJECT, so setting the type fails while the
	// constructor still goes on to take the elements.
	const Array untyped(base, Variant::INT, "Node", Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Class names can only be set for type OBJECT");
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_FALSE(untyped.shares_body(base));
	// The 1 is still an integer, as nothing was converted; the typed array above shows 1.0.
	EXPECT_EQ(text_of(untyped), "[1, 2.5]");
}

TEST(Array, AssignConvertsOrRefusesAsAWhole) {
	struct Case {
		const char *what;
		Array target;
		Array source;
		// Only the start is compared because the text of an object goes on after "<Counted#" with
		// a part that the test does not fix.
		const char *result;	 // The start of the target's text; null when it must be unchanged.
		const char *message; // Of the last report; empty when nothing is reported.
	};
	Counted *counted = memnew(Counted);
	const Variant object(counted);
	const Variant plain(memnew(RefCounted));
	Array typed_floats = typed_array(Variant::FLOAT);
	typed_floats.push_back(Variant(2.75));
	typed_floats.push_back(Variant(-1.5));
	Array typed_strings = typed_array(Variant::STRING);
	typed_strings.push_back(Variant("a"));
	Array typed_ints = typed_array(Variant::INT);
	typed_ints.push_back(Variant(1));
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	const Variant packed_bytes(bytes);
	Array typed_objects = typed_array(Variant::OBJECT);
	typed_objects.push_back(object);
	// An untyped source is converted element by element and a failure names the index. Between two
	// typed arrays that do not fit, the refusal names both array types instead. Numbers are cut
	// towards zero: 2.9 gives 2, -1.5 gives -1 and -1.9 gives -1, and true gives 1. NIL is refused
	// for int but accepted for Object.
	const Case cases[] = {
		{ "untyped takes anything", Array(), typed_strings, "[\"a\"]", "" },
		{ "untyped into int converts strictly", typed_array(Variant::INT), make_array({ 1, 2.9, true }), "[1, 2, 1]", "" },
		{ "untyped into int stops at text", typed_array(Variant::INT), make_array({ 1, "x" }), nullptr, "Unable to convert array index 1 from \"String\" to \"int\"." },
		{ "untyped into int refuses NIL", typed_array(Variant::INT), make_array({ Variant() }), nullptr, "Unable to convert array index 0 from \"Nil\" to \"int\"." },
		{ "float array into int array", typed_array(Variant::INT), typed_floats, "[2, -1]", "" },
		{ "String array into int array", typed_array(Variant::INT), typed_strings, nullptr, "Cannot assign contents of \"Array[String]\" to \"Array[int]\"." },
		{ "int array into object array", typed_array(Variant::OBJECT), typed_ints, nullptr, "Cannot assign contents of \"Array[int]\" to \"Array[Object]\"." },
		{ "object array into int array", typed_array(Variant::INT), typed_objects, nullptr, "Cannot assign contents of \"Array[Object]\" to \"Array[int]\"." },
		{ "untyped into object checks each", typed_array(Variant::OBJECT), make_array({ object, Variant() }), "[<Counted#", "" },
		{ "untyped into object refuses a number", typed_array(Variant::OBJECT), make_array({ object, 5 }), nullptr, "Unable to convert array index 1 from \"int\" to \"Object\"." },
		{ "untyped into Counted refuses a plain object", typed_array(Variant::OBJECT, "Counted"), make_array({ plain }), nullptr, "Unable to convert array index 0 from \"Object\" to \"Object\"." },
		{ "vectors convert", typed_array(Variant::VECTOR2I), make_array({ Vector2(1.9, -1.9) }), "[(1, -1)]", "" },
		{ "colours from integers", typed_array(Variant::COLOR), make_array({ int64_t(0xFF0000FF) }), "[(1.0, 0.0, 0.0, 1.0)]", "" },
		{ "arrays from packed arrays", typed_array(Variant::ARRAY), make_array({ packed_bytes }), "[[1, 2]]", "" },
		{ "packed arrays from arrays", typed_array(Variant::PACKED_INT32_ARRAY), make_array({ Variant(make_array({ 3, 4.5 })) }), "[[3, 4]]", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Copies the handle, not the elements, so the writes below reach the array in the table
		// row. That is fine as long as a row is used once.
		Array target = c.target;
		// On success the 7 must be gone, as in "[1, 2, 1]"; after a refusal the target must still
		// be "[7]". Targets of other types start empty and have to stay empty when refused.
		if (target.get_typed_builtin() == Variant::INT) {
			target.push_back(Variant(7)); // Must survive a refusal.
		}
		const std::string before = text_of(target);
		const std::string source_before = text_of(c.source);
		ErrorCapture capture;
		target.assign(c.source);
		if (c.result != nullptr) {
			// rfind with position 0 looks at the start alone, so it answers 0 exactly when the
			// text begins with the expected part.
			EXPECT_EQ(text_of(target).rfind(c.result, 0), 0u) << text_of(target);
		} else {
			EXPECT_EQ(text_of(target), before);
		}
		// Converted values go into the target's storage, not back into the source.
		EXPECT_EQ(text_of(c.source), source_before);
		expect_last_report(capture, *c.message ? "Method/function failed." : "", c.message);
	}

	// An untyped or same-typed target shares the other's storage: no element is copied.
	Array target = typed_array(Variant::INT);
	Array untyped;
	const int64_t before = Memory::get_alloc_count();
	target.assign(typed_ints);
	untyped.assign(typed_floats);
	EXPECT_EQ(Memory::get_alloc_count(), before);
	EXPECT_EQ(text_of(target), "[1]");

	// A read-only target still takes the elements.
	Array locked = make_array({ 1 });
	locked.make_read_only();
	ErrorCapture capture;
	locked.assign(make_array({ 2, 3 }));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(text_of(locked), "[2, 3]");
	// The assignment replaced the elements but did not lift the read-only state.
	EXPECT_TRUE(locked.is_read_only());
}

TEST(Array, ReadOnlyArraysRefuseWritersAndHandOutCopies) {
	struct Case {
		const char *what;
		void (*call)(Array &);
		const char *error;
	};
	// The three texts differ by what the method returns: nothing, an Error or a Variant.
	const char *const plain = "Condition \"_p->read_only\" is true.";
	const char *const locked = "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED";
	const char *const nil = "Condition \"_p->read_only\" is true. Returning: Variant()";
	const Case cases[] = {
		{ "push_back", [](Array &a) { a.push_back(Variant(2)); }, plain },
		{ "push_back of a wrong type", [](Array &a) { a.push_back(Variant("x")); }, plain },
		{ "push_front", [](Array &a) { a.push_front(Variant(2)); }, plain },
		{ "append_array", [](Array &a) { a.append_array(make_array({ 2 })); }, plain },
		{ "set", [](Array &a) { a.set(0, Variant(2)); }, plain },
		{ "remove_at", [](Array &a) { a.remove_at(0); }, plain },
		{ "erase", [](Array &a) { a.erase(Variant(1)); }, plain },
		{ "fill", [](Array &a) { a.fill(Variant(2)); }, plain },
		{ "clear", [](Array &a) { a.clear(); }, plain },
		{ "reverse", [](Array &a) { a.reverse(); }, plain },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, Variant(2)), ERR_LOCKED); }, locked },
		{ "resize", [](Array &a) { EXPECT_EQ(a.resize(3), ERR_LOCKED); }, locked },
		{ "pop_back", [](Array &a) { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); }, nil },
		{ "pop_front", [](Array &a) { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); }, nil },
		{ "pop_at", [](Array &a) { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); }, nil },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Array a = typed_array(Variant::INT);
		a.push_back(Variant(1));
		// Comes after the push_back, which would be refused otherwise.
		a.make_read_only();
		ErrorCapture capture;
		c.call(a);
		// Only the read-only report, also for a value of the wrong type.
		expect_one_report(capture, c.error, READ_ONLY);
		EXPECT_EQ(text_of(a), "[1]");
	}

	Array a = make_array({ 1, 2 });
	// Made before the array is locked, to show that a handle which already exists is locked along
	// with it.
	Array other = a;
	a.make_read_only();
	a.make_read_only();				   // Once is enough; a second call changes nothing.
	EXPECT_TRUE(other.is_read_only()); // The state belongs to the body.
	a[0] = Variant(9);				   // Lands in the scratch slot.
	EXPECT_EQ(text_of(a), "[1, 2]");
	// Const reads cannot write, so they reach the elements themselves: a reference stays
	// what it was when a later read comes (and readers on two threads share nothing).
	const Array &read = a;
	const Variant &first = read[0];
	// Taken while first is still in use: if both reads went through one shared slot, first would
	// now read 2.
	const Variant &second = read[1];
	EXPECT_EQ(text(first.stringify()), "1");
	EXPECT_EQ(text(second.stringify()), "2");
	std::vector<std::string> seen;
	for (const Variant &element : read) {
		seen.push_back(text(element.stringify()));
	}
	EXPECT_EQ(seen, (std::vector<std::string>{ "1", "2" }));
	// Walking a read-only array through a writable handle gives values that can be assigned to,
	// but the zeros do not reach the elements.
	for (Variant &element : a) {
		element = Variant(0);
	}
	EXPECT_EQ(text_of(a), "[1, 2]");

	const Array &empty = Array::get_empty_read_only();
	EXPECT_TRUE(empty.is_read_only());
	EXPECT_TRUE(empty.is_empty());
	const Array copy = empty;
	EXPECT_TRUE(copy.shares_body(empty));
}

TEST(Array, NestedEqualityAndOrder) {
	const Array nested = make_array({ 1, Variant(make_array({ 2, Variant(make_array({ "three" })) })) });
	const Array same = make_array({ 1, Variant(make_array({ 2, Variant(make_array({ "three" })) })) });
	// Differs in the innermost of the three levels, so a comparison that stopped earlier would
	// call the arrays equal.
	const Array deeper_difference = make_array({ 1, Variant(make_array({ 2, Variant(make_array({ "four" })) })) });
	EXPECT_TRUE(nested == same);
	EXPECT_EQ(nested.hash(), same.hash());
	EXPECT_TRUE(nested != deeper_difference);
	EXPECT_FALSE(make_array({ 1 }) == make_array({ 1.0 })); // Different types are never equal.

	// NaN equals NaN only through the same body.
	const Array nan = make_array({ std::nan("") });
	EXPECT_TRUE(nan == nan);
	EXPECT_FALSE(nan == make_array({ std::nan("") }));

	// An exact value, where the other hash checks only compare two arrays with each other.
	EXPECT_EQ(Array().hash(), hash_fmix32(1159132174));

	struct Order {
		Array left;
		Array right;
		bool less;
	};
	// The first element that differs decides, and when one array runs out first the shorter one is
	// less. Elements of different types are ordered by their type number, not by value. The same
	// rule applies inside nested arrays, as the last row shows.
	const Order orders[] = {
		{ Array(), make_array({ 1 }), true },
		{ make_array({ 1 }), Array(), false },
		{ make_array({ 1 }), make_array({ 1 }), false },
		{ make_array({ 1, "s" }), make_array({ 1, 2 }), false }, // STRING (4) after INT (2).
		{ make_array({ 1, 2 }), make_array({ 1, "s" }), true },
		{ make_array({ Variant(make_array({ 1 })) }), make_array({ Variant(make_array({ 1, 2 })) }), true },
	};
	for (const Order &o : orders) {
		SCOPED_TRACE(text_of(o.left) + " < " + text_of(o.right));
		EXPECT_EQ(o.left < o.right, o.less);
		// Checks that the other operators agree with the less-than: greater is the same question
		// with the sides swapped, and greater-or-equal is its opposite, so [1] >= [1] holds.
		EXPECT_EQ(o.right > o.left, o.less);
		EXPECT_EQ(o.left >= o.right, !o.less);
	}
}

TEST(Array, ArraysContainingThemselvesStopAtTheLimit) {
	Array a;
	a.push_back(Variant(a));
	Array b;
	b.push_back(Variant(b));

	ErrorCapture capture;
	// The result is dropped; what counts is that the call returns and reports once.
	a.hash();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	capture.clear();
	EXPECT_TRUE(a == b); // Equal at the limit.
	EXPECT_EQ(capture.count(), 1u);
	capture.clear();
	// At the point where the walk stops, neither side is less, which matches the equality found
	// above.
	EXPECT_FALSE(a < b);
	EXPECT_EQ(capture.count(), 1u);

	// Each body holds a handle to itself, so without the clear neither would be freed when the
	// variables go.
	a.clear();
	b.clear();
}

TEST(Array, CyclesAreCutAtOnceAndSharedElementsWalkedInFull) {
	// Holding itself twice doubled the work at every level down to the limit; each walk now
	// stops where the cycle closes, with one report however often the array holds itself.
	Array a;
	// A hundred handles to itself. Were each one followed, every level down would multiply the
	// work by a hundred.
	for (int i = 0; i < 100; i++) {
		a.push_back(Variant(a));
	}
	Array nils;
	nils.resize(100);
	{
		ErrorCapture capture;
		EXPECT_EQ(a.hash(), nils.hash()); // A cut cycle adds 0, as a nil element does.
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Max recursion reached");
	}
	{
		ErrorCapture capture;
		const Array copy = a.duplicate(true);
		ASSERT_EQ(copy.size(), 100);
		// The last element stands for the rest: each place where the array held itself becomes an
		// empty array in the copy.
		EXPECT_EQ(text(copy[99].stringify()), "[]");
		EXPECT_EQ(capture.count(), 1u);
	}
	{
		ErrorCapture capture;
		const std::string printed = text(Variant(a).stringify());
		// 15 characters cover the opening bracket and the first two cut elements: 8 for the
		// bracket with the first one and 7 for the second.
		EXPECT_EQ(printed.substr(0, 15), "[[...], [...], ");
		EXPECT_EQ(capture.count(), 1u);
	}
	a.clear();

	// A cycle through another container is found the same way.
	Array outer;
	Array inner;
	// inner holds outer and outer holds inner twice, so the cycle closes one level down, not in
	// the array itself.
	inner.push_back(Variant(outer));
	outer.push_back(Variant(inner));
	outer.push_back(Variant(inner));
	{
		ErrorCapture capture;
		// Both copies of inner are made in full and each has an empty array where outer would come
		// again. The cycle is cut in two places but reported once for the whole call.
		EXPECT_EQ(text_of(outer.duplicate(true)), "[[[]], [[]]]");
		EXPECT_EQ(capture.count(), 1u);
	}
	// Clearing one side is enough: inner no longer holds outer, so outer can be freed and then
	// gives up inner.
	inner.clear();

	// Without a cycle nothing is cut: an array met twice side by side is walked twice.
	Array shared = make_array({ 1, 2 });
	Array twice;
	twice.push_back(Variant(shared));
	twice.push_back(Variant(shared));
	Array separate;
	separate.push_back(Variant(make_array({ 1, 2 })));
	separate.push_back(Variant(make_array({ 1, 2 })));
	ErrorCapture capture;
	// The hash depends on the contents and not on whether the two elements share a body.
	EXPECT_EQ(twice.hash(), separate.hash());
	const Array copy = twice.duplicate(true);
	EXPECT_EQ(text_of(copy), "[[1, 2], [1, 2]]");
	EXPECT_FALSE(VariantInternal::get_array(&copy[0])->shares_body(shared));
	// An array counts as a cycle only while it is still being walked. Remembering every array seen
	// so far would wrongly cut the second of the two.
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Array, RefusedWritesOfTheArrayIntoItselfLeaveNoCycle) {
	// Writes through the scratch slots are lost, but used to stay there: an array written
	// into its own slot kept itself alive after its last handle was gone.
	Array marker;
	{
		Array ro;
		ro.push_back(Variant(marker));
		ro.make_read_only();
		ro[0] = Variant(ro);
		// The variable marker and the element in ro. marker serves as a probe: its count shows
		// whether the body that holds it is still alive after its last handle is gone.
		EXPECT_EQ(marker.get_reference_count(), 2u);
	}
	// Back to the variable alone, so the body of ro was freed and no slot still held a handle to
	// it.
	EXPECT_EQ(marker.get_reference_count(), 1u);
	{
		Array plain;
		plain.push_back(Variant(marker));
		ErrorCapture capture;
		// The same probe for the slot behind bad indices; here the write is reported, while the
		// one into the read-only array was not checked for a report.
		plain[5] = Variant(plain); // Out of range: the bad-index slot.
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(marker.get_reference_count(), 1u);
}
