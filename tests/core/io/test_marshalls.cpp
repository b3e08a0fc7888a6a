// Tests of the binary Variant encoding: the sizes and layouts the format fixes, a round trip
// of every type, the limits that keep hostile input inside its buffer and the stack, and the
// rules for objects and typed containers.

#include "core/io/marshalls.h"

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
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_call_codec.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

// The start-up installer hands these two to the codec slots, so their types must match.
static_assert(std::is_same_v<decltype(&encode_variant), PackedByteArrayCodecs::EncodeVariant>);
static_assert(std::is_same_v<decltype(&decode_variant), PackedByteArrayCodecs::DecodeVariant>);

namespace {

// A class that is not reference-counted: whoever decodes one owns it.
class MarshallsPlainObject : public Object {
	VXCLASS(MarshallsPlainObject, Object);
};

// Encodes in the two passes the encoder expects: a null buffer only measures, then a second call
// writes into a buffer of that size. Both passes must agree on the length. A caller that trusts
// the first would otherwise overrun its buffer, which the guard byte shows here. The guard is
// removed before the bytes are returned.
std::vector<uint8_t> marshalls_encode(const Variant &p_value, bool p_full_objects = false) {
	int32_t len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
	std::vector<uint8_t> bytes(size_t(len) + 1, 0xEE); // One guard byte past the end.
	int32_t written = 0;
	EXPECT_EQ(encode_variant(p_value, bytes.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, len);
	EXPECT_EQ(bytes[size_t(len)], 0xEE) << "wrote past the measured length";
	bytes.pop_back();
	return bytes;
}

// Builds input by hand from 32-bit words in the format's byte order, so a test can state counts
// and flags the encoder would never write. For example, words({ 4, 0 }) gives the eight bytes of
// an empty string.
std::vector<uint8_t> words(std::initializer_list<uint32_t> p_words) {
	std::vector<uint8_t> bytes(p_words.size() * 4);
	size_t i = 0;
	for (uint32_t w : p_words) {
		encode_uint32(w, bytes.data() + i);
		i += 4;
	}
	return bytes;
}

// Arrays share their contents when assigned, so pushing into current also extends the nest already
// hanging from outer. The result holds p_depth + 1 arrays: depth 0 gives an empty array, and depth
// 2 gives [[[]]].
Array nested_arrays(int32_t p_depth) {
	Array outer;
	Array current = outer;
	for (int32_t i = 0; i < p_depth; i++) {
		Array inner;
		current.push_back(inner);
		current = inner;
	}
	return outer;
}

} // namespace

TEST(Marshalls, SizesAndLayoutsAreTheFormats) {
	struct Case {
		Variant value;
		size_t size;
	};
	// Each size includes the 4-byte header. Integers take 4 bytes more while they fit in 32 signed
	// bits, else 8, hence the pairs on either side of both limits. A float takes 4 bytes when
	// single precision holds it exactly, as with 0.5, and 8 when it does not, as with 0.1; NaN
	// also takes 8. Strings add a length and padding: "abc" is 4 + 4 + 3 + 1 = 12. Transform2D is
	// 4 + 6 * 4 = 28.
	const Case cases[] = {
		{ Variant(), 4 },
		{ Variant(Callable()), 4 },
		{ true, 8 },
		{ int64_t(2147483647), 8 },
		{ int64_t(2147483648LL), 12 },
		{ int64_t(-2147483648LL), 8 },
		{ int64_t(-2147483649LL), 12 },
		{ 0.5, 8 },
		{ 0.1, 12 },
		{ double(NAN), 12 },
		{ double(INFINITY), 8 },
		{ String(), 8 },
		{ String("abc"), 12 },
		{ Vector2(1, 2), 12 },
		{ ::RID::from_uint64(7), 12 },
		{ Transform2D(), 28 },
		{ Basis(), 40 },
		{ Transform3D(), 52 },
		{ Projection(), 68 },
		{ Color(1, 0, 0), 20 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(marshalls_encode(c.value).size(), c.size) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}

	// The stored length is 3: it leaves out the zero byte that pads the text to a multiple of
	// four.
	EXPECT_EQ(marshalls_encode(String("abc")), (std::vector<uint8_t>{ 4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0 }));
	PackedStringArray strings;
	strings.push_back("abc");
	// Inside a string array the length counts the terminating zero, so the same text is stored
	// with 4 where a plain String stores 3.
	EXPECT_EQ(marshalls_encode(strings), (std::vector<uint8_t>{ 34, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0 }));
	PackedByteArray five;
	five.resize(5);
	// Header, count and five bytes make 13, which is padded to 16.
	EXPECT_EQ(marshalls_encode(five).size(), 16u);

	// An absolute path root/a:b: counts with bit 31, flags, then the names in order.
	const std::vector<uint8_t> path = marshalls_encode(NodePath("/root/a:b"));
	// The three words read below end at byte 16, so a shorter result has to stop the test here.
	ASSERT_GE(path.size(), 16u);
	// Bit 31 is set on top of the two names, root and a. The next word counts the single subname
	// b, and the last one flags the path as absolute.
	EXPECT_EQ(decode_uint32(path.data() + 4), 0x80000002u);
	EXPECT_EQ(decode_uint32(path.data() + 8), 1u);
	EXPECT_EQ(decode_uint32(path.data() + 12), 1u);
	// Each of the three names takes a 4-byte length and up to four characters padded to four, so 8
	// bytes apiece.
	EXPECT_EQ(path.size(), 16u + 3 * 8);
}

TEST(Marshalls, EveryTypeRoundTrips) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(5);
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["k"] = 1.5;
	Dictionary dict;
	dict[1] = "one";
	dict[Vector2(1, 2)] = typed_ints;
	Array nested;
	nested.push_back(dict);
	nested.push_back(typed_dict);
	nested.push_back(String("\xc3\xa9t\xc3\xa9"));

	// Indexed by type, with one slot for each. A type added to Variant without a value here stays
	// nil and fails the type check in the loop, so it cannot go untested unnoticed.
	std::vector<Variant> values(Variant::VARIANT_MAX);
	values[Variant::NIL] = Variant();
	values[Variant::BOOL] = true;
	values[Variant::INT] = int64_t(-1234567890123LL);
	values[Variant::FLOAT] = 0.1;
	values[Variant::STRING] = String("text with \xe2\x82\xac");
	values[Variant::VECTOR2] = Vector2(1.5f, -2);
	values[Variant::VECTOR2I] = Vector2i(-3, 4);
	values[Variant::RECT2] = Rect2(1, 2, 3, 4);
	values[Variant::RECT2I] = Rect2i(-1, 2, 3, 4);
	values[Variant::VECTOR3] = Vector3(1, 2, 3);
	values[Variant::VECTOR3I] = Vector3i(1, -2, 3);
	values[Variant::TRANSFORM2D] = Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	values[Variant::VECTOR4] = Vector4(1, 2, 3, 4);
	values[Variant::VECTOR4I] = Vector4i(1, 2, 3, -4);
	values[Variant::PLANE] = Plane(Vector3(0, 1, 0), 2);
	values[Variant::QUATERNION] = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
	values[Variant::AABB] = ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
	values[Variant::BASIS] = Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	values[Variant::TRANSFORM3D] = Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12));
	Projection projection;
	for (int32_t i = 0; i < 4; i++) {
		projection.columns[i] = Vector4(real_t(i), real_t(i + 1), real_t(i + 2), real_t(i + 3));
	}
	values[Variant::PROJECTION] = projection;
	values[Variant::COLOR] = Color(0.25f, 0.5f, 0.75f, 1);
	values[Variant::STRING_NAME] = StringName("name");
	values[Variant::NODE_PATH] = NodePath("/root/a:b:c");
	values[Variant::RID] = ::RID::from_uint64(0x1234567890ULL);
	Ref<RefCounted> live;
	live.instantiate();
	// The Ref keeps the object alive through the loop; once freed, it would be encoded as nil
	// instead of by id.
	values[Variant::OBJECT] = Variant(live.ptr());
	values[Variant::CALLABLE] = Callable();
	// No object with id 42 is needed: a signal is compared by the id and name it carries.
	values[Variant::SIGNAL] = Signal(ObjectID(uint64_t(42)), StringName("changed"));
	values[Variant::DICTIONARY] = dict;
	values[Variant::ARRAY] = nested;
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(255);
	values[Variant::PACKED_BYTE_ARRAY] = bytes;
	values[Variant::PACKED_INT32_ARRAY] = PackedInt32Array({ 1, -2, 3 });
	values[Variant::PACKED_INT64_ARRAY] = PackedInt64Array({ int64_t(1) << 40, -2 });
	values[Variant::PACKED_FLOAT32_ARRAY] = PackedFloat32Array({ 0.5f, -1 });
	values[Variant::PACKED_FLOAT64_ARRAY] = PackedFloat64Array({ 0.1, 1e300 });
	// With the terminator these take 1, 3 and 5 bytes, so they cover different amounts of padding,
	// including for an empty string.
	values[Variant::PACKED_STRING_ARRAY] = PackedStringArray({ "", "ab", "abcd" });
	values[Variant::PACKED_VECTOR2_ARRAY] = PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) });
	values[Variant::PACKED_VECTOR3_ARRAY] = PackedVector3Array({ Vector3(1, 2, 3) });
	values[Variant::PACKED_COLOR_ARRAY] = PackedColorArray({ Color(1, 0, 0, 0.5f) });
	values[Variant::PACKED_VECTOR4_ARRAY] = PackedVector4Array({ Vector4(1, 2, 3, 4) });

	for (int32_t type = 0; type < Variant::VARIANT_MAX; type++) {
		const Variant &value = values[size_t(type)];
		SCOPED_TRACE(Variant::get_type_name(Variant::Type(type)).utf8().get_data());
		ASSERT_EQ(value.get_type(), Variant::Type(type));
		const std::vector<uint8_t> encoded = marshalls_encode(value);
		// Each value fills whole 4-byte words, so the next one in a container starts aligned.
		ASSERT_EQ(encoded.size() % 4, 0u);

		Variant decoded;
		// Starts at an impossible value, so a decoder that never reports the bytes it used fails
		// the comparison.
		int32_t used = -1;
		ASSERT_EQ(decode_variant(decoded, encoded.data(), int32_t(encoded.size()), &used), OK);
		EXPECT_EQ(used, int32_t(encoded.size()));
		EXPECT_EQ(decoded.get_type(), value.get_type());
		if (type == Variant::OBJECT) {
			// Written by id, read back as the placeholder that holds the id.
			EncodedObjectAsID *placeholder = Object::cast_to<EncodedObjectAsID>(decoded.get_live_object());
			ASSERT_NE(placeholder, nullptr);
			EXPECT_EQ(placeholder->get_object_id(), live->get_instance_id());
		} else {
			// A callable is written as a bare header without its target, so only its type, checked
			// above, is expected to survive.
			EXPECT_TRUE(decoded == value || type == Variant::CALLABLE);
		}

		// Every cut short of the whole fails, reads nothing past the cut (the sanitizer would
		// see it in this exact-size copy) and leaves the result alone.
		ErrorCapture capture;
		// Starts at zero, where the buffer is empty and its pointer may be null, so the length has
		// to be checked before the first read.
		for (size_t cut = 0; cut < encoded.size(); cut++) {
			std::vector<uint8_t> prefix(encoded.begin(), encoded.begin() + ptrdiff_t(cut));
			Variant untouched = "before";
			const Error err = decode_variant(untouched, prefix.data(), int32_t(cut), nullptr);
			// A byte array missing only its pad still decodes, as the format allows.
			if (type == Variant::PACKED_BYTE_ARRAY && cut >= 10) {
				// Header, count and two bytes end at 4 + 4 + 2 = 10, so only cuts 10 and 11 of the
				// 12-byte encoding reach this branch.
				EXPECT_EQ(err, OK);
				continue;
			}
			// Both codes are valid: text that runs past the end gives ERR_FILE_EOF, while a
			// missing header or number gives ERR_INVALID_DATA.
			EXPECT_TRUE(err == ERR_INVALID_DATA || err == ERR_FILE_EOF) << "cut at " << cut;
			EXPECT_EQ(untouched, Variant("before"));
		}
	}

	// Typed containers keep their types.
	Variant decoded;
	const std::vector<uint8_t> encoded = marshalls_encode(typed_dict);
	ASSERT_EQ(decode_variant(decoded, encoded.data(), int32_t(encoded.size())), OK);
	const Dictionary back = decoded;
	EXPECT_EQ(back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST(Marshalls, RealsWrittenAsDoublesAreRead) {
	// Bit 16 of a vector's header says that its components are 64-bit, so two of them and the
	// header take 4 + 2 * 8 = 20 bytes. Both numbers fit single precision exactly, so nothing is
	// lost when they are narrowed to Vector2. The same bit has other meanings on objects and
	// containers.
	std::vector<uint8_t> bytes = words({ Variant::VECTOR2 | (1u << 16) });
	bytes.resize(20);
	encode_double(1.5, bytes.data() + 4);
	encode_double(-2.25, bytes.data() + 12);
	Variant decoded;
	int32_t used = 0;
	ASSERT_EQ(decode_variant(decoded, bytes.data(), 20, &used), OK);
	EXPECT_EQ(used, 20);
	EXPECT_EQ(decoded, Variant(Vector2(1.5f, -2.25f)));
}

TEST(Marshalls, NestingIsBoundedBothWays) {
	ErrorCapture capture;
	// The outermost array is at depth 0, so the innermost of these 1025 arrays sits at depth 1024.
	// The limit is tested with "greater than", so this depth still passes and 1025 is the first
	// refused.
	const Array deepest_allowed = nested_arrays(1024);
	const std::vector<uint8_t> encoded = marshalls_encode(deepest_allowed);
	Variant decoded;
	EXPECT_EQ(decode_variant(decoded, encoded.data(), int32_t(encoded.size())), OK);
	EXPECT_EQ(capture.count(), 0u);

	int32_t len = 0;
	// The measuring pass already fails, so a caller learns of the excess depth before it allocates
	// a buffer.
	EXPECT_EQ(encode_variant(nested_arrays(1025), nullptr, len), ERR_OUT_OF_MEMORY);
	// Only the first report is compared, so further ones made while the outer levels return do not
	// matter.
	EXPECT_EQ(capture.reports().front().error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(capture.reports().front().message, "Potential infinite recursion detected. Bailing.");

	// The same depth written by hand: one more level of "array of one array" inside the allowed one.
	std::vector<uint8_t> too_deep;
	// The encoder refuses to produce this depth, so the bytes are put together here: each level is
	// an array header and a count of 1, and the empty array after the loop lands at depth 1025.
	for (int32_t i = 0; i < 1025; i++) {
		const std::vector<uint8_t> level = words({ Variant::ARRAY, 1 });
		too_deep.insert(too_deep.end(), level.begin(), level.end());
	}
	const std::vector<uint8_t> innermost = words({ Variant::ARRAY, 0 });
	too_deep.insert(too_deep.end(), innermost.begin(), innermost.end());
	capture.clear();
	decoded = "kept";
	EXPECT_EQ(decode_variant(decoded, too_deep.data(), int32_t(too_deep.size())), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(decoded, Variant("kept"));
	EXPECT_EQ(capture.reports().front().message, "Variant is too deep. Bailing.");
}

TEST(Marshalls, SelfContainingContainerStopsWithARecursionReport) {
	ErrorCapture capture;
	Array loop;
	loop.push_back(loop);
	Dictionary dict_loop;
	dict_loop["self"] = dict_loop;
	// Copies in a Variant share the container, so the cycles remain. The encoder stops them with
	// the same depth limit and message as plain deep nesting, which is why a long but finite nest
	// gets the same error.
	for (const Variant &value : { Variant(loop), Variant(dict_loop) }) {
		capture.clear();
		int32_t len = 0;
		EXPECT_EQ(encode_variant(value, nullptr, len), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(capture.reports().front().message, "Potential infinite recursion detected. Bailing.");
	}
	loop.clear(); // Break the cycles so that nothing leaks.
	dict_loop.clear();
}

TEST(Marshalls, HostileInputIsRefusedBeforeAllocating) {
	struct Case {
		std::vector<uint8_t> bytes;
		Error err;
		const char *report;
	};
	// The counts are chosen to break naive arithmetic. 0x40000000 elements of 4 bytes are 2^32
	// bytes, which wraps to 0 in 32 bits and would pass a length check. 0xFFFFFFFF reads as -1. A
	// string of 0x7FFFFFFF bytes needs 1 byte of padding, and adding it overflows. Two 8-byte
	// integers need 16 bytes where 4 remain. A node path whose first word lacks bit 31 is refused
	// outright.
	const Case cases[] = {
		{ words({ 39 }), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ { 2, 0 }, ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::PACKED_INT32_ARRAY, 0x40000000, 0 }), ERR_INVALID_DATA,
				"Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::PACKED_INT64_ARRAY, 2, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 8 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::PACKED_BYTE_ARRAY, 0xFFFFFFFF }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::STRING, 0x7FFFFFFF }), ERR_FILE_EOF,
				"Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ words({ Variant::STRING, 8, 0 }), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ words({ Variant::STRING, 1, 0xFF }), ERR_INVALID_DATA, "Condition \"str.parse_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA" },
		// Counts in the billions with nothing behind them fail at the first missing element.
		{ words({ Variant::ARRAY, 0x7FFFFFFF }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::PACKED_STRING_ARRAY, 0x7FFFFFFF }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::NODE_PATH, 0xFFFFFFFF, 0xFFFFFFFF, 2 }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::NODE_PATH, 1, 0, 0 }), ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ words({ Variant::ARRAY | (1u << 16), 39, 0 }), ERR_INVALID_DATA, "" },
		{ words({ Variant::OBJECT, 0 }), ERR_UNAUTHORIZED, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		PrintCapture prints; // Bad UTF-8 is also reported by the text reader.
		// The result starts with a value that no case decodes to, so the check below shows that a
		// failed decode leaves it alone.
		Variant result = 7;
		EXPECT_EQ(decode_variant(result, c.bytes.data(), int32_t(c.bytes.size())), c.err);
		EXPECT_EQ(result, Variant(7));
		// Must stop the case when nothing was reported, since front() needs at least one entry.
		ASSERT_GE(capture.count(), 1u);
		// An empty expected text means that only the error code and the presence of a report are
		// checked.
		if (c.report[0]) {
			EXPECT_EQ(capture.reports().front().error, c.report);
		}
	}
}

TEST(Marshalls, ObjectsTravelByIdOrInFull) {
	ClassDB::register_class<EncodedObjectAsID>();
	Ref<EncodedObjectAsID> source;
	source.instantiate();
	// The object stores 99 but has an instance id of its own. That separates the two forms below:
	// by id yields the object's own id, in full yields the stored 99.
	source->set_object_id(ObjectID(uint64_t(99)));

	// By id: a placeholder holding the id, whatever the reader allows.
	const std::vector<uint8_t> by_id = marshalls_encode(Variant(source.ptr()));
	// A header and a 64-bit id. On an object, bit 16 of the header marks the form by id.
	ASSERT_EQ(by_id.size(), 12u);
	EXPECT_EQ(decode_uint32(by_id.data()), uint32_t(Variant::OBJECT) | (1u << 16));
	Variant decoded;
	ASSERT_EQ(decode_variant(decoded, by_id.data(), 12), OK);
	EncodedObjectAsID *placeholder = Object::cast_to<EncodedObjectAsID>(decoded.get_live_object());
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->get_object_id(), source->get_instance_id());
	// An id of zero decodes to an object value that holds null, without creating a placeholder.
	const std::vector<uint8_t> null_id = words({ uint32_t(Variant::OBJECT) | (1u << 16), 0, 0 });
	ASSERT_EQ(decode_variant(decoded, null_id.data(), 12), OK);
	EXPECT_EQ(decoded.get_type(), Variant::OBJECT);
	EXPECT_EQ(decoded.get_live_object(), nullptr);

	// In full: refused unless objects are allowed, else a new instance with its properties.
	const std::vector<uint8_t> full = marshalls_encode(Variant(source.ptr()), true);
	{
		ErrorCapture capture;
		decoded = "kept";
		EXPECT_EQ(decode_variant(decoded, full.data(), int32_t(full.size())), ERR_UNAUTHORIZED);
		EXPECT_EQ(decoded, Variant("kept"));
	}
	ASSERT_EQ(decode_variant(decoded, full.data(), int32_t(full.size()), nullptr, true), OK);
	EncodedObjectAsID *copy = Object::cast_to<EncodedObjectAsID>(decoded.get_live_object());
	ASSERT_NE(copy, nullptr);
	// The copy must be a new object: finding 99 in the source itself would prove nothing about the
	// properties having been carried over.
	EXPECT_NE(copy, source.ptr());
	EXPECT_EQ(uint64_t(copy->get_object_id()), 99u);

	// A failed decode frees the plain objects it made, which nobody else could.
	ClassDB::register_class<MarshallsPlainObject>();
	// Needed only to produce its bytes, and deleted before the count is taken, so the count
	// concerns only objects the decoder makes.
	Object *plain = memnew(MarshallsPlainObject);
	std::vector<uint8_t> failing = words({ Variant::ARRAY, 2 });
	const std::vector<uint8_t> plain_bytes = marshalls_encode(Variant(plain), true);
	memdelete(plain);
	failing.insert(failing.end(), plain_bytes.begin(), plain_bytes.end());
	// The array promises two elements, but this lone byte is less than the four a header needs.
	// Decoding therefore fails after the first element's object has been created.
	failing.push_back(39);
	// The copy from above is still held by decoded and is part of this count. It stays that way
	// because a failed decode does not replace the result.
	const int32_t objects_before = ObjectDB::get_instance_count();
	{
		ErrorCapture capture;
		EXPECT_EQ(decode_variant(decoded, failing.data(), int32_t(failing.size()), nullptr, true), ERR_INVALID_DATA);
	}
	EXPECT_EQ(ObjectDB::get_instance_count(), objects_before);

	// A freed object is a nil, also in full.
	Object *gone = memnew(Object);
	// The variant still refers to the object after the deletion, so the encoder has to notice that
	// it is gone and write a bare nil header.
	const Variant dangling(gone);
	memdelete(gone);
	EXPECT_EQ(marshalls_encode(dangling, true), words({ 0 }));
}

TEST(Marshalls, TypedContainersCarryTheirDescriptors) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	const std::vector<uint8_t> encoded = marshalls_encode(ints);
	// The element type sits between the header and the count, and bit 16 announces it. An untyped
	// array has neither, so it is one word shorter.
	EXPECT_EQ(encoded, words({ uint32_t(Variant::ARRAY) | (1u << 16), uint32_t(Variant::INT), 0 }));
	EXPECT_EQ(marshalls_encode(Array()), words({ Variant::ARRAY, 0 }));

	// A class-typed array written without full objects names the placeholder class.
	Array objects;
	objects.set_typed(Variant::OBJECT, "RefCounted", Variant());
	const std::vector<uint8_t> by_class = marshalls_encode(objects);
	// The value 2 in the flag bits says that a class name follows, where 1 announced a built-in
	// type. Elements written by id come back as placeholders, which an array typed RefCounted by
	// name would not describe, so the written class changes with them.
	EXPECT_EQ(decode_uint32(by_class.data()), uint32_t(Variant::ARRAY) | (2u << 16));
	Variant decoded;
	ASSERT_EQ(decode_variant(decoded, by_class.data(), int32_t(by_class.size())), OK);
	EXPECT_EQ(Array(decoded).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// A typed array leaves out an element of the wrong type, which its own check reports.
	std::vector<uint8_t> mixed = words({ uint32_t(Variant::ARRAY) | (1u << 16), uint32_t(Variant::INT), 2, Variant::INT, 5 });
	const std::vector<uint8_t> text = marshalls_encode(String("x"));
	mixed.insert(mixed.end(), text.begin(), text.end());
	ErrorCapture capture;
	ASSERT_EQ(decode_variant(decoded, mixed.data(), int32_t(mixed.size())), OK);
	// One bad element does not fail the decode: its bytes are consumed, it is left out, and the
	// array ends up shorter than its count.
	EXPECT_EQ(Array(decoded).size(), 1);
	EXPECT_GE(capture.count(), 1u);

	// Bit 31 of a container count is not part of it.
	const std::vector<uint8_t> dict = words({ Variant::DICTIONARY, 0x80000001, Variant::INT, 1, Variant::INT, 2 });
	ASSERT_EQ(decode_variant(decoded, dict.data(), int32_t(dict.size())), OK);
	EXPECT_EQ(Dictionary(decoded).size(), 1);
}
