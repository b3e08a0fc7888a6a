// The value services of the containers: type defaults, duplication of one value and the
// strict conversion table with its constructions.

#include "core/variant/container_values.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/variant_internal.h"

Variant container_type_default(Variant::Type p_type) {
	switch (p_type) {
		case Variant::BOOL:
			return Variant(false);
		case Variant::INT:
			return Variant(int64_t(0));
		case Variant::FLOAT:
			return Variant(0.0);
		case Variant::STRING:
			return Variant(String());
		case Variant::VECTOR2:
			return Variant(Vector2());
		case Variant::VECTOR2I:
			return Variant(Vector2i());
		case Variant::RECT2:
			return Variant(Rect2());
		case Variant::RECT2I:
			return Variant(Rect2i());
		case Variant::VECTOR3:
			return Variant(Vector3());
		case Variant::VECTOR3I:
			return Variant(Vector3i());
		case Variant::TRANSFORM2D:
			return Variant(Transform2D());
		case Variant::VECTOR4:
			return Variant(Vector4());
		case Variant::VECTOR4I:
			return Variant(Vector4i());
		case Variant::PLANE:
			return Variant(Plane());
		case Variant::QUATERNION:
			// The all-zero payload, not the identity rotation.
			return Variant(Quaternion(0, 0, 0, 0));
		case Variant::AABB:
			return Variant(AABB());
		case Variant::BASIS:
			return Variant(Basis());
		case Variant::TRANSFORM3D:
			return Variant(Transform3D());
		case Variant::PROJECTION:
			return Variant(Projection());
		case Variant::COLOR:
			return Variant(Color(0, 0, 0, 1));
		case Variant::STRING_NAME:
			return Variant(StringName());
		case Variant::NODE_PATH:
			return Variant(NodePath());
		case Variant::RID:
			return Variant(::RID());
		case Variant::OBJECT:
			return Variant(static_cast<const Object *>(nullptr));
		case Variant::CALLABLE:
			return Variant(Callable());
		case Variant::SIGNAL:
			return Variant(Signal());
		case Variant::DICTIONARY:
			return Variant(Dictionary());
		case Variant::ARRAY:
			return Variant(Array());
		case Variant::PACKED_BYTE_ARRAY:
			return Variant(PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return Variant(PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return Variant(PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return Variant(PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant(PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return Variant(PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant(PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return Variant(PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant(PackedVector4Array());
		default:
			return Variant();
	}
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

bool container_can_convert_strict(Variant::Type p_from, Variant::Type p_to) {
	if (p_from == p_to || p_to == Variant::NIL) {
		return true;
	}
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT;
	}
	const auto is_packed = [](Variant::Type p_type) {
		return p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
	};
	const auto either = [p_from](Variant::Type p_a, Variant::Type p_b) {
		return p_from == p_a || p_from == p_b;
	};
	switch (p_to) {
		case Variant::BOOL:
			return either(Variant::INT, Variant::FLOAT);
		case Variant::INT:
			return either(Variant::BOOL, Variant::FLOAT);
		case Variant::FLOAT:
			return either(Variant::BOOL, Variant::INT);
		case Variant::STRING:
			return either(Variant::NODE_PATH, Variant::STRING_NAME);
		case Variant::VECTOR2:
			return p_from == Variant::VECTOR2I;
		case Variant::VECTOR2I:
			return p_from == Variant::VECTOR2;
		case Variant::RECT2:
			return p_from == Variant::RECT2I;
		case Variant::RECT2I:
			return p_from == Variant::RECT2;
		case Variant::VECTOR3:
			return p_from == Variant::VECTOR3I;
		case Variant::VECTOR3I:
			return p_from == Variant::VECTOR3;
		case Variant::TRANSFORM2D:
			return p_from == Variant::TRANSFORM3D;
		case Variant::VECTOR4:
			return p_from == Variant::VECTOR4I;
		case Variant::VECTOR4I:
			return p_from == Variant::VECTOR4;
		case Variant::QUATERNION:
			return p_from == Variant::BASIS;
		case Variant::BASIS:
			return p_from == Variant::QUATERNION;
		case Variant::TRANSFORM3D:
			return either(Variant::TRANSFORM2D, Variant::QUATERNION) || either(Variant::BASIS, Variant::PROJECTION);
		case Variant::PROJECTION:
			return p_from == Variant::TRANSFORM3D;
		case Variant::COLOR:
			return either(Variant::STRING, Variant::INT);
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return p_from == Variant::STRING;
		case Variant::RID:
			return p_from == Variant::OBJECT;
		case Variant::ARRAY:
			return is_packed(p_from);
		default:
			return is_packed(p_to) && p_from == Variant::ARRAY;
	}
}

namespace {

// The Transform3D of a value that converts to one: the basis's rotation for a quaternion,
// the 2D axes in the XY plane for a Transform2D.
Transform3D to_transform3d(const Variant &p_from) {
	switch (p_from.get_type()) {
		case Variant::TRANSFORM3D:
			return *VariantInternal::get_transform3d(&p_from);
		case Variant::BASIS:
			return Transform3D(*VariantInternal::get_basis(&p_from));
		case Variant::QUATERNION:
			return Transform3D(Basis(*VariantInternal::get_quaternion(&p_from)));
		case Variant::PROJECTION:
			return static_cast<Transform3D>(*VariantInternal::get_projection(&p_from));
		case Variant::TRANSFORM2D: {
			const Transform2D &t = *VariantInternal::get_transform2d(&p_from);
			return Transform3D(t.columns[0].x, t.columns[1].x, 0, t.columns[0].y, t.columns[1].y, 0, 0, 0, 1, t.columns[2].x, t.columns[2].y, 0);
		}
		default:
			return Transform3D();
	}
}

// A packed array as an Array of Variants of the elements' own types.
template <typename T>
Variant packed_to_array(const Variant &p_from) {
	const Vector<T> &packed = *VariantInternal::get_packed_array<T>(&p_from);
	Array array;
	array.resize(int32_t(packed.size()));
	for (int32_t i = 0; i < array.size(); i++) {
		array[i] = Variant(packed[i]);
	}
	return Variant(array);
}

} // namespace

void container_construct(Variant::Type p_type, const Variant &p_from, Variant &r_value, Callable::CallError &r_error) {
	r_error = Callable::CallError();
	r_value = Variant();
	const Variant::Type from = p_from.get_type();
	if (from == p_type) {
		r_value = p_from;
		return;
	}
	const Variant *v = &p_from;
	switch (p_type) {
		case Variant::BOOL:
			if (from == Variant::INT) {
				r_value = Variant(*VariantInternal::get_int(v) != 0);
				return;
			}
			if (from == Variant::FLOAT) {
				r_value = Variant(*VariantInternal::get_float(v) != 0.0);
				return;
			}
			break;
		case Variant::INT:
			if (from == Variant::BOOL) {
				r_value = Variant(int64_t(*VariantInternal::get_bool(v) ? 1 : 0));
				return;
			}
			if (from == Variant::FLOAT) {
				r_value = Variant(Math::float_to_int64(*VariantInternal::get_float(v)));
				return;
			}
			break;
		case Variant::FLOAT:
			if (from == Variant::BOOL) {
				r_value = Variant(*VariantInternal::get_bool(v) ? 1.0 : 0.0);
				return;
			}
			if (from == Variant::INT) {
				r_value = Variant(double(*VariantInternal::get_int(v)));
				return;
			}
			break;
		case Variant::STRING:
			if (from == Variant::STRING_NAME) {
				r_value = Variant(String(*VariantInternal::get_string_name(v)));
				return;
			}
			if (from == Variant::NODE_PATH) {
				r_value = Variant(String(*VariantInternal::get_node_path(v)));
				return;
			}
			break;
		case Variant::STRING_NAME:
			if (from == Variant::STRING) {
				r_value = Variant(StringName(*VariantInternal::get_string(v)));
				return;
			}
			break;
		case Variant::NODE_PATH:
			if (from == Variant::STRING) {
				r_value = Variant(NodePath(*VariantInternal::get_string(v)));
				return;
			}
			break;
		case Variant::VECTOR2:
			if (from == Variant::VECTOR2I) {
				r_value = Variant(Vector2(*VariantInternal::get_vector2i(v)));
				return;
			}
			break;
		case Variant::VECTOR2I:
			if (from == Variant::VECTOR2) {
				r_value = Variant(Vector2i(*VariantInternal::get_vector2(v)));
				return;
			}
			break;
		case Variant::RECT2:
			if (from == Variant::RECT2I) {
				r_value = Variant(Rect2(*VariantInternal::get_rect2i(v)));
				return;
			}
			break;
		case Variant::RECT2I:
			if (from == Variant::RECT2) {
				r_value = Variant(Rect2i(*VariantInternal::get_rect2(v)));
				return;
			}
			break;
		case Variant::VECTOR3:
			if (from == Variant::VECTOR3I) {
				r_value = Variant(Vector3(*VariantInternal::get_vector3i(v)));
				return;
			}
			break;
		case Variant::VECTOR3I:
			if (from == Variant::VECTOR3) {
				r_value = Variant(Vector3i(*VariantInternal::get_vector3(v)));
				return;
			}
			break;
		case Variant::VECTOR4:
			if (from == Variant::VECTOR4I) {
				r_value = Variant(Vector4(*VariantInternal::get_vector4i(v)));
				return;
			}
			break;
		case Variant::VECTOR4I:
			if (from == Variant::VECTOR4) {
				r_value = Variant(Vector4i(*VariantInternal::get_vector4(v)));
				return;
			}
			break;
		case Variant::TRANSFORM2D:
			if (from == Variant::TRANSFORM3D) {
				const Transform3D &t = *VariantInternal::get_transform3d(v);
				const Basis &b = t.basis;
				r_value = Variant(Transform2D(b.rows[0].x, b.rows[1].x, b.rows[0].y, b.rows[1].y, t.origin.x, t.origin.y));
				return;
			}
			break;
		case Variant::QUATERNION:
			if (from == Variant::BASIS) {
				r_value = Variant(VariantInternal::get_basis(v)->get_quaternion());
				return;
			}
			break;
		case Variant::BASIS:
			if (from == Variant::QUATERNION) {
				r_value = Variant(Basis(*VariantInternal::get_quaternion(v)));
				return;
			}
			break;
		case Variant::TRANSFORM3D:
			if (container_can_convert_strict(from, p_type)) {
				r_value = Variant(to_transform3d(p_from));
				return;
			}
			break;
		case Variant::PROJECTION:
			if (from == Variant::TRANSFORM3D) {
				r_value = Variant(Projection(*VariantInternal::get_transform3d(v)));
				return;
			}
			break;
		case Variant::COLOR:
			if (from == Variant::INT) {
				r_value = Variant(Color::hex(uint32_t(*VariantInternal::get_int(v))));
				return;
			}
			if (from == Variant::STRING) {
				const String &code = *VariantInternal::get_string(v);
				r_value = Variant(Color::html_is_valid(code) ? Color::html(code) : Color::named(code));
				return;
			}
			break;
		case Variant::ARRAY:
			switch (from) {
				case Variant::PACKED_BYTE_ARRAY:
					r_value = packed_to_array<uint8_t>(p_from);
					return;
				case Variant::PACKED_INT32_ARRAY:
					r_value = packed_to_array<int32_t>(p_from);
					return;
				case Variant::PACKED_INT64_ARRAY:
					r_value = packed_to_array<int64_t>(p_from);
					return;
				case Variant::PACKED_FLOAT32_ARRAY:
					r_value = packed_to_array<float>(p_from);
					return;
				case Variant::PACKED_FLOAT64_ARRAY:
					r_value = packed_to_array<double>(p_from);
					return;
				case Variant::PACKED_STRING_ARRAY:
					r_value = packed_to_array<String>(p_from);
					return;
				case Variant::PACKED_VECTOR2_ARRAY:
					r_value = packed_to_array<Vector2>(p_from);
					return;
				case Variant::PACKED_VECTOR3_ARRAY:
					r_value = packed_to_array<Vector3>(p_from);
					return;
				case Variant::PACKED_COLOR_ARRAY:
					r_value = packed_to_array<Color>(p_from);
					return;
				case Variant::PACKED_VECTOR4_ARRAY:
					r_value = packed_to_array<Vector4>(p_from);
					return;
				default:
					break;
			}
			break;
		default:
			// RID from an object and the packed arrays from an Array arrive with the Variant
			// conversions; until then they are refused as constructions.
			break;
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = p_type;
}
