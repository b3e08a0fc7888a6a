// What the Array, Dictionary and shared packed-array methods do when called by name: the
// index checks of element access, defaults, the packed insertion, binary search, counting
// and byte export, and what changes the base.

#include "core/math/color.h"
#include "core/variant/variant_call.h"

#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

namespace variant_call_container_test {
namespace {

using container_test::expect_one_report;
using container_test::make_array;
using container_test::make_dictionary;
using variant_call_test_helpers::call;
using variant_call_test_helpers::call_on;

TEST(VariantCallContainer, ArrayElementAccessChecksTheWholeIndex) {
	Variant array = make_array({ 10, 20, 30 });
	EXPECT_EQ(call(array, "get", { 2 }), Variant(30));
	{
		// Each capture lives in its own block, so its count starts at zero, and it has to exist
		// before the call it watches.
		ErrorCapture capture;
		EXPECT_EQ(call(array, "get", { -1 }), Variant());
		expect_one_report(capture, "Index p_index = -1 is out of bounds (p_instance->size() = 3).", "");
	}
	{
		// Beyond 32 bits the index is out of bounds, not wrapped onto element 1.
		ErrorCapture capture;
		// The index is 2^32 + 1. Cut to 32 bits it would be 1 and give 20.
		EXPECT_EQ(call(array, "get", { int64_t(4294967297) }), Variant());
		expect_one_report(capture, "Index p_index = 4294967297 is out of bounds (p_instance->size() = 3).", "");
		// Refused by the same kind of check; the comparison with { 5, 20, 30 } below confirms that
		// element 1 was not overwritten.
		call(array, "set", { int64_t(4294967297), 99 });
		EXPECT_EQ(capture.count(), 2u);
	}
	// set leaves the result as the caller passed it, and writes through the shared body.
	const Variant other = array;
	const Variant value = 5;
	const Variant index = 0;
	const Variant *args[] = { &index, &value };
	Variant result = "untouched";
	Callable::CallError error;
	// Called through callp so that the result can hold a marker text beforehand.
	array.callp("set", args, 2, result, error);
	EXPECT_EQ(result, Variant("untouched"));
	EXPECT_EQ(other, Variant(make_array({ 5, 20, 30 })));
	// Scripts see 32-bit search starts: the start 2^32 + 1 searches from 1.
	EXPECT_EQ(call(array, "find", { 5, int64_t(4294967297) }), Variant(-1));
	// Taken at 64 bits, the start would lie past the end and 20 would not be found. From 1, the 20
	// at index 1 is found, and the 5 at index 0 is missed.
	EXPECT_EQ(call(array, "find", { 20, int64_t(4294967297) }), Variant(1));
}

TEST(VariantCallContainer, ArrayDefaultsAndAliases) {
	Variant array = make_array({ 1, 2, 3, 2 });
	// Without an end the slice runs to the last element. An end of -1 counts from the back and is
	// exclusive, so the next line loses the final 2.
	EXPECT_EQ(call(array, "slice", { 1 }), Variant(make_array({ 2, 3, 2 })));
	EXPECT_EQ(call(array, "slice", { 0, -1 }), Variant(make_array({ 1, 2, 3 })));
	// The value 2 stands at indices 1 and 3: find gives the first and rfind the last.
	EXPECT_EQ(call(array, "find", { 2 }), Variant(1));
	EXPECT_EQ(call(array, "rfind", { 2 }), Variant(3));
	EXPECT_EQ(call(array, "bsearch", { 2 }), Variant(1));
	EXPECT_EQ(call(array, "duplicate"), Variant(make_array({ 1, 2, 3, 2 })));
	// append and push_back both add one element at the end, which takes the size from 4 to 6.
	call(array, "append", { "x" });
	call(array, "push_back", { "y" });
	EXPECT_EQ(call(array, "back"), Variant("y"));
	EXPECT_EQ(call(array, "size"), Variant(6));
	// Surplus arguments are ignored.
	call(array, "clear", { 1, 2, 3 });
	EXPECT_EQ(call(array, "is_empty"), Variant(true));
}

TEST(VariantCallContainer, DictionaryDefaultsAndConstness) {
	Variant dictionary = make_dictionary({ { "a", 1 } });
	EXPECT_EQ(call(dictionary, "get", { "missing" }), Variant());
	EXPECT_EQ(call(dictionary, "get", { "missing", 5 }), Variant(5));
	// Without a default the key is added with a null value, so the result alone looks like a
	// failed get; has shows the difference.
	EXPECT_EQ(call(dictionary, "get_or_add", { "new" }), Variant());
	EXPECT_EQ(call(dictionary, "has", { "new" }), Variant(true));
	// By default merge keeps existing keys: "a" stays 1 and only "b" is added. With true as second
	// argument, "a" is overwritten.
	call(dictionary, "merge", { make_dictionary({ { "a", 2 }, { "b", 3 } }) });
	EXPECT_EQ(call(dictionary, "get", { "a" }), Variant(1));
	call(dictionary, "merge", { make_dictionary({ { "a", 2 } }), true });
	EXPECT_EQ(call(dictionary, "get", { "a" }), Variant(2));
	EXPECT_EQ(call(dictionary, "erase", { "b" }), Variant(true));
	// The keys left are "a" and "new".
	EXPECT_EQ(call(dictionary, "size"), Variant(2));

	// A method that changes its base is refused through the constant path.
	Variant result;
	Callable::CallError error;
	dictionary.call_const_by_name("clear", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	// The size shows that clear was refused before it changed anything.
	EXPECT_EQ(call(dictionary, "size"), Variant(2));
	const Variant callable = Callable();
	error = Callable::CallError();
	// bind is allowed on a constant base because it gives a new Callable and leaves its own alone.
	// It takes any number of arguments, so none is no error either.
	callable.call_const_by_name("bind", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST(VariantCallContainer, PackedElementAccessReportsAndGivesTheZeroOfTheElement) {
	struct Case {
		Variant array;
		Variant zero;
	};
	// Each array holds one element that differs from its zero, so a failed read that gave the
	// stored element would be noticed. The zero of a colour is opaque black, with alpha 1, like a
	// default Color.
	const Case cases[] = {
		{ PackedByteArray({ 1 }), 0 },
		{ PackedInt32Array({ 1 }), 0 },
		{ PackedInt64Array({ 1 }), 0 },
		{ PackedFloat32Array({ 1 }), 0.0 },
		{ PackedFloat64Array({ 1 }), 0.0 },
		{ PackedStringArray({ "a" }), String() },
		{ PackedVector2Array({ Vector2(1, 1) }), Vector2() },
		{ PackedVector3Array({ Vector3(1, 1, 1) }), Vector3() },
		{ PackedColorArray({ Color(1, 1, 1, 1) }), Color(0, 0, 0, 1) },
		{ PackedVector4Array({ Vector4(1, 1, 1, 1) }), Vector4() },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(variant_test::text(Variant::get_type_name(test.array.get_type())));
		// Works on a copy, so that test.array still holds the contents to compare with after the
		// refused set.
		Variant array = test.array;
		ErrorCapture capture;
		const Variant got = call(array, "get", { -1 });
		// The type is checked apart from the value because the integer 0 and the float 0.0 compare
		// equal as Variants.
		EXPECT_EQ(got.get_type(), test.zero.get_type());
		EXPECT_EQ(got, test.zero);
		expect_one_report(capture, "Index p_index = -1 is out of bounds (p_instance->size() = 1).", "");
		// Index 1 equals the size and is the first one out of range, so this adds the second
		// report and writes nothing.
		call(array, "set", { 1, test.zero });
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_EQ(array, test.array);
	}
}

TEST(VariantCallContainer, PackedElementsNarrowToTheStoredType) {
	Variant bytes = PackedByteArray({ 0 });
	// 300 is 256 + 44, and only the low eight bits are stored.
	call(bytes, "set", { 0, 300 });
	EXPECT_EQ(call(bytes, "get", { 0 }), Variant(44));
	// Bytes are unsigned: 200 comes back as 200, not as -56.
	call(bytes, "set", { 0, 200 });
	EXPECT_EQ(call(bytes, "get", { 0 }), Variant(200));
	Variant ints = PackedInt32Array();
	// The value is 2^32 + 7, of which the low 32 bits are 7.
	call(ints, "push_back", { int64_t(0x100000007) });
	call(ints, "append", { -5 });
	EXPECT_EQ(ints, Variant(PackedInt32Array({ 7, -5 })));
	EXPECT_EQ(call(ints, "get", { 1 }), Variant(-5));
	Variant floats = PackedFloat32Array({ 0.1f });
	// The stored float is widened on reading, which gives double(0.1f) and not the double 0.1.
	EXPECT_EQ(call(floats, "get", { 0 }), Variant(double(0.1f)));
	EXPECT_EQ(call(floats, "has", { 0.1 }), Variant(true)); // Rounded to 32 bits first.
}

TEST(VariantCallContainer, PackedInsertion) {
	Variant array = PackedInt64Array({ 1, 2 });
	// A position equal to the size is allowed and adds at the end.
	EXPECT_EQ(call(array, "insert", { 2, 3 }), Variant(int64_t(OK)));
	EXPECT_EQ(call(array, "insert", { 0, 0 }), Variant(int64_t(OK)));
	EXPECT_EQ(array, Variant(PackedInt64Array({ 0, 1, 2, 3 })));
	ErrorCapture capture;
	// The bound is the size after the insertion: with four elements new_size is 5, so 0 to 4 are
	// valid and 5 is not.
	EXPECT_EQ(call(array, "insert", { 5, 9 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	expect_one_report(capture, "Index p_pos = 5 is out of bounds (new_size = 5).", "");
	// Comes after expect_one_report because this refusal may report as well.
	EXPECT_EQ(call(array, "insert", { -1, 9 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(array, Variant(PackedInt64Array({ 0, 1, 2, 3 })));

	// Strings move, they are not lost.
	Variant texts = PackedStringArray({ "a", "c" });
	// The insertion has to shift "c" up by one before "b" takes its place.
	call(texts, "insert", { 1, "b" });
	EXPECT_EQ(texts, Variant(PackedStringArray({ "a", "b", "c" })));
}

TEST(VariantCallContainer, PackedResizeZeroesTheNewElements) {
	// Freed blocks of the same size hold other bytes first, so a resize that only grew the
	// buffer would show them.
	for (int round = 0; round < 4; round++) {
		{
			// The inner block ends before the resize below, so this buffer is already freed and
			// its memory can be handed out again. It must have the size that the resize asks for.
			PackedByteArray dirty;
			dirty.resize(256);
			memset(dirty.ptrw(), 0xA5, 256);
		}
		Variant bytes = PackedByteArray({ 7 });
		EXPECT_EQ(call(bytes, "resize", { 256 }), Variant(int64_t(OK)));
		const PackedByteArray grown = bytes;
		EXPECT_EQ(grown[0], 7);
		// Starts at 1 because element 0 keeps its old value. The ASSERT stops at the first wrong
		// byte instead of reporting up to 255 of them.
		for (int64_t i = 1; i < grown.size(); i++) {
			ASSERT_EQ(grown[i], 0) << "byte " << i;
		}
		Variant numbers = PackedInt32Array({ -1 });
		EXPECT_EQ(call(numbers, "resize", { 3 }), Variant(int64_t(OK)));
		EXPECT_EQ(numbers, Variant(PackedInt32Array({ -1, 0, 0 })));
	}
}

TEST(VariantCallContainer, PackedSearchAndCount) {
	// In an empty array the only place to insert is 0.
	EXPECT_EQ(call_on(PackedInt32Array(), "bsearch", { 2 }), Variant(0));
	// With equal elements, the default gives the position before them, 1, and false gives the one
	// after them, 3.
	EXPECT_EQ(call_on(PackedInt32Array({ 1, 2, 2, 3 }), "bsearch", { 2 }), Variant(1));
	EXPECT_EQ(call_on(PackedInt32Array({ 1, 2, 2, 3 }), "bsearch", { 2, false }), Variant(3));
	// NaN equals nothing, itself included, so it is never counted. Negative zero equals zero and
	// is found, so elements compare by value and not by their bits.
	EXPECT_EQ(call_on(PackedFloat64Array({ NAN, NAN }), "count", { NAN }), Variant(0));
	EXPECT_EQ(call_on(PackedFloat64Array({ 0.0 }), "rfind", { -0.0 }), Variant(0));
	const Variant fives = PackedInt64Array({ 5, 1, 5 });
	EXPECT_EQ(call_on(fives, "rfind", { 5 }), Variant(2));
	// The search runs backwards from index 1, so the 5 at index 2 is not seen.
	EXPECT_EQ(call_on(fives, "rfind", { 5, 1 }), Variant(0));
	// A negative start counts from the back, but -10 + 3 is still negative, so the search starts
	// at the last element.
	EXPECT_EQ(call_on(fives, "rfind", { 5, -10 }), Variant(2));
	EXPECT_EQ(call_on(fives, "find", { 5, 1 }), Variant(2));
	EXPECT_EQ(call_on(fives, "count", { 5 }), Variant(2));

	// Colours order by r, g, b, then a.
	Variant colors = PackedColorArray({ Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 1, 0, 0.5f) });
	// The binary searches below need a sorted array, so this has to come first.
	call(colors, "sort");
	EXPECT_EQ(colors, Variant(PackedColorArray({ Color(0, 1, 0, 0.5f), Color(0, 1, 0, 1), Color(1, 0, 0, 1) })));
	EXPECT_EQ(call(colors, "bsearch", { Color(0, 1, 0, 1) }), Variant(1));
	EXPECT_EQ(call(colors, "bsearch", { Color(0, 1, 0, 1), false }), Variant(2));
	// Vectors order by x, then y, then z: (1, 1, 9) goes before (1, 2, 3) because y decides before
	// z is looked at.
	Variant vectors = PackedVector3Array({ Vector3(1, 2, 3), Vector3(1, 1, 9), Vector3(0, 5, 5) });
	call(vectors, "sort");
	EXPECT_EQ(vectors, Variant(PackedVector3Array({ Vector3(0, 5, 5), Vector3(1, 1, 9), Vector3(1, 2, 3) })));
}

TEST(VariantCallContainer, PackedSlicesAndCopies) {
	const Variant numbers = PackedInt32Array({ 1, 2, 3, 4, 5 });
	// With five elements -2 becomes 3 and the end 100 is clamped to 5, which leaves the elements
	// at 3 and 4.
	EXPECT_EQ(call_on(numbers, "slice", { -2, 100 }), Variant(PackedInt32Array({ 4, 5 })));
	EXPECT_EQ(call_on(numbers, "slice", { 1, -1 }), Variant(PackedInt32Array({ 2, 3, 4 })));
	EXPECT_EQ(call_on(numbers, "slice", { 1 }), Variant(PackedInt32Array({ 2, 3, 4, 5 })));
	{
		ErrorCapture capture;
		// Bounds in the wrong order are not swapped: the call reports them and gives an empty
		// array.
		EXPECT_EQ(call_on(numbers, "slice", { 3, 1 }), Variant(PackedInt32Array()));
		expect_one_report(capture, "Condition \"begin > end\" is true. Returning: result", "");
	}
	// A duplicate keeps its contents when the original changes.
	Variant original = PackedInt32Array({ 1, 2 });
	const Variant copy = call(original, "duplicate");
	call(original, "set", { 0, 9 });
	EXPECT_EQ(copy, Variant(PackedInt32Array({ 1, 2 })));
	// Reversing fewer than two elements leaves a shared buffer shared.
	PackedInt32Array one({ 7 });
	Variant holder = one;
	call(holder, "reverse");
	// The two references are one and holder. A write through holder would have given it a buffer
	// of its own and left the count at 1.
	EXPECT_EQ(one.get_reference_count(), 2u);
	Variant five = numbers;
	call(five, "reverse");
	EXPECT_EQ(five, Variant(PackedInt32Array({ 5, 4, 3, 2, 1 })));
	{
		ErrorCapture capture;
		Variant three = PackedInt64Array({ 1, 2, 3 });
		// Unlike the bounds of slice, a negative index does not count from the back here; it is
		// out of range.
		call(three, "remove_at", { -1 });
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds (size() = 3).");
		EXPECT_EQ(call(three, "resize", { -1 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
		// Neither the refused removal nor the refused resize changed the array.
		EXPECT_EQ(three, Variant(PackedInt64Array({ 1, 2, 3 })));
	}
}

TEST(VariantCallContainer, PackedByteExport) {
	// Each text is followed by a zero byte, so the empty one still adds a byte: 61 62 00, then 00.
	EXPECT_EQ(call_on(PackedStringArray({ "ab", "" }), "to_byte_array"), Variant(PackedByteArray({ 0x61, 0x62, 0, 0 })));
	// Texts are exported as UTF-8: U+00E9 takes two bytes.
	EXPECT_EQ(call_on(PackedStringArray({ String::chr(0xE9) }), "to_byte_array"), Variant(PackedByteArray({ 0xC3, 0xA9, 0 })));
	EXPECT_EQ(call_on(PackedStringArray(), "to_byte_array"), Variant(PackedByteArray()));
	// Four 32-bit floats make 16 bytes, lowest byte first: 1.0 is 0x3F800000, which is written as
	// 00 00 80 3F.
	EXPECT_EQ(call_on(PackedColorArray({ Color(1, 0, 0, 1) }), "to_byte_array"),
			Variant(PackedByteArray({ 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F })));
	// Three components of four bytes each, without padding: 2.0 is 0x40000000 and 3.0 is
	// 0x40400000.
	EXPECT_EQ(call_on(PackedVector3Array({ Vector3(1, 2, 3) }), "to_byte_array"),
			Variant(PackedByteArray({ 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40 })));
	// The distinct digits of the first number show the byte order; -1 sets all the bits of its
	// four bytes.
	EXPECT_EQ(call_on(PackedInt32Array({ 0x01020304, -1 }), "to_byte_array"), Variant(PackedByteArray({ 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF })));
	EXPECT_EQ(call_on(PackedInt64Array(), "to_byte_array"), Variant(PackedByteArray()));
}

} // namespace
} // namespace variant_call_container_test
