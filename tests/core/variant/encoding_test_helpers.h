#pragma once
// Tests of what the Variant layer does before the encodings are installed (and tests that
// install stand-ins) empty the slots for their scope and hand the start-up encodings back
// afterwards, so the tests after them see the engine as start-up leaves it.

#include "core/io/variant_encodings.h"
#include "core/variant/variant_call_codec.h"
#include "core/variant/variant_utility.h"

class WithoutVariantEncodings {
public:
	WithoutVariantEncodings() {
		variant_utility_internal::set_encoding(VariantUtilityEncoding());
		PackedByteArrayCodecs::install_variant_codec(nullptr, nullptr);
	}
	~WithoutVariantEncodings() { install_variant_encodings(); }
	WithoutVariantEncodings(const WithoutVariantEncodings &) = delete;
	WithoutVariantEncodings &operator=(const WithoutVariantEncodings &) = delete;
};
