#pragma once
// The constructors of the Variant types: per type an ordered list of records
// (construct_data), each a constructor kind's entry points with its argument count and
// names. Variant::construct walks a type's list and runs the first record whose count and
// declared argument types accept the arguments (strict conversions); compiled code picks a
// record once by index and calls its fast forms directly.
//
// A constructor kind is a class of static functions only, made for one result type and one
// argument list, with three forms:
//
// - construct (checked): the arguments passed Variant::construct's matching, so each is of
//   its declared type or converts strictly to it. The base is retyped first, then every
//   argument is read through the general Variant conversion of its declared type, so an
//   accepted argument of another type arrives converted. A few kinds test the actual types
//   more narrowly and refuse through the call error (CALL_ERROR_INVALID_ARGUMENT with the
//   argument's index and the expected type); nothing is printed.
// - validated_construct: the arguments are Variants of exactly the declared types (the
//   caller guarantees it, nothing is tested); their payloads are read directly.
// - ptr_construct: the arguments and the result are raw values in each type's own layout:
//   one byte for BOOL, int64_t for INT, double for FLOAT, the math value itself, the
//   String, Array, ... object itself, the Vector of a packed array, a pointer to an Object
//   pointer for an OBJECT argument (a null argument pointer meaning no object), a whole
//   Variant for an argument declared NIL; the result storage is unconstructed and gets a
//   newly constructed value (an Object pointer for OBJECT, a whole Variant for NIL).
//
// The two Variant forms retype the base before they read the arguments, so the base must not
// be one of them (Variant::construct copies an argument that is). Floats narrow to 32-bit
// components by rounding to nearest, INT arguments keep their low 32 bits in 32-bit
// components, and a FLOAT becomes an INT by truncation (NaN and out-of-range values give the
// smallest 64-bit integer).
//
// For .cpp files only: it includes the math headers and the record table.

#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

#include <initializer_list>
#include <new>
#include <utility>

struct VariantConstructData {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	// The declared type of an argument index (NIL: any value).
	Variant::Type (*get_argument_type)(int32_t p_arg) = nullptr;
	int32_t argument_count = 0;
	Vector<String> arg_names; // Exactly argument_count names, in argument order.
};

typedef LocalVector<VariantConstructData> VariantConstructorList;

// The constructor lists by type id, filled once at start by Variant::register_constructors
// and only read afterwards, from any thread. Static storage: released at exit, not at the
// engine's shutdown.
extern VariantConstructorList construct_data[Variant::VARIANT_MAX];

// Appends kind T's record to the list of its base type (in p_lists, the table above unless a
// caller keeps its own). A names list whose size is not the kind's argument count is
// reported and nothing is added.
template <typename T>
void add_constructor(const Vector<String> &arg_names, VariantConstructorList *p_lists = construct_data) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), "Argument names size mismatch for '" + Variant::get_type_name(T::get_base_type()) + "'.");
	VariantConstructData data;
	data.construct = &T::construct;
	data.validated_construct = &T::validated_construct;
	data.ptr_construct = &T::ptr_construct;
	data.get_argument_type = &T::get_argument_type;
	data.argument_count = T::get_argument_count();
	data.arg_names = arg_names;
	p_lists[T::get_base_type()].push_back(data);
}

namespace variant_construct_internal {

inline void refuse(Callable::CallError &r_error, int32_t p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// The C++ type of a raw Object argument, null when the argument pointer itself is null.
inline Object *raw_object(const void *p_arg) {
	return p_arg != nullptr ? *static_cast<Object *const *>(p_arg) : nullptr;
}

// A names list for add_constructor.
Vector<String> arg_names(std::initializer_list<const char *> p_names);

// Registered for type groups in their own source files, in the order of the type lists.
void register_scalar_constructors();	 // NIL, BOOL, INT, FLOAT, STRING
void register_math_constructors();		 // VECTOR2 ... COLOR
void register_identifier_constructors(); // STRING_NAME, NODE_PATH, RID, OBJECT
void register_container_constructors();	 // CALLABLE, SIGNAL, DICTIONARY, ARRAY, the packed arrays

} // namespace variant_construct_internal

// How a kind reads one argument declared of C++ type P: through the Variant conversion to P
// (checked form), from the payload (validated form), from its raw value (pointer form).
template <typename P>
struct VariantConstructArgument {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<P>::TYPE;
	static P convert(const Variant &p_arg) { return p_arg.operator P(); }
	static const P &validated(const Variant *p_arg) { return *VariantInternalAccessor<P>::get(p_arg); }
	static const P &raw(const void *p_arg) { return *static_cast<const P *>(p_arg); }
};

// A raw bool is one byte that reads true for any non-zero value.
template <>
struct VariantConstructArgument<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static bool convert(const Variant &p_arg) { return p_arg.booleanize(); }
	static bool validated(const Variant *p_arg) { return *VariantInternal::get_bool(p_arg); }
	static bool raw(const void *p_arg) { return *static_cast<const uint8_t *>(p_arg) != 0; }
};

// A FLOAT argument read as a 32-bit float: the angles of Transform2D, whose checked form
// rounds an INT straight to float (one rounding, not two).
template <>
struct VariantConstructArgument<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static float convert(const Variant &p_arg) { return p_arg.operator float(); }
	static float validated(const Variant *p_arg) { return float(*VariantInternal::get_float(p_arg)); }
	static float raw(const void *p_arg) { return float(*static_cast<const double *>(p_arg)); }
};

// How a kind builds its result of C++ type T from argument values: T's own construction,
// except where an overload below says otherwise.
template <typename T>
struct VariantConstructTag {};

template <typename T, typename... P>
T variant_construct_value(VariantConstructTag<T>, const P &...p_args) {
	return T(p_args...);
}

// Truncation toward zero; NaN and out-of-range values give the smallest 64-bit integer.
inline int64_t variant_construct_value(VariantConstructTag<int64_t>, const double &p_value) {
	return Math::float_to_int64(p_value);
}

// The rotation of a basis, which is neither orthonormalised nor tested.
inline Quaternion variant_construct_value(VariantConstructTag<Quaternion>, const Basis &p_basis) {
	return p_basis.get_quaternion();
}

// An HTML code when the text is one, else a colour name (an unknown one is reported by
// Color::named and gives opaque black); the second form then replaces the alpha.
Color variant_construct_value(VariantConstructTag<Color>, const String &p_code);
Color variant_construct_value(VariantConstructTag<Color>, const String &p_code, const double &p_alpha);

// The result of C++ type T: its Variant type and how each form stores it.
template <typename T>
struct VariantConstructResult {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<T>::TYPE;
	static void retype(Variant *r_base) { VariantInternal::retype(r_base, TYPE); }
	// Into a base already retyped.
	static void store(Variant *r_base, const T &p_value) { *VariantInternalAccessor<T>::get(r_base) = p_value; }
	static void store_raw(void *r_base, const T &p_value) { new (r_base) T(p_value); }
};

// ---------------------------------------------------------------------------------------
// Kinds of every type
// ---------------------------------------------------------------------------------------

// The default value of a type other than NIL and OBJECT: zero, false, empty, identity for
// the transforms, Basis, Projection and Quaternion, opaque black for Color, a new empty
// container or packed array on every call.
template <typename T>
class VariantConstructDefault {
	using Result = VariantConstructResult<T>;

public:
	static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Result::retype(&r_base);
		Result::store(&r_base, T());
	}
	static void validated_construct(Variant *r_base, const Variant **) {
		Result::retype(r_base);
		Result::store(r_base, T());
	}
	static void ptr_construct(void *r_base, const void **) { new (r_base) T(); }
	static Variant::Type get_argument_type(int32_t) { return Variant::NIL; }
	static int32_t get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Result::TYPE; }
};

// T built from one to four arguments of declared C++ types P...
template <typename T, typename... P>
class VariantConstructFromArgs {
	using Result = VariantConstructResult<T>;
	using Indices = std::index_sequence_for<P...>;

	template <size_t... I>
	static void _construct(Variant &r_base, const Variant **p_args, std::index_sequence<I...>) {
		Result::store(&r_base, variant_construct_value(VariantConstructTag<T>(), VariantConstructArgument<P>::convert(*p_args[I])...));
	}
	template <size_t... I>
	static void _validated(Variant *r_base, const Variant **p_args, std::index_sequence<I...>) {
		Result::store(r_base, variant_construct_value(VariantConstructTag<T>(), VariantConstructArgument<P>::validated(p_args[I])...));
	}
	template <size_t... I>
	static void _ptr(void *r_base, const void **p_args, std::index_sequence<I...>) {
		Result::store_raw(r_base, variant_construct_value(VariantConstructTag<T>(), VariantConstructArgument<P>::raw(p_args[I])...));
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Result::retype(&r_base);
		_construct(r_base, p_args, Indices());
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		Result::retype(r_base);
		_validated(r_base, p_args, Indices());
	}
	static void ptr_construct(void *r_base, const void **p_args) { _ptr(r_base, p_args, Indices()); }
	static Variant::Type get_argument_type(int32_t p_arg) {
		static constexpr Variant::Type types[] = { VariantConstructArgument<P>::TYPE... };
		return p_arg >= 0 && p_arg < int32_t(sizeof...(P)) ? types[p_arg] : Variant::NIL;
	}
	static int32_t get_argument_count() { return int32_t(sizeof...(P)); }
	static Variant::Type get_base_type() { return Result::TYPE; }
};

// ---------------------------------------------------------------------------------------
// NIL and OBJECT
// ---------------------------------------------------------------------------------------

class VariantConstructNoArgsNil {
public:
	static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
		r_base.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
	// There is no raw NIL value to make: reported, the storage left alone.
	static void ptr_construct(void *r_base, const void **p_args);
	static Variant::Type get_argument_type(int32_t) { return Variant::NIL; }
	static int32_t get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// NIL from a NIL argument; the checked form refuses any other (base untouched).
class VariantConstructNilFromNil {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct_internal::refuse(r_error, 0, Variant::NIL);
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_base.clear();
	}
	static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
	static void ptr_construct(void *r_base, const void **) { new (r_base) Variant(); }
	static Variant::Type get_argument_type(int32_t) { return Variant::NIL; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

class VariantConstructNoArgsNullObject {
public:
	static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
		r_base = Variant(static_cast<const Object *>(nullptr));
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **) { *r_base = Variant(static_cast<const Object *>(nullptr)); }
	static void ptr_construct(void *r_base, const void **) { new (r_base) Object *(nullptr); }
	static Variant::Type get_argument_type(int32_t) { return Variant::NIL; }
	static int32_t get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// The object of an OBJECT argument (one more reference to a counted one), or the null
// object for NIL. The checked form refuses any other type and leaves the base NIL.
class VariantConstructObjectFromObject {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	// The pointer is copied without taking a reference.
	static void ptr_construct(void *r_base, const void **p_args) { new (r_base) Object *(variant_construct_internal::raw_object(p_args[0])); }
	static Variant::Type get_argument_type(int32_t) { return Variant::OBJECT; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// The null object whatever the argument; the checked form still reports a non-NIL one.
class VariantConstructNullObjectFromNil {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct_internal::refuse(r_error, 0, Variant::NIL);
		}
		r_base = Variant(static_cast<const Object *>(nullptr));
	}
	static void validated_construct(Variant *r_base, const Variant **) { *r_base = Variant(static_cast<const Object *>(nullptr)); }
	static void ptr_construct(void *r_base, const void **) { new (r_base) Object *(nullptr); }
	static Variant::Type get_argument_type(int32_t) { return Variant::NIL; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// ---------------------------------------------------------------------------------------
// Numbers from text
// ---------------------------------------------------------------------------------------

// INT (T int64_t, String::to_int) or FLOAT (T double, String::to_float) parsed from a
// STRING; the checked form also takes a STRING_NAME's text and refuses any other type,
// a NODE_PATH among them, with the base untouched.
template <typename T>
class VariantConstructNumberFromText {
	using Result = VariantConstructResult<T>;

	static T _parse(const String &p_text) {
		if constexpr (std::is_same<T, double>::value) {
			return p_text.to_float();
		} else {
			return p_text.to_int();
		}
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			variant_construct_internal::refuse(r_error, 0, Variant::STRING);
			return;
		}
		Result::retype(&r_base);
		Result::store(&r_base, _parse(p_args[0]->operator String()));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		Result::retype(r_base);
		Result::store(r_base, _parse(*VariantInternal::get_string(p_args[0])));
	}
	static void ptr_construct(void *r_base, const void **p_args) { Result::store_raw(r_base, _parse(*static_cast<const String *>(p_args[0]))); }
	static Variant::Type get_argument_type(int32_t) { return Variant::STRING; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Result::TYPE; }
};

// ---------------------------------------------------------------------------------------
// Callable and Signal from an object and a name
// ---------------------------------------------------------------------------------------

// T is Callable or Signal. The checked form takes a NIL object as id 0 and interns a String
// name, and refuses any other object or name type with the base untouched. The object is
// not looked up: the id stored in the argument is taken as it is. The pointer form goes
// through the constructors from an object pointer, which refuse a null object.
template <typename T>
class VariantConstructFromObjectAndName {
	using Result = VariantConstructResult<T>;

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		ObjectID id;
		switch (p_args[0]->get_type()) {
			case Variant::NIL:
				break;
			case Variant::OBJECT:
				id = VariantInternal::get_object_data(p_args[0])->id;
				break;
			default:
				variant_construct_internal::refuse(r_error, 0, Variant::OBJECT);
				return;
		}
		StringName name;
		switch (p_args[1]->get_type()) {
			case Variant::STRING_NAME:
				name = *VariantInternal::get_string_name(p_args[1]);
				break;
			case Variant::STRING:
				name = StringName(*VariantInternal::get_string(p_args[1]));
				break;
			default:
				variant_construct_internal::refuse(r_error, 1, Variant::STRING_NAME);
				return;
		}
		Result::retype(&r_base);
		Result::store(&r_base, T(id, name));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		const ObjectID id = VariantInternal::get_object_data(p_args[0])->id;
		const StringName &name = *VariantInternal::get_string_name(p_args[1]);
		Result::retype(r_base);
		Result::store(r_base, T(id, name));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		Result::store_raw(r_base, T(variant_construct_internal::raw_object(p_args[0]), *static_cast<const StringName *>(p_args[1])));
	}
	static Variant::Type get_argument_type(int32_t p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static int32_t get_argument_count() { return 2; }
	static Variant::Type get_base_type() { return Result::TYPE; }
};

using VariantConstructCallableFromMethod = VariantConstructFromObjectAndName<Callable>;
using VariantConstructSignalFromName = VariantConstructFromObjectAndName<Signal>;

// ---------------------------------------------------------------------------------------
// Typed containers
// ---------------------------------------------------------------------------------------

// A new Array typed by (element type, class name, script) and filled from the base
// (Array::set_typed, then Array::assign, which report their own refusals); never the base
// itself. The checked form refuses a base that is not an ARRAY, a type that is not an INT
// and a class name that is neither STRING nor STRING_NAME, in that order, base untouched.
class VariantConstructTypedArray {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *r_base, const void **p_args);
	static Variant::Type get_argument_type(int32_t p_arg);
	static int32_t get_argument_count() { return 4; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// A new Dictionary typed by the key and value types, class names and scripts and filled
// from the base; never the base itself. The checked form refuses, in argument order, a base
// that is not a DICTIONARY, types that are not INT and class names that are not STRING_NAME
// (a String is refused here, unlike for the typed Array).
class VariantConstructTypedDictionary {
public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *r_base, const void **p_args);
	static Variant::Type get_argument_type(int32_t p_arg);
	static int32_t get_argument_count() { return 7; }
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

// ---------------------------------------------------------------------------------------
// Packed arrays and Array
// ---------------------------------------------------------------------------------------

// A packed array of element type E (a new holder) from an Array, each element through the
// Variant conversion to E; nothing is refused, an unfitting element becomes the
// conversion's fallback. The checked form refuses an argument that is not an ARRAY (a
// packed array passes the matching), base untouched.
template <typename E>
class VariantConstructPackedFromArray {
	using Result = VariantConstructResult<Vector<E>>;

	static void _pack(const Array &p_array, Vector<E> &r_vector) {
		const int32_t size = p_array.size();
		if (r_vector.resize(size) != OK) {
			return;
		}
		E *w = r_vector.ptrw();
		for (int32_t i = 0; i < size; i++) {
			w[i] = p_array[i].operator E();
		}
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			variant_construct_internal::refuse(r_error, 0, Variant::ARRAY);
			return;
		}
		validated_construct(&r_base, p_args);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		Result::retype(r_base);
		_pack(*VariantInternal::get_array(p_args[0]), *VariantInternalAccessor<Vector<E>>::get(r_base));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		const Array array = *static_cast<const Array *>(p_args[0]);
		Vector<E> vector;
		_pack(array, vector);
		Result::store_raw(r_base, vector);
	}
	static Variant::Type get_argument_type(int32_t) { return Variant::ARRAY; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Result::TYPE; }
};

// A new untyped Array of a packed array's elements as Variants of their natural types
// (bytes and 32-bit integers as INT, 32-bit floats widened to FLOAT). The checked form
// refuses any argument that is not of exactly the packed type, base untouched.
template <typename E>
class VariantConstructArrayFromPacked {
	static constexpr Variant::Type PACKED_TYPE = VariantInternalAccessor<Vector<E>>::TYPE;

	static Array _unpack(const Vector<E> &p_vector) {
		Array array;
		const int64_t size = p_vector.size();
		array.resize(int32_t(size));
		for (int64_t i = 0; i < size; i++) {
			array[int32_t(i)] = Variant(p_vector[i]);
		}
		return array;
	}

public:
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != PACKED_TYPE) {
			variant_construct_internal::refuse(r_error, 0, PACKED_TYPE);
			return;
		}
		validated_construct(&r_base, p_args);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = Variant(_unpack(*VariantInternalAccessor<Vector<E>>::get(p_args[0])));
	}
	static void ptr_construct(void *r_base, const void **p_args) {
		const Vector<E> vector = *static_cast<const Vector<E> *>(p_args[0]);
		new (r_base) Array(_unpack(vector));
	}
	static Variant::Type get_argument_type(int32_t) { return PACKED_TYPE; }
	static int32_t get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};
