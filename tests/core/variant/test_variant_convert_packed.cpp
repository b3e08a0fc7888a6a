/*
 * Checks convert_to_packed_array, which builds a packed array of a chosen type from another packed
 * array or an Array. One test runs the pairs for length alone, a second converts one sample
 * element of each packed source to each target, and the rest look at particular values, colours,
 * mixed arrays and buffer ownership. Expected elements are held as Variants, so a wrong element
 * type fails as well as a wrong value. The sample sources, the source names and the expected rows
 * are matched by position and must keep the same order. Conversions from text to colours can
 * report errors, so an ErrorCapture is active around them.
 */
#include "core/variant/variant_convert_packed.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using variant_test::text;

namespace {

Array array_of(std::initializer_list<Variant> p_elements) {
	Array array;
	for (const Variant &element : p_elements) {
		array.push_back(element);
	}
	return array;
}

void expect_elements(const Variant &p_converted, const std::vector<Variant> &p_expected, const std::string &p_context) {
	// Going through an Array turns each element into a Variant of its natural type, so this one
	// helper serves all packed types.
	const Array actual = p_converted;
	// On a mismatch this leaves the helper at once, which keeps the loop from indexing past the
	// end of p_expected.
	ASSERT_EQ(actual.size(), int32_t(p_expected.size())) << p_context;
	for (int32_t i = 0; i < actual.size(); i++) {
		EXPECT_EQ(actual[i].get_type(), p_expected[i].get_type()) << p_context << " [" << i << "]";
		EXPECT_TRUE(actual[i].hash_compare(p_expected[i]))
				<< p_context << " [" << i << "]: got " << text(actual[i]) << ", expected " << text(p_expected[i]);
	}
}

// One element of every packed source type.
struct Sources {
	// The samples are picked so that different rules give different results: 200 does not fit a
	// signed byte, -5 shows wrapping, 4294967297 is 2^32 + 1 and so exceeds 32 bits, and 300.7
	// both truncates and overflows a byte.
	PackedByteArray bytes = Vector<uint8_t>({ 200 });
	PackedInt32Array int32s = Vector<int32_t>({ -5 });
	PackedInt64Array int64s = Vector<int64_t>({ 4294967297 });
	PackedFloat32Array float32s = Vector<float>({ 2.5f });
	PackedFloat64Array float64s = Vector<double>({ 300.7 });
	PackedStringArray strings = Vector<String>({ String("12.7") });
	PackedVector2Array vector2s = Vector<Vector2>({ Vector2(1, 2) });
	PackedVector3Array vector3s = Vector<Vector3>({ Vector3(1, 2, 3) });
	PackedVector4Array vector4s = Vector<Vector4>({ Vector4(1, 2, 3, 4) });
	PackedColorArray colors = Vector<Color>({ Color(0.5f, 0.25f, 0, 1) });
};

// The first element of each source converted to T, in the order of Sources.
template <typename T>
std::vector<Variant> first_elements(const Sources &p_s) {
	// The order here has to follow source_names, since a result is later identified by nothing but
	// its index.
	const T converted[] = {
		convert_to_packed_array<T>(p_s.bytes),
		convert_to_packed_array<T>(p_s.int32s),
		convert_to_packed_array<T>(p_s.int64s),
		convert_to_packed_array<T>(p_s.float32s),
		convert_to_packed_array<T>(p_s.float64s),
		convert_to_packed_array<T>(p_s.strings),
		convert_to_packed_array<T>(p_s.vector2s),
		convert_to_packed_array<T>(p_s.vector3s),
		convert_to_packed_array<T>(p_s.vector4s),
		convert_to_packed_array<T>(p_s.colors),
	};
	std::vector<Variant> elements;
	for (const T &array : converted) {
		EXPECT_EQ(array.size(), 1);
		// An empty result is recorded as nil and not indexed. The row keeps its length, and the
		// later entries stay under the right source name.
		elements.push_back(array.is_empty() ? Variant() : Variant(array[0]));
	}
	return elements;
}

// Used only to label failures, by the same index as the expected rows.
const char *const source_names[] = { "byte", "int32", "int64", "float32", "float64", "String", "Vector2", "Vector3", "Vector4",
	"Color" };

void expect_row(const char *p_target, const std::vector<Variant> &p_actual, const std::vector<Variant> &p_expected) {
	ASSERT_EQ(p_actual.size(), p_expected.size());
	for (size_t i = 0; i < p_actual.size(); i++) {
		EXPECT_EQ(p_actual[i].get_type(), p_expected[i].get_type()) << source_names[i] << " to " << p_target;
		EXPECT_TRUE(p_actual[i].hash_compare(p_expected[i]))
				<< source_names[i] << " to " << p_target << ": got " << text(p_actual[i]) << ", expected " << text(p_expected[i]);
	}
}

// Carries a list of types as an argument without data, so that expect_lengths can deduce the
// targets while its source type is deduced too.
template <typename... Targets>
struct TargetList {};

// Every target from one source: the length is the source's, and empty stays empty.
template <typename S, typename... Targets>
void expect_lengths(const S &p_source, TargetList<Targets...>) {
	// The pack expansion runs one conversion per target, in list order, so the index in a failure
	// message is the position in that list.
	const int64_t sizes[] = { int64_t(convert_to_packed_array<Targets>(p_source).size())... };
	// A default-constructed source is empty; converting it must neither add a default element nor
	// fail.
	const int64_t empty_sizes[] = { int64_t(convert_to_packed_array<Targets>(S()).size())... };
	for (size_t i = 0; i < sizeof...(Targets); i++) {
		EXPECT_EQ(sizes[i], int64_t(p_source.size())) << "target " << i;
		EXPECT_EQ(empty_sizes[i], 0) << "target " << i;
	}
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(VariantConvertPacked, EveryPairKeepsTheLength) {
	const TargetList<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray,
			PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>
			all;
	ErrorCapture capture; // Texts that are no colour names are reported.
	expect_lengths(Vector<uint8_t>({ 1, 2, 3 }), all);
	expect_lengths(Vector<int32_t>({ 1, 2, 3 }), all);
	expect_lengths(Vector<int64_t>({ 1, 2, 3 }), all);
	expect_lengths(Vector<float>({ 1, 2, 3 }), all);
	expect_lengths(Vector<double>({ 1, 2, 3 }), all);
	expect_lengths(Vector<String>({ String("a"), String("b"), String("c") }), all);
	expect_lengths(Vector<Vector2>({ Vector2(), Vector2(), Vector2() }), all);
	expect_lengths(Vector<Vector3>({ Vector3(), Vector3(), Vector3() }), all);
	expect_lengths(Vector<Color>({ Color(), Color(), Color() }), all);
	expect_lengths(Vector<Vector4>({ Vector4(), Vector4(), Vector4() }), all);
	// An Array takes the same path as the packed sources. Its nil element must still take up a
	// slot in every target.
	expect_lengths(array_of({ Variant(1), Variant("x"), Variant() }), all);
	std::vector<std::string> reported;
	for (const CapturedReport &report : capture.reports()) {
		reported.push_back(report.message);
	}
	// The exact list proves that one bad element does not stop the others and that each is
	// reported once, in order. The numbers and nil produce no report, and neither do the empty
	// sources.
	EXPECT_EQ(reported, (std::vector<std::string>{ "Invalid color name: a.", "Invalid color name: b.", "Invalid color name: c.", "Invalid color name: x." }));
}

TEST(VariantConvertPacked, ElementRulesForEverySourceAndTarget) {
	const Sources s;
	// These are the defaults for elements with no meaning in the target. Black has alpha 1, so it
	// differs from a zeroed colour.
	const Variant zero{ 0 }, origin2{ Vector2() }, origin3{ Vector3() }, origin4{ Vector4() }, black{ Color(0, 0, 0, 1) };

	// Traced for bytes: -5 wraps to 251, 2^32 + 1 keeps its low byte 1, 2.5 truncates to 2, 300.7
	// becomes 300 and then 300 - 256 = 44, and "12.7" gives 12. Vectors and colours give 0.
	expect_row("PackedByteArray", first_elements<PackedByteArray>(s),
			{ Variant(200), Variant(251), Variant(1), Variant(2), Variant(44), Variant(12), zero, zero, zero, zero });
	expect_row("PackedInt32Array", first_elements<PackedInt32Array>(s),
			{ Variant(200), Variant(-5), Variant(1), Variant(2), Variant(300), Variant(12), zero, zero, zero, zero });
	expect_row("PackedInt64Array", first_elements<PackedInt64Array>(s),
			{ Variant(200), Variant(-5), Variant(int64_t(4294967297)), Variant(2), Variant(300), Variant(12), zero, zero, zero, zero });
	// Has to be a FLOAT zero, as expect_row compares types and the int zero above would not match.
	const Variant zero_f(0.0);
	// Floats near 2^32 lie 512 apart, so 4294967297 rounds to 4294967296. The expected 300.7 and
	// 12.7 are narrowed to float first, because their double values would differ.
	expect_row("PackedFloat32Array", first_elements<PackedFloat32Array>(s),
			{ Variant(200.0), Variant(-5.0), Variant(4294967296.0f), Variant(2.5), Variant(float(300.7)), Variant(12.7f), zero_f, zero_f,
					zero_f, zero_f });
	expect_row("PackedFloat64Array", first_elements<PackedFloat64Array>(s),
			{ Variant(200.0), Variant(-5.0), Variant(4294967297.0), Variant(2.5), Variant(300.7), Variant(12.7), zero_f, zero_f, zero_f,
					zero_f });
	// Texts are the elements' own text forms.
	expect_row("PackedStringArray", first_elements<PackedStringArray>(s),
			{ Variant("200"), Variant("-5"), Variant("4294967297"), Variant("2.5"), Variant("300.7"), Variant("12.7"),
					Variant(Variant(Vector2(1, 2)).stringify()), Variant(Variant(Vector3(1, 2, 3)).stringify()),
					Variant(Variant(Vector4(1, 2, 3, 4)).stringify()), Variant(Variant(Color(0.5f, 0.25f, 0, 1)).stringify()) });
	// Larger vectors lose their extra components. A number does not fill x or spread over the
	// components; it gives the zero vector.
	expect_row("PackedVector2Array", first_elements<PackedVector2Array>(s),
			{ origin2, origin2, origin2, origin2, origin2, origin2, Variant(Vector2(1, 2)), Variant(Vector2(1, 2)), Variant(Vector2(1, 2)),
					origin2 });
	expect_row("PackedVector3Array", first_elements<PackedVector3Array>(s),
			{ origin3, origin3, origin3, origin3, origin3, origin3, Variant(Vector3(1, 2, 0)), Variant(Vector3(1, 2, 3)),
					Variant(Vector3(1, 2, 3)), origin3 });
	// A colour is not read as a vector, nor a vector as a colour.
	expect_row("PackedVector4Array", first_elements<PackedVector4Array>(s),
			{ origin4, origin4, origin4, origin4, origin4, origin4, Variant(Vector4(1, 2, 0, 0)), Variant(Vector4(1, 2, 3, 0)),
					Variant(Vector4(1, 2, 3, 4)), origin4 });
	// Placed just before the one conversion in this test that reports an error, so the count below
	// belongs to it.
	ErrorCapture capture;
	// Integers are read as 0xRRGGBBAA from their low 32 bits. 200 therefore sets just the alpha,
	// to 200/255, -5 is 0xFFFFFFFB and gives white with alpha 251/255, and 2^32 + 1 is read as 1.
	// Floats are not read as colours and give black.
	expect_row("PackedColorArray", first_elements<PackedColorArray>(s),
			{ Variant(Color(0, 0, 0, 200 / 255.0f)), Variant(Color(1, 1, 1, 251 / 255.0f)), Variant(Color(0, 0, 0, 1 / 255.0f)), black,
					black, black, black, black, black, Variant(Color(0.5f, 0.25f, 0, 1)) });
	// "12.7" is neither an HTML code nor a colour name.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid color name: 12.7.");
}

TEST(VariantConvertPacked, NumbersTruncateWrapAndSaturate) {
	const PackedFloat64Array floats = Vector<double>({ 300.7, -1.5 });
	// 300.7 truncates to 300 and keeps the low byte 44; -1.5 truncates to -1, which wraps to 255.
	expect_elements(Variant(convert_to_packed_array<PackedByteArray>(floats)), { Variant(44), Variant(255) }, "float64 to byte");
	expect_elements(Variant(convert_to_packed_array<PackedInt32Array>(floats)), { Variant(300), Variant(-1) }, "float64 to int32");

	const PackedFloat64Array large = Vector<double>({ 1e10, NaN });
	// 1e10 is above the int32 maximum of 2147483647, and both it and NaN end as the smallest
	// int32.
	expect_elements(Variant(convert_to_packed_array<PackedInt32Array>(large)), { Variant(INT32_MIN), Variant(INT32_MIN) },
			"large to int32");
	// Matches the low byte of -2^31, which is 0.
	expect_elements(Variant(convert_to_packed_array<PackedByteArray>(large)), { Variant(0), Variant(0) }, "large to byte");
	// 1e10 fits in 64 bits and stays exact, so NaN alone falls to the minimum.
	expect_elements(Variant(convert_to_packed_array<PackedInt64Array>(large)), { Variant(int64_t(10000000000)), Variant(INT64_MIN) },
			"large to int64");

	expect_elements(Variant(convert_to_packed_array<PackedInt32Array>(Vector<int64_t>({ 4294967297 }))), { Variant(1) },
			"int64 to int32");

	const PackedStringArray texts = Vector<String>({ String("12.7"), String("abc") });
	expect_elements(Variant(convert_to_packed_array<PackedInt32Array>(texts)), { Variant(12), Variant(0) }, "String to int32");
	// The text itself is parsed as a number with its fraction; only integer targets cut it to 12.
	EXPECT_EQ(convert_to_packed_array<PackedFloat64Array>(texts)[0], 12.7);
}

TEST(VariantConvertPacked, ColorsAndVectors) {
	const PackedColorArray from_int = convert_to_packed_array<PackedColorArray>(Vector<int32_t>({ 0x11223344 }));
	// The bytes 0x11, 0x22, 0x33 and 0x44 are 17, 34, 51 and 68, taken as red, green, blue and
	// alpha and divided by 255.
	expect_elements(Variant(from_int), { Variant(Color(17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f)) }, "int32 to Color");
	const PackedColorArray from_bytes = convert_to_packed_array<PackedColorArray>(Vector<uint8_t>({ 255, 0 }));
	// A byte lands in the alpha position: 255 gives opaque black and 0 gives fully transparent
	// black, not white and black.
	expect_elements(Variant(from_bytes), { Variant(Color(0, 0, 0, 1)), Variant(Color(0, 0, 0, 0)) }, "byte to Color");

	ErrorCapture capture;
	const PackedColorArray from_texts = convert_to_packed_array<PackedColorArray>(Vector<String>({ String("#ff0000"), String("no such colour") }));
	// The unknown name keeps its slot as opaque black, and the valid element before it is
	// unaffected.
	expect_elements(Variant(from_texts), { Variant(Color(1, 0, 0, 1)), Variant(Color(0, 0, 0, 1)) }, "String to Color");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid color name: no such colour.");

	const PackedColorArray colors = Vector<Color>({ Color(1, 2, 3, 4), Color(0.5f, 0.5f, 0.5f, 0.5f) });
	// Both types hold four floats, but colours are not copied across as x, y, z and w; the next
	// check but two lines down shows the same for the reverse direction.
	expect_elements(Variant(convert_to_packed_array<PackedVector4Array>(colors)), { Variant(Vector4()), Variant(Vector4()) },
			"Color to Vector4");
	const PackedVector4Array vectors = Vector<Vector4>({ Vector4(1, 2, 3, 4) });
	expect_elements(Variant(convert_to_packed_array<PackedColorArray>(vectors)), { Variant(Color(0, 0, 0, 1)) }, "Vector4 to Color");
	expect_elements(Variant(convert_to_packed_array<PackedVector3Array>(vectors)), { Variant(Vector3(1, 2, 3)) }, "Vector4 to Vector3");

	const PackedVector2Array flat = Vector<Vector2>({ Vector2(1, 2) });
	expect_elements(Variant(convert_to_packed_array<PackedVector3Array>(flat)), { Variant(Vector3(1, 2, 0)) }, "Vector2 to Vector3");
	expect_elements(Variant(convert_to_packed_array<PackedVector4Array>(flat)), { Variant(Vector4(1, 2, 0, 0)) }, "Vector2 to Vector4");
	// Numbers are not grouped into components: two doubles give two zero vectors, not one
	// Vector2(1, 2).
	expect_elements(Variant(convert_to_packed_array<PackedVector2Array>(Vector<double>({ 1, 2 }))),
			{ Variant(Vector2()), Variant(Vector2()) }, "float64 to Vector2");
}

TEST(VariantConvertPacked, ArraysConvertEachElementByItsOwnType) {
	const Array mixed = array_of({ Variant(true), Variant(), Variant("3"), Variant(4.9), Variant(Vector2i(1, 2)) });
	// Elements are converted one at a time by the type each holds: true gives 1, nil 0, "3" gives
	// 3, 4.9 truncates to 4, and a vector has no integer value.
	expect_elements(Variant(convert_to_packed_array<PackedInt32Array>(mixed)), { Variant(1), Variant(0), Variant(3), Variant(4), Variant(0) },
			"Array to int32");
	const Variant origin{ Vector2() };
	// The Vector2i element is accepted here although no packed type stores it; an Array element
	// may be any type the target can read.
	expect_elements(Variant(convert_to_packed_array<PackedVector2Array>(mixed)),
			{ origin, origin, origin, origin, Variant(Vector2(1, 2)) }, "Array to Vector2");
	// Integer components become floats and the missing w is filled with 0.
	expect_elements(Variant(convert_to_packed_array<PackedVector4Array>(array_of({ Variant(Vector3i(1, 2, 3)) }))),
			{ Variant(Vector4(1, 2, 3, 0)) }, "Array to Vector4");
	// Nil has a text form, so it becomes "<null>" and not an empty string.
	expect_elements(Variant(convert_to_packed_array<PackedStringArray>(array_of({ Variant() }))), { Variant("<null>") },
			"Array to String");
	// 16777217 is 2^24 + 1 and rounds to 16777216 as a float, whereas 0.5 is exact.
	expect_elements(Variant(convert_to_packed_array<PackedFloat32Array>(array_of({ Variant(16777217), Variant("0.5") }))),
			{ Variant(16777216.0), Variant(0.5) }, "Array to float32");
}

TEST(VariantConvertPacked, SameTypeCopiesIntoANewBuffer) {
	const PackedInt32Array ints = Vector<int32_t>({ 1, 2, 3 });
	const PackedInt32Array copy = convert_to_packed_array<PackedInt32Array>(ints);
	EXPECT_TRUE(copy == ints);
	// Even for equal types the elements are copied into fresh storage. Reading a packed array out
	// of a Variant of the same type shares the buffer instead, so the two routes are not
	// interchangeable where identity matters.
	EXPECT_NE(copy.ptr(), ints.ptr());

	const PackedStringArray texts = Vector<String>({ String("a"), String("b") });
	const PackedStringArray text_copy = convert_to_packed_array<PackedStringArray>(texts);
	EXPECT_TRUE(text_copy == texts);
	// Strings are checked as well because their elements are not plain numbers; the array still
	// has to get storage of its own.
	EXPECT_NE(text_copy.ptr(), texts.ptr());
}
