#include "core/io/variant_encodings.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/variant/variant_call_codec.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility.h"

namespace {

// PackedByteArray's compressors speak plain integers for the mode; Compression's own
// switch answers an unknown one.
int32_t variant_codec_max_size(int32_t p_src_size, int32_t p_mode) {
	return Compression::get_max_compressed_buffer_size(p_src_size, Compression::Mode(p_mode));
}

int32_t variant_codec_compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	return Compression::compress(p_dst, p_src, p_src_size, Compression::Mode(p_mode));
}

int32_t variant_codec_decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	return Compression::decompress(p_dst, p_dst_max_size, p_src, p_src_size, Compression::Mode(p_mode));
}

Error variant_codec_decompress_dynamic(PackedByteArray *p_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t p_mode) {
	const int32_t status = Compression::decompress_dynamic(p_dst, p_max_dst_size, p_src, p_src_size, Compression::Mode(p_mode));
	return status == 0 ? OK : ERR_INVALID_DATA;
}

} // namespace

void install_variant_encodings() {
	VariantUtilityEncoding encoding;
	encoding.encode_variant = &encode_variant;
	encoding.decode_variant = &decode_variant;
	// The script-facing text forms: parsing refuses objects and resources, since the text
	// may come from a save file or the network.
	encoding.write_to_string = &VariantWriter::write_script_text;
	encoding.parse_string = &VariantParser::parse_script_text;
	variant_utility_internal::set_encoding(encoding);
	PackedByteArrayCodecs::install_variant_codec(&decode_variant, &encode_variant);
	PackedByteArrayCodecs::install_compressor(&variant_codec_max_size, &variant_codec_compress, &variant_codec_decompress, &variant_codec_decompress_dynamic);
}
