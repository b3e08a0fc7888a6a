// The text value reader: tokens, every value form with its errors, tags and assignments.

#include "core/variant/variant_parser.h"

#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// What one parse leaves behind. The message is a std::string in UTF-8 so that gtest can compare it
// with a C string and print it.
struct ParseResult {
	Error err = OK;
	Variant value;
	std::string message;
	int32_t line = 0;
};

// Reads a value from a fresh stream, so no reading position carries over from one case to the
// next. Without p_res the parser gets no callbacks for the resource forms.
ParseResult parse_text(const String &p_text, VariantParser::ResourceParser *p_res = nullptr) {
	VariantParser::StreamString stream;
	stream.source = p_text;
	ParseResult r;
	String err_text;
	r.err = VariantParser::parse(&stream, r.value, err_text, r.line, p_res);
	// The UTF-8 buffer is a temporary that dies at the end of this statement, so the bytes are
	// copied into the message here; a kept pointer would dangle.
	r.message = err_text.utf8().get_data();
	return r;
}

// Builds the String from whole code points, so that a character such as U+1F600 enters the test as
// one unit and not as bytes or surrogates.
String u32(const char32_t *p_text) {
	String s;
	s += p_text;
	return s;
}

std::string str(const String &p_s) {
	return p_s.utf8().get_data();
}

// A counted object with one stored property, for the Object form.
class VpTextPoint : public RefCounted {
	VXCLASS(VpTextPoint, RefCounted);

protected:
	static void _bind_methods() {
		// The accessors are bound before the property, which refers to them by name. The Object
		// form reaches the field through this property.
		ClassDB::bind_method("set_value", &VpTextPoint::set_value);
		ClassDB::bind_method("get_value", &VpTextPoint::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	int64_t value = 0;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

// SetUp runs before each test of the fixture, so the class is registered again for every one of
// them when they share a process. The Object form can then create it by name.
class VariantParserObjects : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<VpTextPoint>(); }
};

} // namespace

TEST(VariantParserTokens, NumbersIdentifiersAndPushBack) {
	VariantParser::StreamString stream;
	// The awkward pieces: "abc)" needs the bracket put back after the identifier ends, "1.2.3"
	// splits into 1.2, a period and 3, a lone "-" reads as the integer 0, and "1e+-2" stops at the
	// second sign and gives 1.0 and then -2.
	stream.source = "abc) 12 12.5 1e3 -0.5e-2 1.2.3 - 1e+-2 #ff8000 &\"x\" @\"y\" ; note\n";
	VariantParser::Token t;
	int32_t line = 0;
	String err;
	struct Expect {
		VariantParser::TokenType type;
		Variant value;
	};
	// A NIL value in this table means that the token's value is not looked at; the type alone is
	// checked for brackets, periods and the end.
	const Expect expected[] = {
		{ VariantParser::TK_IDENTIFIER, "abc" },
		{ VariantParser::TK_PARENTHESIS_CLOSE, Variant() },
		{ VariantParser::TK_NUMBER, int64_t(12) },
		{ VariantParser::TK_NUMBER, 12.5 },
		{ VariantParser::TK_NUMBER, 1000.0 },
		{ VariantParser::TK_NUMBER, -0.005 },
		{ VariantParser::TK_NUMBER, 1.2 },
		{ VariantParser::TK_PERIOD, Variant() },
		{ VariantParser::TK_NUMBER, int64_t(3) },
		{ VariantParser::TK_NUMBER, int64_t(0) },
		{ VariantParser::TK_NUMBER, 1.0 },
		{ VariantParser::TK_NUMBER, int64_t(-2) },
		{ VariantParser::TK_COLOR, Color(1, 128.0f / 255.0f, 0) },
		{ VariantParser::TK_STRING_NAME, StringName("x") },
		{ VariantParser::TK_STRING_NAME, StringName("y") },
		{ VariantParser::TK_EOF, Variant() },
	};
	for (const Expect &e : expected) {
		ASSERT_EQ(VariantParser::get_token(&stream, t, line, err), OK);
		// Fatal, because after one wrong token the rest of the table would be compared out of
		// step.
		ASSERT_EQ(t.type, e.type) << str(err);
		if (e.value.get_type() != Variant::NIL) {
			// The type is checked apart from the value, so that 1000.0 read as the integer 1000
			// would fail even where == treats the two as equal.
			EXPECT_EQ(t.value.get_type(), e.value.get_type());
			EXPECT_TRUE(t.value == e.value) << str(String(t.value)) << " vs " << str(String(e.value));
		}
	}
	// The source has a single line feed, the one that ends the comment, and skipping a comment
	// must still count it.
	EXPECT_EQ(line, 1);
}

TEST(VariantParserTokens, StringsEscapesAndErrors) {
	struct Case {
		const char32_t *text;
		Error err;
		const char *message;
		// Null in the failing rows, which is why it is read in the success branch alone.
		const char32_t *value;
	};
	const Case cases[] = {
		{ U"\"a\\nb\\\"c\\\\\\'\\q\"", OK, "", U"a\nb\"c\\'q" },
		{ U"\"\\u00e9\"", OK, "", U"\u00e9" },
		{ U"\"\\a\\v\"", OK, "", U"\a\v" },
		{ U"\"\\ud83d\\ude00\"", OK, "", U"\U0001F600" },
		{ U"\"\\U01F600\"", OK, "", U"\U0001F600" },
		{ U"\"\\ud83d\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", nullptr },
		{ U"\"\\ud83dx\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", nullptr },
		{ U"\"\\ude00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", nullptr },
		{ U"\"\\u00g0\"", ERR_PARSE_ERROR, "Malformed hex constant in string", nullptr },
		{ U"\"abc", ERR_PARSE_ERROR, "Unterminated string", nullptr },
		{ U"\"abc\\", ERR_PARSE_ERROR, "Unterminated string", nullptr },
		{ U"&x", ERR_PARSE_ERROR, "Expected '\"' after '&'", nullptr },
		{ U"+5", ERR_PARSE_ERROR, "Unexpected character", nullptr },
		{ U"^\"a\"", ERR_PARSE_ERROR, "Unexpected character", nullptr },
		{ U"\u00e9", ERR_PARSE_ERROR, "Unexpected character", nullptr },
	};
	for (const Case &c : cases) {
		VariantParser::StreamString stream;
		stream.source = u32(c.text);
		VariantParser::Token t;
		int32_t line = 0;
		String err;
		const Error e = VariantParser::get_token(&stream, t, line, err);
		EXPECT_EQ(e, c.err) << str(u32(c.text));
		if (c.err == OK) {
			EXPECT_EQ(t.type, VariantParser::TK_STRING);
			EXPECT_EQ(str(t.value), str(u32(c.value)));
		} else {
			EXPECT_EQ(t.type, VariantParser::TK_ERROR);
			EXPECT_EQ(str(err), c.message) << str(u32(c.text));
		}
	}
}

TEST(VariantParserTokens, EndsAndLineCounts) {
	// A colour code that runs into the end is dropped; a raw line feed inside a string counts.
	VariantParser::StreamString stream;
	stream.source = "\"a\nb\"\n;c\n#ff";
	VariantParser::Token t;
	int32_t line = 0;
	String err;
	ASSERT_EQ(VariantParser::get_token(&stream, t, line, err), OK);
	EXPECT_EQ(str(t.value), "a\nb");
	ASSERT_EQ(VariantParser::get_token(&stream, t, line, err), OK);
	EXPECT_EQ(t.type, VariantParser::TK_EOF);
	// The three line feeds are the one inside the string, the one after its closing quote and the
	// one that ends the comment.
	EXPECT_EQ(line, 3);

	// Text without a value gives ERR_FILE_EOF, so a caller can tell a normal end from text that
	// breaks off inside an array or dictionary, which gives ERR_FILE_CORRUPT.
	EXPECT_EQ(parse_text("").err, ERR_FILE_EOF);
	EXPECT_EQ(parse_text("  \n ; only a comment").err, ERR_FILE_EOF);
}

TEST(VariantParserValues, ConstructorForms) {
	struct Case {
		const char *text;
		Variant expected;
	};
	// Older names such as Matrix32, Quat, Rect3 and PoolByteArray give the present types. Integer
	// vectors drop the fraction towards zero, so 1.9 and -1.9 become 1 and -1. Bytes wrap modulo
	// 256: 256 is 0 and -1 is 255. Numbers that do not fill a whole element are dropped, so three
	// numbers make one Vector2. String arrays allow a comma before the closing bracket.
	const Case cases[] = {
		{ "true", true },
		{ "nil", Variant() },
		{ "inf_neg", -INFINITY },
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(-1, 0, 7)", Vector3i(-1, 0, 7) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", Transform2D(1, 2, 3, 4, 5, 6) },
		{ "Plane(0, 1, 0, 2)", Plane(0, 1, 0, 2) },
		{ "Quat(0, 0, 0, 1)", Quaternion(0, 0, 0, 1) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
		{ "Transform(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)", Transform3D(Basis(), Vector3(7, 8, 9)) },
		{ "Color(1, 0, 0, 1)", Color(1, 0, 0, 1) },
		{ "&\"n\"", StringName("n") },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID(5)", RID::from_uint64(5) },
		{ "RID()", RID() },
		{ "PackedVector2Array(1, 2, 3)", PackedVector2Array({ Vector2(1, 2) }) },
		{ "PackedByteArray(1, 256, -1)", PackedByteArray({ 1, 0, 255 }) },
		{ "PackedByteArray(\"AQID\")", PackedByteArray({ 1, 2, 3 }) },
		{ "PoolByteArray()", PackedByteArray() },
		{ "IntArray(1, 2)", PackedInt32Array({ 1, 2 }) },
		{ "PackedInt64Array(9000000000)", PackedInt64Array({ 9000000000LL }) },
		{ "FloatArray(0.5)", PackedFloat32Array({ 0.5f }) },
		{ "PackedFloat64Array(0.1)", PackedFloat64Array({ 0.1 }) },
		{ "StringArray(\"a\", \"b\",)", PackedStringArray({ "a", "b" }) },
		{ "Vector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "Vector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "ColorArray(1, 0, 0, 1)", PackedColorArray({ Color(1, 0, 0, 1) }) },
	};
	for (const Case &c : cases) {
		const ParseResult r = parse_text(c.text);
		ASSERT_EQ(r.err, OK) << c.text << ": " << r.message;
		EXPECT_EQ(r.value.get_type(), c.expected.get_type()) << c.text;
		EXPECT_TRUE(r.value == c.expected) << c.text << " gave " << str(String(r.value));
	}
	// Kept out of the table because NaN does not compare equal to itself; the components are
	// tested one by one instead.
	const ParseResult special = parse_text("Vector2(inf, nan)");
	ASSERT_EQ(special.err, OK);
	EXPECT_TRUE(std::isinf(Vector2(special.value).x));
	EXPECT_TRUE(std::isnan(Vector2(special.value).y));
	EXPECT_EQ(parse_text("Signal()").value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(parse_text("Callable()").value.get_type(), Variant::CALLABLE);
}

TEST(VariantParserValues, Containers) {
	// The comma before the closing bracket adds no element: the size is 4, not 5.
	const ParseResult arr = parse_text("[1, \"a\", [], {}, ]");
	ASSERT_EQ(arr.err, OK) << arr.message;
	const Array a = arr.value;
	ASSERT_EQ(a.size(), 4);
	EXPECT_EQ(a[3].get_type(), Variant::DICTIONARY);

	// Keys may be of different types in one dictionary, and a Vector2 key is found again by value
	// with a newly made Vector2.
	const ParseResult dict = parse_text("{ 1: 2, \"a\": 3, Vector2(1, 2): [4], }");
	ASSERT_EQ(dict.err, OK) << dict.message;
	const Dictionary d = dict.value;
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(Array(d[Vector2(1, 2)]).size(), 1);

	// The elements are converted to the declared type, so 2.0 is stored as an INT.
	const ParseResult typed = parse_text("Array[int]([1, 2.0])");
	ASSERT_EQ(typed.err, OK) << typed.message;
	EXPECT_EQ(Array(typed.value).get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(Array(typed.value)[1].get_type(), Variant::INT);

	// A class name as element type gives OBJECT plus that class name. The unknown name further
	// down is no error: the array simply comes out untyped.
	const ParseResult res = parse_text("Array[Resource]([])");
	ASSERT_EQ(res.err, OK) << res.message;
	EXPECT_EQ(Array(res.value).get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(str(Array(res.value).get_typed_class_name()), "Resource");
	EXPECT_EQ(Array(parse_text("Array[NoSuchType]([1])").value).get_typed_builtin(), uint32_t(Variant::NIL));

	const ParseResult td = parse_text("Dictionary[String, int]({ \"a\": 1 })");
	ASSERT_EQ(td.err, OK) << td.message;
	EXPECT_EQ(Dictionary(td.value).get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(Dictionary(td.value).get_typed_value_builtin(), uint32_t(Variant::INT));
	// Variant as a key or value type means no restriction on that side, and the other side keeps
	// its type.
	const ParseResult half = parse_text("Dictionary[Variant, int]({})");
	ASSERT_EQ(half.err, OK) << half.message;
	EXPECT_EQ(Dictionary(half.value).get_typed_key_builtin(), uint32_t(Variant::NIL));
	const ParseResult both = parse_text("Dictionary[Resource, Resource]({})");
	ASSERT_EQ(both.err, OK) << both.message;
	EXPECT_EQ(str(Dictionary(both.value).get_typed_key_class_name()), "Resource");
	EXPECT_EQ(str(Dictionary(both.value).get_typed_value_class_name()), "Resource");
}

TEST_F(VariantParserObjects, Errors) {
	ErrorCapture capture; // ClassDB reports the class it cannot make.
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	// Text that ends inside an array, dictionary or Object gives ERR_FILE_CORRUPT; the other rows
	// give ERR_PARSE_ERROR. The doubled quotes around a token are part of the message.
	// Constructors with a fixed number of arguments want exactly that many and refuse a trailing
	// comma, unlike the string arrays in ConstructorForms.
	const Case cases[] = {
		{ "]", ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[, 1]", ERR_PARSE_ERROR, "Expected value, got '',''" },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ "[1, 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "{1: 2 3}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "{1 2}", ERR_PARSE_ERROR, "Expected ':'" },
		{ "{1: 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ "foo", ERR_PARSE_ERROR, "Unexpected identifier 'foo'" },
		{ "Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Color(1, 0, 0)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor" },
		{ "Vector2(1,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(foo, 1)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "PackedByteArray(\"AQID\",)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedByteArray(\"A!\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray([])", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ "PackedByteArray(1, foo)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedStringArray(\"a\", 1)", ERR_PARSE_ERROR, "Expected string" },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ "RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ "Signal(1)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Array([1])", ERR_PARSE_ERROR, "Expected '['" },
		{ "Array[1]([1])", ERR_PARSE_ERROR, "Expected type identifier" },
		{ "Dictionary[int int]({})", ERR_PARSE_ERROR, "Expected ',' after key type" },
		{ "Dictionary[int, int]([])", ERR_PARSE_ERROR, "Expected '{'" },
		{ "Object(VpTextPoint)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(VpTextPoint,\"value\":1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(VpTextPoint, 1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Resource(\"res://a.tres\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a.tres" },
		{ "Resource(1)", ERR_PARSE_ERROR, "Expected string as argument for Resource()" },
	};
	for (const Case &c : cases) {
		const ParseResult r = parse_text(c.text);
		EXPECT_EQ(r.err, c.err) << c.text;
		// Messages are compared in full, so changing the wording in the parser means changing this
		// table as well.
		EXPECT_EQ(r.message, c.message) << c.text;
	}
}

TEST_F(VariantParserObjects, ObjectsAndResourceCallbacks) {
	// A property the class does not have is skipped without an error, and the comma before the
	// closing bracket is allowed.
	const ParseResult obj = parse_text("Object(VpTextPoint,\"value\":5,\"unknown\":1,)");
	ASSERT_EQ(obj.err, OK) << obj.message;
	// The pointer is borrowed. The object is counted and the parsed value holds the reference, so
	// that value must stay in scope while the pointer is used.
	VpTextPoint *point = Object::cast_to<VpTextPoint>(obj.value.get_live_object());
	ASSERT_NE(point, nullptr);
	EXPECT_EQ(point->value, 5);
	String written;
	ASSERT_EQ(VariantWriter::write_to_text(obj.value, written), OK);
	// The writer takes the object's own properties, not the text it came from: "unknown" is gone,
	// and "script" appears although the input did not mention it.
	EXPECT_EQ(str(written), "Object(VpTextPoint,\"value\":5,\"script\":null)\n");
	EXPECT_EQ(parse_text("Object(VpTextPoint,\"value\":5 \"x\":1)").err, ERR_PARSE_ERROR);

	// The callback reads the form's arguments itself; a missing external file is no failure.
	struct Callbacks {
		// Reads two tokens, the path string and the closing bracket, so that the stream stands
		// behind the form and the surrounding array can go on with its comma. Leaving the bracket
		// unread would break the array.
		static Error missing(void *, VariantParser::Stream *p_stream, Variant &, int32_t &r_line, String &r_err) {
			VariantParser::Token t;
			VariantParser::get_token(p_stream, t, r_line, r_err);
			VariantParser::get_token(p_stream, t, r_line, r_err);
			return ERR_FILE_NOT_FOUND;
		}
		// Consumes nothing from the stream, which is fine because its error ends the parse at
		// once.
		static Error broken(void *, VariantParser::Stream *, Variant &, int32_t &, String &r_err) {
			r_err = "bad";
			return ERR_PARSE_ERROR;
		}
	};
	VariantParser::ResourceParser res;
	res.ext_resource_func = Callbacks::missing;
	res.sub_resource_func = Callbacks::broken;
	// ERR_FILE_NOT_FOUND from the callback leaves nil in that place and parsing continues, so the
	// array still has two elements.
	const ParseResult ext = parse_text("[ExtResource(\"1\"), 2]", &res);
	ASSERT_EQ(ext.err, OK) << ext.message;
	EXPECT_EQ(Array(ext.value).size(), 2);
	EXPECT_EQ(Array(ext.value)[0].get_type(), Variant::NIL);
	const ParseResult sub = parse_text("SubResource(\"1\")", &res);
	EXPECT_EQ(sub.err, ERR_PARSE_ERROR);
	// The callback's own message reaches the caller unchanged.
	EXPECT_EQ(sub.message, "bad");
}

TEST_F(VariantParserObjects, ScriptTextRefusesObjectsAndResources) {
	// Refusal must hold inside arrays and dictionaries as well as at the top. VpTextPoint is
	// registered by the fixture, so its row cannot fail merely because the class is unknown.
	const char *refused[] = { "Object(VpTextPoint,)", "[Resource(\"res://a.tres\")]", "{1: ExtResource(\"1\")}", "SubResource(\"x\")" };
	for (const char *text : refused) {
		Variant v;
		String err;
		int32_t line = -1;
		EXPECT_EQ(VariantParser::parse_script_text(text, v, err, line), ERR_PARSE_ERROR) << text;
		EXPECT_FALSE(err.is_empty());
	}
	Variant v;
	String err;
	// Starts at -1 so that the final check shows the call setting its own count: one line feed
	// before the array gives 1, where counting on from -1 would give 0.
	int32_t line = -1;
	// Naming Resource as an element type is allowed here, since an empty typed array creates and
	// loads no object.
	ASSERT_EQ(VariantParser::parse_script_text("\n[Vector2(1, 2), Array[Resource]([])]", v, err, line), OK) << str(err);
	EXPECT_EQ(Array(v).size(), 2);
	EXPECT_EQ(line, 1);
}

TEST(VariantParserValues, NestingIsBounded) {
	// Far deeper than the limit: refused with an error instead of exhausting the stack.
	String deep;
	for (int32_t i = 0; i < 100000; i++) {
		deep += "[";
	}
	const ParseResult r = parse_text(deep);
	// The brackets are never closed, so a reader without a limit would, if its stack held, reach
	// the end and answer ERR_FILE_CORRUPT. ERR_PARSE_ERROR therefore shows that the depth limit
	// stopped it.
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	String ok;
	for (int32_t i = 0; i < 200; i++) {
		ok += "[";
	}
	for (int32_t i = 0; i < 200; i++) {
		ok += "]";
	}
	// The other side of the limit: 200 balanced levels must still be accepted.
	EXPECT_EQ(parse_text(ok).err, OK);
}

TEST(VariantParserTags, StructuredAndSimpleTags) {
	struct Case {
		const char *text;
		bool simple;
		Error err;
		// Holds the tag name for rows that succeed and the error message for rows that fail. The
		// field count is compared on success alone.
		const char *name_or_message;
		int32_t fields;
	};
	// A structured tag is read as tokens, and its name may contain periods and colons. A simple
	// tag takes the raw text up to the closing bracket, trims the blanks at both ends, and keeps
	// the backslash of an escaped bracket in the name. An early end gives ERR_FILE_CORRUPT for a
	// structured tag and ERR_PARSE_ERROR for a simple one.
	const Case cases[] = {
		{ "[node name=\"a\" parent=\".\"]", false, OK, "node", 2 },
		{ "[a.b:c key=1]", false, OK, "a.b:c", 1 },
		{ "[tag]", false, OK, "tag", 0 },
		{ "[tag key]", false, ERR_PARSE_ERROR, "Expected '=' after identifier", 0 },
		{ "[tag key=]", false, ERR_PARSE_ERROR, "Expected value, got '']''", 0 },
		{ "[1]", false, ERR_PARSE_ERROR, "Expected identifier (tag name)", 0 },
		{ "[tag key=1", false, ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'tag'", 0 },
		{ "[ my section ]", true, OK, "my section", 0 },
		{ "[a\\]b]", true, OK, "a\\]b", 0 },
		{ "[abc", true, ERR_PARSE_ERROR, "Unexpected EOF while parsing simple tag", 0 },
		{ "x", false, ERR_PARSE_ERROR, "Expected '['", 0 },
	};
	for (const Case &c : cases) {
		VariantParser::StreamString stream;
		stream.source = c.text;
		VariantParser::Tag tag;
		int32_t line = 0;
		String err;
		const Error e = VariantParser::parse_tag(&stream, line, err, tag, nullptr, c.simple);
		EXPECT_EQ(e, c.err) << c.text;
		if (e == OK) {
			EXPECT_EQ(str(tag.name), c.name_or_message) << c.text;
			EXPECT_EQ(int32_t(tag.fields.size()), c.fields) << c.text;
		} else {
			EXPECT_EQ(str(err), c.name_or_message) << c.text;
		}
	}
}

TEST(VariantParserTags, ItemsOfAFile) {
	VariantParser::StreamString stream;
	// Each call returns one item, either an assignment or a tag. Blanks inside a bare key vanish,
	// so "a b" becomes "ab"; a quoted key replaces what stood before it, so x"q" becomes "q"; and
	// "= 7" is an assignment with an empty key.
	stream.source = "; note\nkey = 5\r\n[section]\n\"my key\" = true\na b=Vector2(1, 2)\nx\"q\" = 1\n= 7\nlost";
	VariantParser::Tag tag;
	int32_t line = 0;
	String err;
	String key;
	Variant value;
	struct Item {
		const char *key;
		Variant value;
	};
	const Item items[] = { { "key", int64_t(5) }, { "", Variant() }, { "my key", true }, { "ab", Vector2(1, 2) }, { "q", int64_t(1) }, { "", int64_t(7) } };
	for (const Item &item : items) {
		ASSERT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, err, tag, key, value, nullptr, true), OK) << str(err);
		EXPECT_EQ(str(key), item.key);
		// An empty key with a NIL value marks the section item, whose value is not compared. The
		// "= 7" item also has an empty key, but its value is set and therefore checked.
		if (item.key[0] != 0 || item.value.get_type() != Variant::NIL) {
			EXPECT_TRUE(value == item.value) << item.key;
		}
	}
	// The name was filled in by the second call, and the assignments read after it leave it alone.
	EXPECT_EQ(str(tag.name), "section");
	// The trailing word has no equals sign, so it yields no item, just the end of the text.
	EXPECT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, err, tag, key, value, nullptr, true), ERR_FILE_EOF);
	// Seven line feeds in the source; the carriage return before one of them does not count as a
	// line of its own.
	EXPECT_EQ(line, 7);
}
