// PackedByteArray's own 39 methods: fixed-width numbers at a byte offset, binary Variants,
// text in four encodings and hexadecimal, reinterpretation as number arrays, compression.
//
// Offsets come from scripts as 64-bit values and are never added to a length: a value of N
// bytes fits when 0 <= offset <= size - N, computed in signed 64-bit arithmetic where size
// and N are small and non-negative, so no sum can overflow and an offset at or past the end
// fails before any byte is touched. Multi-byte values are assembled byte by byte, so the
// stored order is little-endian on any machine and no unaligned access happens.
//
// The binary Variant encoding and the compressors live above Variant and are reached
// through the slots of variant_call_codec.h. They take 32-bit lengths: arrays, buffer sizes
// and output limits beyond INT32_MAX are refused here, before anything is allocated or
// narrowed.

#include "core/variant/variant_call.h"

#include "core/math/math_funcs.h"
#include "core/variant/variant_call_codec.h"

namespace {

// ---------------------------------------------------------------------------------------
// Fixed-width numbers
// ---------------------------------------------------------------------------------------

// The p_width bytes at p_offset as a little-endian number (bounds checked by the caller).
uint64_t pba_load(const PackedByteArray &p_instance, int64_t p_offset, int p_width) {
	const uint8_t *r = p_instance.ptr() + p_offset;
	uint64_t value = 0;
	for (int i = 0; i < p_width; i++) {
		// Widening to 64 bits has to come before the shift: a byte promotes only to int, where a
		// shift of 32 or more is undefined. With p_width 2, the bytes 0x34 0x12 give 0x34 | 0x1200
		// = 0x1234. Bits above the width stay zero, so the sign of a narrow value is left to the
		// pba_as_ functions.
		value |= uint64_t(r[i]) << (8 * i);
	}
	return value;
}

// Makes the storage unique and writes the low p_width bytes of p_value at p_offset.
void pba_store(PackedByteArray &p_instance, int64_t p_offset, int p_width, uint64_t p_value) {
	// The pointer must come from ptrw(), not ptr(): a copy made by `duplicate` may still share
	// this buffer, and writing through ptr() would change that copy too.
	uint8_t *w = p_instance.ptrw() + p_offset;
	for (int i = 0; i < p_width; i++) {
		// Each step keeps 8 bits of the shifted value, so 0x1234 with width 2 is stored as 0x34
		// 0x12. Whatever lies above the width is dropped without a report: encode_u8 stores 300 as
		// 44 and -1 as 255.
		w[i] = uint8_t(p_value >> (8 * i));
	}
}

// Copies the bit pattern with memcpy, because reading an integer through a float pointer would
// break the aliasing rules. F is named by the caller and B is deduced from the argument.
template <typename F, typename B>
F pba_bits_to_float(B p_bits) {
	// Refuses to compile when the widths differ, which is why pba_as_float has to cut its 64 bits
	// down to uint32_t before calling.
	static_assert(sizeof(F) == sizeof(B), "same width");
	F value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// The reverse direction, with the template parameters swapped so that the caller names the integer
// type and the float type is deduced. The argument must therefore already have the right width:
// pba_from_float casts to float first to match uint32_t.
template <typename B, typename F>
B pba_float_to_bits(F p_value) {
	static_assert(sizeof(F) == sizeof(B), "same width");
	B bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

// The pba_as_ functions turn the raw bits of pba_load into the value a script receives. An
// unsigned narrow type widens with zeros, so the byte 0xFF reads as 255.
int64_t pba_as_u8(uint64_t p_bits) {
	return int64_t(uint8_t(p_bits));
}
// Passing through int8_t makes bit 7 the sign before widening: 0xFF reads as -1 and 0x80 as -128.
int64_t pba_as_s8(uint64_t p_bits) {
	return int64_t(int8_t(uint8_t(p_bits)));
}
int64_t pba_as_u16(uint64_t p_bits) {
	return int64_t(uint16_t(p_bits));
}
// Bit 15 is the sign here: 0xFFFE reads as -2, where pba_as_u16 gives 65534.
int64_t pba_as_s16(uint64_t p_bits) {
	return int64_t(int16_t(uint16_t(p_bits)));
}
// A signed 64-bit result holds the whole unsigned 32-bit range, so 0xFFFFFFFF reads as 4294967295
// and not as -1.
int64_t pba_as_u32(uint64_t p_bits) {
	return int64_t(uint32_t(p_bits));
}
int64_t pba_as_s32(uint64_t p_bits) {
	return int64_t(int32_t(uint32_t(p_bits)));
}
// Serves both decode_u64 and decode_s64, since the result type is signed 64-bit either way: an
// unsigned value above 9223372036854775807 comes out negative, and eight 0xFF bytes read as -1
// from both.
int64_t pba_as_64(uint64_t p_bits) {
	return int64_t(p_bits);
}
// The bits 0x3C00 read as 1.0. Widening the result to double is exact.
double pba_as_half(uint64_t p_bits) {
	return double(Math::half_bits_to_float(uint16_t(p_bits)));
}
// The bits 0x3F800000 read as 1.0. The cast to uint32_t loses nothing, because pba_load filled
// only the low four bytes.
double pba_as_float(uint64_t p_bits) {
	return double(pba_bits_to_float<float>(uint32_t(p_bits)));
}
double pba_as_double(uint64_t p_bits) {
	return pba_bits_to_float<double>(p_bits);
}

// One conversion is enough for all the integer encoders: -2 becomes 0xFFFFFFFFFFFFFFFE, and
// pba_store keeps as many low bytes as the width asks for. The signed and unsigned encoders of one
// width therefore write identical bytes.
uint64_t pba_from_int(int64_t p_value) {
	return uint64_t(p_value);
}
// Rounded to binary32 first, then truncated to binary16.
uint64_t pba_from_half(double p_value) {
	return Math::float_to_half_bits(float(p_value));
}
// The cast to float loses precision before the bits are taken: 0.1 is stored as the nearest 32-bit
// float and reads back as about 0.100000001.
uint64_t pba_from_float(double p_value) {
	return pba_float_to_bits<uint32_t>(float(p_value));
}
// No rounding happens here, so decode_double at the same offset gives back the value that was
// stored.
uint64_t pba_from_double(double p_value) {
	return pba_float_to_bits<uint64_t>(p_value);
}

// The condition texts are what scripts see in the reports, hence one function per width.
#define VEXON_PBA_DECODER(m_name, m_type, m_width, m_convert, m_condition)                             \
	m_type func_PackedByteArray_decode_##m_name(const PackedByteArray &p_instance, int64_t p_offset) { \
		const int64_t size = p_instance.size();                                                        \
		ERR_FAIL_COND_V(m_condition, 0);                                                               \
		return m_convert(pba_load(p_instance, p_offset, m_width));                                     \
	}

// The condition is expanded inside the body and refers to `size` and `p_offset` by name, so
// renaming either breaks every use below and changes the report text. It runs before pba_store, so
// a refused write changes no byte and does not detach a shared buffer. With 10 bytes and width 4
// the last accepted offset is 6; with 3 bytes the bound is -1 and no offset passes.
#define VEXON_PBA_ENCODER(m_name, m_type, m_width, m_convert, m_condition)                                     \
	void func_PackedByteArray_encode_##m_name(PackedByteArray &p_instance, int64_t p_offset, m_type p_value) { \
		const int64_t size = p_instance.size();                                                                \
		ERR_FAIL_COND(m_condition);                                                                            \
		pba_store(p_instance, p_offset, m_width, m_convert(p_value));                                          \
	}

// The formatter would read the conditions as template brackets.
// clang-format off
VEXON_PBA_DECODER(u8, int64_t, 1, pba_as_u8, p_offset < 0 || p_offset > int64_t(size) - 1)
VEXON_PBA_DECODER(s8, int64_t, 1, pba_as_s8, p_offset < 0 || p_offset > int64_t(size) - 1)
VEXON_PBA_DECODER(u16, int64_t, 2, pba_as_u16, p_offset < 0 || p_offset > (int64_t(size) - 2))
VEXON_PBA_DECODER(s16, int64_t, 2, pba_as_s16, p_offset < 0 || p_offset > (int64_t(size) - 2))
VEXON_PBA_DECODER(u32, int64_t, 4, pba_as_u32, p_offset < 0 || p_offset > (int64_t(size) - 4))
VEXON_PBA_DECODER(s32, int64_t, 4, pba_as_s32, p_offset < 0 || p_offset > (int64_t(size) - 4))
VEXON_PBA_DECODER(u64, int64_t, 8, pba_as_64, p_offset < 0 || p_offset > (int64_t(size) - 8))
VEXON_PBA_DECODER(s64, int64_t, 8, pba_as_64, p_offset < 0 || p_offset > (int64_t(size) - 8))
VEXON_PBA_DECODER(half, double, 2, pba_as_half, p_offset < 0 || p_offset > (int64_t(size) - 2))
VEXON_PBA_DECODER(float, double, 4, pba_as_float, p_offset < 0 || p_offset > (int64_t(size) - 4))
VEXON_PBA_DECODER(double, double, 8, pba_as_double, p_offset < 0 || p_offset > (int64_t(size) - 8))

VEXON_PBA_ENCODER(u8, int64_t, 1, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 1)
VEXON_PBA_ENCODER(s8, int64_t, 1, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 1)
VEXON_PBA_ENCODER(u16, int64_t, 2, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 2)
VEXON_PBA_ENCODER(s16, int64_t, 2, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 2)
VEXON_PBA_ENCODER(u32, int64_t, 4, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 4)
VEXON_PBA_ENCODER(s32, int64_t, 4, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 4)
VEXON_PBA_ENCODER(u64, int64_t, 8, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 8)
VEXON_PBA_ENCODER(s64, int64_t, 8, pba_from_int, p_offset < 0 || p_offset > int64_t(size) - 8)
VEXON_PBA_ENCODER(half, double, 2, pba_from_half, p_offset < 0 || p_offset > int64_t(size) - 2)
VEXON_PBA_ENCODER(float, double, 4, pba_from_float, p_offset < 0 || p_offset > int64_t(size) - 4)
VEXON_PBA_ENCODER(double, double, 8, pba_from_double, p_offset < 0 || p_offset > int64_t(size) - 8)
// clang-format on

#undef VEXON_PBA_DECODER
#undef VEXON_PBA_ENCODER

// ---------------------------------------------------------------------------------------
// Binary Variants
// ---------------------------------------------------------------------------------------

// Decodes the Variant at a non-negative offset. At or past the end the decoder is given no
// bytes (and refuses them); the pointer handed over never lies beyond the end.
Error pba_decode_at(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects, Variant &r_value, int32_t *r_length) {
	const int64_t size = p_instance.size();
	// With 10 bytes, offset 6 leaves 4 bytes to decode, while offset 25 is pulled back to 10 and
	// leaves none. MIN does nothing for a negative offset, so callers must have refused those.
	const int64_t from = MIN(p_offset, size);
	const int64_t available = size - from;
	// Must precede the narrowing to int32_t in the decoder call. The limit is on the bytes after
	// the offset, not on the array, so a larger array can still be decoded near its end.
	ERR_FAIL_COND_V_MSG(available > INT32_MAX, ERR_INVALID_PARAMETER, "Cannot decode a Variant from more than 2147483647 bytes.");
	const uint8_t *bytes = available > 0 ? p_instance.ptr() + from : nullptr;
	return PackedByteArrayCodecs::decode_variant(r_value, bytes, int32_t(available), r_length, p_allow_objects, 0);
}

// Performs a full decode and discards the value, so asking first and then calling decode_var does
// the work twice.
bool func_PackedByteArray_has_encoded_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	// Stopped here because pba_decode_at would otherwise form a pointer before the start of the
	// buffer.
	ERR_FAIL_COND_V(p_offset < 0, false);
	Variant value;
	return pba_decode_at(p_instance, p_offset, p_allow_objects, value, nullptr) == OK;
}

Variant func_PackedByteArray_decode_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, Variant());
	Variant value;
	// Failure yields a fresh null, dropping whatever the decoder may have left in `value`. An
	// encoded null gives the same result; has_encoded_var tells the two apart.
	if (pba_decode_at(p_instance, p_offset, p_allow_objects, value, nullptr) != OK) {
		return Variant();
	}
	return value;
}

int64_t func_PackedByteArray_decode_var_size(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, 0);
	Variant value;
	int32_t length = 0;
	// The value is decoded only to obtain the length that the decoder reports. A failed decode
	// gives 0 even if `length` had been set by then.
	if (pba_decode_at(p_instance, p_offset, p_allow_objects, value, &length) != OK) {
		return 0;
	}
	return length;
}

// Writes only when the whole encoding fits; the array never grows.
int64_t func_PackedByteArray_encode_var(PackedByteArray &p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	// Every failure of this method returns -1. Only a negative offset is reported by this body; an
	// encoding that does not fit returns -1 without a report from here.
	ERR_FAIL_COND_V(p_offset < 0, -1);
	int32_t length = 0;
	// The first pass has no destination and only measures. A negative length is refused because
	// subtracting it below would raise the bound past the end of the array. Both passes must
	// receive the same p_allow_objects, or the measured length may not match what is written.
	if (PackedByteArrayCodecs::encode_variant(p_value, nullptr, length, p_allow_objects, 0) != OK || length < 0) {
		return -1;
	}
	// Subtracting keeps a huge offset from overflowing a sum. With 16 bytes and an encoding of 12,
	// offsets 0 to 4 pass; an encoding of 20 makes the bound -4 and refuses every offset.
	if (p_offset > p_instance.size() - int64_t(length)) {
		return -1;
	}
	// Taken only after the fit is known, so a refused call leaves a shared buffer shared.
	uint8_t *w = p_instance.ptrw();
	// The encoder takes the length by reference and may overwrite it. A separate variable keeps
	// the measured length for the return value.
	int32_t written = length;
	if (PackedByteArrayCodecs::encode_variant(p_value, w + p_offset, written, p_allow_objects, 0) != OK) {
		return -1;
	}
	return length;
}

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

// Latin-1 up to the first zero byte.
String pba_get_string_from_ascii(const PackedByteArray &p_instance) {
	String text;
	const int64_t size = p_instance.size();
	// memchr needs a valid pointer even for a zero count, so an empty array must not reach it.
	if (size == 0) {
		return text;
	}
	const uint8_t *r = p_instance.ptr();
	const void *zero = memchr(r, 0, size_t(size));
	// The search is bounded by the size, so the array needs no terminator. The bytes 41 42 00 43
	// (hexadecimal) give length 2 and the text "AB"; without a zero the whole array is taken.
	const int64_t length = zero != nullptr ? int64_t(static_cast<const uint8_t *>(zero) - r) : size;
	text.copy_from_latin1_span(reinterpret_cast<const char *>(r), length);
	return text;
}

String pba_get_string_from_utf8(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	// The byte count is passed explicitly, so the array does not have to end in a zero byte.
	return String::utf8(reinterpret_cast<const char *>(p_instance.ptr()), p_instance.size());
}

// Whole 16-bit units in the machine's order (little-endian on every target); a last odd
// byte is ignored.
String pba_get_string_from_utf16(const PackedByteArray &p_instance) {
	// Integer division drops the odd byte: 7 bytes make 3 units, and a single byte makes none and
	// returns the empty text.
	const int64_t units = p_instance.size() / 2;
	if (units == 0) {
		return String();
	}
	// The bytes are copied into a char16_t buffer instead of being read in place through a cast
	// pointer, which would break the aliasing rules.
	Vector<char16_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(units) != OK, String());
	// The count comes from `units` and not from the array's size: for 7 bytes it copies 6, and
	// copying 7 would run past the buffer.
	memcpy(buffer.ptrw(), p_instance.ptr(), size_t(units) * sizeof(char16_t));
	return String::utf16(buffer.ptr(), units);
}

// Whole 32-bit units up to the first zero unit, each checked as a code point.
String pba_get_string_from_utf32(const PackedByteArray &p_instance) {
	// Up to three trailing bytes are ignored: 11 bytes make 2 units.
	const int64_t units = p_instance.size() / 4;
	String text;
	if (units == 0) {
		return text;
	}
	Vector<char32_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(units) != OK, text);
	memcpy(buffer.ptrw(), p_instance.ptr(), size_t(units) * sizeof(char32_t));
	int64_t length = 0;
	// The bound is tested first, so an array without a zero unit is never read past its end. The
	// units 0x41, 0, 0x42 stop at length 1.
	while (length < units && buffer[length] != 0) {
		length++;
	}
	text.copy_from_char32_array(buffer.ptr(), length);
	return text;
}

String pba_hex_encode(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	if (size == 0) {
		return String();
	}
	// The encoder is given the size as an int, so this check has to stand before that narrowing.
	ERR_FAIL_COND_V_MSG(size > INT32_MAX, String(), "Cannot hex-encode more than 2147483647 bytes.");
	return String::hex_encode_buffer(p_instance.ptr(), int(size));
}

// ---------------------------------------------------------------------------------------
// Reinterpretation
// ---------------------------------------------------------------------------------------

template <typename T>
T pba_copy_into(const PackedByteArray &p_instance, T &r_dest) {
	// Copies every source byte, so r_dest must already hold exactly that many. Callers ensure it
	// by refusing partial elements and resizing first: 10 bytes into two 32-bit elements would
	// overrun by 2. Elements take the machine's byte order, unlike the single-value decoders,
	// which assemble little-endian explicitly.
	memcpy(r_dest.ptrw(), p_instance.ptr(), size_t(p_instance.size()));
	return r_dest;
}

PackedInt32Array func_PackedByteArray_decode_s32_array(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	PackedInt32Array dest;
	if (size == 0) {
		return dest;
	}
	// 12 bytes become 3 elements, while 10 bytes are reported and give an empty array. No partial
	// element is ever dropped silently.
	ERR_FAIL_COND_V_MSG(size % sizeof(int32_t), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
	dest.resize(size / int64_t(sizeof(int32_t)));
	// The size is at least 4 here, so an empty array can only mean that the resize failed. Copying
	// into it would write through an invalid pointer.
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return pba_copy_into(p_instance, dest);
}

PackedInt64Array func_PackedByteArray_decode_s64_array(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	PackedInt64Array dest;
	if (size == 0) {
		return dest;
	}
	// Stricter than the 32-bit form: 12 bytes convert to three 32-bit integers but are refused
	// here, while 24 bytes give 3 elements.
	ERR_FAIL_COND_V_MSG(size % sizeof(int64_t), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
	dest.resize(size / int64_t(sizeof(int64_t)));
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return pba_copy_into(p_instance, dest);
}

PackedFloat32Array func_PackedByteArray_decode_float_array(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	PackedFloat32Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(float), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
	dest.resize(size / int64_t(sizeof(float)));
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	// The bit patterns are copied, with no numeric conversion: on a little-endian machine the
	// bytes 00 00 80 3F become 1.0.
	return pba_copy_into(p_instance, dest);
}

PackedFloat64Array func_PackedByteArray_decode_double_array(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	PackedFloat64Array dest;
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(double), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
	dest.resize(size / int64_t(sizeof(double)));
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	// The bytes must have been doubles to begin with. Two 32-bit floats also fill 8 bytes, but
	// would read as one unrelated double and not as two widened values.
	return pba_copy_into(p_instance, dest);
}

// ---------------------------------------------------------------------------------------
// Compression
// ---------------------------------------------------------------------------------------

PackedByteArray func_PackedByteArray_compress(const PackedByteArray &p_instance, int32_t p_mode) {
	PackedByteArray compressed;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return compressed;
	}
	ERR_FAIL_COND_V_MSG(size > INT32_MAX, compressed, "Cannot compress more than 2147483647 bytes.");
	// The final length is unknown until the compressor has run, so room for its worst case in this
	// mode is reserved first and trimmed afterwards.
	const int32_t bound = PackedByteArrayCodecs::get_max_compressed_size(int32_t(size), p_mode);
	// A bound of zero or less leaves no room to compress into and ends in an empty result, as does
	// a failed allocation.
	if (bound <= 0 || compressed.resize(bound) != OK) {
		return PackedByteArray();
	}
	const int32_t length = PackedByteArrayCodecs::compress(compressed.ptrw(), p_instance.ptr(), int32_t(size), p_mode);
	// Trims the buffer to what was produced: with a bound of 120 and 90 bytes written, 90 remain.
	// A negative length signals failure and empties the array. MIN stops a length above the bound
	// from growing the array and exposing bytes nobody wrote.
	compressed.resize(length >= 0 ? MIN(int64_t(length), int64_t(bound)) : 0);
	return compressed;
}

PackedByteArray func_PackedByteArray_decompress(const PackedByteArray &p_instance, int64_t p_buffer_size, int32_t p_mode) {
	PackedByteArray decompressed;
	const int64_t size = p_instance.size();
	// The script supplies the output size, as nothing here derives it from the compressed data. An
	// empty input is reported too, whereas compress turns empty input into an empty result
	// quietly.
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	if (size == 0) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	ERR_FAIL_COND_V_MSG(p_buffer_size > INT32_MAX, decompressed, "Decompression buffer size must not exceed 2147483647 bytes.");
	ERR_FAIL_COND_V_MSG(size > INT32_MAX, decompressed, "Cannot decompress more than 2147483647 bytes.");
	if (decompressed.resize(p_buffer_size) != OK) {
		return PackedByteArray();
	}
	const int32_t length = PackedByteArrayCodecs::decompress(decompressed.ptrw(), int32_t(p_buffer_size), p_instance.ptr(), int32_t(size), p_mode);
	// p_buffer_size is a capacity, not a promise: asking for 100 and producing 60 returns 60
	// bytes. A negative length becomes an empty array, so the unfilled buffer never reaches the
	// script.
	decompressed.resize(length >= 0 ? MIN(int64_t(length), p_buffer_size) : 0);
	return decompressed;
}

// A negative maximum is no limit.
PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray &p_instance, int64_t p_max_output_size, int32_t p_mode) {
	PackedByteArray decompressed;
	const int64_t size = p_instance.size();
	ERR_FAIL_COND_V_MSG(p_max_output_size > INT32_MAX, decompressed, "Decompression output limit must not exceed 2147483647 bytes.");
	ERR_FAIL_COND_V_MSG(size > INT32_MAX, decompressed, "Cannot decompress more than 2147483647 bytes.");
	// Each negative limit becomes exactly -1 before narrowing. A plain cast would keep only the
	// low 32 bits and turn -4294967295 into a limit of 1.
	const int32_t max_output = p_max_output_size < 0 ? -1 : int32_t(p_max_output_size);
	// The codec receives the array itself and sizes it, since the output length is not known
	// beforehand.
	if (PackedByteArrayCodecs::decompress_dynamic(&decompressed, max_output, p_instance.ptr(), int32_t(size), p_mode) != OK) {
		// Drops any output produced before the failure, so a script never mistakes a partial
		// result for a complete one.
		decompressed.clear();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

using ByteArrayBase = BuiltinBaseValue<PackedByteArray>;

// Binds a body that takes the array as const. The array is the body's first parameter, and the
// script's arguments are the ones after it.
template <auto F>
void bind_byte_reader(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinMethod<ByteArrayBase, F>>(p_name, Vector<String>(), p_defaults);
}

// Binds a body that takes the array by mutable reference and changes it, which is why its method
// kind differs from the reader's. A new encode method belongs here.
template <auto F>
void bind_byte_writer(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinMethodBody<ByteArrayBase, decltype(F), F, 0>>(p_name, Vector<String>(), p_defaults);
}

// Holds a single default, which stands for the last parameter: the compression mode or
// p_allow_objects. Earlier parameters, such as the buffer size of decompress, must be given by the
// script.
Vector<Variant> pba_default(const Variant &p_value) {
	Vector<Variant> values;
	values.push_back(p_value);
	return values;
}

} // namespace

void variant_call_internal::register_packed_byte_array_codec_methods() {
	bind_byte_reader<&pba_get_string_from_ascii>("get_string_from_ascii");
	bind_byte_reader<&pba_get_string_from_utf8>("get_string_from_utf8");
	bind_byte_reader<&pba_get_string_from_utf16>("get_string_from_utf16");
	bind_byte_reader<&pba_get_string_from_utf32>("get_string_from_utf32");
	// Wide characters are 16 bits on the target: the very entries of the UTF-16 reader.
	bind_byte_reader<&pba_get_string_from_utf16>("get_string_from_wchar");
	bind_byte_reader<&pba_hex_encode>("hex_encode");
	bind_byte_reader<&func_PackedByteArray_compress>("compress", pba_default(0));
	bind_byte_reader<&func_PackedByteArray_decompress>("decompress", pba_default(0));
	bind_byte_reader<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", pba_default(0));

	// These bodies are generated by VEXON_PBA_DECODER, so searching for a full name such as
	// func_PackedByteArray_decode_u8 finds no definition; the name is pasted together from the
	// macro's first argument.
	bind_byte_reader<&func_PackedByteArray_decode_u8>("decode_u8");
	bind_byte_reader<&func_PackedByteArray_decode_s8>("decode_s8");
	bind_byte_reader<&func_PackedByteArray_decode_u16>("decode_u16");
	bind_byte_reader<&func_PackedByteArray_decode_s16>("decode_s16");
	bind_byte_reader<&func_PackedByteArray_decode_u32>("decode_u32");
	bind_byte_reader<&func_PackedByteArray_decode_s32>("decode_s32");
	bind_byte_reader<&func_PackedByteArray_decode_u64>("decode_u64");
	bind_byte_reader<&func_PackedByteArray_decode_s64>("decode_s64");
	bind_byte_reader<&func_PackedByteArray_decode_half>("decode_half");
	bind_byte_reader<&func_PackedByteArray_decode_float>("decode_float");
	bind_byte_reader<&func_PackedByteArray_decode_double>("decode_double");

	// Objects are neither decoded nor, in encode_var below, encoded unless the script passes true.
	// Changing this default would change what existing calls accept.
	bind_byte_reader<&func_PackedByteArray_has_encoded_var>("has_encoded_var", pba_default(false));
	bind_byte_reader<&func_PackedByteArray_decode_var>("decode_var", pba_default(false));
	bind_byte_reader<&func_PackedByteArray_decode_var_size>("decode_var_size", pba_default(false));

	// The script names differ from the bodies' names here: to_int32_array runs decode_s32_array,
	// and the float forms follow the same pattern.
	bind_byte_reader<&func_PackedByteArray_decode_s32_array>("to_int32_array");
	bind_byte_reader<&func_PackedByteArray_decode_s64_array>("to_int64_array");
	bind_byte_reader<&func_PackedByteArray_decode_float_array>("to_float32_array");
	bind_byte_reader<&func_PackedByteArray_decode_double_array>("to_float64_array");

	bind_byte_writer<&func_PackedByteArray_encode_u8>("encode_u8");
	bind_byte_writer<&func_PackedByteArray_encode_s8>("encode_s8");
	bind_byte_writer<&func_PackedByteArray_encode_u16>("encode_u16");
	bind_byte_writer<&func_PackedByteArray_encode_s16>("encode_s16");
	bind_byte_writer<&func_PackedByteArray_encode_u32>("encode_u32");
	bind_byte_writer<&func_PackedByteArray_encode_s32>("encode_s32");
	bind_byte_writer<&func_PackedByteArray_encode_u64>("encode_u64");
	bind_byte_writer<&func_PackedByteArray_encode_s64>("encode_s64");
	bind_byte_writer<&func_PackedByteArray_encode_half>("encode_half");
	bind_byte_writer<&func_PackedByteArray_encode_float>("encode_float");
	bind_byte_writer<&func_PackedByteArray_encode_double>("encode_double");
	// Unlike the fixed-width encoders, which return nothing, this one returns the number of bytes
	// written or -1, so a script can advance its offset by the result after checking it.
	bind_byte_writer<&func_PackedByteArray_encode_var>("encode_var", pba_default(false));
}
