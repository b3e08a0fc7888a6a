#include "core/io/variant_encodings.h"

#include "core/io/marshalls.h"
#include "core/variant/variant_call_codec.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility.h"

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
}
