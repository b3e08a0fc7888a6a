#pragma once
// VariantInternal: typed access to a Variant's payload for the code that already knows the
// type (the operator evaluators of a table cell, constructors by type id, the text form,
// hashing). Nothing is checked: the caller guarantees the Variant holds that type. Code that
// does not know the type reads values through the conversions instead.
//
// Includes the math headers, so it is for .cpp files only.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant.h"

class VariantInternal {
	template <typename T>
	static T *_in_place(Variant *p_v) { return reinterpret_cast<T *>(p_v->_data._mem); }
	template <typename T>
	static const T *_in_place(const Variant *p_v) { return reinterpret_cast<const T *>(p_v->_data._mem); }

public:
	static bool *get_bool(Variant *v) { return &v->_data._bool; }
	static const bool *get_bool(const Variant *v) { return &v->_data._bool; }
	static int64_t *get_int(Variant *v) { return &v->_data._int; }
	static const int64_t *get_int(const Variant *v) { return &v->_data._int; }
	static double *get_float(Variant *v) { return &v->_data._float; }
	static const double *get_float(const Variant *v) { return &v->_data._float; }
	static String *get_string(Variant *v) { return _in_place<String>(v); }
	static const String *get_string(const Variant *v) { return _in_place<String>(v); }
	static Vector2 *get_vector2(Variant *v) { return _in_place<Vector2>(v); }
	static const Vector2 *get_vector2(const Variant *v) { return _in_place<Vector2>(v); }
	static Vector2i *get_vector2i(Variant *v) { return _in_place<Vector2i>(v); }
	static const Vector2i *get_vector2i(const Variant *v) { return _in_place<Vector2i>(v); }
	static Rect2 *get_rect2(Variant *v) { return _in_place<Rect2>(v); }
	static const Rect2 *get_rect2(const Variant *v) { return _in_place<Rect2>(v); }
	static Rect2i *get_rect2i(Variant *v) { return _in_place<Rect2i>(v); }
	static const Rect2i *get_rect2i(const Variant *v) { return _in_place<Rect2i>(v); }
	static Vector3 *get_vector3(Variant *v) { return _in_place<Vector3>(v); }
	static const Vector3 *get_vector3(const Variant *v) { return _in_place<Vector3>(v); }
	static Vector3i *get_vector3i(Variant *v) { return _in_place<Vector3i>(v); }
	static const Vector3i *get_vector3i(const Variant *v) { return _in_place<Vector3i>(v); }
	static Vector4 *get_vector4(Variant *v) { return _in_place<Vector4>(v); }
	static const Vector4 *get_vector4(const Variant *v) { return _in_place<Vector4>(v); }
	static Vector4i *get_vector4i(Variant *v) { return _in_place<Vector4i>(v); }
	static const Vector4i *get_vector4i(const Variant *v) { return _in_place<Vector4i>(v); }
	static Plane *get_plane(Variant *v) { return _in_place<Plane>(v); }
	static const Plane *get_plane(const Variant *v) { return _in_place<Plane>(v); }
	static Quaternion *get_quaternion(Variant *v) { return _in_place<Quaternion>(v); }
	static const Quaternion *get_quaternion(const Variant *v) { return _in_place<Quaternion>(v); }
	static Color *get_color(Variant *v) { return _in_place<Color>(v); }
	static const Color *get_color(const Variant *v) { return _in_place<Color>(v); }
	static StringName *get_string_name(Variant *v) { return _in_place<StringName>(v); }
	static const StringName *get_string_name(const Variant *v) { return _in_place<StringName>(v); }
	static NodePath *get_node_path(Variant *v) { return _in_place<NodePath>(v); }
	static const NodePath *get_node_path(const Variant *v) { return _in_place<NodePath>(v); }
	static ::RID *get_rid(Variant *v) { return _in_place<::RID>(v); }
	static const ::RID *get_rid(const Variant *v) { return _in_place<::RID>(v); }
	static Callable *get_callable(Variant *v) { return _in_place<Callable>(v); }
	static const Callable *get_callable(const Variant *v) { return _in_place<Callable>(v); }
	static Signal *get_signal(Variant *v) { return _in_place<Signal>(v); }
	static const Signal *get_signal(const Variant *v) { return _in_place<Signal>(v); }
	static Dictionary *get_dictionary(Variant *v) { return _in_place<Dictionary>(v); }
	static const Dictionary *get_dictionary(const Variant *v) { return _in_place<Dictionary>(v); }
	static Array *get_array(Variant *v) { return _in_place<Array>(v); }
	static const Array *get_array(const Variant *v) { return _in_place<Array>(v); }

	// The pooled values live in the Variant's own block.
	static Transform2D *get_transform2d(Variant *v) { return v->_data._transform2d; }
	static const Transform2D *get_transform2d(const Variant *v) { return v->_data._transform2d; }
	static ::AABB *get_aabb(Variant *v) { return v->_data._aabb; }
	static const ::AABB *get_aabb(const Variant *v) { return v->_data._aabb; }
	static Basis *get_basis(Variant *v) { return v->_data._basis; }
	static const Basis *get_basis(const Variant *v) { return v->_data._basis; }
	static Transform3D *get_transform3d(Variant *v) { return v->_data._transform3d; }
	static const Transform3D *get_transform3d(const Variant *v) { return v->_data._transform3d; }
	static Projection *get_projection(Variant *v) { return v->_data._projection; }
	static const Projection *get_projection(const Variant *v) { return v->_data._projection; }

	static Variant::ObjData *get_object_data(Variant *v) { return &v->_get_obj(); }
	static const Variant::ObjData *get_object_data(const Variant *v) { return &v->_get_obj(); }

	// The vector held by a packed-array Variant of element type T.
	template <typename T>
	static Vector<T> *get_packed_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<T> *>(v->_data.packed_array)->array; }
	template <typename T>
	static const Vector<T> *get_packed_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<T> *>(v->_data.packed_array)->array; }
	// The holder itself (shared by the Variant's copies).
	static const Variant::PackedArrayRefBase *get_packed_array_holder(const Variant *v) { return v->_data.packed_array; }

	// Makes the Variant hold a value of the type, to be overwritten by the caller (the checked
	// and validated constructors). A Variant already of the type keeps its payload and pooled
	// block, except a packed array, which always gets a new empty holder so that Variants
	// sharing the old one keep it. Otherwise the old payload is released and a fresh one
	// made: zero for the values in place, a pooled block holding the type's default, an empty
	// text, name or path, a null callable, signal or object, a new empty container.
	static void retype(Variant *v, Variant::Type p_type);

	// The raw value of any type, as the pointer forms of operators and constructors take
	// it: the value itself (a pooled value's block, a packed array's Vector), the object
	// pointer's slot for OBJECT; null for NIL.
	// A new default value of a type that owns storage (the empty String, name, path, callable
	// or signal, a pooled identity or zero block, a new empty container or packed holder) or
	// of RID; NIL for the other types, whose defaults callers write in place.
	static Variant new_owning_default(Variant::Type p_type);
	static void *get_opaque_pointer(Variant *v);
	static const void *get_opaque_pointer(const Variant *v);
};

// Typed access by C++ type, for templates that are instantiated once per Variant type (the
// operator evaluators, later the constructors and built-in methods). `TYPE` is the Variant
// type of T and `get` reaches the value inside a Variant of that type, unchecked like the
// getters above. INT is `int64_t`, FLOAT `double`, the packed arrays their `Vector`s.
template <typename T>
struct VariantInternalAccessor;

#define VARIANT_INTERNAL_ACCESSOR(m_type, m_variant_type, m_getter)    \
	template <>                                                        \
	struct VariantInternalAccessor<m_type> {                           \
		static constexpr Variant::Type TYPE = Variant::m_variant_type; \
		static m_type *get(Variant *v) {                               \
			return VariantInternal::m_getter(v);                       \
		}                                                              \
		static const m_type *get(const Variant *v) {                   \
			return VariantInternal::m_getter(v);                       \
		}                                                              \
	};

VARIANT_INTERNAL_ACCESSOR(bool, BOOL, get_bool)
VARIANT_INTERNAL_ACCESSOR(int64_t, INT, get_int)
VARIANT_INTERNAL_ACCESSOR(double, FLOAT, get_float)
VARIANT_INTERNAL_ACCESSOR(String, STRING, get_string)
VARIANT_INTERNAL_ACCESSOR(Vector2, VECTOR2, get_vector2)
VARIANT_INTERNAL_ACCESSOR(Vector2i, VECTOR2I, get_vector2i)
VARIANT_INTERNAL_ACCESSOR(Rect2, RECT2, get_rect2)
VARIANT_INTERNAL_ACCESSOR(Rect2i, RECT2I, get_rect2i)
VARIANT_INTERNAL_ACCESSOR(Vector3, VECTOR3, get_vector3)
VARIANT_INTERNAL_ACCESSOR(Vector3i, VECTOR3I, get_vector3i)
VARIANT_INTERNAL_ACCESSOR(Transform2D, TRANSFORM2D, get_transform2d)
VARIANT_INTERNAL_ACCESSOR(Vector4, VECTOR4, get_vector4)
VARIANT_INTERNAL_ACCESSOR(Vector4i, VECTOR4I, get_vector4i)
VARIANT_INTERNAL_ACCESSOR(Plane, PLANE, get_plane)
VARIANT_INTERNAL_ACCESSOR(Quaternion, QUATERNION, get_quaternion)
VARIANT_INTERNAL_ACCESSOR(::AABB, AABB, get_aabb)
VARIANT_INTERNAL_ACCESSOR(Basis, BASIS, get_basis)
VARIANT_INTERNAL_ACCESSOR(Transform3D, TRANSFORM3D, get_transform3d)
VARIANT_INTERNAL_ACCESSOR(Projection, PROJECTION, get_projection)
VARIANT_INTERNAL_ACCESSOR(Color, COLOR, get_color)
VARIANT_INTERNAL_ACCESSOR(StringName, STRING_NAME, get_string_name)
VARIANT_INTERNAL_ACCESSOR(NodePath, NODE_PATH, get_node_path)
VARIANT_INTERNAL_ACCESSOR(::RID, RID, get_rid)
VARIANT_INTERNAL_ACCESSOR(Callable, CALLABLE, get_callable)
VARIANT_INTERNAL_ACCESSOR(Signal, SIGNAL, get_signal)
VARIANT_INTERNAL_ACCESSOR(Dictionary, DICTIONARY, get_dictionary)
VARIANT_INTERNAL_ACCESSOR(Array, ARRAY, get_array)

VARIANT_INTERNAL_ACCESSOR(PackedByteArray, PACKED_BYTE_ARRAY, get_packed_array<uint8_t>)
VARIANT_INTERNAL_ACCESSOR(PackedInt32Array, PACKED_INT32_ARRAY, get_packed_array<int32_t>)
VARIANT_INTERNAL_ACCESSOR(PackedInt64Array, PACKED_INT64_ARRAY, get_packed_array<int64_t>)
VARIANT_INTERNAL_ACCESSOR(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_packed_array<float>)
VARIANT_INTERNAL_ACCESSOR(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_packed_array<double>)
VARIANT_INTERNAL_ACCESSOR(PackedStringArray, PACKED_STRING_ARRAY, get_packed_array<String>)
VARIANT_INTERNAL_ACCESSOR(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_packed_array<Vector2>)
VARIANT_INTERNAL_ACCESSOR(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_packed_array<Vector3>)
VARIANT_INTERNAL_ACCESSOR(PackedColorArray, PACKED_COLOR_ARRAY, get_packed_array<Color>)
VARIANT_INTERNAL_ACCESSOR(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_packed_array<Vector4>)

#undef VARIANT_INTERNAL_ACCESSOR
