// The slots of PackedByteArray's codecs (see the header): plain function pointers, empty
// until the encoding and the compressors install themselves.

#include "core/variant/variant_call_codec.h"

#include "core/os/error_macros.h"
#include "core/templates/vector.h"

namespace {

// Null is a constant initializer, so the slots are empty before any dynamic initialization runs,
// and a codec installed that early is not wiped out afterwards.
PackedByteArrayCodecs::DecodeVariant codec_slot_decode = nullptr;
PackedByteArrayCodecs::EncodeVariant codec_slot_encode = nullptr;
PackedByteArrayCodecs::GetMaxCompressedSize codec_slot_max_size = nullptr;
PackedByteArrayCodecs::Compress codec_slot_compress = nullptr;
PackedByteArrayCodecs::Decompress codec_slot_decompress = nullptr;
PackedByteArrayCodecs::DecompressDynamic codec_slot_decompress_dynamic = nullptr;

} // namespace

// Both slots are overwritten on each call. Passing null for the encoder to replace only the
// decoder would switch encoding off.
void PackedByteArrayCodecs::install_variant_codec(DecodeVariant p_decode, EncodeVariant p_encode) {
	codec_slot_decode = p_decode;
	codec_slot_encode = p_encode;
}

// Replaces all four slots together; each wrapper tests only its own, so a null
// p_decompress_dynamic leaves the other three services working.
void PackedByteArrayCodecs::install_compressor(GetMaxCompressedSize p_max_size, Compress p_compress, Decompress p_decompress, DecompressDynamic p_decompress_dynamic) {
	codec_slot_max_size = p_max_size;
	codec_slot_compress = p_compress;
	codec_slot_decompress = p_decompress;
	codec_slot_decompress_dynamic = p_decompress_dynamic;
}

Error PackedByteArrayCodecs::decode_variant(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t p_depth) {
	// On this failure r_variant and r_len stay untouched, so callers must check the Error before
	// reading either.
	ERR_FAIL_NULL_V_MSG(codec_slot_decode, ERR_UNAVAILABLE, "The binary Variant decoder is not installed.");
	return codec_slot_decode(r_variant, p_buffer, p_len, r_len, p_allow_objects, p_depth);
}

Error PackedByteArrayCodecs::encode_variant(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t p_depth) {
	// r_len is left as it was here, so a caller that measures first must check the Error before
	// sizing a buffer by it.
	ERR_FAIL_NULL_V_MSG(codec_slot_encode, ERR_UNAVAILABLE, "The binary Variant encoder is not installed.");
	return codec_slot_encode(p_variant, r_buffer, r_len, p_full_objects, p_depth);
}

int32_t PackedByteArrayCodecs::get_max_compressed_size(int32_t p_src_size, int32_t p_mode) {
	// The failure is -1, not a size: test the sign before allocating.
	ERR_FAIL_NULL_V_MSG(codec_slot_max_size, -1, "No compressor is installed.");
	return codec_slot_max_size(p_src_size, p_mode);
}

int32_t PackedByteArrayCodecs::compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	// No destination size is passed, so p_dst must hold get_max_compressed_size() bytes for the
	// same p_src_size and p_mode.
	ERR_FAIL_NULL_V_MSG(codec_slot_compress, -1, "No compressor is installed.");
	return codec_slot_compress(p_dst, p_src, p_src_size, p_mode);
}

int32_t PackedByteArrayCodecs::decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	ERR_FAIL_NULL_V_MSG(codec_slot_decompress, -1, "No decompressor is installed.");
	return codec_slot_decompress(p_dst, p_dst_max_size, p_src, p_src_size, p_mode);
}

Error PackedByteArrayCodecs::decompress_dynamic(PackedByteArray *p_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	// Returns an Error rather than a length, since the vector carries its own size. With an empty
	// slot p_dst is not touched.
	ERR_FAIL_NULL_V_MSG(codec_slot_decompress_dynamic, ERR_UNAVAILABLE, "No decompressor is installed.");
	return codec_slot_decompress_dynamic(p_dst, p_max_dst_size, p_src, p_src_size, p_mode);
}
