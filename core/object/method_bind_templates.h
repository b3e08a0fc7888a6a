#pragma once
// The method bind templates and the binders that make them: every script-visible method of
// a class becomes one bind, an instance of a class template chosen by the kind of method
// (member or static, with or without a result, const or not, fixed or variable arguments)
// and instantiated for its exact parameter and result types.
//
// Compile time is the design constraint: a template instance does only the casting and the
// calling. Argument checking, default filling, error setting and every type description
// live in ordinary functions compiled once (method_bind.cpp), and the type queries answer
// from two static tables per instance. Include this header only in the files that bind
// methods (each class's _bind_methods), never in another header.
//
// BindType<T> says, for each native parameter or result type T, how the three calling
// conventions carry it:
// - call: from any Variant through the Variant conversions (integers at their own width,
//   objects looked up by id in ObjectDB, so a freed object arrives as null). A Variant that
//   already holds the parameter's type is read inline (scalars) or in place, by reference
//   (strings, math types, containers): only an argument of another type is converted, into
//   room (BindSpare) that lives as long as the call's full expression;
// - validated_call: read in place from a Variant of the exact type; objects are still
//   looked up by id, so a freed object is never dereferenced;
// - ptrcall: a pointer to the native value (bool one byte, integers and enums int64_t,
//   floats double, objects a pointer to the object pointer, other types the value);
// results come back as a Variant, written in place into a Variant of the exact type (raw
// 64-bit integers, sign- or zero-extended; doubles; a result Variant of another type is
// replaced rather than written over), or through the result pointer in the ptrcall form
// (a counted reference into a Ref, so that a new object outlives the call).
//
// Bound enums and bitfields need VARIANT_ENUM_CAST(Enum) / VARIANT_BITFIELD_CAST(Enum)
// once, in a file that includes this header.

#include "core/object/bit_field.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant_internal.h"

#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct BindType; // Only the types below can be bound.

template <>
struct BindType<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static PropertyInfo get_info() { return PropertyInfo(); }
};

// --- Scalars ---------------------------------------------------------------------------------

template <>
struct BindType<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static PropertyInfo get_info() { return PropertyInfo(Variant::BOOL, String()); }
	static bool from_variant(const Variant &p_value) {
		return likely(p_value.get_type() == Variant::BOOL) ? *VariantInternal::get_bool(&p_value) : p_value.booleanize();
	}
	static bool from_validated(const Variant *p_value) { return *VariantInternal::get_bool(p_value); }
	static bool from_ptr(const void *p_ptr) { return *static_cast<const uint8_t *>(p_ptr) != 0; }
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static void to_validated(bool p_value, Variant *r_ret) {
		if (r_ret->get_type() == Variant::BOOL) {
			*VariantInternal::get_bool(r_ret) = p_value;
		} else {
			*r_ret = Variant(p_value);
		}
	}
	static void to_ptr(bool p_value, void *r_ret) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// Integers of every width and the bound enums: INT in Variants, int64_t in pointer calls.
template <typename T, typename Integer = T>
struct BindTypeInteger {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::INT, String()); }
	static T from_variant(const Variant &p_value) {
		if (likely(p_value.get_type() == Variant::INT)) {
			return from_validated(&p_value);
		}
		return T(static_cast<Integer>(p_value));
	}
	static T from_validated(const Variant *p_value) { return T(Integer(*VariantInternal::get_int(p_value))); }
	static T from_ptr(const void *p_ptr) { return T(Integer(*static_cast<const int64_t *>(p_ptr))); }
	static Variant to_variant(T p_value) { return Variant(int64_t(Integer(p_value))); }
	static void to_validated(T p_value, Variant *r_ret) {
		if (r_ret->get_type() == Variant::INT) {
			*VariantInternal::get_int(r_ret) = int64_t(Integer(p_value));
		} else {
			*r_ret = Variant(int64_t(Integer(p_value)));
		}
	}
	static void to_ptr(T p_value, void *r_ret) { *static_cast<int64_t *>(r_ret) = int64_t(Integer(p_value)); }
};

template <>
struct BindType<int8_t> : BindTypeInteger<int8_t> {};
template <>
struct BindType<uint8_t> : BindTypeInteger<uint8_t> {};
template <>
struct BindType<int16_t> : BindTypeInteger<int16_t> {};
template <>
struct BindType<uint16_t> : BindTypeInteger<uint16_t> {};
template <>
struct BindType<int32_t> : BindTypeInteger<int32_t> {};
template <>
struct BindType<uint32_t> : BindTypeInteger<uint32_t> {};
template <>
struct BindType<int64_t> : BindTypeInteger<int64_t> {};
template <>
struct BindType<uint64_t> : BindTypeInteger<uint64_t> {};

template <>
struct BindType<ObjectID> : BindTypeInteger<ObjectID, uint64_t> {
	static PropertyInfo get_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID); }
	static ObjectID from_variant(const Variant &p_value) { return static_cast<ObjectID>(p_value); }
};

template <typename T>
struct BindTypeFloat {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;
	static PropertyInfo get_info() { return PropertyInfo(Variant::FLOAT, String()); }
	static T from_variant(const Variant &p_value) {
		if (likely(p_value.get_type() == Variant::FLOAT)) {
			return T(*VariantInternal::get_float(&p_value));
		}
		return T(static_cast<double>(p_value));
	}
	static T from_validated(const Variant *p_value) { return T(*VariantInternal::get_float(p_value)); }
	static T from_ptr(const void *p_ptr) { return T(*static_cast<const double *>(p_ptr)); }
	static Variant to_variant(T p_value) { return Variant(double(p_value)); }
	static void to_validated(T p_value, Variant *r_ret) {
		if (r_ret->get_type() == Variant::FLOAT) {
			*VariantInternal::get_float(r_ret) = double(p_value);
		} else {
			*r_ret = Variant(double(p_value));
		}
	}
	static void to_ptr(T p_value, void *r_ret) { *static_cast<double *>(r_ret) = double(p_value); }
};

template <>
struct BindType<float> : BindTypeFloat<float> {};
template <>
struct BindType<double> : BindTypeFloat<double> {};

// Enums bound by VARIANT_ENUM_CAST and bitfields by VARIANT_BITFIELD_CAST.
template <typename E>
using BindTypeEnum = BindTypeInteger<E, std::underlying_type_t<E>>;

#define VARIANT_ENUM_CAST(m_enum)                                     \
	template <>                                                       \
	struct BindType<m_enum> : BindTypeEnum<m_enum> {                  \
		static PropertyInfo get_info() {                              \
			return method_bind_internal::enumeration(#m_enum, false); \
		}                                                             \
	};

#define VARIANT_BITFIELD_CAST(m_enum)                                                \
	template <>                                                                      \
	struct BindType<BitField<m_enum>> : BindTypeInteger<BitField<m_enum>, int64_t> { \
		static PropertyInfo get_info() {                                             \
			return method_bind_internal::enumeration(#m_enum, true);                 \
		}                                                                            \
	};

// --- Values held in the Variant itself ------------------------------------------------------

// Room for one converted argument of type T, made only when the Variant holds another type.
// Passed as a temporary into the call expression, so it lives until the call returns.
template <typename T>
class BindSpare {
	alignas(T) unsigned char storage[sizeof(T)];
	T *made = nullptr;

public:
	const T &make(T &&p_value) {
		DEV_ASSERT(made == nullptr);
		made = new (storage) T(std::move(p_value));
		return *made;
	}
	BindSpare() {}
	~BindSpare() {
		if (made != nullptr) {
			made->~T();
		}
	}
	BindSpare(const BindSpare &) = delete;
	BindSpare &operator=(const BindSpare &) = delete;
};

// Read in place for validated calls; results are assigned as Variants.
template <typename T, Variant::Type VT>
struct BindTypeValue {
	static constexpr Variant::Type VARIANT_TYPE = VT;
	static PropertyInfo get_info() { return PropertyInfo(VT, String()); }
	static T from_variant(const Variant &p_value) { return static_cast<T>(p_value); }
	static const T &from_ptr(const void *p_ptr) { return *static_cast<const T *>(p_ptr); }
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
	static void to_validated(const T &p_value, Variant *r_ret) { *r_ret = Variant(p_value); }
	static void to_ptr(const T &p_value, void *r_ret) { *static_cast<T *>(r_ret) = p_value; }
};

#define VX_BIND_VALUE_TYPE(m_type, m_variant_type, m_getter)                   \
	template <>                                                                \
	struct BindType<m_type> : BindTypeValue<m_type, Variant::m_variant_type> { \
		typedef m_type InPlaceType;                                            \
		static const m_type &from_validated(const Variant *p_value) {          \
			return *VariantInternal::m_getter(p_value);                        \
		}                                                                      \
		static const m_type &from_variant_in_place(const Variant &p_value,     \
				BindSpare<m_type> &r_spare) {                                  \
			if (likely(p_value.get_type() == Variant::m_variant_type)) {       \
				return from_validated(&p_value);                               \
			}                                                                  \
			return r_spare.make(static_cast<m_type>(p_value));                 \
		}                                                                      \
	};

VX_BIND_VALUE_TYPE(String, STRING, get_string)
VX_BIND_VALUE_TYPE(Vector2, VECTOR2, get_vector2)
VX_BIND_VALUE_TYPE(Vector2i, VECTOR2I, get_vector2i)
VX_BIND_VALUE_TYPE(Rect2, RECT2, get_rect2)
VX_BIND_VALUE_TYPE(Rect2i, RECT2I, get_rect2i)
VX_BIND_VALUE_TYPE(Vector3, VECTOR3, get_vector3)
VX_BIND_VALUE_TYPE(Vector3i, VECTOR3I, get_vector3i)
VX_BIND_VALUE_TYPE(Transform2D, TRANSFORM2D, get_transform2d)
VX_BIND_VALUE_TYPE(Vector4, VECTOR4, get_vector4)
VX_BIND_VALUE_TYPE(Vector4i, VECTOR4I, get_vector4i)
VX_BIND_VALUE_TYPE(Plane, PLANE, get_plane)
VX_BIND_VALUE_TYPE(Quaternion, QUATERNION, get_quaternion)
VX_BIND_VALUE_TYPE(AABB, AABB, get_aabb)
VX_BIND_VALUE_TYPE(Basis, BASIS, get_basis)
VX_BIND_VALUE_TYPE(Transform3D, TRANSFORM3D, get_transform3d)
VX_BIND_VALUE_TYPE(Projection, PROJECTION, get_projection)
VX_BIND_VALUE_TYPE(Color, COLOR, get_color)
VX_BIND_VALUE_TYPE(StringName, STRING_NAME, get_string_name)
VX_BIND_VALUE_TYPE(NodePath, NODE_PATH, get_node_path)
VX_BIND_VALUE_TYPE(RID, RID, get_rid)
VX_BIND_VALUE_TYPE(Callable, CALLABLE, get_callable)
VX_BIND_VALUE_TYPE(Signal, SIGNAL, get_signal)
VX_BIND_VALUE_TYPE(Dictionary, DICTIONARY, get_dictionary)
VX_BIND_VALUE_TYPE(Array, ARRAY, get_array)

#undef VX_BIND_VALUE_TYPE

// An Array of T: described by its element type's name, for objects by their class name;
// arguments of another typing are converted to T's.
template <typename T>
struct BindType<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static PropertyInfo get_info() {
		const Variant::Type element = TypedArrayElement<T>::VARIANT_TYPE;
		const String hint = element == Variant::OBJECT ? String(TypedArrayElement<T>::class_name()) : Variant::get_type_name(element);
		return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, hint);
	}
	static TypedArray<T> from_variant(const Variant &p_value) { return TypedArray<T>(Array(p_value)); }
	static TypedArray<T> from_validated(const Variant *p_value) { return TypedArray<T>(*VariantInternal::get_array(p_value)); }
	static TypedArray<T> from_ptr(const void *p_ptr) { return TypedArray<T>(*static_cast<const Array *>(p_ptr)); }
	static Variant to_variant(const Array &p_value) { return Variant(p_value); }
	static void to_validated(const Array &p_value, Variant *r_ret) { *r_ret = Variant(p_value); }
	static void to_ptr(const Array &p_value, void *r_ret) { *static_cast<Array *>(r_ret) = p_value; }
};

// The packed arrays: their vector is read in place from the Variant's holder.
#define VX_BIND_PACKED_TYPE(m_element, m_variant_type)                                               \
	template <>                                                                                      \
	struct BindType<Vector<m_element>> : BindTypeValue<Vector<m_element>, Variant::m_variant_type> { \
		typedef Vector<m_element> InPlaceType;                                                       \
		static const Vector<m_element> &from_validated(const Variant *p_value) {                     \
			return *VariantInternal::get_packed_array<m_element>(p_value);                           \
		}                                                                                            \
		static const Vector<m_element> &from_variant_in_place(const Variant &p_value,                \
				BindSpare<Vector<m_element>> &r_spare) {                                             \
			if (likely(p_value.get_type() == Variant::m_variant_type)) {                             \
				return from_validated(&p_value);                                                     \
			}                                                                                        \
			return r_spare.make(static_cast<Vector<m_element>>(p_value));                            \
		}                                                                                            \
	};

VX_BIND_PACKED_TYPE(uint8_t, PACKED_BYTE_ARRAY)
VX_BIND_PACKED_TYPE(int32_t, PACKED_INT32_ARRAY)
VX_BIND_PACKED_TYPE(int64_t, PACKED_INT64_ARRAY)
VX_BIND_PACKED_TYPE(float, PACKED_FLOAT32_ARRAY)
VX_BIND_PACKED_TYPE(double, PACKED_FLOAT64_ARRAY)
VX_BIND_PACKED_TYPE(String, PACKED_STRING_ARRAY)
VX_BIND_PACKED_TYPE(Vector2, PACKED_VECTOR2_ARRAY)
VX_BIND_PACKED_TYPE(Vector3, PACKED_VECTOR3_ARRAY)
VX_BIND_PACKED_TYPE(Color, PACKED_COLOR_ARRAY)
VX_BIND_PACKED_TYPE(Vector4, PACKED_VECTOR4_ARRAY)

#undef VX_BIND_PACKED_TYPE

// Any Variant, passed as it is.
template <>
struct BindType<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static PropertyInfo get_info() { return method_bind_internal::variant(); }
	static const Variant &from_variant(const Variant &p_value) { return p_value; }
	static const Variant &from_validated(const Variant *p_value) { return *p_value; }
	static const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
	static Variant to_variant(const Variant &p_value) { return p_value; }
	static void to_validated(const Variant &p_value, Variant *r_ret) { *r_ret = p_value; }
	static void to_ptr(const Variant &p_value, void *r_ret) { *static_cast<Variant *>(r_ret) = p_value; }
};

// --- Objects ---------------------------------------------------------------------------------

// A plain object pointer: the object the Variant names when it still lives and is a C.
template <typename C>
struct BindType<C *> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_info() { return method_bind_internal::object(std::remove_const_t<C>::get_class_static()); }
	static C *from_variant(const Variant &p_value) { return Object::cast_to<std::remove_const_t<C>>(p_value.get_live_object()); }
	static C *from_validated(const Variant *p_value) { return from_variant(*p_value); }
	static C *from_ptr(const void *p_ptr) { return p_ptr != nullptr ? *static_cast<C *const *>(p_ptr) : nullptr; }
	static Variant to_variant(C *p_value) { return Variant(static_cast<const Object *>(p_value)); }
	static void to_validated(C *p_value, Variant *r_ret) {
		if (r_ret->get_type() == Variant::OBJECT) {
			VariantInternal::get_object_data(r_ret)->ref_pointer(const_cast<std::remove_const_t<C> *>(p_value));
		} else {
			*r_ret = to_variant(p_value);
		}
	}
	static void to_ptr(C *p_value, void *r_ret) { *static_cast<C **>(r_ret) = p_value; }
};

// A counted reference: held for the length of the call (none for a freed, dying or
// foreign object). A result is handed back through a Ref in pointer calls, so that a new
// object does not die with the temporary.
template <typename C>
struct BindType<Ref<C>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_info() { return method_bind_internal::resource(C::get_class_static()); }
	static Ref<C> from_variant(const Variant &p_value) { return Ref<C>(Object::cast_to<C>(p_value.get_live_object())); }
	static Ref<C> from_validated(const Variant *p_value) { return from_variant(*p_value); }
	static Ref<C> from_ptr(const void *p_ptr) { return Ref<C>(p_ptr != nullptr ? *static_cast<C *const *>(p_ptr) : nullptr); }
	static Variant to_variant(const Ref<C> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
	static void to_validated(const Ref<C> &p_value, Variant *r_ret) {
		if (r_ret->get_type() == Variant::OBJECT) {
			VariantInternal::get_object_data(r_ret)->ref_pointer(p_value.ptr());
		} else {
			*r_ret = to_variant(p_value);
		}
	}
	static void to_ptr(const Ref<C> &p_value, void *r_ret) { *static_cast<Ref<C> *>(r_ret) = p_value; }
};

VARIANT_ENUM_CAST(Error)
VARIANT_ENUM_CAST(Object::ConnectFlags)

// --- The bind templates ------------------------------------------------------------------------

template <typename T>
using BindTypeOf = BindType<std::remove_cv_t<std::remove_reference_t<T>>>;

// How call() hands a Variant argument to a parameter of type P: in place (with a spare for a
// conversion) for the types whose BindType names an InPlaceType, as the conversion's own
// result for the others.
template <typename B, typename = void>
struct BindCallArgument {
	struct Spare {};
	static decltype(auto) get(const Variant &p_value, Spare &&) { return B::from_variant(p_value); }
};
template <typename B>
struct BindCallArgument<B, std::void_t<typename B::InPlaceType>> {
	using Spare = BindSpare<typename B::InPlaceType>;
	static const typename B::InPlaceType &get(const Variant &p_value, Spare &&r_spare) { return B::from_variant_in_place(p_value, r_spare); }
};
template <typename P>
using BindCallArgumentOf = BindCallArgument<BindTypeOf<P>>;

// The type code and description tables of one signature: entry 0 the result.
template <typename R, typename... P>
struct BindSignature {
	static constexpr Variant::Type types[] = { BindTypeOf<R>::VARIANT_TYPE, BindTypeOf<P>::VARIANT_TYPE... };
	static constexpr MethodBindFixed::TypeInfoFunc infos[] = { &BindTypeOf<R>::get_info, &BindTypeOf<P>::get_info... };
};

// A method of T, const or not, with or without a result: a member function, or (Free) a
// function outside the class that takes the object first, so that a class can offer scripts
// a method whose body converts script values before calling its own.
template <typename T, typename R, bool Const, bool Free, typename... P>
class MethodBindOnObject : public MethodBindFixed {
	using Method = std::conditional_t<Free, R (*)(T *, P...), std::conditional_t<Const, R (T::*)(P...) const, R (T::*)(P...)>>;
	using Signature = BindSignature<R, P...>;
	Method method;

	template <typename... A>
	R _invoke(Object *p_object, A &&...p_args) const {
		if constexpr (Free) {
			return method(static_cast<T *>(p_object), std::forward<A>(p_args)...);
		} else {
			return (static_cast<T *>(p_object)->*method)(std::forward<A>(p_args)...);
		}
	}

	template <size_t... I>
	R _call(Object *p_object, [[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) const {
		return _invoke(p_object, BindCallArgumentOf<P>::get(*p_args[I], typename BindCallArgumentOf<P>::Spare())...);
	}
	template <size_t... I>
	R _validated_call(Object *p_object, [[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) const {
		return _invoke(p_object, BindTypeOf<P>::from_validated(p_args[I])...);
	}
	template <size_t... I>
	R _ptrcall(Object *p_object, [[maybe_unused]] const void **p_args, std::index_sequence<I...>) const {
		return _invoke(p_object, BindTypeOf<P>::from_ptr(p_args[I])...);
	}

public:
	Variant call(Object *p_object, const Variant **p_args, int32_t p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[sizeof...(P) + 1];
		const Variant **used = p_args;
		if (likely(p_object != nullptr && p_arg_count == int32_t(sizeof...(P)))) {
			// Every argument given: nothing to check or fill in.
			r_error.error = Callable::CallError::CALL_OK;
		} else if (_prepare_call(p_object, false, p_args, p_arg_count, args, r_error)) {
			used = args;
		} else {
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			_call(p_object, used, std::index_sequence_for<P...>());
			return Variant();
		} else {
			return BindTypeOf<R>::to_variant(_call(p_object, used, std::index_sequence_for<P...>()));
		}
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_validated_call(p_object, p_args, std::index_sequence_for<P...>());
		} else {
			BindTypeOf<R>::to_validated(_validated_call(p_object, p_args, std::index_sequence_for<P...>()), r_ret);
		}
	}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_ptrcall(p_object, p_args, std::index_sequence_for<P...>());
		} else {
			BindTypeOf<R>::to_ptr(_ptrcall(p_object, p_args, std::index_sequence_for<P...>()), r_ret);
		}
	}

	explicit MethodBindOnObject(Method p_method) :
		MethodBindFixed(Signature::types, Signature::infos, int32_t(sizeof...(P)), !std::is_void_v<R>), method(p_method) {
		set_const(Const);
		set_instance_class(StringName(StaticCString::create(T::get_class_static())));
	}
};

template <typename T, typename R, bool Const, typename... P>
using MethodBindMember = MethodBindOnObject<T, R, Const, false, P...>;

// The member kinds by their usual names.
template <typename T, typename... P>
using MethodBindT = MethodBindMember<T, void, false, P...>;
template <typename T, typename... P>
using MethodBindTC = MethodBindMember<T, void, true, P...>;
template <typename T, typename R, typename... P>
using MethodBindTR = MethodBindMember<T, R, false, P...>;
template <typename T, typename R, typename... P>
using MethodBindTRC = MethodBindMember<T, R, true, P...>;

// A static function, with or without a result; the object is ignored.
template <typename R, typename... P>
class MethodBindStatic : public MethodBindFixed {
	using Function = R (*)(P...);
	using Signature = BindSignature<R, P...>;
	Function function;

	template <size_t... I>
	R _call([[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) const {
		return function(BindCallArgumentOf<P>::get(*p_args[I], typename BindCallArgumentOf<P>::Spare())...);
	}
	template <size_t... I>
	R _validated_call([[maybe_unused]] const Variant **p_args, std::index_sequence<I...>) const {
		return function(BindTypeOf<P>::from_validated(p_args[I])...);
	}
	template <size_t... I>
	R _ptrcall([[maybe_unused]] const void **p_args, std::index_sequence<I...>) const {
		return function(BindTypeOf<P>::from_ptr(p_args[I])...);
	}

public:
	Variant call(Object *p_object, const Variant **p_args, int32_t p_arg_count, Callable::CallError &r_error) const override {
		const Variant *args[sizeof...(P) + 1];
		if (!_prepare_call(p_object, true, p_args, p_arg_count, args, r_error)) {
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			_call(args, std::index_sequence_for<P...>());
			return Variant();
		} else {
			return BindTypeOf<R>::to_variant(_call(args, std::index_sequence_for<P...>()));
		}
	}
	void validated_call(Object *, const Variant **p_args, Variant *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_validated_call(p_args, std::index_sequence_for<P...>());
		} else {
			BindTypeOf<R>::to_validated(_validated_call(p_args, std::index_sequence_for<P...>()), r_ret);
		}
	}
	void ptrcall(Object *, const void **p_args, void *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_ptrcall(p_args, std::index_sequence_for<P...>());
		} else {
			BindTypeOf<R>::to_ptr(_ptrcall(p_args, std::index_sequence_for<P...>()), r_ret);
		}
	}

	MethodBindStatic(const StringName &p_class, Function p_function) :
		MethodBindFixed(Signature::types, Signature::infos, int32_t(sizeof...(P)), !std::is_void_v<R>), function(p_function) {
		set_static(true);
		set_instance_class(p_class);
	}
};

template <typename... P>
using MethodBindTS = MethodBindStatic<void, P...>;
template <typename R, typename... P>
using MethodBindTRS = MethodBindStatic<R, P...>;

// A member taking (arguments, count, error) that checks its own arguments; R is void,
// Variant or Error.
template <typename T, typename R>
class MethodBindVarArgBase : public MethodBindVarArgCommon {
	using Method = R (T::*)(const Variant **, int32_t, Callable::CallError &);
	Method method;

public:
	Variant call(Object *p_object, const Variant **p_args, int32_t p_arg_count, Callable::CallError &r_error) const override {
		if (!_check_instance(p_object, r_error)) {
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			(static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error);
			return Variant();
		} else {
			return BindTypeOf<R>::to_variant((static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error));
		}
	}

	MethodBindVarArgBase(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant) :
		MethodBindVarArgCommon(p_info, p_return_nil_is_variant, BindTypeOf<R>::get_info(), !std::is_void_v<R>), method(p_method) {
		set_instance_class(StringName(StaticCString::create(T::get_class_static())));
	}
};

template <typename T>
using MethodBindVarArgT = MethodBindVarArgBase<T, void>;
template <typename T, typename R>
using MethodBindVarArgTR = MethodBindVarArgBase<T, R>;

// --- The binders ---------------------------------------------------------------------------------

// A default value as a Variant: enums as their integer.
template <typename V>
Variant bind_default_value(const V &p_value) {
	if constexpr (std::is_enum_v<V>) {
		return Variant(int64_t(p_value));
	} else {
		return Variant(p_value);
	}
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindMember<T, R, false, P...>)(p_method));
	bind->set_returns_raw_object_ptr(std::is_pointer_v<R>);
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindMember<T, R, true, P...>)(p_method));
	bind->set_returns_raw_object_ptr(std::is_pointer_v<R>);
	return bind;
}

// The bodies of ClassDB's binders.
template <typename T>
struct ClassDBBinder {
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_defaults) {
		const Variant defaults[sizeof...(VarArgs) + 1] = { bind_default_value(p_defaults)..., Variant() };
		return ClassDB::_bind_method_with_defaults(create_method_bind(p_method), p_name, defaults, int32_t(sizeof...(VarArgs)));
	}

	template <typename R, typename... P, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, R (*p_function)(P...), VarArgs... p_defaults) {
		const Variant defaults[sizeof...(VarArgs) + 1] = { bind_default_value(p_defaults)..., Variant() };
		MethodBind *bind = memnew((MethodBindStatic<R, P...>)(p_class, p_function));
		bind->set_returns_raw_object_ptr(std::is_pointer_v<R>);
		return ClassDB::_bind_method_with_defaults(bind, p_name, defaults, int32_t(sizeof...(VarArgs)));
	}

	template <typename C, typename R>
	static MethodBind *bind_vararg_method(const StringName &p_name, R (C::*p_method)(const Variant **, int32_t, Callable::CallError &), const MethodInfo &p_info, const Vector<Variant> &p_defaults, bool p_return_nil_is_variant) {
		return ClassDB::_bind_vararg_method_global(memnew((MethodBindVarArgBase<C, R>)(p_method, p_info, p_return_nil_is_variant)), p_name, p_defaults);
	}
};
