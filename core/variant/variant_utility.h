#pragma once
// The utility functions: the global functions scripts call by name without an object (`sin`,
// `lerp`, `randi`, `print`, `str`, `hash` ...). One registry keyed by name, the record it keeps
// per function, and the templates that make a function's three call entries from one body.
//
// Every function has three entries that run the same body:
// - call (checked): Variants of any type, converted to the body's parameter types by the
//   lenient Variant conversions (never fails); `error` is set to CALL_OK first and only the
//   bodies that take the error record change it; the result is moved into *r_ret (left
//   untouched by a function without one).
// - validated_call: the same conversions and body; a body that takes an error record gets a
//   local one whose outcome is dropped.
// - ptr_call: each argument points at its bare value (a double for float, a 64-bit integer
//   for int, the String, packed array or Variant itself) and the result is written in its
//   bare form (a double, a 64-bit integer, one byte for bool, the object pointer, the RID,
//   an assignment for the rest). A vararg function copies its Variants into a local array.
// Fixed-count entries read their arguments at positions 0 to argcount - 1 and never look at
// the count: the call by name checks it, callers of the fast entries pass that many.
//
// The registry follows the built-in method registry: names are kept as static texts with
// their hashes (the tables hold no StringName, so the name table may restart under them),
// filled once at start on the main thread and only read afterwards, from any thread.
//
// For .cpp files only: it includes the math headers.

#include "core/templates/local_vector.h"
#include "core/variant/variant_call.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

typedef void (*UtilityCall)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

// One registered function.
struct UtilityFunctionRecord {
	UtilityCall call = nullptr;
	Variant::ValidatedUtilityCall validated_call = nullptr;
	Variant::PtrUtilityCall ptr_call = nullptr;
	// The argument names in order; empty for the vararg functions.
	Vector<String> argnames;
	bool is_vararg = false;
	bool returns_value = false;
	// For a vararg function, the count it is declared with (2 for max, 1 for print).
	int32_t argcount = 0;
	// NIL for an index the function does not declare, negative ones included.
	Variant::Type (*get_arg_type)(int32_t p_arg) = nullptr;
	// NIL with returns_value: any type; NIL without: no result.
	Variant::Type return_type = Variant::NIL;
	Variant::UtilityCategory category = Variant::UTILITY_MATH;
};

// --- Parameter and result forms ---------------------------------------------------------------

// A parameter declared as any value that the body takes as a double (lerp's weight): every
// entry converts it, the pointer entry from the Variant it points at.
struct UtilWeight {
	double value = 0;
};

template <typename T>
struct UtilArg;

template <>
struct UtilArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static double get(const Variant *p_arg) { return double(*p_arg); }
	static double ptr(const void *p_arg) { return *static_cast<const double *>(p_arg); }
};
// 32-bit float parameters arrive as doubles and are narrowed here.
template <>
struct UtilArg<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static float get(const Variant *p_arg) { return float(*p_arg); }
	static float ptr(const void *p_arg) { return float(*static_cast<const double *>(p_arg)); }
};
template <>
struct UtilArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static int64_t get(const Variant *p_arg) { return int64_t(*p_arg); }
	static int64_t ptr(const void *p_arg) { return *static_cast<const int64_t *>(p_arg); }
};
template <>
struct UtilArg<uint64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static uint64_t get(const Variant *p_arg) { return uint64_t(*p_arg); }
	static uint64_t ptr(const void *p_arg) { return uint64_t(*static_cast<const int64_t *>(p_arg)); }
};
template <>
struct UtilArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static String get(const Variant *p_arg) { return String(*p_arg); }
	static const String &ptr(const void *p_arg) { return *static_cast<const String *>(p_arg); }
};
template <>
struct UtilArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static PackedByteArray get(const Variant *p_arg) { return PackedByteArray(*p_arg); }
	static const PackedByteArray &ptr(const void *p_arg) { return *static_cast<const PackedByteArray *>(p_arg); }
};
template <>
struct UtilArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static const Variant &get(const Variant *p_arg) { return *p_arg; }
	static const Variant &ptr(const void *p_arg) { return *static_cast<const Variant *>(p_arg); }
};
template <>
struct UtilArg<UtilWeight> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static UtilWeight get(const Variant *p_arg) { return UtilWeight{ double(*p_arg) }; }
	static UtilWeight ptr(const void *p_arg) { return UtilWeight{ double(*static_cast<const Variant *>(p_arg)) }; }
};

template <typename R>
struct UtilRet {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<R>::TYPE;
	static void ptr(void *r_ret, const R &p_value) { *static_cast<R *>(r_ret) = p_value; }
};
template <>
struct UtilRet<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static void ptr(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};
template <>
struct UtilRet<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static void ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};
template <>
struct UtilRet<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static void ptr(void *r_ret, Object *p_value) { *static_cast<Object **>(r_ret) = p_value; }
};

// --- The entries of one body -------------------------------------------------------------------

template <typename... A>
struct UtilArgTypes {
	static Variant::Type get(int32_t p_arg) {
		static constexpr Variant::Type types[] = { UtilArg<std::decay_t<A>>::TYPE..., Variant::NIL };
		return p_arg >= 0 && p_arg < int32_t(sizeof...(A)) ? types[p_arg] : Variant::NIL;
	}
};

// Stores a body's result in the three forms; R = void stores nothing.
template <typename R>
struct UtilStore {
	static constexpr bool RETURNS = true;
	static constexpr Variant::Type TYPE = UtilRet<R>::TYPE;
	template <typename Run>
	static void variant(Variant *r_ret, Run &&p_run) { *r_ret = Variant(p_run()); }
	template <typename Run>
	static void ptr(void *r_ret, Run &&p_run) { UtilRet<R>::ptr(r_ret, p_run()); }
};
template <>
struct UtilStore<void> {
	static constexpr bool RETURNS = false;
	static constexpr Variant::Type TYPE = Variant::NIL;
	template <typename Run>
	static void variant(Variant *, Run &&p_run) { p_run(); }
	template <typename Run>
	static void ptr(void *, Run &&p_run) { p_run(); }
};

// A fixed-count body without an error record: R f(A...).
template <typename Sig, Sig F>
struct UtilFn;
template <typename R, typename... A, R (*F)(A...)>
struct UtilFn<R (*)(A...), F> {
	static constexpr bool VARARG = false;
	static constexpr int32_t ARGC = sizeof...(A);
	typedef UtilStore<R> Store;
	template <size_t... I>
	static R run_variants(const Variant **p_args, std::index_sequence<I...>) {
		return F(UtilArg<std::decay_t<A>>::get(p_args[I])...);
	}
	template <size_t... I>
	static R run_pointers(const void **p_args, std::index_sequence<I...>) {
		return F(UtilArg<std::decay_t<A>>::ptr(p_args[I])...);
	}
	static void call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Store::variant(r_ret, [&]() { return run_variants(p_args, std::index_sequence_for<A...>()); });
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int) {
		Store::variant(r_ret, [&]() { return run_variants(p_args, std::index_sequence_for<A...>()); });
	}
	static void ptr_call(void *r_ret, const void **p_args, int) {
		Store::ptr(r_ret, [&]() { return run_pointers(p_args, std::index_sequence_for<A...>()); });
	}
	static Variant::Type arg_type(int32_t p_arg) { return UtilArgTypes<A...>::get(p_arg); }
};

// A fixed-count body that reports through the error record: R f(Callable::CallError &, A...).
template <typename Sig, Sig F>
struct UtilFnErr;
template <typename R, typename... A, R (*F)(Callable::CallError &, A...)>
struct UtilFnErr<R (*)(Callable::CallError &, A...), F> {
	static constexpr bool VARARG = false;
	static constexpr int32_t ARGC = sizeof...(A);
	typedef UtilStore<R> Store;
	template <size_t... I>
	static R run_variants(Callable::CallError &r_error, const Variant **p_args, std::index_sequence<I...>) {
		return F(r_error, UtilArg<std::decay_t<A>>::get(p_args[I])...);
	}
	template <size_t... I>
	static R run_pointers(Callable::CallError &r_error, const void **p_args, std::index_sequence<I...>) {
		return F(r_error, UtilArg<std::decay_t<A>>::ptr(p_args[I])...);
	}
	static void call(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Store::variant(r_ret, [&]() { return run_variants(r_error, p_args, std::index_sequence_for<A...>()); });
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int) {
		Callable::CallError error;
		Store::variant(r_ret, [&]() { return run_variants(error, p_args, std::index_sequence_for<A...>()); });
	}
	static void ptr_call(void *r_ret, const void **p_args, int) {
		Callable::CallError error;
		Store::ptr(r_ret, [&]() { return run_pointers(error, p_args, std::index_sequence_for<A...>()); });
	}
	static Variant::Type arg_type(int32_t p_arg) { return UtilArgTypes<A...>::get(p_arg); }
};

// A vararg body: R f(const Variant **, int, Callable::CallError &), declared with N arguments.
template <typename R, R (*F)(const Variant **, int, Callable::CallError &), int32_t N>
struct UtilVararg {
	static constexpr bool VARARG = true;
	static constexpr int32_t ARGC = N;
	typedef UtilStore<R> Store;
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Store::variant(r_ret, [&]() { return F(p_args, p_argcount, r_error); });
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError error;
		Store::variant(r_ret, [&]() { return F(p_args, p_argcount, error); });
	}
	static void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
		LocalVector<Variant> copies;
		LocalVector<const Variant *> pointers;
		copies.resize(uint32_t(p_argcount > 0 ? p_argcount : 0));
		pointers.resize(copies.size());
		for (uint32_t i = 0; i < copies.size(); i++) {
			copies[i] = *static_cast<const Variant *>(p_args[i]);
			pointers[i] = &copies[i];
		}
		Callable::CallError error;
		Store::ptr(r_ret, [&]() { return F(pointers.ptr(), p_argcount, error); });
	}
	static Variant::Type arg_type(int32_t) { return Variant::NIL; }
};

#define VEXON_UTIL_FN(m_function) UtilFn<decltype(&m_function), &m_function>
#define VEXON_UTIL_FN_ERR(m_function) UtilFnErr<decltype(&m_function), &m_function>

namespace variant_utility_internal {

// Registers a record under p_name, a static literal; a leading "_" is dropped. A duplicate
// name, or argument names that do not match a fixed-count function's count, is reported and
// the record not registered.
void register_utility_function(const char *p_name, const UtilityFunctionRecord &p_record);

template <typename T>
void register_utility(const char *p_name, std::initializer_list<const char *> p_argnames, Variant::UtilityCategory p_category, Variant::Type (*p_arg_type)(int32_t) = nullptr) {
	UtilityFunctionRecord record;
	record.call = &T::call;
	record.validated_call = &T::validated_call;
	record.ptr_call = &T::ptr_call;
	for (const char *argname : p_argnames) {
		record.argnames.push_back(String(argname));
	}
	record.is_vararg = T::VARARG;
	record.argcount = T::ARGC;
	record.returns_value = T::Store::RETURNS;
	record.return_type = T::Store::TYPE;
	record.get_arg_type = p_arg_type != nullptr ? p_arg_type : &T::arg_type;
	record.category = p_category;
	register_utility_function(p_name, record);
}

// The families, in registration order (variant_utility_math.cpp, variant_utility_random.cpp,
// variant_utility_general.cpp).
void register_math_utility_functions();
void register_random_utility_functions();
void register_general_utility_functions();

} // namespace variant_utility_internal

// The binary and text encodings of values live above this layer; they plug in here when they
// are built. Until then the utility functions that need them report that they are missing
// and give an empty result.
struct VariantUtilityEncoding {
	// Writes the value (or, with a null buffer, measures it) into r_len bytes.
	Error (*encode_variant)(const Variant &p_variant, uint8_t *r_buffer, int32_t &r_len, bool p_full_objects, int32_t p_depth) = nullptr;
	Error (*decode_variant)(Variant &r_variant, const uint8_t *p_buffer, int32_t p_len, int32_t *r_len, bool p_allow_objects, int32_t p_depth) = nullptr;
	// The text value syntax, both ways.
	Error (*write_to_string)(const Variant &p_variant, String &r_string) = nullptr;
	Error (*parse_string)(const String &p_string, Variant &r_value, String &r_error_text, int32_t &r_error_line) = nullptr;
};

namespace variant_utility_internal {
// Installed once at start by the layer that defines the encodings, before scripts run.
void set_encoding(const VariantUtilityEncoding &p_encoding);
const VariantUtilityEncoding &get_encoding();
// Where printraw writes (the OS console output once the OS layer installs it); the standard
// output until then.
void set_raw_printer(void (*p_printer)(const String &p_text));
void print_raw(const String &p_text);
} // namespace variant_utility_internal
