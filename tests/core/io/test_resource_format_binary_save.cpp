// The bytes the binary resource saver writes: the header, the value codes it chooses for
// every type, the tables of a resource tree, property selection, sub-resource ids, and the
// big-endian and compressed forms.

#include "tests/core/io/binary_saver_test_helpers.h"

#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "tests/test_host/error_capture.h"

#include <cmath>
#include <limits>

// Inside the helpers' namespace, so that the unity build's neighbours (which name their own
// helpers alike) cannot clash with them.
namespace binary_saver_test {

namespace {

// The bytes of the value stored under "v" in the main record of p_file, read up to the
// next property or the end trailer, and the property count.
Bytes value_of_v(SavedFile &p_file) {
	// The saved bag is the last internal record, because a resource's sub-resources are stored
	// ahead of it. The value is never decoded here: the helper notes where it starts and takes the
	// bytes up to a known tail, so the same function serves every value type.
	ByteReader r = p_file.record(p_file.internals.size() - 1);
	const uint32_t count = r.u32();
	// The checks are EXPECT, not ASSERT, because a fatal GoogleTest assertion returns without a
	// value and so cannot be used in a function that returns Bytes.
	EXPECT_GE(count, 1u);
	EXPECT_EQ(r.u32(), uint32_t(p_file.string_index("v")));
	// "v" is the bag's only property of its own; what follows it is Object's "script"
	// property (its name index, then nil) and the trailer.
	const size_t start = r.pos;
	const int32_t script_index = p_file.string_index("script");
	// Three words, 12 bytes in all: the name index, the nil code and the trailer. The builder
	// takes the file's byte order for the two numbers, so this also works on big-endian files,
	// while "RSRC" is plain text and is not swapped.
	Bytes tail = ByteBuilder{ {}, p_file.big }.u32(uint32_t(script_index)).u32(1).raw("RSRC").bytes;
	EXPECT_GE(p_file.bytes.size(), start + tail.size());
	EXPECT_TRUE(std::equal(tail.begin(), tail.end(), p_file.bytes.end() - tail.size()));
	// What is left is the code word plus its payload. An int property gives 8 bytes, for example,
	// and a nil one just the 4 bytes of its code.
	return Bytes(p_file.bytes.begin() + start, p_file.bytes.end() - tail.size());
}

// A resource with a property that describes live state: saved as it was when collected,
// and never walked.
class TestLiveStateResource : public Resource {
	VXCLASS(TestLiveStateResource, Resource);

protected:
	// The accessors are bound before the properties are added, since add_property refers to them
	// by name.
	static void _bind_methods() {
		ClassDB::bind_method("set_live", &TestLiveStateResource::set_live);
		ClassDB::bind_method("get_live", &TestLiveStateResource::get_live);
		ClassDB::bind_method("set_sub", &TestLiveStateResource::set_sub);
		ClassDB::bind_method("get_sub", &TestLiveStateResource::get_sub);
		const char *c = get_class_static();
		// A usage argument replaces the default usage, so the storage flag has to be named again
		// here; without it the property would not count as stored. "sub" keeps the default usage
		// and is an ordinary reference, which lets a test reach one resource through both kinds of
		// property.
		ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "live", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "set_live", "get_live");
		ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "sub"), "set_sub", "get_sub");
	}

public:
	// Public so that a test can place a reference directly, without going through the bound
	// setters.
	Variant live;
	Variant sub;
	void set_live(const Variant &p_value) { live = p_value; }
	Variant get_live() const { return live; }
	void set_sub(const Variant &p_value) { sub = p_value; }
	Variant get_sub() const { return sub; }
};

// One row of the type table: the label shown when a case fails, the value put under "v", and the
// exact bytes value_of_v must return, including the leading type code.
struct ValueCase {
	const char *name;
	Variant value;
	Bytes expected;
};

// Starts an expected value with its type code. The builder is returned so that the payload can be
// chained on and the finished bytes taken from the end of the expression. Numbers go out
// little-endian unless the builder's big flag is set.
ByteBuilder code(uint32_t p_code) {
	ByteBuilder b;
	b.u32(p_code);
	return b;
}

std::vector<ValueCase> value_cases() {
	using namespace resource_format_binary;
	std::vector<ValueCase> cases;
	cases.push_back({ "nil", Variant(), code(VARIANT_NIL).bytes });
	cases.push_back({ "bool", true, code(VARIANT_BOOL).u32(1).bytes });
	// The four integer cases sit on both sides of the signed 32-bit limits. 2147483647 and
	// -2147483648 still take the 4-byte form, the latter as 0x80000000 in two's complement; one
	// step further out, in either direction, the code changes to the 64-bit one and the payload
	// grows to 8 bytes.
	cases.push_back({ "int max 32", int64_t(2147483647), code(VARIANT_INT).u32(0x7FFFFFFF).bytes });
	cases.push_back({ "int min 32", int64_t(-2147483648LL), code(VARIANT_INT).u32(0x80000000u).bytes });
	cases.push_back({ "int above 32", int64_t(2147483648LL), code(VARIANT_INT64).u64(0x80000000ull).bytes });
	cases.push_back({ "int below 32", int64_t(-2147483649LL), code(VARIANT_INT64).u64(uint64_t(-2147483649LL)).bytes });
	// A double is stored as a single when nothing is lost by it. 0.5 is exact in binary and takes
	// 4 bytes, while 0.1 would come back changed and keeps 8.
	cases.push_back({ "float single", 0.5, code(VARIANT_FLOAT).f32(0.5f).bytes });
	cases.push_back({ "float double", 0.1, code(VARIANT_DOUBLE).f64(0.1).bytes });
	// Too large for a single, where it would turn into infinity, so it stays a double. A real
	// infinity, in the next case, has an exact single form and takes the short code.
	cases.push_back({ "float huge", 1e300, code(VARIANT_DOUBLE).f64(1e300).bytes });
	cases.push_back({ "float infinity", std::numeric_limits<double>::infinity(), code(VARIANT_FLOAT).f32(std::numeric_limits<float>::infinity()).bytes });
	// NaN compares unequal to itself, so a "does it survive the conversion" test fails for it and
	// it ends up in the double form. Comparing bytes instead of numbers is what lets this case be
	// checked at all.
	const double nan = std::nan("");
	cases.push_back({ "float nan", nan, code(VARIANT_DOUBLE).f64(nan).bytes });
	// The accented letter is one character but two bytes in UTF-8, so this case tells a byte count
	// from a character count.
	cases.push_back({ "string", String::utf8("h\xC3\xA9"), code(VARIANT_STRING).str("h\xC3\xA9").bytes });
	// An empty string still has length 1, because the count includes the terminating zero. The
	// payload is spelled out without str() to pin that rule, and the zero is built with an
	// explicit count because a plain "\0" literal would convert to an empty std::string.
	cases.push_back({ "empty string", String(), code(VARIANT_STRING).u32(1).raw(std::string(1, '\0')).bytes });
	cases.push_back({ "string name", StringName("ab"), code(VARIANT_STRING_NAME).str("ab").bytes });
	cases.push_back({ "vector2", Vector2(1, -2), code(VARIANT_VECTOR2).f32(1).f32(-2).bytes });
	// Negative components are written as two's complement words, so -1 becomes 0xFFFFFFFF.
	cases.push_back({ "vector2i", Vector2i(-1, 2), code(VARIANT_VECTOR2I).u32(0xFFFFFFFFu).u32(2).bytes });
	cases.push_back({ "rect2", Rect2(1, 2, 3, 4), code(VARIANT_RECT2).f32(1).f32(2).f32(3).f32(4).bytes });
	cases.push_back({ "rect2i", Rect2i(1, 2, 3, 4), code(VARIANT_RECT2I).u32(1).u32(2).u32(3).u32(4).bytes });
	cases.push_back({ "vector3", Vector3(1, 2, 3), code(VARIANT_VECTOR3).f32(1).f32(2).f32(3).bytes });
	cases.push_back({ "vector3i", Vector3i(1, 2, 3), code(VARIANT_VECTOR3I).u32(1).u32(2).u32(3).bytes });
	cases.push_back({ "vector4", Vector4(1, 2, 3, 4), code(VARIANT_VECTOR4).f32(1).f32(2).f32(3).f32(4).bytes });
	cases.push_back({ "vector4i", Vector4i(1, 2, 3, 4), code(VARIANT_VECTOR4I).u32(1).u32(2).u32(3).u32(4).bytes });
	cases.push_back({ "plane", Plane(Vector3(0, 1, 0), 5), code(VARIANT_PLANE).f32(0).f32(1).f32(0).f32(5).bytes });
	// Deliberately not of unit length: the four components must reach the file as they are,
	// without being normalized.
	cases.push_back({ "quaternion", Quaternion(1, 2, 3, 4), code(VARIANT_QUATERNION).f32(1).f32(2).f32(3).f32(4).bytes });
	cases.push_back({ "aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), code(VARIANT_AABB).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).bytes });
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9); // Rows in order.
	cases.push_back({ "basis", basis, code(VARIANT_BASIS).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(7).f32(8).f32(9).bytes });
	// The nine basis values come first, in the same row order as a basis alone, then the origin.
	cases.push_back({ "transform3d", Transform3D(basis, Vector3(10, 11, 12)),
			code(VARIANT_TRANSFORM3D).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(7).f32(8).f32(9).f32(10).f32(11).f32(12).bytes });
	cases.push_back({ "transform2d", Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)), code(VARIANT_TRANSFORM2D).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).bytes });
	// Filled column by column with 1 to 16; column 1, for instance, holds 5, 6, 7 and 8. The
	// expected payload is then simply the numbers in rising order, and a saver that wrote rows
	// would give 1, 5, 9, 13 first.
	Projection projection;
	for (int c = 0; c < 4; c++) {
		projection.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	ByteBuilder projection_bytes = code(VARIANT_PROJECTION);
	for (int i = 1; i <= 16; i++) {
		projection_bytes.f32(float(i));
	}
	cases.push_back({ "projection", projection, projection_bytes.bytes });
	cases.push_back({ "color", Color(0.25, 0.5, 0.75, 1), code(VARIANT_COLOR).f32(0.25f).f32(0.5f).f32(0.75f).f32(1).bytes });
	// The id needs more than 32 bits, and just its low word is stored: 0x1234567890 becomes
	// 0x34567890.
	cases.push_back({ "rid", RID::from_uint64(0x1234567890ull), code(VARIANT_RID).u32(0x34567890u).bytes });
	// Callables and signals have no payload. The code word alone keeps the record readable, so the
	// property after it is still found at the right place.
	cases.push_back({ "callable", Callable(), code(VARIANT_CALLABLE).bytes });
	cases.push_back({ "signal", Signal(), code(VARIANT_SIGNAL).bytes });
	// A general array is a count followed by complete values, each with its own type code, which
	// is how an int and a string can stand side by side.
	Array array;
	array.push_back(1);
	array.push_back("a");
	cases.push_back({ "array", array, code(VARIANT_ARRAY).u32(2).u32(VARIANT_INT).u32(1).u32(VARIANT_STRING).str("a").bytes });
	// The element type is not recorded: a typed array has the same code and layout as an untyped
	// one with the same contents.
	TypedArray<int64_t> typed;
	typed.push_back(7);
	cases.push_back({ "typed array", typed, code(VARIANT_ARRAY).u32(1).u32(VARIANT_INT).u32(7).bytes });
	// The count is of pairs, not of values, and the pairs follow in insertion order, key before
	// value. The nil value still takes its code word, so the reader can tell where the pair ends.
	Dictionary dict;
	dict["k"] = 2;
	dict[1] = Variant();
	cases.push_back({ "dictionary", dict, code(VARIANT_DICTIONARY).u32(2).u32(VARIANT_STRING).str("k").u32(VARIANT_INT).u32(2).u32(VARIANT_INT).u32(1).u32(VARIANT_NIL).bytes });
	// Byte arrays are padded with zeros to a multiple of 4, while the count keeps the real length:
	// 5 bytes are followed by 3 zeros, making 8. The expected string is given its length of 8
	// because the zeros would otherwise cut it short.
	Vector<uint8_t> five_bytes = { 1, 2, 3, 4, 5 };
	cases.push_back({ "bytes padded", five_bytes, code(VARIANT_PACKED_BYTE_ARRAY).u32(5).raw(std::string("\x01\x02\x03\x04\x05\0\0\0", 8)).bytes });
	// Already a multiple of 4, so no padding may be added; a saver that always padded would write
	// 4 extra zeros here.
	Vector<uint8_t> four_bytes = { 1, 2, 3, 4 };
	cases.push_back({ "bytes unpadded", four_bytes, code(VARIANT_PACKED_BYTE_ARRAY).u32(4).raw("\x01\x02\x03\x04").bytes });
	// Packed arrays hold bare elements after the count, with no type code per element. The width
	// comes from the array's own code, so the narrowing used for single ints and floats does not
	// apply.
	cases.push_back({ "int32 array", Vector<int32_t>{ -1, 2 }, code(VARIANT_PACKED_INT32_ARRAY).u32(2).u32(0xFFFFFFFFu).u32(2).bytes });
	cases.push_back({ "int64 array", Vector<int64_t>{ int64_t(1) << 40 }, code(VARIANT_PACKED_INT64_ARRAY).u32(1).u64(uint64_t(1) << 40).bytes });
	cases.push_back({ "float32 array", Vector<float>{ 0.5f }, code(VARIANT_PACKED_FLOAT32_ARRAY).u32(1).f32(0.5f).bytes });
	cases.push_back({ "float64 array", Vector<double>{ 0.1 }, code(VARIANT_PACKED_FLOAT64_ARRAY).u32(1).f64(0.1).bytes });
	// Every element has its own length and terminator, which lets an empty string in the middle or
	// at the end of the array keep its place.
	cases.push_back({ "string array", Vector<String>{ "x", "" }, code(VARIANT_PACKED_STRING_ARRAY).u32(2).str("x").str("").bytes });
	cases.push_back({ "vector2 array", Vector<Vector2>{ Vector2(1, 2) }, code(VARIANT_PACKED_VECTOR2_ARRAY).u32(1).f32(1).f32(2).bytes });
	cases.push_back({ "vector3 array", Vector<Vector3>{ Vector3(1, 2, 3) }, code(VARIANT_PACKED_VECTOR3_ARRAY).u32(1).f32(1).f32(2).f32(3).bytes });
	cases.push_back({ "color array", Vector<Color>{ Color(1, 0, 0.5, 1) }, code(VARIANT_PACKED_COLOR_ARRAY).u32(1).f32(1).f32(0).f32(0.5f).f32(1).bytes });
	cases.push_back({ "vector4 array", Vector<Vector4>{ Vector4(1, 2, 3, 4) }, code(VARIANT_PACKED_VECTOR4_ARRAY).u32(1).f32(1).f32(2).f32(3).f32(4).bytes });
	// The count of zero is written even though nothing follows it.
	cases.push_back({ "empty packed array", Vector<int32_t>(), code(VARIANT_PACKED_INT32_ARRAY).u32(0).bytes });
	return cases;
}

Ref<MissingResource> bag_with_v(const Variant &p_value) {
	Ref<MissingResource> bag = make_bag();
	bag->set("v", p_value);
	return bag;
}

} // namespace

TEST_F(BinarySaverTest, HeaderHoldsTheFormatsFixedWordsAndTheMainResourcesClass) {
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	leaf->set_value(5);
	const String path = folder.at("leaf.res");
	ASSERT_EQ(save(leaf, path), OK);

	const Bytes bytes = file_bytes(path);
	ByteBuilder expected;
	// Written as literal numbers, not through the format's constants, so that a change to a
	// constant shows up here as a failure. Files already saved depend on these exact words in this
	// order.
	expected.raw("RSRC").u32(0).u32(0).u32(4).u32(4).u32(6).str("TestLeafResource").u64(0).u32(3).u64(uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		expected.u32(0);
	}
	// The sizes are checked with a fatal assertion before the ranges below are formed, so a short
	// file fails the test instead of being read past its end. The extra 4 bytes are the trailer.
	ASSERT_GE(bytes.size(), expected.bytes.size() + 4);
	EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expected.bytes.size()), expected.bytes);
	EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "RSRC");

	SavedFile file = saved(path);
	EXPECT_TRUE(file.externals.empty());
	ASSERT_EQ(file.internals.size(), 1u);
	// A main resource without a path is stored like a built-in one.
	EXPECT_EQ(file.internals[0].path.rfind("local://TestLeafResource_", 0), 0u) << file.internals[0].path;
	std::string record_class;
	// The reader returned by record() stands just past the class name, so its next word is the
	// property count.
	ByteReader r = file.record(0, &record_class);
	EXPECT_EQ(record_class, "TestLeafResource");
	// "value" (not its default 0) and Object's "script"; the name and local flag keep their
	// defaults and are left out, though their names stay in the string table.
	ASSERT_EQ(r.u32(), 2u);
	EXPECT_EQ(r.u32(), uint32_t(file.string_index("value")));
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_INT));
	EXPECT_EQ(r.u32(), 5u);
	EXPECT_GE(file.string_index("resource_name"), 0);
}

TEST_F(BinarySaverTest, EachValueTypeTakesItsCodeAndPayload) {
	// Each case is saved by itself over the same file, and the trace names the case in any
	// failure.
	for (const ValueCase &value_case : value_cases()) {
		SCOPED_TRACE(value_case.name);
		ErrorCapture capture; // RIDs, callables and signals warn.
		Ref<MissingResource> bag = make_bag();
		bag->set("v", value_case.value);
		const String path = folder.at("value.res");
		ASSERT_EQ(save(bag, path), OK);
		SavedFile file = saved(path);
		EXPECT_EQ(file.type, "Bag");
		EXPECT_EQ(value_of_v(file), value_case.expected);
	}
}

TEST_F(BinarySaverTest, UnsaveableValuesWarnAndTheFileStillCompletes) {
	const struct {
		Variant value;
		const char *warning;
	} cases[] = {
		{ RID::from_uint64(3), "Can't save RIDs." },
		{ Callable(), "Can't save Callables." },
		{ Signal(), "Can't save Signals." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Ref<MissingResource> bag = make_bag();
		bag->set("v", c.value);
		ASSERT_EQ(save(bag, folder.at("warn.res")), OK);
		// Exactly one: the value must be reported once per save, although a save first collects
		// and then writes. The save itself still succeeds, and the bytes stored for these values
		// are checked by the type table.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.warning);
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
	}
}

TEST_F(BinarySaverTest, NodePathPartsAreNamedByTheirStringTableIndex) {
	Ref<MissingResource> bag = make_bag();
	bag->set("v", NodePath("/root/child:prop"));
	const String path = folder.at("path.res");
	ASSERT_EQ(save(bag, path), OK);
	SavedFile file = saved(path);
	// Node-path parts enter the table while collecting, before any property name.
	ASSERT_GE(file.strings.size(), 3u);
	EXPECT_EQ(file.strings[0], "root");
	EXPECT_EQ(file.strings[1], "child");
	EXPECT_EQ(file.strings[2], "prop");
	// The first half-word counts the names, here "root" and "child". The second counts the
	// subnames and has its top bit set for an absolute path, so one subname gives 0x8001. The
	// parts follow as table indices, names before subnames.
	EXPECT_EQ(value_of_v(file), code(resource_format_binary::VARIANT_NODE_PATH).u16(2).u16(0x8001).u32(0).u32(1).u32(2).bytes);
}

TEST_F(BinarySaverTest, NodePathPartsMissingFromTheTableAreWrittenInline) {
	// A value written outside a save has an empty table, so every part goes inline.
	Ref<FileAccess> f = FileAccess::open(folder.at("inline.bin"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	ResourceFormatSaverBinaryInstance saver;
	HashMap<Ref<Resource>, int32_t> internal_map;
	HashMap<Ref<Resource>, int32_t> external_map;
	HashMap<StringName, int32_t> string_map;
	// One part is in the table and the other is not, so a single path shows both forms.
	string_map["a"] = 4;
	saver.write_variant(f, NodePath("a/bc"), internal_map, external_map, string_map);
	// Closed before the file is read back, so that everything written has reached it.
	f->close();
	// The path is relative and has no subnames, hence a second half-word of 0. A clear top bit
	// makes the word a table index, 4 for "a"; a set top bit, as for "bc", means the rest of the
	// word is a length and the text follows at once.
	EXPECT_EQ(file_bytes(folder.at("inline.bin")), code(resource_format_binary::VARIANT_NODE_PATH).u16(2).u16(0).u32(4).str("bc", 0x80000000u).bytes);
}

TEST_F(BinarySaverTest, BigEndianFilesKeepTheFirstWordLittleEndianAndSwapTheRest) {
	Ref<MissingResource> bag = make_bag();
	bag->set("v", Vector<int32_t>{ 1, -2 });
	const String path = folder.at("big.res");
	ASSERT_EQ(save(bag, path, ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	const Bytes bytes = file_bytes(path);
	ByteBuilder header;
	header.raw("RSRC").u32(1);
	// Switched after the byte-order word, which must be readable before the order is known. That
	// word goes out as 01 00 00 00, while the 4 after it becomes 00 00 00 04.
	header.big = true;
	header.u32(0).u32(4).u32(4).u32(6).str("Bag").u64(0).u32(3);
	ASSERT_GE(bytes.size(), header.bytes.size());
	EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + header.bytes.size()), header.bytes);

	SavedFile file = saved(path);
	EXPECT_TRUE(file.big);
	ByteBuilder value;
	value.big = true;
	// The array is swapped element by element, so -2, or 0xFFFFFFFE, is stored as FF FF FF FE.
	// Copying the elements in one block would leave them in the machine's own order.
	value.u32(resource_format_binary::VARIANT_PACKED_INT32_ARRAY).u32(2).u32(1).u32(0xFFFFFFFEu);
	EXPECT_EQ(value_of_v(file), value.bytes);
}

TEST_F(BinarySaverTest, CompressedFilesHoldThePlainStreamWithoutItsMagic) {
	Ref<MissingResource> bag = make_bag();
	bag->set("v", String("compressed"));
	const String plain_path = folder.at("plain.res");
	const String packed_path = folder.at("packed.res");
	ASSERT_EQ(save(bag, plain_path), OK);
	ASSERT_EQ(save(bag, packed_path, ResourceSaver::FLAG_COMPRESS), OK);

	const Bytes packed = file_bytes(packed_path);
	// The fixed words in front of the compressed blocks take 16 bytes, and the reads at offsets 4
	// and 8 rely on them being there.
	ASSERT_GE(packed.size(), 16u);
	EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "RSCC");
	// Zstandard, blocks of 4096 bytes.
	EXPECT_EQ(ByteReader(packed, 4).u32(), 2u);
	EXPECT_EQ(ByteReader(packed, 8).u32(), 4096u);

	// Built by hand from the unpacked bytes. The stream begins directly with the byte-order word,
	// so its start is 0 instead of the 4 a leading magic would require.
	SavedFile stream;
	stream.bytes = decompressed_bytes(packed_path);
	stream.stream_start = 0;
	stream.parse();
	const Bytes plain = file_bytes(plain_path);
	// The whole difference is the 4-byte magic at the front; the trailer stays inside the
	// compressed stream.
	ASSERT_EQ(stream.bytes.size() + 4, plain.size());
	EXPECT_EQ(std::string(stream.bytes.end() - 4, stream.bytes.end()), "RSRC");
	// Offsets count from the byte-order word, so the record sits where the offset says.
	std::string record_class;
	stream.record(stream.internals.size() - 1, &record_class);
	EXPECT_EQ(record_class, "Bag");
	EXPECT_EQ(value_of_v(stream), code(resource_format_binary::VARIANT_STRING).str("compressed").bytes);
}

TEST_F(BinarySaverTest, SubResourcesPrecedeTheirOwnersAndExternalsAreReferencedByIndex) {
	Ref<TestLeafResource> first = make_resource<TestLeafResource>();
	first->set_value(1);
	Ref<TestLeafResource> second = make_resource<TestLeafResource>();
	second->set_value(2);
	Ref<TestLeafResource> external = make_resource<TestLeafResource>();
	// A path of its own, outside the file being saved, is what makes this leaf external. The other
	// two leaves have no path and are stored inside.
	external->set_path_cache("res://lib/external.res");
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(first);
	main->items.push_back(obj(second));
	main->items.push_back(obj(external));
	main->table["again"] = obj(first); // Met twice, stored once.

	const String path = folder.at("tree.res");
	ASSERT_EQ(save(main, path), OK);
	SavedFile file = saved(path);
	ASSERT_EQ(file.externals.size(), 1u);
	EXPECT_EQ(file.externals[0].type, "TestLeafResource");
	EXPECT_EQ(file.externals[0].path, "res://lib/external.res");
	EXPECT_EQ(file.externals[0].uid, uint64_t(-1));
	ASSERT_EQ(file.internals.size(), 3u);
	// The ids are read after the save because it is the save that gives them to sub-resources that
	// have none.
	EXPECT_EQ(file.internals[0].path, "local://" + std::string(first->get_scene_unique_id().utf8().get_data()));
	EXPECT_EQ(file.internals[1].path, "local://" + std::string(second->get_scene_unique_id().utf8().get_data()));
	EXPECT_NE(first->get_scene_unique_id(), second->get_scene_unique_id());

	ByteReader r = file.record(2);
	const uint32_t count = r.u32();
	ASSERT_GE(count, 1u);
	EXPECT_EQ(r.u32(), uint32_t(file.string_index("sub")));
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_OBJECT));
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::OBJECT_INTERNAL_RESOURCE));
	// The index into the internal resources, where the first leaf comes first. Internal and
	// external resources are numbered separately, each from 0, so the same number can mean two
	// different resources depending on the word before it.
	EXPECT_EQ(r.u32(), 0u);
	// "always" and "never" are nil, then the items: the second leaf and the external one.
	for (int i = 0; i < 2; i++) {
		r.u32();
		EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_NIL));
	}
	EXPECT_EQ(r.u32(), uint32_t(file.string_index("items")));
	const Bytes items = ByteBuilder{}
								.u32(resource_format_binary::VARIANT_ARRAY)
								.u32(2)
								.u32(resource_format_binary::VARIANT_OBJECT)
								.u32(resource_format_binary::OBJECT_INTERNAL_RESOURCE)
								.u32(1)
								.u32(resource_format_binary::VARIANT_OBJECT)
								.u32(resource_format_binary::OBJECT_EXTERNAL_RESOURCE_INDEX)
								.u32(0)
								.bytes;
	// Compares the "items" value alone. "table" still follows in the record, so the rest of the
	// file cannot be expected to match.
	EXPECT_EQ(Bytes(file.bytes.begin() + r.pos, file.bytes.begin() + r.pos + items.size()), items);
}

TEST_F(BinarySaverTest, RelativePathsCountFromTheSavedFilesFolder) {
	Ref<TestLeafResource> external = make_resource<TestLeafResource>();
	external->set_path_cache("res://lib/external.res");
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(external);
	ResourceFolderGuard project(folder.path());
	make_test_dir(folder.at("scenes"));
	ASSERT_EQ(save(main, "res://scenes/main.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
	SavedFile file = saved(folder.at("scenes/main.res"));
	ASSERT_EQ(file.externals.size(), 1u);
	EXPECT_EQ(file.externals[0].path, "../lib/external.res");
}

TEST_F(BinarySaverTest, BundledResourcesAreStoredInsideTheFile) {
	Ref<TestLeafResource> external = make_resource<TestLeafResource>();
	external->set_path_cache("res://lib/external.res");
	external->set_value(9);
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(external);
	const String path = folder.at("bundle.res");
	ASSERT_EQ(save(main, path, ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	SavedFile file = saved(path);
	EXPECT_TRUE(file.externals.empty());
	ASSERT_EQ(file.internals.size(), 2u);
	EXPECT_EQ(file.internals[0].path, "res://lib/external.res");
	ByteReader r = file.record(1);
	// Skips the property count and the name index of "sub" to reach its value.
	r.u32();
	r.u32();
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_OBJECT));
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::OBJECT_INTERNAL_RESOURCE));
	EXPECT_EQ(r.u32(), 0u);
}

TEST_F(BinarySaverTest, ACycleOfSubResourcesIsStoredOnceEach) {
	Ref<TestHolderResource> a = make_resource<TestHolderResource>();
	Ref<TestHolderResource> b = make_resource<TestHolderResource>();
	a->sub = obj(b);
	b->sub = obj(a);
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(a);
	const String path = folder.at("cycle.res");
	const Error err = save(main, path);
	// The two holders keep each other alive, so their references are dropped before the assertion,
	// which could leave the test early and leak them. The ids compared below are not affected.
	a->release_all();
	b->release_all();
	ASSERT_EQ(err, OK);
	SavedFile file = saved(path);
	// a was collected first, so it comes after b, and b refers forward to it.
	ASSERT_EQ(file.internals.size(), 3u);
	EXPECT_EQ(file.internals[0].path, "local://" + std::string(b->get_scene_unique_id().utf8().get_data()));
	EXPECT_EQ(file.internals[1].path, "local://" + std::string(a->get_scene_unique_id().utf8().get_data()));
	ByteReader r = file.record(0);
	r.u32();
	r.u32();
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_OBJECT));
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::OBJECT_INTERNAL_RESOURCE));
	EXPECT_EQ(r.u32(), 1u);
}

TEST_F(BinarySaverTest, AReferenceBackToTheSavedResourceIsReportedAndStoredEmpty) {
	const String path = folder.at("self.res");
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	// The resource already has the path it is about to be saved to, as one loaded from that file
	// would, and this is the path the report names.
	main->set_path_cache(path);
	Ref<TestHolderResource> child = make_resource<TestHolderResource>();
	child->sub = obj(main);
	main->sub = obj(child);
	ErrorCapture capture;
	const Error err = save(main, path);
	// Breaks the cycle between parent and child before any assertion can return.
	child->release_all();
	ASSERT_EQ(err, OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Circular reference to resource being saved found: '" + std::string(path.utf8().get_data()) + "' will be null next time it's loaded.");
	SavedFile file = saved(path);
	ASSERT_EQ(file.internals.size(), 2u);
	EXPECT_EQ(file.internals[1].path, std::string(path.utf8().get_data()));
	ByteReader r = file.record(0);
	r.u32();
	r.u32();
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_OBJECT));
	// The reference back is stored as an empty object, not as an index, and the save still returns
	// OK.
	EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::OBJECT_EMPTY));
}

TEST_F(BinarySaverTest, PropertySelectionFollowsFlagsMetadataAndDefaults) {
	Ref<TestLeafResource> skipped = make_resource<TestLeafResource>();
	skipped->set_meta("_skip_save_", true);
	Ref<MissingResource> bag = make_bag();
	// Set ahead of "kept" because the checks below read the record in the order the properties
	// were added.
	bag->set("__editor_note", 1);
	bag->set("kept", obj(skipped));
	for (const bool omit : { false, true }) {
		SCOPED_TRACE(omit ? "omitting editor properties" : "keeping editor properties");
		const String path = folder.at("select.res");
		ASSERT_EQ(save(bag, path, omit ? uint32_t(ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES) : 0u), OK);
		SavedFile file = saved(path);
		// A resource marked to be skipped is neither collected nor referenced.
		EXPECT_EQ(file.internals.size(), 1u);
		// An omitted property leaves no trace at all: its name is kept out of the string table
		// too.
		EXPECT_EQ(file.string_index("__editor_note") >= 0, !omit);
		ByteReader r = file.record(0);
		const uint32_t count = r.u32();
		// "__editor_note", "kept" and "script" make three, and omitting the editor property leaves
		// two.
		EXPECT_EQ(count, omit ? 2u : 3u);
		if (!omit) {
			// The note takes three words, its name index, the int code and the value, and all must
			// be consumed to arrive at "kept".
			EXPECT_EQ(r.u32(), uint32_t(file.string_index("__editor_note")));
			r.u32();
			r.u32();
		}
		EXPECT_EQ(r.u32(), uint32_t(file.string_index("kept")));
		EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::VARIANT_OBJECT));
		EXPECT_EQ(r.u32(), uint32_t(resource_format_binary::OBJECT_EMPTY));
	}
}

TEST_F(BinarySaverTest, SubResourceIdsRepeatForOnePathAndStayUnique) {
	// Builds new objects with the same contents on every call, so equal ids cannot come from
	// objects shared between the trees.
	auto make_tree = []() {
		Ref<TestHolderResource> main = make_resource<TestHolderResource>();
		for (int i = 0; i < 3; i++) {
			Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
			leaf->set_value(i + 1);
			main->items.push_back(obj(leaf));
		}
		return main;
	};
	const String path = folder.at("ids.res");
	Ref<TestHolderResource> first = make_tree();
	ASSERT_EQ(save(first, path), OK);
	const Bytes first_bytes = file_bytes(path);
	Ref<TestHolderResource> second = make_tree();
	ASSERT_EQ(save(second, path), OK);
	// Saving an equal tree to the same path gives the same bytes, so a file does not change on
	// disk merely because it was saved again. Random ids would break this.
	EXPECT_EQ(file_bytes(path), first_bytes);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(resource_in(first->items[i])->get_scene_unique_id(), resource_in(second->items[i])->get_scene_unique_id());
	}

	// Two sub-resources claiming one id: the first in collection order keeps it.
	resource_in(first->items[0])->set_scene_unique_id("shared");
	resource_in(first->items[1])->set_scene_unique_id("shared");
	ASSERT_EQ(save(first, path), OK);
	EXPECT_EQ(resource_in(first->items[0])->get_scene_unique_id(), "shared");
	// The second holder of the id gets a new one made from its class name, and the change is made
	// on the resource itself, so memory and file agree.
	const String renamed = resource_in(first->items[1])->get_scene_unique_id();
	EXPECT_TRUE(renamed.begins_with("TestLeafResource_")) << renamed.utf8().get_data();
	SavedFile file = saved(path);
	EXPECT_EQ(file.internals[0].path, "local://shared");
	EXPECT_EQ(file.internals[1].path, "local://" + std::string(renamed.utf8().get_data()));
}

TEST_F(BinarySaverTest, ReplacingSubResourcePathsNamesThemAfterTheFile) {
	Ref<TestLeafResource> leaf = make_resource<TestLeafResource>();
	// A fixed id makes the resulting path predictable: the file's path, "::", then the id.
	leaf->set_scene_unique_id("leaf");
	Ref<TestHolderResource> main = make_resource<TestHolderResource>();
	main->sub = obj(leaf);
	// Outside "res://" the flag does nothing.
	ASSERT_EQ(save(main, folder.at("outside.res"), ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(leaf->get_path(), "");
	ResourceFolderGuard project(folder.path());
	ASSERT_EQ(save(main, "res://inside.res", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(leaf->get_path(), "res://inside.res::leaf");
	leaf->set_path("");
}

TEST_F(BinarySaverTest, AContainerHoldingItselfFailsTheSaveInsteadOfTheStack) {
	const String path = folder.at("deep.res");
	// Something must already be at the target, so that the test can show a failed save leaves the
	// earlier contents alone.
	write_test_file(path, "old");
	Array loop;
	// Arrays share their storage when copied, so the element added is the array itself and
	// following it has no end. The saver must stop at its depth limit.
	loop.push_back(loop);
	Ref<MissingResource> bag = make_bag();
	bag->set("v", loop);
	ErrorCapture capture;
	EXPECT_EQ(save(bag, path), ERR_INVALID_DATA);
	// Empties the array after the save, since one that holds itself would never be freed.
	loop.clear();
	EXPECT_EQ(read_test_file(path), "old");
	// No temporary file may be left beside the target after the failure.
	EXPECT_FALSE(test_path_exists(path + ".tmp"));
}

TEST_F(BinarySaverTest, ALiveStateResourceIsStoredOnceWithoutBeingWalked) {
	// Registered before any instance is made, so that its properties and their usage flags are
	// known when the save lists them.
	ClassDB::register_class<TestLiveStateResource>();
	Ref<TestLeafResource> inner = make_resource<TestLeafResource>();
	Ref<TestHolderResource> live = make_resource<TestHolderResource>();
	live->sub = obj(inner);
	Ref<TestLiveStateResource> main = make_resource<TestLiveStateResource>();
	main->live = obj(live);
	main->sub = obj(live); // Reachable a second way as well.
	const String path = folder.at("live.res");
	ErrorCapture capture;
	ASSERT_EQ(save(main, path), OK);
	// Its sub-resource was never collected, so its reference to it cannot be stored.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Resource was not pre cached for the resource section, most likely due to circular reference.");
	SavedFile file = saved(path);
	// The live resource once, not its own sub-resource, and the main resource.
	ASSERT_EQ(file.internals.size(), 2u);
	EXPECT_EQ(file.internals[0].path, "local://" + std::string(live->get_scene_unique_id().utf8().get_data()));
	// The inner leaf was not collected and so was given no id, which confirms that the live
	// resource's own properties were not followed, by either route.
	EXPECT_TRUE(inner->get_scene_unique_id().is_empty());
}

TEST_F(BinarySaverTest, ContainersNestAsDeepAsTheReaderReadsAndNoDeeper) {
	// Depth 1 is an empty array and each turn wraps the last result in a new one, so a depth of 3
	// gives [[[]]]. The wrapper has to be a new array each time; pushing outer into itself would
	// build the endless case instead.
	auto nested = [](int p_depth) {
		Array outer;
		for (int i = 1; i < p_depth; i++) {
			Array wrapper;
			wrapper.push_back(outer);
			outer = wrapper;
		}
		return outer;
	};
	const String path = folder.at("nested.res");
	ErrorCapture capture; // Loading a stand-in reports its class as unknown.
	// Tested at the reader's own constant, so the two limits cannot drift apart: a file the saver
	// accepts must be one the loader can open.
	ASSERT_EQ(save(bag_with_v(nested(ResourceLoaderBinary::MAX_NESTING_DEPTH)), path), OK);
	const Ref<Resource> loaded = load(path);
	ASSERT_TRUE(loaded.is_valid());
	// One level more is refused with the same error as an array that holds itself.
	EXPECT_EQ(save(bag_with_v(nested(ResourceLoaderBinary::MAX_NESTING_DEPTH + 1)), path), ERR_INVALID_DATA);
}

} // namespace binary_saver_test
