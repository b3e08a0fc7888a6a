// The value services of the containers: type defaults and duplication of one value.

#include "core/variant/container_values.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

Variant container_type_default(Variant::Type p_type) {
	Variant value;
	if (p_type < 0 || p_type >= Variant::VARIANT_MAX) {
		return value;
	}
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	return value;
}

Variant container_duplicate_value(const Variant &p_value, bool p_deep, int p_recursion_count) {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY:
			return VariantInternal::get_dictionary(&p_value)->recursive_duplicate(p_deep, p_recursion_count);
		case Variant::ARRAY:
			return VariantInternal::get_array(&p_value)->recursive_duplicate(p_deep, p_recursion_count);
		// Copies of a packed-array Variant share its holder; a new holder is a new array
		// (its vector shares the buffer only until either side writes).
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(*VariantInternal::get_packed_array<uint8_t>(&p_value));
		case Variant::PACKED_INT32_ARRAY:
			return Variant(*VariantInternal::get_packed_array<int32_t>(&p_value));
		case Variant::PACKED_INT64_ARRAY:
			return Variant(*VariantInternal::get_packed_array<int64_t>(&p_value));
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(*VariantInternal::get_packed_array<float>(&p_value));
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(*VariantInternal::get_packed_array<double>(&p_value));
		case Variant::PACKED_STRING_ARRAY:
			return Variant(*VariantInternal::get_packed_array<String>(&p_value));
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector2>(&p_value));
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector3>(&p_value));
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Color>(&p_value));
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(*VariantInternal::get_packed_array<Vector4>(&p_value));
		default:
			return p_value;
	}
}
