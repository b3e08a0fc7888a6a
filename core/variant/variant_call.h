#pragma once
// The built-in methods of the Variant value types (`length` of a String, `normalized`
// of a Vector2, ...): one registry per type, the records it keeps, the templates that make a
// method's three call entries, and the registration of a method.
//
// Every method has three entries:
//
// - call (generic): base Variant, argument Variants of any types, the record's default
//   arguments and a call error. Missing trailing arguments come from the defaults; every
//   argument goes through the lenient Variant conversion to its parameter type (never
//   fails); the error's `error` field is set to CALL_OK, the body runs and its result is
//   moved into the result Variant. Too few arguments for the defaults to fill in are refused
//   before anything is read or converted: CALL_ERROR_TOO_FEW_ARGUMENTS with the method's
//   argument count as `expected`, the result untouched. Surplus arguments are ignored.
// - validated_call: base and arguments are Variants of exactly the declared types (an
//   argument declared NIL may hold anything) and the result already holds the return type
//   (any Variant for a NIL return); every declared argument is passed, defaults included.
//   The payloads are read in place and the result is written into the result's payload
//   without touching its type. Nothing is checked, nothing reported; the count is not read.
// - ptrcall: base, arguments and result are raw values in their pointer encoding: BOOL one
//   byte (any non-zero byte reads true; written 0 or 1), INT a 64-bit integer, FLOAT a
//   double, a math value itself, a String, StringName, Array, ... object itself, a packed
//   array's Vector, any value (NIL) a whole Variant. The result must address a constructed
//   value of the return type and is assigned. Static methods never read the base; methods
//   without a result never touch the result pointer. Nothing is checked.
//
// Narrowing is the same in all three: an INT given for a 32-bit parameter keeps its low 32
// bits (the generic entry through Variant::operator int32_t, which also saturates a large
// FLOAT), a FLOAT for a 32-bit float parameter is rounded to nearest; 32-bit results widen by
// their own signedness (hashes and code points zero-extended), float results exactly.
//
// Names used for the same things elsewhere: the record (`BuiltinMethodInfo`) is also called
// BuiltinMethodEntry and BuiltinMethodRecord; the name lists (`builtin_method_names`) also
// builtin_method_order and builtin_method_name_list; a record's `get_argument_type` also
// argument_type_of. `Variant::call_by_name` is also `Variant::callp`, and the validated and
// pointer entries are also called validated-call and pointer-call entries.
//
// For .cpp files only: it includes the math headers.

#include "core/templates/local_vector.h"
#include "core/templates/oa_hash_map.h"
#include "core/variant/variant_internal.h"

#include <cstring>
#include <type_traits>
#include <utility>

// The generic entry of a record (see above). A static method gets a null base.
typedef void (*BuiltinMethodCall)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error);

// One registered method.
struct BuiltinMethodInfo {
	BuiltinMethodCall call = nullptr;
	Variant::ValidatedBuiltInMethod validated_call = nullptr;
	Variant::PTRBuiltInMethod ptrcall = nullptr;
	// The defaults of the last arguments in argument order: entry k belongs to argument
	// argument_count - default_arguments.size() + k. Shares the registering caller's buffer.
	Vector<Variant> default_arguments;
	// Nothing reads it: descriptions name the arguments arg1, arg2, ...
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	// NIL both for no result and for a result of any type (has_return_type tells).
	Variant::Type return_type = Variant::NIL;
	// 0 for a vararg method without fixed arguments.
	int32_t argument_count = 0;
	// The declared type of an argument index; NIL (any value) for an index outside
	// 0 .. argument_count - 1. Shared by every method with the same list of types.
	Variant::Type (*get_argument_type)(int32_t p_argument) = nullptr;
};

// The key of a method table. A stored key holds the method's name as the static C text it
// was registered with; a lookup key holds the StringName asked for. Both carry the name's
// djb2 hash (the hash a StringName stores), so a lookup costs no text hashing, and texts are
// compared only once the full 32-bit hashes agree. The tables hold no StringName: the name
// table may be stopped and restarted while they live (the tests do), and a table that held
// names would then hold freed entries.
struct BuiltinMethodKey {
	const char *text = nullptr;
	const StringName *name = nullptr;
	uint32_t hash_value = 0;

	uint32_t hash() const { return hash_value; }

	static BuiltinMethodKey of_text(const char *p_text) {
		BuiltinMethodKey key;
		key.text = p_text;
		key.hash_value = String::hash(p_text);
		return key;
	}
	static BuiltinMethodKey of_name(const StringName &p_name) {
		BuiltinMethodKey key;
		key.name = &p_name;
		key.hash_value = p_name.hash();
		return key;
	}
};

struct BuiltinMethodKeyComparator {
	// p_stored is always a stored key (a text); p_key either kind.
	static bool compare(const BuiltinMethodKey &p_stored, const BuiltinMethodKey &p_key) {
		return p_key.name != nullptr ? *p_key.name == p_stored.text : strcmp(p_stored.text, p_key.text) == 0;
	}
};

typedef OAHashMap<BuiltinMethodKey, BuiltinMethodInfo, HashMapHasherDefault, BuiltinMethodKeyComparator> BuiltinMethodTable;

// The registry: per type, the methods by name (robin-hood tables of 64 slots at first, which
// double before they pass 90% use) and the names in registration order (the only order a
// type's methods have). Filled once at start on the main thread, only read afterwards, from
// any thread and without a lock.
struct BuiltinMethodRegistry {
	BuiltinMethodTable builtin_method_info[Variant::VARIANT_MAX];
	// Static C texts (the registrations' literals).
	LocalVector<const char *> builtin_method_names[Variant::VARIANT_MAX];

	// The record of a method, or null. No check of the type code.
	const BuiltinMethodInfo *lookup(Variant::Type p_type, const StringName &p_method) const {
		return builtin_method_info[p_type].lookup_ptr(BuiltinMethodKey::of_name(p_method));
	}
};

// The registry of the running engine: made by Variant::register_builtin_methods (null
// before, and again after Variant::unregister_builtin_methods; the queries then answer as for
// an unknown method).
extern BuiltinMethodRegistry *builtin_method_registry;

namespace variant_call_internal {
// The groups, in registration order (each in its own source file).
void register_string_methods(); // String and StringName (variant_call_string.cpp)
// The math types: the six vectors (variant_call_vector.cpp); Rect2, Rect2i, Plane, Quaternion
// and Color (variant_call_math.cpp); Transform2D, Basis, AABB, Transform3D and Projection
// (variant_call_transform.cpp).
void register_vector_methods();
void register_math_methods();
void register_transform_methods();
// RID, NodePath, Callable and Signal (variant_call_callable.cpp), then Dictionary
// (variant_call_container.cpp).
void register_handle_and_call_methods();
void register_dictionary_methods();
// Array (variant_call_container.cpp), then the packed arrays (variant_call_packed.cpp).
void register_array_methods();
void register_packed_array_methods();
void register_packed_byte_array_codec_methods(); // PackedByteArray's own (variant_call_packed_bytes.cpp)
// The constant and enum tables (variant_call_constants.cpp).
void register_builtin_constants();
void unregister_builtin_constants();
} // namespace variant_call_internal

// Registers the method described by T (see the method kinds below) under p_name, a static C
// text that must outlive the registry (a literal), for T's base type. The record shares the
// two vectors. A name the type already has is reported and ignored: the first record stays.
template <typename T>
void register_builtin_method(const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, BuiltinMethodRegistry *p_registry = builtin_method_registry) {
	ERR_FAIL_NULL(p_registry);
	BuiltinMethodTable *builtin_method_info = p_registry->builtin_method_info;
	const BuiltinMethodKey name = BuiltinMethodKey::of_text(p_name);
	ERR_FAIL_COND(builtin_method_info[T::get_base_type()].has(name));

	BuiltinMethodInfo info;
	info.call = T::call;
	info.validated_call = T::validated_call;
	info.ptrcall = T::ptrcall;
	info.default_arguments = p_default_arguments;
	info.argument_names = p_argument_names;
	info.is_const = T::is_const();
	info.is_static = T::is_static();
	info.has_return_type = T::has_return_type();
	info.is_vararg = T::is_vararg();
	info.return_type = T::get_return_type();
	info.argument_count = T::get_argument_count();
	info.get_argument_type = T::get_argument_type_function();
	builtin_method_info[T::get_base_type()].insert(name, info);
	p_registry->builtin_method_names[T::get_base_type()].push_back(p_name);
}

// ---------------------------------------------------------------------------------------
// Arguments and results
// ---------------------------------------------------------------------------------------

// How the entries read an argument of parameter type P (without reference or const): the
// lenient conversion (generic), the payload (validated), the raw value (pointer). The
// primary form serves the types that are their own Variant payload: int64_t, double,
// String, StringName, the math types, the containers, the packed arrays.
template <typename P>
struct BuiltinMethodArgument {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<P>::TYPE;
	static P convert(const Variant &p_arg) { return p_arg.operator P(); }
	static const P &validated(const Variant *p_arg) { return *VariantInternalAccessor<P>::get(p_arg); }
	static const P &raw(const void *p_arg) { return *static_cast<const P *>(p_arg); }
};

template <>
struct BuiltinMethodArgument<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static bool convert(const Variant &p_arg) { return p_arg.booleanize(); }
	static bool validated(const Variant *p_arg) { return *VariantInternal::get_bool(p_arg); }
	static bool raw(const void *p_arg) { return *static_cast<const uint8_t *>(p_arg) != 0; }
};

// Integer parameters narrower than the INT payload, or unsigned: the low bits of the 64-bit
// value in the validated and pointer forms, the Variant conversion of that width in the
// generic one.
template <typename I>
struct BuiltinMethodIntegerArgument {
	static constexpr Variant::Type TYPE = Variant::INT;
	static I convert(const Variant &p_arg) { return p_arg.operator I(); }
	static I validated(const Variant *p_arg) { return I(*VariantInternal::get_int(p_arg)); }
	static I raw(const void *p_arg) { return I(*static_cast<const int64_t *>(p_arg)); }
};

template <>
struct BuiltinMethodArgument<uint8_t> : BuiltinMethodIntegerArgument<uint8_t> {};
template <>
struct BuiltinMethodArgument<int32_t> : BuiltinMethodIntegerArgument<int32_t> {};
template <>
struct BuiltinMethodArgument<uint32_t> : BuiltinMethodIntegerArgument<uint32_t> {};
template <>
struct BuiltinMethodArgument<uint64_t> : BuiltinMethodIntegerArgument<uint64_t> {};

template <>
struct BuiltinMethodArgument<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static float convert(const Variant &p_arg) { return p_arg.operator float(); }
	static float validated(const Variant *p_arg) { return float(*VariantInternal::get_float(p_arg)); }
	static float raw(const void *p_arg) { return float(*static_cast<const double *>(p_arg)); }
};

// Any value (declared NIL): the generic form passes a copy, the others the argument itself.
template <>
struct BuiltinMethodArgument<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static Variant convert(const Variant &p_arg) { return p_arg; }
	static const Variant &validated(const Variant *p_arg) { return *p_arg; }
	static const Variant &raw(const void *p_arg) { return *static_cast<const Variant *>(p_arg); }
};

template <typename P>
using BuiltinArgumentOf = BuiltinMethodArgument<std::remove_cv_t<std::remove_reference_t<P>>>;

// How the validated and pointer entries write a result of type R (the generic entry makes
// a Variant of it). The primary form serves the types that are their own Variant payload.
template <typename R>
struct BuiltinMethodResult {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<R>::TYPE;
	static void validated(Variant *r_ret, R &&p_value) { *VariantInternalAccessor<R>::get(r_ret) = std::move(p_value); }
	static void raw(void *r_ret, R &&p_value) { *static_cast<R *>(r_ret) = std::move(p_value); }
};

template <>
struct BuiltinMethodResult<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static void validated(Variant *r_ret, bool p_value) { *VariantInternal::get_bool(r_ret) = p_value; }
	static void raw(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// Integer results: the 64-bit INT, extended by the result's own signedness.
template <typename I>
struct BuiltinMethodIntegerResult {
	static constexpr Variant::Type TYPE = Variant::INT;
	static void validated(Variant *r_ret, I p_value) { *VariantInternal::get_int(r_ret) = int64_t(p_value); }
	static void raw(void *r_ret, I p_value) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
};

template <>
struct BuiltinMethodResult<int8_t> : BuiltinMethodIntegerResult<int8_t> {};
template <>
struct BuiltinMethodResult<uint8_t> : BuiltinMethodIntegerResult<uint8_t> {};
template <>
struct BuiltinMethodResult<int32_t> : BuiltinMethodIntegerResult<int32_t> {};
template <>
struct BuiltinMethodResult<uint32_t> : BuiltinMethodIntegerResult<uint32_t> {};
template <>
struct BuiltinMethodResult<uint64_t> : BuiltinMethodIntegerResult<uint64_t> {};

template <>
struct BuiltinMethodResult<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static void validated(Variant *r_ret, float p_value) { *VariantInternal::get_float(r_ret) = double(p_value); }
	static void raw(void *r_ret, float p_value) { *static_cast<double *>(r_ret) = double(p_value); }
};

// A result of any type: the whole Variant is assigned (type included).
template <>
struct BuiltinMethodResult<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static void validated(Variant *r_ret, Variant &&p_value) { *r_ret = std::move(p_value); }
	static void raw(void *r_ret, Variant &&p_value) { *static_cast<Variant *>(r_ret) = std::move(p_value); }
};

// An Error code result: an INT of the code.
template <>
struct BuiltinMethodResult<Error> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static void validated(Variant *r_ret, Error p_value) { *VariantInternal::get_int(r_ret) = int64_t(p_value); }
	static void raw(void *r_ret, Error p_value) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
};

// An object result (the OBJECT type): the validated form stores the pointer in the result's
// object slot (a counted object gains a reference, the one held before is released), the
// pointer form writes it into an `Object *` slot and takes no reference.
template <>
struct BuiltinMethodResult<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static void validated(Variant *r_ret, Object *p_value) { VariantInternal::get_object_data(r_ret)->ref_pointer(p_value); }
	static void raw(void *r_ret, Object *p_value) { *static_cast<Object **>(r_ret) = p_value; }
};

// The shared argument-type functions: one per list of declared types. Lists of NIL only
// (no argument, or one of any type) share the function that always answers NIL.
template <Variant::Type... T>
Variant::Type builtin_method_argument_type(int32_t p_argument) {
	static constexpr Variant::Type types[] = { T..., Variant::NIL };
	return p_argument >= 0 && p_argument < int32_t(sizeof...(T)) ? types[p_argument] : Variant::NIL;
}

template <Variant::Type... T>
constexpr Variant::Type (*builtin_method_argument_type_function())(int32_t) {
	if constexpr (((T == Variant::NIL) && ...)) {
		return &builtin_method_argument_type<>;
	} else {
		return &builtin_method_argument_type<T...>;
	}
}

// ---------------------------------------------------------------------------------------
// Default-argument call templates (the generic entries' work)
// ---------------------------------------------------------------------------------------

namespace variant_call_internal {

// Whether p_argcount arguments, completed by the defaults, cover all p_count parameters;
// otherwise the refusal is written into r_error (`error` and `expected`).
inline bool builtin_arguments_suffice(int p_argcount, int p_count, int64_t p_defaults, Callable::CallError &r_error) {
	if (int64_t(p_argcount) + p_defaults >= int64_t(p_count)) {
		return true;
	}
	r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	r_error.expected = p_count;
	return false;
}

// The source of parameter p_index of p_count: the argument, or the default that belongs to
// it (only called once builtin_arguments_suffice passed, so the index is in range).
inline const Variant &builtin_argument_source(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_count, int p_index) {
	return p_index < p_argcount ? *p_args[p_index] : p_defvals.ptr()[p_defvals.size() - p_count + p_index];
}

// Calls p_body with the converted arguments; returns its result (void for none).
template <typename... P, typename Body, size_t... I>
decltype(auto) builtin_call_converted(Body &&p_body, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, std::index_sequence<I...>) {
	(void)p_args;
	(void)p_argcount;
	(void)p_defvals;
	[[maybe_unused]] constexpr int count = int(sizeof...(P));
	return p_body(BuiltinArgumentOf<P>::convert(builtin_argument_source(p_args, p_argcount, p_defvals, count, int(I)))...);
}

// The steps shared by the forms with a result: count check, CALL_OK, conversion and call,
// the result moved into r_ret.
template <typename R, typename... P, typename Body>
void builtin_invoke_ret(Body &&p_body, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	if (!builtin_arguments_suffice(p_argcount, int(sizeof...(P)), p_defvals.size(), r_error)) {
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	Variant result(builtin_call_converted<P...>(p_body, p_args, p_argcount, p_defvals, std::index_sequence_for<P...>()));
	r_ret = std::move(result);
}

template <typename... P, typename Body>
void builtin_invoke(Body &&p_body, const Variant **p_args, int p_argcount, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	if (!builtin_arguments_suffice(p_argcount, int(sizeof...(P)), p_defvals.size(), r_error)) {
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	builtin_call_converted<P...>(p_body, p_args, p_argcount, p_defvals, std::index_sequence_for<P...>());
}

} // namespace variant_call_internal

// A member function of the base's type without a result. The entries that use it set the
// result Variant to NIL first.
template <typename T, typename... P>
void invoke_member_with_defaults(T *p_instance, void (T::*p_method)(P...), const Variant **p_args, int p_argcount, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	variant_call_internal::builtin_invoke<P...>([&](auto &&...p_converted) { (p_instance->*p_method)(p_converted...); }, p_args, p_argcount, r_error, p_defvals);
}

template <typename T, typename... P>
void invoke_member_with_defaults(const T *p_instance, void (T::*p_method)(P...) const, const Variant **p_args, int p_argcount, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	variant_call_internal::builtin_invoke<P...>([&](auto &&...p_converted) { (p_instance->*p_method)(p_converted...); }, p_args, p_argcount, r_error, p_defvals);
}

// A member function of the base's type with a result, moved into r_ret.
template <typename T, typename R, typename... P>
void invoke_member_with_defaults_ret(T *p_instance, R (T::*p_method)(P...), const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	variant_call_internal::builtin_invoke_ret<R, P...>([&](auto &&...p_converted) -> R { return (p_instance->*p_method)(p_converted...); }, p_args, p_argcount, r_ret, r_error, p_defvals);
}

template <typename T, typename R, typename... P>
void invoke_member_with_defaults_ret(const T *p_instance, R (T::*p_method)(P...) const, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	variant_call_internal::builtin_invoke_ret<R, P...>([&](auto &&...p_converted) -> R { return (p_instance->*p_method)(p_converted...); }, p_args, p_argcount, r_ret, r_error, p_defvals);
}

// A helper function that takes the base value first, with a result moved into r_ret (note
// the order of the last two inputs, unlike the member and static forms).
template <typename T, typename R, typename S, typename... P>
void invoke_helper_with_defaults_ret(T *p_instance, R (*p_helper)(S, P...), const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
	variant_call_internal::builtin_invoke_ret<R, P...>([&](auto &&...p_converted) -> R { return p_helper(*p_instance, p_converted...); }, p_args, p_argcount, r_ret, r_error, p_defvals);
}

// A helper function without a result: r_ret is never touched.
template <typename T, typename S, typename... P>
void invoke_helper_with_defaults(T *p_instance, void (*p_helper)(S, P...), const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
	variant_call_internal::builtin_invoke<P...>([&](auto &&...p_converted) { p_helper(*p_instance, p_converted...); }, p_args, p_argcount, r_error, p_defvals);
}

// A static function (no base value), with a result moved into r_ret.
template <typename R, typename... P>
void invoke_static_with_defaults_ret(R (*p_function)(P...), const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	variant_call_internal::builtin_invoke_ret<R, P...>([&](auto &&...p_converted) -> R { return p_function(p_converted...); }, p_args, p_argcount, r_ret, r_error, p_defvals);
}

// ---------------------------------------------------------------------------------------
// Bases: what a method's body works on
// ---------------------------------------------------------------------------------------

// The value in a Variant of type T (in place, or its pooled block or packed holder's
// Vector); a raw base is the value itself.
template <typename T>
struct BuiltinBaseValue {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<T>::TYPE;
	static T &from_variant(Variant *p_base) { return *VariantInternalAccessor<T>::get(p_base); }
	static T &from_raw(void *p_base) { return *static_cast<T *>(p_base); }
};

// A StringName base whose methods are String operations on its text: a temporary String of
// the name's text (empty for the empty name; one character per byte for a name made from a
// static C text, which allocates; otherwise a shared reference to the interned text). The
// name itself never changes.
struct BuiltinBaseStringNameText {
	static constexpr Variant::Type TYPE = Variant::STRING_NAME;
	static String from_variant(Variant *p_base) { return String(*VariantInternal::get_string_name(p_base)); }
	static String from_raw(void *p_base) { return String(*static_cast<const StringName *>(p_base)); }
};

// ---------------------------------------------------------------------------------------
// Method kinds: the descriptors register_builtin_method takes
// ---------------------------------------------------------------------------------------

// What every kind answers about its signature.
template <Variant::Type BASE, bool CONST, bool STATIC, typename R, typename... P>
struct BuiltinMethodSignature {
	static Variant::Type get_base_type() { return BASE; }
	static constexpr bool is_const() { return CONST; }
	static constexpr bool is_static() { return STATIC; }
	static constexpr bool is_vararg() { return false; }
	static constexpr bool has_return_type() { return !std::is_void<R>::value; }
	static Variant::Type get_return_type() {
		if constexpr (std::is_void<R>::value) {
			return Variant::NIL;
		} else {
			return BuiltinMethodResult<R>::TYPE;
		}
	}
	static int32_t get_argument_count() { return int32_t(sizeof...(P)); }
	static Variant::Type (*get_argument_type_function())(int32_t) { return builtin_method_argument_type_function<BuiltinArgumentOf<P>::TYPE...>(); }
};

// A body taking the base's instance first: a free function F of `R (const I &, P...)` or
// `R (I &, P...)` (mutating; give CONST false), or a member function of I. Base is one of the
// base forms above.
template <typename Base, typename Fn, Fn F, int CONST>
class BuiltinMethodBody;

template <typename Base, typename R, typename S, typename... P, R (*F)(S, P...), int CONST>
class BuiltinMethodBody<Base, R (*)(S, P...), F, CONST> : public BuiltinMethodSignature<Base::TYPE, CONST != 0, false, R, P...> {
	using Indices = std::index_sequence_for<P...>;

	template <size_t... I>
	static void _validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		if constexpr (std::is_void<R>::value) {
			F(Base::from_variant(p_base), BuiltinArgumentOf<P>::validated(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::validated(r_ret, F(Base::from_variant(p_base), BuiltinArgumentOf<P>::validated(p_args[I])...));
		}
	}
	template <size_t... I>
	static void _ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		if constexpr (std::is_void<R>::value) {
			F(Base::from_raw(p_base), BuiltinArgumentOf<P>::raw(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::raw(r_ret, F(Base::from_raw(p_base), BuiltinArgumentOf<P>::raw(p_args[I])...));
		}
	}

public:
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		auto &&instance = Base::from_variant(p_base);
		if constexpr (std::is_void<R>::value) {
			invoke_helper_with_defaults(&instance, F, p_args, p_argcount, p_defvals, r_error);
		} else {
			invoke_helper_with_defaults_ret(&instance, F, p_args, p_argcount, r_ret, p_defvals, r_error);
		}
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) { _validated(p_base, p_args, r_ret, Indices()); }
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) { _ptr(p_base, p_args, r_ret, Indices()); }
};

// The member-function forms: const members are const methods, the others mutating.
template <typename Base, typename C, typename R, typename... P, R (C::*M)(P...) const, int CONST>
class BuiltinMethodBody<Base, R (C::*)(P...) const, M, CONST> : public BuiltinMethodSignature<Base::TYPE, CONST != 0, false, R, P...> {
	using Indices = std::index_sequence_for<P...>;

	template <size_t... I>
	static void _validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		const C &instance = Base::from_variant(p_base);
		if constexpr (std::is_void<R>::value) {
			(instance.*M)(BuiltinArgumentOf<P>::validated(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::validated(r_ret, (instance.*M)(BuiltinArgumentOf<P>::validated(p_args[I])...));
		}
	}
	template <size_t... I>
	static void _ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		const C &instance = Base::from_raw(p_base);
		if constexpr (std::is_void<R>::value) {
			(instance.*M)(BuiltinArgumentOf<P>::raw(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::raw(r_ret, (instance.*M)(BuiltinArgumentOf<P>::raw(p_args[I])...));
		}
	}

public:
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		const C &instance = Base::from_variant(p_base);
		if constexpr (std::is_void<R>::value) {
			r_ret = Variant();
			invoke_member_with_defaults(&instance, M, p_args, p_argcount, r_error, p_defvals);
		} else {
			invoke_member_with_defaults_ret(&instance, M, p_args, p_argcount, r_ret, r_error, p_defvals);
		}
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) { _validated(p_base, p_args, r_ret, Indices()); }
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) { _ptr(p_base, p_args, r_ret, Indices()); }
};

template <typename Base, typename C, typename R, typename... P, R (C::*M)(P...), int CONST>
class BuiltinMethodBody<Base, R (C::*)(P...), M, CONST> : public BuiltinMethodSignature<Base::TYPE, CONST != 0, false, R, P...> {
	using Indices = std::index_sequence_for<P...>;

	template <size_t... I>
	static void _validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		C &instance = Base::from_variant(p_base);
		if constexpr (std::is_void<R>::value) {
			(instance.*M)(BuiltinArgumentOf<P>::validated(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::validated(r_ret, (instance.*M)(BuiltinArgumentOf<P>::validated(p_args[I])...));
		}
	}
	template <size_t... I>
	static void _ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		(void)r_ret;
		C &instance = Base::from_raw(p_base);
		if constexpr (std::is_void<R>::value) {
			(instance.*M)(BuiltinArgumentOf<P>::raw(p_args[I])...);
		} else {
			BuiltinMethodResult<R>::raw(r_ret, (instance.*M)(BuiltinArgumentOf<P>::raw(p_args[I])...));
		}
	}

public:
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		C &instance = Base::from_variant(p_base);
		if constexpr (std::is_void<R>::value) {
			r_ret = Variant();
			invoke_member_with_defaults(&instance, M, p_args, p_argcount, r_error, p_defvals);
		} else {
			invoke_member_with_defaults_ret(&instance, M, p_args, p_argcount, r_ret, r_error, p_defvals);
		}
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) { _validated(p_base, p_args, r_ret, Indices()); }
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) { _ptr(p_base, p_args, r_ret, Indices()); }
};

// Whether a body leaves its base unchanged: free functions are taken as const (a mutating
// helper names its kind with BuiltinMethodBody and CONST 0), member functions by their own
// constness.
template <typename Fn>
struct BuiltinBodyIsConst : std::true_type {};
template <typename R, typename C, typename... P>
struct BuiltinBodyIsConst<R (C::*)(P...)> : std::false_type {};

// A method whose body is F (a free function taking the instance first, or a member
// function), on the base form Base.
template <typename Base, auto F>
using BuiltinMethod = BuiltinMethodBody<Base, decltype(F), F, BuiltinBodyIsConst<decltype(F)>::value ? 1 : 0>;

// A static method of type TYPE whose body is the function F; no base is read.
template <Variant::Type TYPE, typename Fn, Fn F>
class BuiltinStaticMethodBody;

template <Variant::Type TYPE, typename R, typename... P, R (*F)(P...)>
class BuiltinStaticMethodBody<TYPE, R (*)(P...), F> : public BuiltinMethodSignature<TYPE, false, true, R, P...> {
	using Indices = std::index_sequence_for<P...>;

	template <size_t... I>
	static void _validated(const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		BuiltinMethodResult<R>::validated(r_ret, F(BuiltinArgumentOf<P>::validated(p_args[I])...));
	}
	template <size_t... I>
	static void _ptr(const void **p_args, void *r_ret, std::index_sequence<I...>) {
		(void)p_args;
		BuiltinMethodResult<R>::raw(r_ret, F(BuiltinArgumentOf<P>::raw(p_args[I])...));
	}

public:
	static_assert(!std::is_void<R>::value, "every static built-in method returns a value");
	static void call(Variant *, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		invoke_static_with_defaults_ret(F, p_args, p_argcount, r_ret, r_error, p_defvals);
	}
	static void validated_call(Variant *, const Variant **p_args, int, Variant *r_ret) { _validated(p_args, r_ret, Indices()); }
	static void ptrcall(void *, const void **p_args, void *r_ret, int) { _ptr(p_args, r_ret, Indices()); }
};

template <Variant::Type TYPE, auto F>
using BuiltinStaticMethod = BuiltinStaticMethodBody<TYPE, decltype(F), F>;

// A kind whose generic entry is Own's and whose validated and pointer entries are Shared's,
// the very same functions (two methods that behave alike in every path and share their fast
// entries). register_builtin_method reads the entries as values, so these pointers stand in
// for the functions.
template <typename Own, typename Shared>
struct BuiltinMethodSharingFastEntries : public Own {
	static constexpr Variant::ValidatedBuiltInMethod validated_call = &Shared::validated_call;
	static constexpr Variant::PTRBuiltInMethod ptrcall = &Shared::ptrcall;
};
