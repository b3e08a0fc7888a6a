#pragma once
// TypedArray<T>: an Array whose element type T is part of its C++ type. A new one is typed
// at construction, so lists handed to scripts carry their element type, and a method bind
// can describe a TypedArray result as "Array of T" from the signature alone. It adds no
// data: a TypedArray is an Array and converts to one freely.
//
// Element types are the built-in types named below and every class of the object model
// (TypedArray<Resource> holds objects of that class, named as the array's class).

#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <type_traits>

class Object;

// The Variant type of the elements of a TypedArray<T>, and for objects their class.
template <typename T, typename = void>
struct TypedArrayElement;

template <typename T>
struct TypedArrayElement<T, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static StringName class_name() { return StringName(T::get_class_static()); }
};

#define VX_TYPED_ARRAY_ELEMENT(m_type, m_variant_type)                         \
	template <>                                                                \
	struct TypedArrayElement<m_type> {                                         \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type; \
		static StringName class_name() {                                       \
			return StringName();                                               \
		}                                                                      \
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
VX_TYPED_ARRAY_ELEMENT(Rect2, RECT2)

#undef VX_TYPED_ARRAY_ELEMENT

template <typename T>
class TypedArray : public Array {
	static constexpr Variant::Type ELEMENT_TYPE = TypedArrayElement<T>::VARIANT_TYPE;

	static bool _is_typed_to_t(const Array &p_array) {
		return p_array.get_typed_builtin() == uint32_t(ELEMENT_TYPE) && p_array.get_typed_class_name() == TypedArrayElement<T>::class_name();
	}

public:
	// An empty array of T.
	TypedArray() { set_typed(ELEMENT_TYPE, TypedArrayElement<T>::class_name(), Variant()); }
	// Shares an array already typed to T; otherwise a new array of T holding the elements
	// converted (an element that cannot be converted is reported and leaves it empty).
	TypedArray(const Array &p_from) :
		Array(_is_typed_to_t(p_from) ? p_from : Array(p_from, ELEMENT_TYPE, TypedArrayElement<T>::class_name(), Variant())) {}
	TypedArray(const TypedArray &p_from) :
		Array(p_from) {}
	TypedArray &operator=(const TypedArray &p_from) {
		Array::operator=(p_from);
		return *this;
	}
};
