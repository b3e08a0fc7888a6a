#pragma once
// TypedArray<T>: an Array whose element type T is part of its C++ type. A new one is typed
// at construction, so lists handed to scripts carry their element type, and a method bind
// can describe a TypedArray result as "Array of T" from the signature alone. It adds no
// data: a TypedArray is an Array and converts to one freely.
//
// Built-in element types only, each named below; object element types come when a caller
// needs them.

#include "core/variant/array.h"
#include "core/variant/variant.h"

// The Variant type of the elements of a TypedArray<T>.
template <typename T>
struct TypedArrayElement;

#define VX_TYPED_ARRAY_ELEMENT(m_type, m_variant_type)                         \
	template <>                                                                \
	struct TypedArrayElement<m_type> {                                         \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type; \
	};

VX_TYPED_ARRAY_ELEMENT(bool, BOOL)
VX_TYPED_ARRAY_ELEMENT(int32_t, INT)
VX_TYPED_ARRAY_ELEMENT(int64_t, INT)
VX_TYPED_ARRAY_ELEMENT(double, FLOAT)
VX_TYPED_ARRAY_ELEMENT(String, STRING)
VX_TYPED_ARRAY_ELEMENT(StringName, STRING_NAME)
VX_TYPED_ARRAY_ELEMENT(NodePath, NODE_PATH)
VX_TYPED_ARRAY_ELEMENT(RID, RID)
VX_TYPED_ARRAY_ELEMENT(Callable, CALLABLE)
VX_TYPED_ARRAY_ELEMENT(Signal, SIGNAL)
VX_TYPED_ARRAY_ELEMENT(Dictionary, DICTIONARY)
VX_TYPED_ARRAY_ELEMENT(Array, ARRAY)
VX_TYPED_ARRAY_ELEMENT(Vector2i, VECTOR2I)

#undef VX_TYPED_ARRAY_ELEMENT

template <typename T>
class TypedArray : public Array {
	static constexpr Variant::Type ELEMENT_TYPE = TypedArrayElement<T>::VARIANT_TYPE;

public:
	// An empty array of T.
	TypedArray() { set_typed(ELEMENT_TYPE, StringName(), Variant()); }
	// Shares an array already typed to T; otherwise a new array of T holding the elements
	// converted (an element that cannot be converted is reported and leaves it empty).
	TypedArray(const Array &p_from) :
		Array(p_from.get_typed_builtin() == uint32_t(ELEMENT_TYPE) ? p_from : Array(p_from, ELEMENT_TYPE, StringName(), Variant())) {}
	TypedArray(const TypedArray &p_from) :
		Array(p_from) {}
	TypedArray &operator=(const TypedArray &p_from) {
		Array::operator=(p_from);
		return *this;
	}
};
