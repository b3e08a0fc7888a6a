#pragma once
// The slots through which PackedByteArray's methods reach the binary Variant encoding and
// the compressors. Both live above Variant (core/io), so Variant cannot call them directly:
// their owners fill these slots at start-up (PackedByteArrayCodecs::install_variant_codec,
// install_compressor), and the methods call through the wrappers below. Until a slot is
// filled, its wrapper reports that the service is missing and fails (ERR_UNAVAILABLE, or a
// negative length), so a method gives its documented failure value instead of a result.
//
// Lengths cross the slots as 32-bit signed values, the width the encoder and the
// compressors work in; the methods refuse larger arrays and sizes before they get here.
//
// Threads: the slots are written at start-up (and by tests) before any method runs on
// another thread, and only read afterwards; no lock.

#include "core/os/error_list.h"
#include "core/templates/packed_arrays.h"

#include <cstdint>

class Variant;

struct PackedByteArrayCodecs {
	// Reads one Variant from p_len bytes (p_len 0 or less fails); r_len, when not null,
	// receives the bytes used. A whole object is refused (ERR_UNAUTHORIZED) unless
	// p_allow_objects.
	typedef Error (*DecodeVariant)(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t p_depth);
	// Writes one Variant into r_buffer, or only measures it when r_buffer is null; r_len
	// receives the length. Objects are written whole when p_full_objects.
	typedef Error (*EncodeVariant)(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t p_depth);
	// The compressors of the FileAccess compression modes: a bound on the compressed size,
	// compression into a buffer of that bound, decompression into a buffer of a given size
	// (both answering the length written, negative on failure) and decompression into a
	// vector that grows in steps up to p_max_dst_size (negative: no limit).
	typedef int32_t (*GetMaxCompressedSize)(int32_t p_src_size, int32_t p_mode);
	typedef int32_t (*Compress)(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);
	typedef int32_t (*Decompress)(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);
	typedef Error (*DecompressDynamic)(PackedByteArray *p_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);

	// Null empties a slot again.
	static void install_variant_codec(DecodeVariant p_decode, EncodeVariant p_encode);
	static void install_compressor(GetMaxCompressedSize p_max_size, Compress p_compress, Decompress p_decompress, DecompressDynamic p_decompress_dynamic);

	// The wrappers the methods call.
	static Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t p_depth);
	static Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t p_depth);
	static int32_t get_max_compressed_size(int32_t p_src_size, int32_t p_mode);
	static int32_t compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);
	static int32_t decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);
	static Error decompress_dynamic(PackedByteArray *p_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode);
};
