// The raw-value view of a Variant for callers that hold values by type id rather than by
// C++ type (pointer-form evaluators handed out to native code, and their tests), and the
// in-place retyping the constructors build on.

#include "core/variant/variant_internal.h"

#include <cstring>

// Changes the type of a Variant in place and exposes its stored value as an untyped pointer chosen
// by the type id. Retyping drops the old value and installs a default one: owning types take
// theirs from new_owning_default, the others become zeroed bytes plus a type id. It does not
// convert, so a FLOAT 2.5 retyped to INT becomes 0, not 2. The pointer getters only read the type
// id, so a caller that wants to write a value through the pointer retypes first and then asks for
// it.
void VariantInternal::retype(Variant *v, Variant::Type p_type) {
	// This range test relies on the packed types being contiguous in the enum, from
	// PACKED_BYTE_ARRAY to PACKED_VECTOR4_ARRAY.
	const bool packed = p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
	// A matching type keeps its present value, so an INT 7 retyped to INT is still 7. Packed
	// arrays go on even when the type matches, and end up as a new empty array.
	if (v->type == p_type && !packed) {
		return;
	}
	DEV_ASSERT(p_type >= 0 && p_type < Variant::VARIANT_MAX);
	// Must come before the bytes are overwritten: they may hold the only reference to what the old
	// value owns.
	v->clear();
	// The owning types get a new value of their own (pooled block, holder, empty container);
	// the values in place only need their bytes and the type id.
	if (Variant::needs_deinit[p_type]) {
		*v = new_owning_default(p_type);
		// Leaving here matters, since the zeroing below would wipe the value just assigned.
		return;
	}
	memset(v->_data._mem, 0, sizeof(v->_data._mem));
	v->type = p_type;
}

// Has to cover each type that needs_deinit marks; one left out would reach the default branch and
// make retype leave a NIL behind.
Variant VariantInternal::new_owning_default(Variant::Type p_type) {
	switch (p_type) {
		case Variant::STRING:
			return Variant(String());
		case Variant::TRANSFORM2D:
			return Variant(Transform2D());
		case Variant::AABB:
			return Variant(::AABB());
		case Variant::BASIS:
			return Variant(Basis());
		case Variant::TRANSFORM3D:
			return Variant(Transform3D());
		case Variant::PROJECTION:
			return Variant(Projection());
		case Variant::STRING_NAME:
			return Variant(StringName());
		case Variant::NODE_PATH:
			return Variant(NodePath());
		case Variant::RID:
			return Variant(::RID());
		case Variant::OBJECT:
			// The cast selects the object constructor, giving a typed null object rather than a
			// NIL.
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

// The result must be read as the C++ type that matches the type id, and it points into storage
// held by the Variant, so retyping or destroying that Variant invalidates it.
const void *VariantInternal::get_opaque_pointer(const Variant *v) {
	switch (v->get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::BOOL:
			return get_bool(v);
		case Variant::INT:
			return get_int(v);
		case Variant::FLOAT:
			return get_float(v);
		case Variant::STRING:
			return get_string(v);
		case Variant::VECTOR2:
			return get_vector2(v);
		case Variant::VECTOR2I:
			return get_vector2i(v);
		case Variant::RECT2:
			return get_rect2(v);
		case Variant::RECT2I:
			return get_rect2i(v);
		case Variant::VECTOR3:
			return get_vector3(v);
		case Variant::VECTOR3I:
			return get_vector3i(v);
		case Variant::TRANSFORM2D:
			return get_transform2d(v);
		case Variant::VECTOR4:
			return get_vector4(v);
		case Variant::VECTOR4I:
			return get_vector4i(v);
		case Variant::PLANE:
			return get_plane(v);
		case Variant::QUATERNION:
			return get_quaternion(v);
		case Variant::AABB:
			return get_aabb(v);
		case Variant::BASIS:
			return get_basis(v);
		case Variant::TRANSFORM3D:
			return get_transform3d(v);
		case Variant::PROJECTION:
			return get_projection(v);
		case Variant::COLOR:
			return get_color(v);
		case Variant::STRING_NAME:
			return get_string_name(v);
		case Variant::NODE_PATH:
			return get_node_path(v);
		case Variant::RID:
			return get_rid(v);
		case Variant::OBJECT:
			// Gives the address of the object pointer, not the object itself, so a null object
			// still yields a non-null result.
			return &get_object_data(v)->obj;
		case Variant::CALLABLE:
			return get_callable(v);
		case Variant::SIGNAL:
			return get_signal(v);
		case Variant::DICTIONARY:
			return get_dictionary(v);
		case Variant::ARRAY:
			return get_array(v);
		case Variant::PACKED_BYTE_ARRAY:
			return get_packed_array<uint8_t>(v);
		case Variant::PACKED_INT32_ARRAY:
			return get_packed_array<int32_t>(v);
		case Variant::PACKED_INT64_ARRAY:
			return get_packed_array<int64_t>(v);
		case Variant::PACKED_FLOAT32_ARRAY:
			return get_packed_array<float>(v);
		case Variant::PACKED_FLOAT64_ARRAY:
			return get_packed_array<double>(v);
		case Variant::PACKED_STRING_ARRAY:
			return get_packed_array<String>(v);
		case Variant::PACKED_VECTOR2_ARRAY:
			return get_packed_array<Vector2>(v);
		case Variant::PACKED_VECTOR3_ARRAY:
			return get_packed_array<Vector3>(v);
		case Variant::PACKED_COLOR_ARRAY:
			return get_packed_array<Color>(v);
		case Variant::PACKED_VECTOR4_ARRAY:
			return get_packed_array<Vector4>(v);
		// Listed in place of a default branch, so compilers can warn when a new type has no case.
		case Variant::VARIANT_MAX:
			break;
	}
	return nullptr;
}

void *VariantInternal::get_opaque_pointer(Variant *v) {
	// The cast to const picks the other overload; without it this function would call itself
	// endlessly. Removing const afterwards is valid because the caller passed a mutable Variant.
	return const_cast<void *>(get_opaque_pointer(static_cast<const Variant *>(v)));
}
