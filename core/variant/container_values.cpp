// The value services of the containers: type defaults, duplication of one value and the
// strict conversion table with its constructions.

#include "core/variant/container_values.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

Variant container_type_default(Variant::Type p_type) {
	// Any value of the type (a conversion from NIL never fails), then reset to its default.
	Variant value;
	Callable::CallError ce;
	container_construct(p_type, Variant(), value, ce);
	value.zero();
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

void container_construct(Variant::Type p_type, const Variant &p_from, Variant &r_value, Callable::CallError &r_error) {
	r_error = Callable::CallError();
	// The one-argument construction of the conversions that assign admits is the value's
	// conversion to that type.
	switch (p_type) {
		case Variant::BOOL:
			r_value = Variant(p_from.operator bool());
			return;
		case Variant::INT:
			r_value = Variant(p_from.operator int64_t());
			return;
		case Variant::FLOAT:
			r_value = Variant(p_from.operator double());
			return;
		case Variant::STRING:
			r_value = Variant(p_from.operator String());
			return;
		case Variant::VECTOR2:
			r_value = Variant(p_from.operator Vector2());
			return;
		case Variant::VECTOR2I:
			r_value = Variant(p_from.operator Vector2i());
			return;
		case Variant::RECT2:
			r_value = Variant(p_from.operator Rect2());
			return;
		case Variant::RECT2I:
			r_value = Variant(p_from.operator Rect2i());
			return;
		case Variant::VECTOR3:
			r_value = Variant(p_from.operator Vector3());
			return;
		case Variant::VECTOR3I:
			r_value = Variant(p_from.operator Vector3i());
			return;
		case Variant::TRANSFORM2D:
			r_value = Variant(p_from.operator Transform2D());
			return;
		case Variant::VECTOR4:
			r_value = Variant(p_from.operator Vector4());
			return;
		case Variant::VECTOR4I:
			r_value = Variant(p_from.operator Vector4i());
			return;
		case Variant::PLANE:
			r_value = Variant(p_from.operator Plane());
			return;
		case Variant::QUATERNION:
			r_value = Variant(p_from.operator Quaternion());
			return;
		case Variant::AABB:
			r_value = Variant(p_from.operator ::AABB());
			return;
		case Variant::BASIS:
			r_value = Variant(p_from.operator Basis());
			return;
		case Variant::TRANSFORM3D:
			r_value = Variant(p_from.operator Transform3D());
			return;
		case Variant::PROJECTION:
			r_value = Variant(p_from.operator Projection());
			return;
		case Variant::COLOR:
			r_value = Variant(p_from.operator Color());
			return;
		case Variant::STRING_NAME:
			r_value = Variant(p_from.operator StringName());
			return;
		case Variant::NODE_PATH:
			r_value = Variant(p_from.operator NodePath());
			return;
		case Variant::RID:
			r_value = Variant(p_from.operator ::RID());
			return;
		case Variant::OBJECT:
			if (p_from.get_type() == Variant::OBJECT || p_from.get_type() == Variant::NIL) {
				r_value = p_from.get_type() == Variant::OBJECT ? p_from : Variant(static_cast<const Object *>(nullptr));
				return;
			}
			break;
		case Variant::CALLABLE:
			r_value = Variant(p_from.operator Callable());
			return;
		case Variant::SIGNAL:
			r_value = Variant(p_from.operator Signal());
			return;
		case Variant::DICTIONARY:
			r_value = Variant(p_from.operator Dictionary());
			return;
		case Variant::ARRAY:
			r_value = Variant(p_from.operator Array());
			return;
		case Variant::PACKED_BYTE_ARRAY:
			r_value = Variant(p_from.operator PackedByteArray());
			return;
		case Variant::PACKED_INT32_ARRAY:
			r_value = Variant(p_from.operator PackedInt32Array());
			return;
		case Variant::PACKED_INT64_ARRAY:
			r_value = Variant(p_from.operator PackedInt64Array());
			return;
		case Variant::PACKED_FLOAT32_ARRAY:
			r_value = Variant(p_from.operator PackedFloat32Array());
			return;
		case Variant::PACKED_FLOAT64_ARRAY:
			r_value = Variant(p_from.operator PackedFloat64Array());
			return;
		case Variant::PACKED_STRING_ARRAY:
			r_value = Variant(p_from.operator PackedStringArray());
			return;
		case Variant::PACKED_VECTOR2_ARRAY:
			r_value = Variant(p_from.operator PackedVector2Array());
			return;
		case Variant::PACKED_VECTOR3_ARRAY:
			r_value = Variant(p_from.operator PackedVector3Array());
			return;
		case Variant::PACKED_COLOR_ARRAY:
			r_value = Variant(p_from.operator PackedColorArray());
			return;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_value = Variant(p_from.operator PackedVector4Array());
			return;
		default:
			break;
	}
	r_value = Variant();
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = p_type;
}
