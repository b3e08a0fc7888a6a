// PackedByteArray's own methods: the fixed-width readers and writers with their bounds
// (offsets anywhere in the 64-bit range), half floats, binary Variants and compression
// through their slots (with small stand-ins for the encoding and the compressors, and with
// the slots empty), text, and reinterpretation as number arrays.

#include "core/variant/variant_call.h"
#include "core/variant/variant_call_codec.h"

#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/encoding_test_helpers.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace variant_call_packed_bytes_test {
namespace {

using container_test::expect_one_report;
using variant_call_test_helpers::call;
using variant_call_test_helpers::call_on;

PackedByteArray bytes_of(std::initializer_list<uint8_t> p_bytes) {
	return PackedByteArray(p_bytes);
}

// ---------------------------------------------------------------------------------------
// Stand-ins for the slots
// ---------------------------------------------------------------------------------------

// A toy encoding: a little-endian type word, then for INT 8 bytes of value, for an object
// 8 bytes of id. Objects travel whole only when allowed, as the real encoding's rule says.
struct StandInCodec {
	// These two keep what the latest decode call was given, so a test can check which pointer and
	// length the calling method passed, even when the decoder then refused them.
	static const uint8_t *last_buffer;
	static int32_t last_length;

	// Works in a fixed order: type word, permission for objects, then the full 12 bytes. r_variant
	// and r_len are set only after every check has passed, so a refused buffer leaves both as the
	// caller had them.
	static Error decode(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t) {
		// Recorded before the first check, since the tests read these values after calls that fail
		// with no bytes at all.
		last_buffer = p_buffer;
		last_length = p_len;
		ERR_FAIL_COND_V(p_len < 4, ERR_INVALID_DATA);
		uint32_t type;
		memcpy(&type, p_buffer, 4);
		// Permission is checked before the full length, so an object that is not allowed gives
		// ERR_UNAUTHORIZED even when its id is cut short.
		if (type == Variant::OBJECT) {
			ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
		}
		// Four bytes of type and eight of payload make the 12 that a successful decode reports as
		// used.
		ERR_FAIL_COND_V(p_len < 12, ERR_INVALID_DATA);
		int64_t value;
		memcpy(&value, p_buffer + 4, 8);
		r_variant = type == Variant::OBJECT ? Variant(ObjectID(uint64_t(value))) : Variant(value);
		// The length is optional, so a caller that wants only the value may pass null.
		if (r_len != nullptr) {
			*r_len = 12;
		}
		return OK;
	}

	// With a null buffer it only gives the length, which lets a caller measure first and write
	// later. A value that is not an INT is turned down before r_len is touched. The buffer's size
	// is not known here, so the caller must have made sure that 12 bytes fit.
	static Error encode(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool, int32_t) {
		if (p_variant.get_type() != Variant::INT) {
			return ERR_UNAVAILABLE;
		}
		r_len = 12;
		if (r_buffer != nullptr) {
			const uint32_t type = Variant::INT;
			const int64_t value = p_variant;
			memcpy(r_buffer, &type, 4);
			memcpy(r_buffer + 4, &value, 8);
		}
		return OK;
	}

	// A "compressor" that stores the bytes behind a one-byte mode tag; mode 4 compresses
	// nothing. Counts the decompressor's calls.
	static int decompress_calls;

	// Leaves eight spare bytes where compress adds one, so the bound is larger than the real
	// result. For 4 source bytes it gives 12 while compress returns 5, and the caller has to cut
	// the array to the returned length.
	static int32_t max_size(int32_t p_src_size, int32_t) { return p_src_size + 8; }
	// Returns the number of bytes written, or -1 as the sign of failure, in which case p_dst is
	// left alone.
	static int32_t compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
		if (p_mode == 4) {
			return -1;
		}
		p_dst[0] = uint8_t(p_mode);
		memcpy(p_dst + 1, p_src, size_t(p_src_size));
		return p_src_size + 1;
	}
	// Skips the tag and fills at most p_dst_max_size bytes, so a small buffer gets the beginning
	// of the data and no error. The source must hold at least its tag byte.
	static int32_t decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, int32_t) {
		decompress_calls++;
		const int32_t length = MIN(p_dst_max_size, p_src_size - 1);
		memcpy(p_dst, p_src + 1, size_t(length));
		return length;
	}
	// A negative limit means no limit. Unlike decompress, too small a limit is refused and not cut
	// short: 5 source bytes hold 4 of data, so a limit of 3 gives ERR_OUT_OF_MEMORY before p_dst
	// is resized.
	static Error decompress_dynamic(PackedByteArray *p_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t) {
		decompress_calls++;
		if (p_max_dst_size >= 0 && p_src_size - 1 > p_max_dst_size) {
			return ERR_OUT_OF_MEMORY;
		}
		p_dst->resize(p_src_size - 1);
		memcpy(p_dst->ptrw(), p_src + 1, size_t(p_src_size - 1));
		return OK;
	}
};

const uint8_t *StandInCodec::last_buffer = nullptr;
int32_t StandInCodec::last_length = 0;
int StandInCodec::decompress_calls = 0;

class VariantCallPackedBytesCodec : public testing::Test {
protected:
	WithoutVariantEncodings without_encodings; // Gives the start-up codec back at the end.
	void SetUp() override {
		PackedByteArrayCodecs::install_variant_codec(&StandInCodec::decode, &StandInCodec::encode);
		PackedByteArrayCodecs::install_compressor(&StandInCodec::max_size, &StandInCodec::compress, &StandInCodec::decompress, &StandInCodec::decompress_dynamic);
		// The counter is static and would otherwise carry over calls from an earlier test.
		StandInCodec::decompress_calls = 0;
	}
	void TearDown() override {
		PackedByteArrayCodecs::install_compressor(nullptr, nullptr, nullptr, nullptr);
	}
};

// ---------------------------------------------------------------------------------------
// Fixed-width numbers
// ---------------------------------------------------------------------------------------

TEST(VariantCallPackedBytes, ReadersAreLittleEndianWithTheirBounds) {
	// Each row is one call with a single offset. An empty report means that nothing may be
	// reported, and a failing row still has a typed zero as its result.
	struct Case {
		const char *method;
		PackedByteArray bytes;
		int64_t offset;
		Variant expected;
		const char *report;
	};
	// The width is taken from the size and not added to the offset, so no sum can overflow. With 3
	// bytes and a width of 4 the limit is -1, and every offset from 0 up fails. These texts repeat
	// the condition as it is written in the source, so rewording the check there changes them too.
	const char *const reader_2 = "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0";
	const char *const reader_4 = "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0";
	const char *const reader_8 = "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 8)\" is true. Returning: 0";
	// The same bits show the signedness of each reader: four of them are 4294967295 as u32 and -1
	// as s32. All eight give -1 even as u64, because a Variant integer is signed 64-bit. Offset 4
	// is the last one where four bytes fit.
	const PackedByteArray ones = bytes_of({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	const Case cases[] = {
		{ "decode_u8", bytes_of({ 0xFF }), 0, 255, "" },
		{ "decode_s8", bytes_of({ 0xFF }), 0, -1, "" },
		{ "decode_u8", bytes_of({ 0xFF }), 1, 0, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0" },
		{ "decode_u16", bytes_of({ 0, 0x34, 0x12 }), 1, 0x1234, "" },
		{ "decode_u16", bytes_of({ 0, 0x34, 0x12 }), 2, 0, reader_2 },
		{ "decode_s16", bytes_of({ 0xFE, 0xFF }), 0, -2, "" },
		{ "decode_u32", ones, 4, int64_t(4294967295), "" },
		{ "decode_s32", ones, 4, -1, "" },
		{ "decode_u32", bytes_of({ 1, 2, 3 }), 0, 0, reader_4 },
		{ "decode_u64", ones, 0, -1, "" },
		{ "decode_s64", bytes_of({ 1, 0, 0, 0, 0, 0, 0, 0x80 }), 0, int64_t(0x8000000000000001), "" },
		{ "decode_u64", ones, 1, 0, reader_8 },
		{ "decode_u16", ones, -1, 0, reader_2 },
		// Offsets at the ends of the 64-bit range fail without wrapping.
		{ "decode_u32", ones, INT64_MAX, 0, reader_4 },
		{ "decode_u32", ones, INT64_MIN, 0, reader_4 },
		{ "decode_double", ones, INT64_MAX - 4, 0.0, reader_8 },
		{ "decode_half", bytes_of({ 0x00, 0x3C }), 0, 1.0, "" },
		{ "decode_half", bytes_of({ 0x01, 0x00 }), 0, std::ldexp(1.0, -24), "" },
		{ "decode_half", bytes_of({ 0x00, 0xFC }), 0, -INFINITY, "" },
		{ "decode_float", bytes_of({ 0, 0, 0xC0, 0x3F }), 0, 1.5, "" },
		{ "decode_double", bytes_of({ 0, 0, 0, 0, 0, 0, 0xF8, 0x3F }), 0, 1.5, "" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(std::string(test.method) + " at " + std::to_string(test.offset));
		// A new capture for each row, so that its count covers this call alone.
		ErrorCapture capture;
		const Variant got = call_on(test.bytes, test.method, { test.offset });
		// The type is compared by itself, so an integer 0 in place of a float 0.0 is noticed
		// however the two values compare.
		EXPECT_EQ(got.get_type(), test.expected.get_type());
		EXPECT_EQ(got, test.expected);
		if (*test.report == '\0') {
			EXPECT_EQ(capture.count(), 0u);
		} else {
			expect_one_report(capture, test.report, "");
		}
	}
}

// Each row writes at offset 0 into four zero bytes and compares the whole array, so the bytes
// beyond the written width must still be 0.
TEST(VariantCallPackedBytes, WritersAreLittleEndianAndStayInside) {
	struct Case {
		const char *method;
		Variant value;
		PackedByteArray expected;
	};
	// Integers keep their low bytes: 0x12345 as u16 becomes 0x2345, and 0x1122334455 as u32 loses
	// the 0x11. For halves, -1e-6 and -0.0 both give a zero without its sign, 1e6 is too large and
	// gives infinity (0x7C00), and NaN gives 0x7FFF. The step above 1.0 is 2^-10: 1.0009765625 is
	// exactly one step, 1.000732421875 is three quarters of one and falls back to 1.0.
	const Case cases[] = {
		{ "encode_u16", 0x12345, bytes_of({ 0x45, 0x23, 0, 0 }) },
		{ "encode_s8", -1, bytes_of({ 0xFF, 0, 0, 0 }) },
		{ "encode_u32", int64_t(0x1122334455), bytes_of({ 0x55, 0x44, 0x33, 0x22 }) },
		{ "encode_float", 1.5, bytes_of({ 0, 0, 0xC0, 0x3F }) },
		{ "encode_half", 1.0, bytes_of({ 0x00, 0x3C, 0, 0 }) },
		{ "encode_half", -1e-6, bytes_of({ 0, 0, 0, 0 }) },
		{ "encode_half", -0.0, bytes_of({ 0, 0, 0, 0 }) },
		{ "encode_half", 1e6, bytes_of({ 0x00, 0x7C, 0, 0 }) },
		{ "encode_half", double(NAN), bytes_of({ 0xFF, 0x7F, 0, 0 }) },
		{ "encode_half", 1.0009765625, bytes_of({ 0x01, 0x3C, 0, 0 }) },
		{ "encode_half", 1.000732421875, bytes_of({ 0x00, 0x3C, 0, 0 }) }, // Truncated, not rounded.
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(std::string(test.method) + " " + variant_test::text(test.value));
		// Filled anew for each row, since the call writes into the Variant it is given.
		const PackedByteArray zeros = bytes_of({ 0, 0, 0, 0 });
		Variant bytes = zeros;
		call(bytes, test.method, { 0, test.value });
		EXPECT_EQ(bytes, Variant(test.expected));
	}

	// A copy that shared the bytes keeps them; a write that does not fit changes nothing.
	PackedByteArray shared = bytes_of({ 1, 2, 3, 4, 5, 6, 7 });
	// Both now hold the same seven bytes. Seven is one too few for an eight-byte write, so
	// encode_u64 fails at offset 0 as well as at -1.
	Variant bytes = shared;
	{
		ErrorCapture capture;
		call(bytes, "encode_u64", { -1, int64_t(-1) });
		call(bytes, "encode_u64", { 0, int64_t(-1) });
		// The last offset for four bytes in seven is 3, and the last for two bytes is 5, so 4 and
		// 6 each miss by one.
		call(bytes, "encode_u32", { 4, 1 });
		call(bytes, "encode_u32", { INT64_MAX, 1 });
		call(bytes, "encode_u16", { 6, 1 });
		EXPECT_EQ(capture.count(), 5u);
	}
	{
		ErrorCapture capture;
		call(bytes, "encode_double", { INT64_MIN, 1.0 });
		// Checked before the next call, while there is still only one report. Writers return
		// nothing, so their text ends without a "Returning" part.
		expect_one_report(capture, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true.", "");
		call(bytes, "encode_u8", { 7, 1 });
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true.");
	}
	// Seven refused writes have gone before, and none of them may have left even part of its value
	// behind.
	EXPECT_EQ(bytes, Variant(bytes_of({ 1, 2, 3, 4, 5, 6, 7 })));
	// Offset 6 is the last byte and 0x1FF is cut to 0xFF. This is the first write that succeeds,
	// so it is the one that must separate the Variant's bytes from those of shared.
	call(bytes, "encode_u8", { 6, 0x1FF });
	EXPECT_EQ(bytes, Variant(bytes_of({ 1, 2, 3, 4, 5, 6, 0xFF })));
	EXPECT_EQ(shared, bytes_of({ 1, 2, 3, 4, 5, 6, 7 }));
}

// ---------------------------------------------------------------------------------------
// Binary Variants
// ---------------------------------------------------------------------------------------

TEST(VariantCallPackedBytes, WithoutTheEncodingVariantsFailAndSaySo) {
	WithoutVariantEncodings without_encodings;
	// Long enough for a type word and an eight-byte value, so the failures below come from the
	// empty slots and not from a short array.
	Variant bytes = bytes_of({ 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 });
	ErrorCapture capture;
	EXPECT_EQ(call(bytes, "decode_var", { 0 }), Variant());
	expect_one_report(capture, "Parameter \"codec_slot_decode\" is null.", "The binary Variant decoder is not installed.");
	// Each method has its own failure value: a null Variant, false, 0 or -1. Zero works for the
	// size and -1 for encode_var because a real encoding takes at least one byte.
	EXPECT_EQ(call(bytes, "has_encoded_var", { 0 }), Variant(false));
	EXPECT_EQ(call(bytes, "decode_var_size", { 0 }), Variant(0));
	EXPECT_EQ(call(bytes, "encode_var", { 0, 5 }), Variant(-1));
	EXPECT_EQ(capture.last().message, "The binary Variant encoder is not installed.");
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(bytes, Variant(bytes_of({ 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 })));
}

TEST_F(VariantCallPackedBytesCodec, NegativeOffsetsAreRefusedFirst) {
	Variant bytes = PackedByteArray({ 0, 0, 0, 0 });
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		const char *report;
	};
	const Case cases[] = {
		{ "has_encoded_var", { -1 }, false, "Condition \"p_offset < 0\" is true. Returning: false" },
		{ "decode_var", { -1 }, Variant(), "Condition \"p_offset < 0\" is true. Returning: Variant()" },
		{ "decode_var_size", { -1 }, 0, "Condition \"p_offset < 0\" is true. Returning: 0" },
		{ "encode_var", { INT64_MIN, 5 }, -1, "Condition \"p_offset < 0\" is true. Returning: -1" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method);
		ErrorCapture capture;
		EXPECT_EQ(call(bytes, test.method, test.args), test.expected);
		expect_one_report(capture, test.report, "");
	}
}

TEST_F(VariantCallPackedBytesCodec, EncodedVariantsFitOrNothingIsWritten) {
	// Two marker bytes and twelve for the encoding, so offset 2 is the last one where the value
	// fits.
	Variant bytes = PackedByteArray({ 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	EXPECT_EQ(call(bytes, "encode_var", { 2, int64_t(-7) }), Variant(12));
	EXPECT_EQ(call(bytes, "decode_var", { 2 }), Variant(int64_t(-7)));
	EXPECT_EQ(call(bytes, "decode_var_size", { 2 }), Variant(12));
	EXPECT_EQ(call(bytes, "has_encoded_var", { 2 }), Variant(true));
	// The markers before the offset must survive the write.
	EXPECT_EQ(call_on(bytes, "slice", { 0, 2 }), Variant(PackedByteArray({ 9, 9 })));

	// One byte short, or an offset whose sum with the length would overflow: -1, untouched.
	const Variant before = call(bytes, "duplicate");
	EXPECT_EQ(call(bytes, "encode_var", { 3, 1 }), Variant(-1));
	// Added to 12, both offsets pass the top of the 64-bit range. A sum that wrapped would be
	// negative and seem to fit in 14 bytes.
	EXPECT_EQ(call(bytes, "encode_var", { INT64_MAX - 5, 1 }), Variant(-1));
	EXPECT_EQ(call(bytes, "encode_var", { INT64_MAX, 1 }), Variant(-1));
	EXPECT_EQ(bytes, before);
	// Here the encoder itself refuses, since it takes only integers, and the failure value is the
	// same as for lack of room.
	EXPECT_EQ(call(bytes, "encode_var", { 0, "not encodable" }), Variant(-1));
	EXPECT_EQ(bytes, before);

	// At or past the end the decoder is given no bytes and a pointer no further than the end.
	const PackedByteArray &held = *VariantInternal::get_packed_array<uint8_t>(&bytes);
	// 14 is exactly the end, 15 is one past it, and INT64_MAX would carry a pointer far out of the
	// array if it were simply added. The reference held names the array inside the Variant, so the
	// pointers compared below belong to the same storage.
	for (int64_t offset : { int64_t(14), int64_t(15), INT64_MAX }) {
		ErrorCapture capture;
		EXPECT_EQ(call(bytes, "decode_var", { offset }), Variant());
		EXPECT_EQ(StandInCodec::last_length, 0);
		EXPECT_TRUE(StandInCodec::last_buffer == nullptr || StandInCodec::last_buffer <= held.ptr() + held.size());
		// This report is the decoder's own, which shows that the call did reach it with a length
		// of 0.
		expect_one_report(capture, "Condition \"p_len < 4\" is true. Returning: ERR_INVALID_DATA", "");
	}
}

// Without the flag, or with an explicit false, each reader must pass on a refusal and give its
// failure value. Each makes exactly one report, hence 3 in all.
TEST_F(VariantCallPackedBytesCodec, WholeObjectsDecodeOnlyWhenAllowed) {
	// The type word of an object, then its id.
	const Variant bytes = PackedByteArray({ 24, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0 });
	{
		ErrorCapture capture;
		EXPECT_EQ(call_on(bytes, "decode_var", { 0 }), Variant());
		expect_one_report(capture, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED", "");
		EXPECT_EQ(call_on(bytes, "decode_var_size", { 0 }), Variant(0));
		EXPECT_EQ(call_on(bytes, "has_encoded_var", { 0, false }), Variant(false));
		EXPECT_EQ(capture.count(), 3u);
	}
	// The same bytes with the flag set: the decoder now goes on to the id and uses all 12.
	EXPECT_EQ(call_on(bytes, "decode_var_size", { 0, true }), Variant(12));
	EXPECT_EQ(call_on(bytes, "has_encoded_var", { 0, true }), Variant(true));
}

// ---------------------------------------------------------------------------------------
// Text and reinterpretation
// ---------------------------------------------------------------------------------------

TEST(VariantCallPackedBytes, Text) {
	struct Case {
		const char *method;
		PackedByteArray bytes;
		String expected;
	};
	// The ASCII and UTF-32 readers stop at the first zero unit, so the "B" behind it is lost. A
	// byte order mark is dropped and, in UTF-16, selects the byte order. Bytes that do not fill a
	// last unit are ignored: five bytes of UTF-16 give two characters. The wchar row uses two-byte
	// units.
	const Case cases[] = {
		{ "get_string_from_ascii", bytes_of({ 0x41, 0, 0x42 }), "A" },
		{ "get_string_from_ascii", bytes_of({ 0x41, 0xE9 }), String("A") + String::chr(0xE9) },
		{ "get_string_from_utf8", bytes_of({ 0xEF, 0xBB, 0xBF, 0x41, 0x0D, 0x0A }), "A\r\n" },
		{ "get_string_from_utf16", bytes_of({ 0xFF, 0xFE, 0x41, 0 }), "A" },
		{ "get_string_from_utf16", bytes_of({ 0xFE, 0xFF, 0, 0x41 }), "A" },
		{ "get_string_from_utf16", bytes_of({ 0x41, 0, 0x42, 0, 0x43 }), "AB" },
		{ "get_string_from_wchar", bytes_of({ 0x41, 0, 0x42, 0 }), "AB" },
		{ "get_string_from_utf32", bytes_of({ 0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0, 0, 0, 0, 0, 0x42, 0, 0, 0 }), String("A") + String::chr(0x1F600) },
		{ "get_string_from_utf32", bytes_of({ 0x41, 0, 0, 0, 0x42 }), "A" },
		{ "hex_encode", bytes_of({ 0x0F, 0xA0 }), "0fa0" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method);
		EXPECT_EQ(call_on(test.bytes, test.method), Variant(test.expected));
	}
	// An empty array must give an empty String, not a null Variant, from every one of these.
	const char *const methods[] = { "get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16", "get_string_from_utf32", "get_string_from_wchar", "hex_encode" };
	for (const char *method : methods) {
		EXPECT_EQ(call_on(PackedByteArray(), method), Variant(String())) << method;
	}
	// Damaged text is repaired and said so.
	PrintCapture printed;
	// 0xD800 is half of a surrogate pair and not a character by itself, so U+FFFD takes its place.
	// The text before it is kept.
	EXPECT_EQ(call_on(bytes_of({ 0x41, 0, 0, 0, 0x00, 0xD8, 0, 0 }), "get_string_from_utf32"), Variant(String("A") + String::chr(0xFFFD)));
	EXPECT_EQ(printed.count(), 1u);
}

// The bits are copied, not converted. 00 00 C0 3F is 0x3FC00000 as an integer and 1.5 as a float,
// and the second word becomes the high half of the 64-bit integer.
TEST(VariantCallPackedBytes, Reinterpretation) {
	const Variant eight = bytes_of({ 0, 0, 0xC0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(call_on(eight, "to_int32_array"), Variant(PackedInt32Array({ 0x3FC00000, -1 })));
	EXPECT_EQ(call_on(eight, "to_int64_array"), Variant(PackedInt64Array({ int64_t(0xFFFFFFFF3FC00000) })));
	// Only the first element is compared, because the second has all bits set and is a NaN, which
	// does not equal itself. The single double below is a NaN for the same reason, so only its
	// count is checked.
	EXPECT_EQ(call_on(eight, "to_float32_array").operator PackedFloat32Array()[0], 1.5f);
	EXPECT_EQ(call_on(eight, "to_float64_array").operator PackedFloat64Array().size(), 1);

	struct Case {
		const char *method;
		int64_t size;
		const char *condition;
		const char *message;
	};
	// 12 would do for a 4-byte element and 4 for a float, so these two rows show that the 8-byte
	// conversions check against their own width.
	const Case cases[] = {
		{ "to_int32_array", 6, "Condition \"size % sizeof(int32_t)\" is true. Returning: dest",
				"PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ "to_int64_array", 12, "Condition \"size % sizeof(int64_t)\" is true. Returning: dest",
				"PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array." },
		{ "to_float32_array", 3, "Condition \"size % sizeof(float)\" is true. Returning: dest",
				"PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array." },
		{ "to_float64_array", 4, "Condition \"size % sizeof(double)\" is true. Returning: dest",
				"PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method);
		PackedByteArray bytes;
		bytes.resize(test.size);
		ErrorCapture capture;
		const Variant result = call_on(bytes, test.method);
		EXPECT_EQ(call_on(result, "size"), Variant(int64_t(0)));
		expect_one_report(capture, test.condition, test.message);
		// Zero is a multiple of every width, so an empty array converts without a report and the
		// count stays at 1.
		EXPECT_EQ(call_on(call_on(PackedByteArray(), test.method), "size"), Variant(int64_t(0)));
		EXPECT_EQ(capture.count(), 1u);
	}
}

// ---------------------------------------------------------------------------------------
// Compression
// ---------------------------------------------------------------------------------------

TEST(VariantCallPackedBytes, WithoutCompressorsNothingIsCompressed) {
	WithoutVariantEncodings without_encodings; // Gives the start-up compressors back at the end.
	PackedByteArrayCodecs::install_compressor(nullptr, nullptr, nullptr, nullptr);
	const Variant bytes = bytes_of({ 1, 2, 3 });
	ErrorCapture capture;
	EXPECT_EQ(call_on(bytes, "compress"), Variant(PackedByteArray()));
	EXPECT_EQ(capture.last().message, "No compressor is installed.");
	EXPECT_EQ(call_on(bytes, "decompress", { 16 }), Variant(PackedByteArray()));
	EXPECT_EQ(capture.last().message, "No decompressor is installed.");
	// The dynamic form does not name the empty slot in its last message. It is the same text as
	// for data that cannot be decompressed.
	EXPECT_EQ(call_on(bytes, "decompress_dynamic", { -1 }), Variant(PackedByteArray()));
	EXPECT_EQ(capture.last().message, "Decompression failed.");
	EXPECT_EQ(call_on(PackedByteArray(), "compress"), Variant(PackedByteArray()));
	EXPECT_EQ(capture.count(), 4u);
}

TEST_F(VariantCallPackedBytesCodec, CompressionSizesAndFailures) {
	const Variant bytes = bytes_of({ 1, 2, 3, 4 });
	// The first 1 is the mode tag and the rest is the data. The result must have 5 bytes, not the
	// 12 that max_size allows for.
	const Variant compressed = call_on(bytes, "compress", { 1 });
	EXPECT_EQ(compressed, Variant(bytes_of({ 1, 1, 2, 3, 4 })));
	EXPECT_EQ(call_on(compressed, "decompress", { 4 }), bytes);
	// A buffer smaller than the data is not an error for decompress: the first two bytes come
	// back.
	EXPECT_EQ(call_on(compressed, "decompress", { 2 }), Variant(bytes_of({ 1, 2 })));
	EXPECT_EQ(call_on(compressed, "decompress_dynamic", { -1 }), bytes);
	EXPECT_EQ(call_on(bytes, "compress", { 4 }), Variant(PackedByteArray()));
	EXPECT_EQ(bytes, Variant(bytes_of({ 1, 2, 3, 4 })));

	struct Case {
		const char *method;
		int64_t size;
		const char *error;
		const char *message;
	};
	const char *const failed = "Method/function failed. Returning: decompressed";
	// Narrowed to 32 bits, 2^40 would be 0 and 2^32 + 2 would be 2, a limit that looks usable. The
	// last row is the only one that reaches the decompressor, where 4 bytes of data exceed the
	// limit of 3.
	const Case cases[] = {
		{ "decompress", 0, failed, "Decompression buffer size must be greater than zero." },
		{ "decompress", -5, failed, "Decompression buffer size must be greater than zero." },
		// Refused before a buffer of that size is made or the size is narrowed to 32 bits.
		{ "decompress", int64_t(1) << 40, "Condition \"p_buffer_size > INT32_MAX\" is true. Returning: decompressed",
				"Decompression buffer size must not exceed 2147483647 bytes." },
		{ "decompress_dynamic", (int64_t(1) << 32) + 2, "Condition \"p_max_output_size > INT32_MAX\" is true. Returning: decompressed",
				"Decompression output limit must not exceed 2147483647 bytes." },
		{ "decompress_dynamic", 3, failed, "Decompression failed." },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method + std::string(" ") + std::to_string(test.size));
		StandInCodec::decompress_calls = 0;
		ErrorCapture capture;
		EXPECT_EQ(call_on(compressed, test.method, { test.size, 1 }), Variant(PackedByteArray()));
		expect_one_report(capture, test.error, test.message);
		// The std::string makes this a comparison of text. Two plain character pointers would be
		// compared by address.
		EXPECT_EQ(StandInCodec::decompress_calls, test.message == std::string("Decompression failed.") ? 1 : 0);
	}
	ErrorCapture capture;
	// The size of 8 is acceptable, so the message must be about the empty source.
	EXPECT_EQ(call_on(PackedByteArray(), "decompress", { 8 }), Variant(PackedByteArray()));
	expect_one_report(capture, failed, "Compressed buffer size must be greater than zero.");
}

} // namespace
} // namespace variant_call_packed_bytes_test
