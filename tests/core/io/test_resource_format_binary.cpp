// Tests of reading binary resource files: every value code in both byte orders and with
// reals as doubles, the header checks, compressed files, and damaged files, which must end
// in an error and never in a crash or a read outside the file.

#include "core/io/resource_format_binary.h"

#include "core/io/compression.h"
#include "core/io/file_access_compressed.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include "tests/core/io/resource_binary_test_helpers.h"
#include "tests/core/io/resource_loader_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace resource_binary_test {

// Fixture that puts the binary loader in place and offers helpers that write bytes to the test
// folder and load them back. Tests call binary directly, so the error they see is the loader's
// own.
class ResourceBinaryTest : public resource_loader_test::ResourceLoaderTest {
protected:
	Ref<ResourceFormatLoaderBinary> binary;

	void SetUp() override {
		ResourceLoaderTest::SetUp();
		ClassDB::register_class<ResourceFormatLoaderBinary>();
		ClassDB::add_resource_base_extension("res", "Resource");
		binary.instantiate();
		ResourceLoader::add_resource_format_loader(binary, true);
	}

	void write_bytes(const std::string &p_name, const std::vector<uint8_t> &p_bytes) {
		// Building the string from iterators keeps zero bytes, which a conversion from a C string
		// would cut off at the first one.
		write(p_name, std::string(p_bytes.begin(), p_bytes.end()));
	}
	// Writes p_body (a stream after the magic) as a compressed file.
	void write_compressed(const std::string &p_name, const std::vector<uint8_t> &p_body) {
		Ref<FileAccessCompressed> out;
		out.instantiate();
		// Magic, mode and block size must be set before the file is opened for writing. The loader
		// recognises a compressed file by this magic.
		out->configure("RSCC", Compression::MODE_ZSTD, 4096);
		Ref<FileAccess> access = out;
		ASSERT_EQ(access->reopen("res://" + String::utf8(p_name.c_str()), FileAccess::WRITE), OK);
		out->store_buffer(p_body.data(), p_body.size());
		// Ends the write, so that the caller can load the finished file.
		out->close();
	}
	// Writes the bytes and loads them at once, overwriting an earlier file of that name. The
	// default mode ignores the cache, so a test can load one name many times and have the new
	// bytes parsed on each call.
	Ref<Resource> load_bytes(const std::string &p_name, const std::vector<uint8_t> &p_bytes, Error *r_error = nullptr,
			ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		write_bytes(p_name, p_bytes);
		return binary->load("res://" + String::utf8(p_name.c_str()), "", r_error, false, nullptr, p_mode);
	}
	std::string read_file(const std::string &p_name) {
		// Binary mode keeps the platform from translating line ends inside the data.
		std::ifstream in(resource_loader_test::TestSettings::folder() / p_name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

// A file whose main TestHolderResource has one property, "metadata/v", of the given value.
inline FileBuilder one_value_file(const std::vector<uint8_t> &p_value, bool p_big_endian = false, uint32_t p_extra_flags = 0) {
	// p_value is the type code with its payload, already written in the byte order given by
	// p_big_endian, because the builder gets it as finished bytes. Metadata accepts a value of any
	// type, so one class serves for the whole table of cases.
	FileBuilder file;
	file.big_endian = p_big_endian;
	file.flags |= p_extra_flags;
	// name() gives the string's index in the file's string table. "metadata/v" is the first one
	// asked for and gets index 0, which the node path case relies on.
	file.records.push_back(Record{ "res://one.res", "TestHolderResource", { Property{ file.name("metadata/v"), p_value } } });
	return file;
}

// One row of the value table: write appends a type code and its payload to a stream of either byte
// order, and expected is what the property must hold after loading.
struct ValueCase {
	const char *name;
	std::function<void(Bytes &)> write;
	Variant expected;
};

// Builds the expected values that need several steps, then the table itself. Components differ
// within a matrix, so a swapped row and column or a shifted read shows up as a wrong value.
static std::vector<ValueCase> value_cases() {
	Array array;
	array.push_back(int64_t(7));
	array.push_back("x");
	Dictionary dictionary;
	// The file gives "k" twice, first as the integer 1 and then as 2.5; the second one counts.
	dictionary["k"] = 2.5;
	Projection projection;
	for (int c = 0; c < 4; c++) {
		// Column 0 is 1 to 4, column 1 is 5 to 8 and so on, so the numbers 1 to 16 in file order
		// fill the columns one after the other.
		projection.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}
	Transform2D transform2d;
	transform2d.columns[0] = Vector2(1, 2);
	transform2d.columns[1] = Vector2(3, 4);
	transform2d.columns[2] = Vector2(5, 6);
	Vector<StringName> names;
	// This name is the property's own, so it is in the string table already and the path can refer
	// to it by index 0, while "b" and "c" are spelled out inline.
	names.push_back("metadata/v");
	names.push_back("b");
	Vector<StringName> subnames;
	subnames.push_back("c");
	const NodePath node_path(names, subnames, true);
	// Stored row by row; the constructor takes columns.
	const Basis basis(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9));

	// Some rows hold a rule of the format. A bool is true for any value but zero, here 2. The top
	// bit of an array's count is not part of the count, so 2 | 0x80000000 means two elements. A
	// RID comes back as an unsigned number, 4294967295 and not -1. Callable and signal have a code
	// but no payload, and load as empty values. A string of length 0 has no bytes after its
	// length.
	std::vector<ValueCase> cases = {
		{ "nil", [](Bytes &b) { b.u32(VARIANT_NIL); }, Variant() },
		{ "bool", [](Bytes &b) { b.u32(VARIANT_BOOL).u32(2); }, true },
		{ "int", [](Bytes &b) { b.u32(VARIANT_INT).u32(uint32_t(-5)); }, int64_t(-5) },
		{ "int64", [](Bytes &b) { b.u32(VARIANT_INT64).u64(uint64_t(-3000000000LL)); }, int64_t(-3000000000LL) },
		{ "float", [](Bytes &b) { b.u32(VARIANT_FLOAT).f32(0.5f); }, 0.5 },
		{ "double", [](Bytes &b) { b.u32(VARIANT_DOUBLE).f64(0.1); }, 0.1 },
		{ "string", [](Bytes &b) { b.u32(VARIANT_STRING).str("h\xc3\xa9llo"); }, String::utf8("h\xc3\xa9llo") },
		{ "empty string, length 0", [](Bytes &b) { b.u32(VARIANT_STRING).u32(0); }, String() },
		{ "string name", [](Bytes &b) { b.u32(VARIANT_STRING_NAME).str("sn"); }, StringName("sn") },
		{ "vector2", [](Bytes &b) { b.u32(VARIANT_VECTOR2).f32(1).f32(2); }, Vector2(1, 2) },
		{ "vector2i", [](Bytes &b) { b.u32(VARIANT_VECTOR2I).u32(uint32_t(-1)).u32(2); }, Vector2i(-1, 2) },
		{ "rect2", [](Bytes &b) { b.u32(VARIANT_RECT2).f32(1).f32(2).f32(3).f32(4); }, Rect2(1, 2, 3, 4) },
		{ "rect2i", [](Bytes &b) { b.u32(VARIANT_RECT2I).u32(1).u32(2).u32(3).u32(4); }, Rect2i(1, 2, 3, 4) },
		{ "vector3", [](Bytes &b) { b.u32(VARIANT_VECTOR3).f32(1).f32(2).f32(3); }, Vector3(1, 2, 3) },
		{ "vector3i", [](Bytes &b) { b.u32(VARIANT_VECTOR3I).u32(1).u32(2).u32(3); }, Vector3i(1, 2, 3) },
		{ "vector4", [](Bytes &b) { b.u32(VARIANT_VECTOR4).f32(1).f32(2).f32(3).f32(4); }, Vector4(1, 2, 3, 4) },
		{ "vector4i", [](Bytes &b) { b.u32(VARIANT_VECTOR4I).u32(1).u32(2).u32(3).u32(4); }, Vector4i(1, 2, 3, 4) },
		{ "plane", [](Bytes &b) { b.u32(VARIANT_PLANE).f32(0).f32(1).f32(0).f32(4); }, Plane(0, 1, 0, 4) },
		{ "quaternion", [](Bytes &b) { b.u32(VARIANT_QUATERNION).f32(1).f32(2).f32(3).f32(4); }, Quaternion(1, 2, 3, 4) },
		{ "aabb", [](Bytes &b) { b.u32(VARIANT_AABB).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6); }, AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "basis", [](Bytes &b) { b.u32(VARIANT_BASIS);
			 // The first three numbers are the first row, so the x column becomes 1, 4, 7.
			 for (int i = 1; i <= 9; i++) {
				 b.f32(float(i));
			 } }, basis },
		{ "transform3d", [](Bytes &b) { b.u32(VARIANT_TRANSFORM3D);
			 // Nine numbers for the basis, in the same row order, then 10, 11, 12 for the origin.
			 for (int i = 1; i <= 12; i++) {
				 b.f32(float(i));
			 } }, Transform3D(basis, Vector3(10, 11, 12)) },
		{ "transform2d", [](Bytes &b) { b.u32(VARIANT_TRANSFORM2D);
			 // Two numbers to a column: 1, 2 then 3, 4 then the origin 5, 6.
			 for (int i = 1; i <= 6; i++) {
				 b.f32(float(i));
			 } }, transform2d },
		{ "projection", [](Bytes &b) { b.u32(VARIANT_PROJECTION);
			 // Unlike the basis, a projection is stored by columns: the first four numbers are
			 // columns[0].
			 for (int i = 1; i <= 16; i++) {
				 b.f32(float(i));
			 } }, projection },
		{ "color", [](Bytes &b) { b.u32(VARIANT_COLOR).f32(0.25f).f32(0.5f).f32(0.75f).f32(1); }, Color(0.25f, 0.5f, 0.75f, 1) },
		// An absolute path with two names and one sub-name, one name inline.
		{ "node path", [](Bytes &b) { b.u32(VARIANT_NODE_PATH).u16(2).u16(uint16_t(1 | NODE_PATH_ABSOLUTE)).u32(0).inline_name("b").inline_name("c"); }, node_path },
		{ "rid", [](Bytes &b) { b.u32(VARIANT_RID).u32(0xFFFFFFFFu); }, int64_t(0xFFFFFFFFu) },
		{ "callable", [](Bytes &b) { b.u32(VARIANT_CALLABLE); }, Callable() },
		{ "signal", [](Bytes &b) { b.u32(VARIANT_SIGNAL); }, Signal() },
		{ "array", [](Bytes &b) { b.u32(VARIANT_ARRAY).u32(2 | 0x80000000u).u32(VARIANT_INT).u32(7).u32(VARIANT_STRING).str("x"); }, array },
		// A later duplicate key replaces the earlier value.
		{ "dictionary", [](Bytes &b) { b.u32(VARIANT_DICTIONARY).u32(2).u32(VARIANT_STRING).str("k").u32(VARIANT_INT).u32(1).u32(VARIANT_STRING).str("k").u32(VARIANT_FLOAT).f32(2.5f); }, dictionary },
		{ "object, empty", [](Bytes &b) { b.u32(VARIANT_OBJECT).u32(OBJECT_EMPTY); }, Variant() },
		// Five bytes and three of padding: the next property must still be found.
		{ "byte array", [](Bytes &b) { b.u32(VARIANT_PACKED_BYTE_ARRAY).u32(5).raw(std::string("\x01\x02\x03\x04\x05\0\0\0", 8)); }, Vector<uint8_t>({ 1, 2, 3, 4, 5 }) },
		{ "int32 array", [](Bytes &b) { b.u32(VARIANT_PACKED_INT32_ARRAY).u32(2).u32(uint32_t(-1)).u32(300); }, Vector<int32_t>({ -1, 300 }) },
		{ "int64 array", [](Bytes &b) { b.u32(VARIANT_PACKED_INT64_ARRAY).u32(2).u64(1).u64(uint64_t(1) << 40); }, Vector<int64_t>({ 1, int64_t(1) << 40 }) },
		{ "float32 array", [](Bytes &b) { b.u32(VARIANT_PACKED_FLOAT32_ARRAY).u32(2).f32(1.5f).f32(-2); }, Vector<float>({ 1.5f, -2.0f }) },
		{ "float64 array", [](Bytes &b) { b.u32(VARIANT_PACKED_FLOAT64_ARRAY).u32(1).f64(0.1); }, Vector<double>({ 0.1 }) },
		{ "string array", [](Bytes &b) { b.u32(VARIANT_PACKED_STRING_ARRAY).u32(2).str("a").str("bc"); }, Vector<String>({ "a", "bc" }) },
		{ "vector2 array", [](Bytes &b) { b.u32(VARIANT_PACKED_VECTOR2_ARRAY).u32(1).f32(1).f32(2); }, Vector<Vector2>({ Vector2(1, 2) }) },
		{ "vector3 array", [](Bytes &b) { b.u32(VARIANT_PACKED_VECTOR3_ARRAY).u32(1).f32(1).f32(2).f32(3); }, Vector<Vector3>({ Vector3(1, 2, 3) }) },
		{ "vector4 array", [](Bytes &b) { b.u32(VARIANT_PACKED_VECTOR4_ARRAY).u32(1).f32(1).f32(2).f32(3).f32(4); }, Vector<Vector4>({ Vector4(1, 2, 3, 4) }) },
		{ "color array", [](Bytes &b) { b.u32(VARIANT_PACKED_COLOR_ARRAY).u32(1).f32(0.5f).f32(0).f32(1).f32(1); }, Vector<Color>({ Color(0.5f, 0, 1, 1) }) },
	};
	return cases;
}

// Runs the whole table twice, writing both the value and the file around it in the byte order
// under test. The trace names the row and the order when a check fails.
TEST_F(ResourceBinaryTest, ReadsEveryValueCodeInBothByteOrders) {
	for (bool big_endian : { false, true }) {
		int n = 0;
		for (const ValueCase &c : value_cases()) {
			SCOPED_TRACE(std::string(c.name) + (big_endian ? " (big-endian)" : ""));
			Bytes value(big_endian);
			c.write(value);
			// A second property after the value shows that its payload was read exactly.
			FileBuilder file = one_value_file(value.data, big_endian);
			// If the reader took too few or too many bytes for the value, it would look for this
			// property at the wrong place and 99 would not come back.
			file.records[0].properties.push_back(Property{ file.name("metadata/after"), Bytes(big_endian).u32(VARIANT_INT).u32(99).data });
			Error err = FAILED;
			// The counter gives a row its own file name, v0.res, v1.res and so on, so a failing
			// file can be told from its neighbours.
			Ref<Resource> res = load_bytes("v" + std::to_string(n++) + ".res", file.build(), &err);
			ASSERT_EQ(err, OK);
			ASSERT_TRUE(res.is_valid());
			const Variant got = res->get("metadata/v");
			// The type is compared on its own, because two Variants of different numeric types,
			// such as 1 and 1.0, may compare as equal.
			EXPECT_EQ(got.get_type(), c.expected.get_type());
			EXPECT_TRUE(got == c.expected) << text(got.stringify());
			EXPECT_EQ(int64_t(res->get("metadata/after")), 99);
		}
	}
}

// With the flag set, a real takes eight bytes in the file wherever it stands: alone, inside a
// vector or inside a packed array. Values in memory have single precision, so the expected numbers
// are narrowed as well.
TEST_F(ResourceBinaryTest, ReadsRealsStoredAsDoublesNarrowedToSingles) {
	Bytes value;
	// The three elements share one array, so an element read at the wrong width would also spoil
	// those after it.
	value.u32(VARIANT_ARRAY).u32(3);
	value.u32(VARIANT_FLOAT).f64(0.1);
	value.u32(VARIANT_VECTOR3).f64(1.5).f64(2.5).f64(0.1);
	value.u32(VARIANT_PACKED_VECTOR2_ARRAY).u32(1).f64(0.1).f64(-1);
	Error err = FAILED;
	Ref<Resource> res = load_bytes("doubles.res", one_value_file(value.data, false, FORMAT_FLAG_REAL_T_IS_DOUBLE).build(), &err);
	ASSERT_EQ(err, OK);
	const Array got = res->get("metadata/v");
	ASSERT_EQ(got.size(), 3);
	// 0.1 as a double and 0.1f widened to a double differ, so this equality holds only if the
	// value went through a single.
	EXPECT_EQ(double(got[0]), double(0.1f));
	EXPECT_TRUE(Vector3(got[1]) == Vector3(1.5f, 2.5f, 0.1f));
	EXPECT_TRUE(PackedVector2Array(got[2])[0] == Vector2(0.1f, -1));
}

TEST_F(ResourceBinaryTest, OldFormatsStoreOneMoreNodePathSubName) {
	// The counts say one name and one sub-name, yet three strings follow. In an old format the
	// sub-name count is one short, so the reader takes 1 + 1 sub-names: "a" is the name, "b" and
	// "c" are the sub-names.
	FileBuilder file = one_value_file(Bytes().u32(VARIANT_NODE_PATH).u16(1).u16(1).inline_name("a").inline_name("b").inline_name("c").data);
	// The builder writes the current layout unless told otherwise; this number alone makes the
	// reader add the extra sub-name.
	file.format = 2;
	Error err = FAILED;
	Ref<Resource> res = load_bytes("old.res", file.build(), &err);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(NodePath(res->get("metadata/v")) == NodePath("a:b:c"));
}

// Covers the checks made before the tables are read: a format or engine version that is too new, a
// wrong magic, and a file that does not exist.
TEST_F(ResourceBinaryTest, RefusesNewerVersionsAndForeignFiles) {
	struct Case {
		const char *name;
		uint32_t major;
		uint32_t format;
	};
	// Each case exceeds one limit and keeps the other valid: format 7 with major 4, then major 5
	// with format 6. A check that looked at one of the two numbers would let a case through.
	for (const Case &c : { Case{ "format 7", 4, 7 }, Case{ "major 5", 5, 6 } }) {
		SCOPED_TRACE(c.name);
		FileBuilder file = one_value_file(Bytes().u32(VARIANT_NIL).data);
		file.major = c.major;
		file.format = c.format;
		ErrorCapture capture;
		// Starts as OK, so the comparison below shows that the loader wrote an error and did not
		// just return null.
		Error err = OK;
		EXPECT_TRUE(load_bytes("new.res", file.build(), &err).is_null());
		EXPECT_EQ(err, ERR_FILE_EOF);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "File 'res://new.res' can't be loaded, as it uses a format version (" + std::to_string(c.format) + ") or engine version (" + std::to_string(c.major) + ".4) which are not supported by your engine version (4.4).");
	}

	ErrorCapture capture;
	Error err = OK;
	// The first four bytes match neither the plain nor the compressed magic, so nothing after them
	// matters.
	EXPECT_TRUE(load_bytes("foreign.res", { 'R', 'S', 'X', 'C', 0, 0, 0, 0 }, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().error, "Unrecognized binary resource file: 'res://foreign.res'.");

	EXPECT_TRUE(binary->load("res://absent.res", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
}

TEST_F(ResourceBinaryTest, ReadsCompressedFilesWithOffsetsFromTheStream) {
	// 10000 characters need more than two blocks of 4096 bytes, so reading the string has to cross
	// block borders.
	FileBuilder file = one_value_file(Bytes().u32(VARIANT_STRING).str(std::string(10000, 'z')).data);
	// Record offsets count from the start of the unpacked stream, not from the start of a plain
	// file with its magic in front; passing true asks the builder for that form.
	write_compressed("packed.res", file.body(true));
	// Looks at the raw bytes, to be sure that the load below goes through decompression.
	EXPECT_EQ(read_file("packed.res").substr(0, 4), "RSCC");
	Error err = FAILED;
	Ref<Resource> res = binary->load("res://packed.res", "", &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(String(res->get("metadata/v")).length(), 10000);
}

// Cuts one valid file at every length that loses needed data, so the end of the file falls once
// inside each header field, table entry, string and value. Each cut must give null and an error.
TEST_F(ResourceBinaryTest, TruncatedFilesFailAtEveryLength) {
	Bytes value;
	// A packed array inside a dictionary makes some of the cuts fall two containers deep.
	value.u32(VARIANT_DICTIONARY).u32(1).u32(VARIANT_STRING).str("key").u32(VARIANT_PACKED_INT32_ARRAY).u32(2).u32(1).u32(2);
	FileBuilder file = one_value_file(value.data);
	// The last record is the main resource, so the sub-resource goes in front of it. It becomes
	// record 0, which is the index the "sub" property below refers to.
	file.records.insert(file.records.begin(), Record{ "local://sub", "TestLeafResource", { Property{ file.name("value"), Bytes().u32(VARIANT_INT).u32(4).data } } });
	file.records.back().properties.push_back(Property{ file.name("sub"), Bytes().u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(0).data });
	const std::vector<uint8_t> whole = file.build();
	// The last four bytes are the trailing magic, which nobody reads.
	ErrorCapture capture;
	// Adding 4 on the left avoids subtracting from an unsigned size. For a file of 300 bytes the
	// cuts run from 0 to 295; a file of 296 has lost just the trailing magic and would load.
	for (size_t length = 0; length + 4 < whole.size(); length++) {
		SCOPED_TRACE(length);
		Error err = OK;
		Ref<Resource> res = load_bytes("cut.res", std::vector<uint8_t>(whole.begin(), whole.begin() + length), &err);
		EXPECT_TRUE(res.is_null());
		EXPECT_NE(err, OK);
	}
	// The uncut file must load, or the failures above could come from a mistake in the file
	// itself.
	Error err = FAILED;
	EXPECT_TRUE(load_bytes("whole.res", whole, &err).is_valid());
	EXPECT_EQ(err, OK);
}

// Damage that leaves the file at full length but makes a number in it impossible. A count has to
// be compared with the bytes that are left before memory is set aside for it, and the message
// tells which check refused the file.
TEST_F(ResourceBinaryTest, RefusesCountsIndicesAndNestingTheFileCannotHold) {
	struct Case {
		const char *name;
		std::vector<uint8_t> value;
		std::string message;
	};
	Bytes deep;
	// The loop includes its upper bound, so with a limit of 512 it writes 513 arrays, one level
	// too many.
	for (int i = 0; i <= ResourceLoaderBinary::MAX_NESTING_DEPTH; i++) {
		deep.u32(VARIANT_ARRAY).u32(1);
	}
	// The innermost array gets a proper element, so the depth is the one thing wrong with this
	// value.
	deep.u32(VARIANT_NIL);
	// Counts are chosen at the edges of integer types. 0x10000000 elements of eight bytes are
	// 2147483648 bytes, one more than a signed 32-bit number can hold, so a size worked out in 32
	// bits would turn negative and pass a simple comparison.
	const std::vector<Case> cases = {
		{ "array count", Bytes().u32(VARIANT_ARRAY).u32(0x7FFFFFFF).data, "a container of 2147483647 elements is longer than the file" },
		{ "dictionary count", Bytes().u32(VARIANT_DICTIONARY).u32(1000).data, "a container of 1000 elements is longer than the file" },
		{ "packed count", Bytes().u32(VARIANT_PACKED_FLOAT64_ARRAY).u32(0x10000000).data, "a packed array of 268435456 elements is longer than the file" },
		{ "string length", Bytes().u32(VARIANT_STRING).u32(0xFFFFFFF0u).data, "a value ends past the end of the file" },
		{ "node path name index", Bytes().u32(VARIANT_NODE_PATH).u16(1).u16(0).u32(999).data, "a node path names a string that is not in the file" },
		{ "nesting", deep.data, "arrays and dictionaries nest deeper than 512 levels" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_bytes("bad.res", one_value_file(c.value).build(), &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		ASSERT_GE(capture.count(), 1u);
		// The first report holds the cause; the readers around the failing one may add reports of
		// their own, so the last one would be less exact.
		EXPECT_EQ(capture.reports()[0].error, "Corrupt binary resource file 'res://bad.res': " + c.message + ".");
	}

	// A property name past the string table, and unassigned codes and object kinds.
	FileBuilder bad_name = one_value_file(Bytes().u32(VARIANT_NIL).data);
	// The index is overwritten after the builder has assigned a valid one, because name() would
	// not hand out an index the table lacks.
	bad_name.records[0].properties[0].name = 5;
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load_bytes("bad.res", bad_name.build(), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	// These numbers belong to no value type. The reader cannot know how long such a payload is, so
	// it cannot skip it and has to give up the whole file.
	for (uint32_t code : { 0u, 6u, 19u, 39u, 54u }) {
		EXPECT_TRUE(load_bytes("bad.res", one_value_file(Bytes().u32(code).data).build(), &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_FILE_CORRUPT");
	}
	// The code for an object is valid here; it is the object kind after it, 4, that has no
	// meaning.
	EXPECT_TRUE(load_bytes("bad.res", one_value_file(Bytes().u32(VARIANT_OBJECT).u32(4).data).build(), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	// A failing element fails its container as corrupt whatever its own error was.
	EXPECT_TRUE(load_bytes("bad.res", one_value_file(Bytes().u32(VARIANT_ARRAY).u32(1).u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(9).data).build(), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	// The message comes from the array's reader, which shows that the failure was passed up
	// through the container.
	EXPECT_EQ(capture.last().message, "Error when trying to parse Variant.");
}

} // namespace resource_binary_test
