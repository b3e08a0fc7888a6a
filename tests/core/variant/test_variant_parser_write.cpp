// The text value writer: the text of each type, key order, limits, floats that read back
// exactly, and writer-to-reader round trips over every type.

#include "core/variant/variant_parser.h"

#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_utility.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Writes without callbacks and expects OK, so even the tests that hit the recursion limit require
// the write itself to succeed. EXPECT is used because ASSERT cannot return from a function with a
// result.
std::string written(const Variant &p_value, bool p_compat = true) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_text(p_value, text, nullptr, nullptr, p_compat), OK);
	return text.utf8().get_data();
}

// Parses one value from the start of the text. A failure prints the text together with the
// parser's message, and the value parsed so far is still returned.
Variant read_back(const String &p_text) {
	VariantParser::StreamString stream;
	stream.source = p_text;
	Variant value;
	String err;
	int32_t line = 0;
	EXPECT_EQ(VariantParser::parse(&stream, value, err, line), OK) << p_text.utf8().get_data() << ": " << err.utf8().get_data();
	return value;
}

} // namespace

TEST(VariantParserWriter, TextOfEachForm) {
	Dictionary unordered;
	// Inserted as b, a but expected as a, b: the writer sorts keys and ignores insertion order.
	unordered["b"] = 1;
	unordered["a"] = 2;
	Dictionary mixed;
	mixed["s"] = 1;
	mixed[2] = 3;
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	Dictionary typed_keys;
	// A NIL value type leaves the values untyped, which the text spells as Variant.
	typed_keys.set_typed(Variant::STRING_NAME, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Array nested;
	nested.push_back(Array());
	nested.push_back(Dictionary());

	struct Case {
		Variant value;
		const char *text;
	};
	// A whole float standing alone gets .0 so that it stays a float, while components inside
	// Vector2 and the like do not. Minus zero loses its sign in both places. A String keeps a raw
	// newline and a plain single quote, but a StringName and the elements of a PackedStringArray
	// write the newline as \n.
	const Case cases[] = {
		{ Variant(), "null" },
		{ 1.0, "1.0" },
		{ -0.0, "0.0" },
		{ 1e20, "1e+20" },
		{ 0.5, "0.5" },
		{ 2.5e-05, "2.5e-05" },
		{ -INFINITY, "inf_neg" },
		{ NAN, "nan" },
		{ Vector2(0.5, -0.0), "Vector2(0.5, 0)" },
		{ Vector3i(-1, 0, 7), "Vector3i(-1, 0, 7)" },
		{ Transform2D(1, 2, 3, 4, 5, 6), "Transform2D(1, 2, 3, 4, 5, 6)" },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ Transform3D(Basis(), Vector3(7, 8, 9)), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)" },
		{ String("a\n'\"\\"), "\"a\n'\\\"\\\\\"" },
		{ StringName("a\n'"), "&\"a\\n\\'\"" },
		{ NodePath("a/b"), "NodePath(\"a/b\")" },
		{ RID(), "RID()" },
		{ RID::from_uint64(5), "RID(5)" },
		{ Callable(), "Callable()" },
		{ Signal(), "Signal()" },
		{ Dictionary(), "{}" },
		{ unordered, "{\n\"a\": 2,\n\"b\": 1\n}" },
		{ mixed, "{\n2: 3,\n\"s\": 1\n}" },
		{ nested, "[[], {}]" },
		{ typed, "Array[int]([1, 2])" },
		{ typed_keys, "Dictionary[StringName, Variant]({})" },
		{ PackedByteArray(), "PackedByteArray()" },
		{ PackedStringArray({ "a\n", "b" }), "PackedStringArray(\"a\\n\", \"b\")" },
		{ PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(written(c.value), c.text);
	}
	const PackedByteArray bytes({ 1, 2, 3 });
	// With compat off the bytes become base64: 1, 2, 3 are 24 bits, cut into the 6-bit groups 0,
	// 16, 8, 3, which are A, Q, I, D. An empty array has the same text in both modes.
	EXPECT_EQ(written(bytes, false), "PackedByteArray(\"AQID\")");
	EXPECT_EQ(written(bytes, true), "PackedByteArray(1, 2, 3)");
	EXPECT_EQ(written(PackedByteArray(), false), "PackedByteArray()");
}

TEST(VariantParserWriter, FloatsReadBackExactly) {
	// Six significant digits would write 1.23457e+06 and lose the last digit.
	struct Case {
		double value;
		const char *text;
	};
	// float_to_value_text gives the shortest digits that identify the double and adds no .0, so
	// 100.0 is 100 here. 0.1 + 0.2 needs all 17 digits, because 0.3 is a different double.
	const Case cases[] = {
		{ 0.1, "0.1" },
		{ 100.0, "100" },
		{ 1234567.0, "1234567" },
		{ 3.14159265, "3.14159265" },
		{ 16777216.0, "16777216" },
		{ 0.000025, "2.5e-05" },
		{ 1e-7, "1e-07" },
		{ 0.1 + 0.2, "0.30000000000000004" },
		{ -1.5e300, "-1.5e+300" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(std::string(float_to_value_text(c.value).utf8().get_data()), c.text);
	}
	// The last literal is 2^53 + 1, which no double can hold; v is already 9007199254740992 when
	// the loop sees it.
	const double hard[] = { 1.0 / 3.0, 1e-300, std::numeric_limits<double>::max(), -123456.789e-200, 9007199254740993.0 };
	for (double v : hard) {
		const Variant back = read_back(float_to_value_text(v) + ".0");
		EXPECT_EQ(double(back), v) << float_to_value_text(v).utf8().get_data();
		EXPECT_EQ(double(read_back(written(v).c_str())), v);
	}
	// 32-bit components only need to read back as the same float.
	EXPECT_EQ(written(Vector2(0.1f, 16777216.0f)), "Vector2(0.1, 16777216)");
	// One third takes 8 digits as a 32-bit float and 16 as a double, so each packed type must
	// write at its own precision.
	EXPECT_EQ(written(PackedFloat32Array({ 0.3f, 1.0f / 3.0f })), "PackedFloat32Array(0.3, 0.33333334)");
	EXPECT_EQ(written(PackedFloat64Array({ 0.3, 1.0 / 3.0 })), "PackedFloat64Array(0.3, 0.3333333333333333)");
	EXPECT_EQ(float_from_value_word("inf_neg"), -INFINITY);
	// A word that is not a known float name gives -1.0, so callers have to treat that result as no
	// match.
	EXPECT_EQ(float_from_value_word("infinity"), -1.0);
}

// Any double, denormals and extremes included, comes back with the same bits.
TEST(VariantParserWriter, RandomDoublesReadBackExactly) {
	// A fixed seed makes each run test the same values. It must not be zero, since shifts and xors
	// of zero stay zero.
	uint64_t state = 0x2545F4914F6CDD1Du;
	int checked = 0;
	// The loop ends on values checked, not on values drawn, so skipped ones do not lower the total
	// of 20000.
	for (int i = 0; checked < 20000; i++) {
		state ^= state << 13;
		state ^= state >> 7;
		state ^= state << 17;
		// Every fourth value is a denormal, which random bits would almost never give.
		const uint64_t bits = i % 4 == 0 ? state & 0x800FFFFFFFFFFFFFu : state;
		double value;
		memcpy(&value, &bits, sizeof(value));
		// NaN never equals itself, and minus zero is written without its sign, so neither could
		// pass an exact comparison of bits.
		if (!std::isfinite(value) || value == 0.0) {
			continue;
		}
		checked++;
		const std::string text = written(value);
		const Variant back = read_back(text.c_str());
		// The type is checked first, since a large whole value read back as INT could still
		// compare equal after conversion. ASSERT stops at the first bad value instead of printing
		// thousands.
		ASSERT_EQ(back.get_type(), Variant::FLOAT) << text;
		ASSERT_EQ(double(back), value) << text;
	}
}

TEST(VariantParserWriter, KeyOrderAndRecursionLimit) {
	// All INT keys before all FLOAT keys, strings and names mixed by their text.
	Dictionary d;
	d[StringName("b")] = 0;
	d[1.5] = 0;
	d["a"] = 0;
	d[3] = 0;
	d["c"] = 0;
	// 3 comes before 1.5 although it is larger, because the type decides before the value does.
	// The name b lands between the strings a and c.
	EXPECT_EQ(written(d), "{\n3: 0,\n1.5: 0,\n\"a\": 0,\n&\"b\": 0,\n\"c\": 0\n}");

	Array inner;
	inner.push_back(1);
	Array outer = inner;
	// 101 wraps around [1] give 102 nested arrays, which is deep enough to pass the limit before
	// the 1 is reached.
	for (int32_t i = 0; i < 101; i++) {
		Array wrap;
		wrap.push_back(outer);
		outer = wrap;
	}
	ErrorCapture capture;
	std::string text = written(outer);
	// There is a single chain of arrays, so the limit is hit once and reported once. The missing 1
	// shows that the innermost content was left out.
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	EXPECT_EQ(text.find('1'), std::string::npos);

	// An array that holds itself is cut too instead of recursing forever.
	Array self;
	self.push_back(self);
	capture.clear();
	written(self);
	EXPECT_EQ(capture.count(), 1u);
	// The array holds a reference to itself, so its count would never reach zero; clearing it
	// breaks the cycle and lets it be freed.
	self.clear();
}

TEST(VariantParserWriter, RoundTripOfEveryType) {
	Dictionary dict;
	dict["k"] = Vector2(1, 2);
	dict[7] = Array();
	Array typed;
	typed.set_typed(Variant::STRING, StringName(), Variant());
	typed.push_back("x");
	// Values are picked to strain the text: an integer beyond 32 bits, floats with no exact
	// decimal form, and strings with quotes, backslashes and control characters.
	const Variant values[] = {
		Variant(),
		true,
		int64_t(-9000000000LL),
		0.1,
		String("line\nbreak \"q\" \\"),
		Vector2(0.1f, -3),
		Vector2i(1, -2),
		Rect2(1.5f, 2, 3, 4),
		Rect2i(1, 2, 3, 4),
		Vector3(0.1f, 0.2f, 0.3f),
		Vector3i(1, 2, 3),
		Transform2D(0.1f, 2, 3, 4, 5, 6),
		Vector4(1, 2, 3, 4.25f),
		Vector4i(1, 2, 3, 4),
		Plane(0, 1, 0, 0.7f),
		Quaternion(0.1f, 0.2f, 0.3f, 0.9f),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
		Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)),
		Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
		Color(0.1f, 0.2f, 0.3f, 0.4f),
		StringName("na\tme\a\v"),
		NodePath("a/b:c"),
		RID::from_uint64(77),
		dict,
		typed,
		PackedByteArray({ 0, 127, 255 }),
		PackedInt32Array({ -1, 2 }),
		PackedInt64Array({ -9000000000LL }),
		PackedFloat32Array({ 0.1f, 1e-30f }),
		PackedFloat64Array({ 0.1, 1e300 }),
		PackedStringArray({ "a'b", "\"" }),
		PackedVector2Array({ Vector2(1, 2) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 0.5f) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	for (const Variant &v : values) {
		// Bytes are written as numbers in one mode and as base64 in the other, and the same reader
		// has to accept both.
		for (bool compat : { true, false }) {
			const std::string text = written(v, compat);
			const Variant back = read_back(text.c_str());
			EXPECT_EQ(back.get_type(), v.get_type()) << text;
			EXPECT_TRUE(back == v) << text;
			// Writing the result again also compares details that belong to the text, such as the
			// element type in front of a typed array.
			EXPECT_EQ(written(back, compat), text);
		}
	}
}

TEST(VariantParserWriter, ScriptTextEntriesFitTheUtilitySlot) {
	// Install both entries the way start-up will and run them through the utility functions.
	const VariantUtilityEncoding saved = variant_utility_internal::get_encoding();
	// Starting from a copy keeps the other entries of the encoding as they were; only these two
	// are replaced.
	VariantUtilityEncoding encoding = saved;
	encoding.write_to_string = VariantWriter::write_script_text;
	encoding.parse_string = VariantParser::parse_script_text;
	variant_utility_internal::set_encoding(encoding);

	String text;
	// The script entry takes no compat argument and writes bytes as a list of numbers, not as
	// base64.
	EXPECT_EQ(encoding.write_to_string(PackedByteArray({ 1, 2 }), text), OK);
	EXPECT_EQ(std::string(text.utf8().get_data()), "PackedByteArray(1, 2)");
	Variant value;
	String error;
	int32_t line = 0;
	EXPECT_EQ(encoding.parse_string("{ \"a\": Vector2(1, 2) }", value, error, line), OK);
	EXPECT_EQ(value.get_type(), Variant::DICTIONARY);
	// Object text is refused by this entry with a parse error.
	EXPECT_EQ(encoding.parse_string("Object(RefCounted,)", value, error, line), ERR_PARSE_ERROR);

	// The encoding is global, so it has to be put back for later tests. The checks above are all
	// EXPECT, so a failed one does not return before this line.
	variant_utility_internal::set_encoding(saved);
}
