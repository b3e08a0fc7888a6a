#pragma once
// The call routine of script-overridable virtuals (see vxvirtual.h), for the sources that
// define such operations. One call of a virtual:
//
// 1. A script attached to the object answers first: the arguments become Variants, the
//    script instance's callp runs, and without a call error its result is converted and the
//    routine ends. Nothing of this is cached: a script may gain or lose the method.
// 2. Otherwise, when the object has a native extension, its override is looked up once per
//    object and virtual (by name and the compatibility hash of the virtual's description).
// 3. A found override is called with pointers to encoded arguments and a zeroed result slot,
//    directly or through the record's call_virtual_data.
// 4. Otherwise a required virtual reports its absence once per class and virtual in the run,
//    and the result keeps the default the caller put there.
//
// The routine answers whether an implementation ran, so operations with a behaviour of their
// own can fall back to it.
//
// Value types are described by vxvirtual::Type<T>: the property description that enters the
// hash, the Variant a script receives, the conversion of a script's answer, the encoded
// argument an override receives and the result slot it writes. Objects are handed over by
// address, counted handles as handles holding a reference of their own, other pointers as
// native addresses (INT with the pointer hint). Strings and containers travel as shared
// copy-on-write copies, never deep copies.

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/vxvirtual.h"
#include "core/templates/packed_arrays.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vxvirtual {

// The result type of a virtual without a result.
struct None {};

// The name of an enumeration in descriptions ("Error", "Class.Enum"); specialised per enum.
template <typename E>
struct EnumName;
template <>
struct EnumName<Error> {
	static const char *get() { return "Error"; }
};

// The pointed-to type named in the description of a native pointer; "void" unless
// specialised.
template <typename T>
struct PointeeName {
	static const char *get() { return "void"; }
};

template <typename T, typename Enable = void>
struct Type;

template <>
struct Type<None> {
	static constexpr bool HAS_RESULT = false;
	struct Slot {};
	static PropertyInfo info() { return PropertyInfo(); }
	static void from_variant(const Variant &, None &) {}
	static void decode(Slot &, None &) {}
};

template <>
struct Type<bool> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = uint8_t;
	using Slot = uint8_t;
	static PropertyInfo info() { return PropertyInfo(Variant::BOOL, String()); }
	static Variant to_variant(bool p_value) { return p_value; }
	static void from_variant(const Variant &p_value, bool &r_value) { r_value = p_value.booleanize(); }
	static Encoded encode(bool p_value) { return p_value ? 1 : 0; }
	static void decode(Slot &p_slot, bool &r_value) { r_value = p_slot != 0; }
};

template <>
struct Type<int32_t> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = int64_t;
	using Slot = int64_t;
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	static Variant to_variant(int32_t p_value) { return int64_t(p_value); }
	static void from_variant(const Variant &p_value, int32_t &r_value) { r_value = int32_t(p_value); }
	static Encoded encode(int32_t p_value) { return p_value; }
	static void decode(Slot &p_slot, int32_t &r_value) { r_value = int32_t(uint32_t(uint64_t(p_slot))); }
};

template <>
struct Type<int64_t> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = int64_t;
	using Slot = int64_t;
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	static Variant to_variant(int64_t p_value) { return p_value; }
	static void from_variant(const Variant &p_value, int64_t &r_value) { r_value = int64_t(p_value); }
	static Encoded encode(int64_t p_value) { return p_value; }
	static void decode(Slot &p_slot, int64_t &r_value) { r_value = p_slot; }
};

// The value of an enumeration from the low 32 bits of an answer. An enumeration without a
// fixed underlying type cannot hold values beyond its own (Error): another code reads as
// FAILED rather than as a value the type cannot represent.
template <typename E>
E enum_from_bits(int64_t p_bits) {
	const int32_t value = int32_t(uint32_t(uint64_t(p_bits)));
	if constexpr (std::is_same_v<E, Error>) {
		return (value >= 0 && value < ERR_MAX) ? Error(value) : FAILED;
	} else {
		static_assert(sizeof(std::underlying_type_t<E>) == sizeof(int32_t), "an enumeration answered from outside needs a fixed 32-bit type");
		return E(value);
	}
}

template <typename E>
struct Type<E, std::enable_if_t<std::is_enum_v<E>>> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = int64_t;
	using Slot = int64_t;
	static PropertyInfo info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, StringName(EnumName<E>::get()));
	}
	static Variant to_variant(E p_value) { return int64_t(p_value); }
	static void from_variant(const Variant &p_value, E &r_value) { r_value = enum_from_bits<E>(int64_t(p_value)); }
	static Encoded encode(E p_value) { return int64_t(p_value); }
	static void decode(Slot &p_slot, E &r_value) { r_value = enum_from_bits<E>(p_slot); }
};

// Values held by copy-on-write: the encoded argument is a shared copy, the slot an empty
// value the override assigns.
template <typename T, Variant::Type V>
struct SharedValueType {
	static constexpr bool HAS_RESULT = true;
	using Encoded = T;
	using Slot = T;
	static PropertyInfo info() { return PropertyInfo(V, String()); }
	static Variant to_variant(const T &p_value) { return p_value; }
	static Encoded encode(const T &p_value) { return p_value; }
	static void decode(Slot &p_slot, T &r_value) { r_value = p_slot; }
};

template <>
struct Type<String> : SharedValueType<String, Variant::STRING> {
	// The text form of any value: a script that answers 5 gives "5".
	static void from_variant(const Variant &p_value, String &r_value) { r_value = String(p_value); }
};

template <>
struct Type<StringName> : SharedValueType<StringName, Variant::STRING_NAME> {
	static void from_variant(const Variant &p_value, StringName &r_value) {
		if (p_value.get_type() == Variant::STRING_NAME) {
			r_value = StringName(p_value);
		} else if (p_value.get_type() == Variant::STRING) {
			r_value = StringName(String(p_value));
		} else {
			r_value = StringName();
		}
	}
};

template <>
struct Type<Dictionary> : SharedValueType<Dictionary, Variant::DICTIONARY> {
	static void from_variant(const Variant &p_value, Dictionary &r_value) {
		r_value = p_value.get_type() == Variant::DICTIONARY ? Dictionary(p_value) : Dictionary();
	}
};

template <>
struct Type<Array> : SharedValueType<Array, Variant::ARRAY> {
	static void from_variant(const Variant &p_value, Array &r_value) { r_value = Array(p_value); }
};

template <>
struct Type<PackedStringArray> : SharedValueType<PackedStringArray, Variant::PACKED_STRING_ARRAY> {
	static void from_variant(const Variant &p_value, PackedStringArray &r_value) { r_value = PackedStringArray(p_value); }
};

template <>
struct Type<Variant> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = Variant;
	using Slot = Variant;
	static PropertyInfo info() {
		return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}
	static Variant to_variant(const Variant &p_value) { return p_value; }
	static void from_variant(const Variant &p_value, Variant &r_value) { r_value = p_value; }
	static Encoded encode(const Variant &p_value) { return p_value; }
	static void decode(Slot &p_slot, Variant &r_value) { r_value = p_slot; }
};

// An array typed to T: shared when the answer is already typed so, otherwise converted
// element by element (an element that cannot be converted is reported and empties it).
template <typename T>
struct Type<TypedArray<T>> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = Array;
	using Slot = Array;
	static PropertyInfo info() {
		return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, Variant::get_type_name(TypedArrayElement<T>::VARIANT_TYPE));
	}
	static Variant to_variant(const TypedArray<T> &p_value) { return Array(p_value); }
	static void from_variant(const Variant &p_value, TypedArray<T> &r_value) { r_value = TypedArray<T>(Array(p_value)); }
	static Encoded encode(const TypedArray<T> &p_value) { return p_value; }
	static void decode(Slot &p_slot, TypedArray<T> &r_value) { r_value = TypedArray<T>(p_slot); }
};

// A counted handle: a script receives the object (or an OBJECT holding nothing); an
// override receives a handle with a reference of its own and answers into a handle slot.
template <typename C>
struct Type<Ref<C>> {
	static constexpr bool HAS_RESULT = true;
	using Encoded = Ref<C>;
	using Slot = Ref<C>;
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, C::get_class_static()); }
	static Variant to_variant(const Ref<C> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
	// The object when it still exists and is a C, with a counted reference taken.
	static void from_variant(const Variant &p_value, Ref<C> &r_value) { r_value = Ref<C>(Object::cast_to<C>(p_value.get_live_object())); }
	static Encoded encode(const Ref<C> &p_value) { return p_value; }
	static void decode(Slot &p_slot, Ref<C> &r_value) { r_value = p_slot; }
};

// A pointer: to an object, by address; to anything else, a native address (INT).
template <typename T>
struct Type<T *> {
	using Bare = std::remove_const_t<T>;
	static constexpr bool IS_OBJECT = std::is_base_of_v<Object, Bare>;
	static constexpr bool HAS_RESULT = true;
	using Encoded = T *;
	using Slot = T *;
	static PropertyInfo info() {
		if constexpr (IS_OBJECT) {
			return PropertyInfo(StringName(Bare::get_class_static()));
		} else {
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, PointeeName<Bare>::get());
		}
	}
	static Variant to_variant(T *p_value) {
		if constexpr (IS_OBJECT) {
			return Variant(static_cast<const Object *>(p_value));
		} else {
			return int64_t(reinterpret_cast<uintptr_t>(p_value));
		}
	}
	// An object answer is taken only when it still exists and is of the class; a native
	// address is the integer as it stands (the operations that dereference one check it).
	static void from_variant(const Variant &p_value, T *&r_value) {
		if constexpr (IS_OBJECT) {
			r_value = Object::cast_to<Bare>(p_value.get_live_object());
		} else {
			r_value = reinterpret_cast<T *>(uintptr_t(uint64_t(p_value)));
		}
	}
	static Encoded encode(T *p_value) { return p_value; }
	static void decode(Slot &p_slot, T *&r_value) { r_value = p_slot; }
};

// An object answer that must outlive the answer's Variant: a counted object is held by a
// reference taken while the answer still held it (a script's new object may have had no
// other holder). Described as an object of class Object.
struct HeldObject {
	Object *object = nullptr;
	Ref<RefCounted> reference; // Set for a counted object.

	void hold(Object *p_object) {
		object = p_object;
		RefCounted *counted = Object::cast_to<RefCounted>(p_object);
		reference = Ref<RefCounted>(counted);
		if (counted != nullptr && reference.is_null()) {
			object = nullptr; // Already being freed.
		}
	}
};

template <>
struct Type<HeldObject> {
	static constexpr bool HAS_RESULT = true;
	using Slot = Object *;
	static PropertyInfo info() { return PropertyInfo(StringName("Object")); }
	static void from_variant(const Variant &p_value, HeldObject &r_value) { r_value.hold(p_value.get_live_object()); }
	static void decode(Slot &p_slot, HeldObject &r_value) { r_value.hold(p_slot); }
};

// A native address that only native code can give: an override's answer is taken as it
// stands, while a script's answer (a plain integer, which no script can have received as an
// address) is refused, so that nothing dereferences a number a script made up.
template <typename T>
struct NativeAddress {
	T *pointer = nullptr;
	bool refused = false; // A script answered with a non-zero integer.
};

template <typename T>
struct Type<NativeAddress<T>> {
	static constexpr bool HAS_RESULT = true;
	using Slot = T *;
	static PropertyInfo info() { return Type<T *>::info(); }
	static void from_variant(const Variant &p_value, NativeAddress<T> &r_value) {
		r_value.pointer = nullptr;
		r_value.refused = uint64_t(p_value) != 0;
	}
	static void decode(Slot &p_slot, NativeAddress<T> &r_value) { r_value.pointer = p_slot; }
};

// --- The untemplated steps (vxvirtual.cpp) ------------------------------------------------

// The object's extension record and instance, through the installed resolver.
bool resolve_extension(const Object *p_object, VXExtensionBinding &r_binding);
// Step 2: asks the extension once and fills the cache.
void look_up(const VXVirtualDecl &p_decl, VXVirtualCache &p_cache, const VXExtensionBinding &p_binding, uint32_t p_hash);
// Step 3: calls the override directly or through call_virtual_data.
void invoke(const VXExtensionBinding &p_binding, VXVirtualCache &p_cache, void *p_override, const void *const *p_args, void *r_ret);
// Step 4: the once-per-run report of a required virtual that nothing implements.
void report_missing(const Object *p_object, const VXVirtualDecl &p_decl);

// The native width code of a value in descriptions: 3 for 32-bit integers, else none. It
// does not enter the hash; extensions read it to size their values.
template <typename T>
constexpr int32_t metadata_of() {
	return std::is_same_v<T, int32_t> ? 3 : 0;
}

// The description whose compatibility hash finds the extension's override.
template <typename R, typename... A>
MethodInfo describe(const VXVirtualDecl &p_decl) {
	MethodInfo info{ String(p_decl.name) };
	info.return_val = Type<R>::info();
	info.return_val_metadata = metadata_of<R>();
	(info.arguments.push_back(Type<std::decay_t<A>>::info()), ...);
	(info.arguments_metadata.push_back(metadata_of<std::decay_t<A>>()), ...);
	info.flags = p_decl.flags;
	return info;
}

template <typename Tuple, size_t... I>
void fill_pointers(Tuple &p_values, const void **r_pointers, std::index_sequence<I...>) {
	((r_pointers[I] = &std::get<I>(p_values)), ...);
}

} // namespace vxvirtual

// Calls virtual p_decl (whose cache on p_self is p_cache) with the arguments, leaving the
// answer in r_ret, which holds the operation's default on entry. True when a script or an
// override answered.
template <typename R, typename... A>
bool vx_call(const Object *p_self, const VXVirtualDecl &p_decl, VXVirtualCache &p_cache, R &r_ret, const A &...p_args) {
	using namespace vxvirtual;
	constexpr size_t ARGC = sizeof...(A);

	if (ScriptInstance *instance = p_self->get_script_instance()) {
		const Variant args[ARGC + 1] = { Type<std::decay_t<A>>::to_variant(p_args)..., Variant() };
		const Variant *pointers[ARGC + 1];
		for (size_t i = 0; i < ARGC; i++) {
			pointers[i] = &args[i];
		}
		Callable::CallError error;
		error.error = Callable::CallError::CALL_OK;
		const Variant ret = instance->callp(p_cache.name, ARGC > 0 ? pointers : nullptr, int32_t(ARGC), error);
		if (error.error == Callable::CallError::CALL_OK) {
			Type<R>::from_variant(ret, r_ret);
			return true;
		}
	}

	VXExtensionBinding binding;
	if (resolve_extension(p_self, binding)) {
		if (!p_cache.looked_up.load(std::memory_order_acquire)) {
			look_up(p_decl, p_cache, binding, describe<R, A...>(p_decl).compatibility_hash());
		}
		void *override_ptr = p_cache.override_ptr.load(std::memory_order_acquire);
		if (override_ptr != nullptr) {
			std::tuple<typename Type<std::decay_t<A>>::Encoded...> encoded{ Type<std::decay_t<A>>::encode(p_args)... };
			const void *pointers[ARGC + 1] = { nullptr };
			fill_pointers(encoded, pointers, std::index_sequence_for<A...>());
			// Zeroed (or empty) before every call: an override that writes nothing leaves the
			// zero value, never stale or uninitialised bytes.
			typename Type<R>::Slot slot{};
			invoke(binding, p_cache, override_ptr, ARGC > 0 ? pointers : nullptr, Type<R>::HAS_RESULT ? static_cast<void *>(&slot) : nullptr);
			Type<R>::decode(slot, r_ret);
			return true;
		}
	}

	if ((p_decl.flags & METHOD_FLAG_VIRTUAL_REQUIRED) && p_decl.report_pending.load(std::memory_order_relaxed) &&
			p_decl.report_pending.exchange(false, std::memory_order_acq_rel)) {
		report_missing(p_self, p_decl);
	}
	return false;
}

// The same for a virtual without a result.
template <typename... A>
bool vx_call_void(const Object *p_self, const VXVirtualDecl &p_decl, VXVirtualCache &p_cache, const A &...p_args) {
	vxvirtual::None none;
	return vx_call(p_self, p_decl, p_cache, none, p_args...);
}
