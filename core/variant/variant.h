#pragma once
// Variant: the engine's dynamic value, one value of any of 39 types in a fixed 24-byte
// record: a 32-bit type id and a 16-byte payload.
//
// Where a value lives:
// - in the payload: nil, bool, the 64-bit int and float, the vectors, rectangles, plane,
//   quaternion and colour (all 32-bit components), RID, and the handles that share their
//   data by count (String, StringName, NodePath, Callable, Signal, Array, Dictionary) or
//   hold an object (ObjData: its ObjectID and pointer);
// - in a block of one of three process-wide pools (Variant::Pools): Transform2D and AABB
//   (six floats), Basis and Transform3D (twelve), Projection (sixteen). A Variant owns its
//   block alone: a copy takes a new block, an assignment between two of the same type
//   reuses the target's;
// - in a counted holder (PackedArrayRef): the ten packed arrays. Copies of a Variant share
//   the holder, and the holder's vector shares its copy-on-write buffer with the vector the
//   Variant was made from.
// A constant table of 39 flags says which types own something; dropping any other value
// only changes the type id.
//
// Objects: an OBJECT Variant stores the object's id and pointer. For a reference-counted
// object (bit 63 of the id) the Variant is a holder and keeps it alive; a plain object is
// not kept alive, and only get_live_object() (a lookup of the id in ObjectDB) tells whether
// it still lives. The raw pointer is never trusted for anything but a counted object.
//
// The operator tables, constructors by type id, built-in methods, members, conversions and
// utility functions are registered by Variant::register_types at start; the tables that are
// not built yet stay empty (an empty operator cell evaluates as invalid).
//
// Threads: a Variant is not locked; one Variant must not be written by two threads at once.
// Variants sharing a string, name, path, container body, holder or counted object may be
// copied and released on different threads: every count involved is atomic.

#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/packed_arrays.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <type_traits>

struct AABB;
struct Basis;
struct Color;
struct Face3;
struct Plane;
struct Projection;
struct Quaternion;
struct Rect2;
struct Rect2i;
struct Transform2D;
struct Transform3D;
struct Vector2;
struct Vector2i;
struct Vector3;
struct Vector3i;
struct Vector4;
struct Vector4i;
class Object;
struct MethodInfo;
struct PropertyInfo;

class Variant {
public:
	enum Type : int32_t {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,
		VARIANT_MAX
	};

	enum Operator : int32_t {
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		OP_IN,
		OP_MAX
	};

	// The object slot of an OBJECT Variant. A negative id (bit 63) marks a reference-counted
	// object whose reference the slot owns.
	struct ObjData {
		ObjectID id;
		Object *obj = nullptr; // Raw: not cleared when a plain object is freed elsewhere.

		// Takes the other slot's object (one more reference for a counted one) and releases
		// the previous one.
		void ref(const ObjData &p_from);
		// Points the slot at an object (the first reference of a counted one, through
		// init_ref) and releases the previous one.
		void ref_pointer(Object *p_object);
		// Releases the slot's reference, deleting a counted object when it was the last.
		void unref();
	};

	// The counted holder of a packed array inside Variants.
	struct PackedArrayRefBase {
		SafeRefCount refcount; // Variants sharing the holder; never revived from 0.

		// Drops one count; the last one destroys and frees the holder.
		static void destroy(PackedArrayRefBase *p_holder);
		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		PackedArrayRef() { refcount.init(); }
		explicit PackedArrayRef(const Vector<T> &p_from) :
			array(p_from) {
			refcount.init();
		}
	};

	// The three block pools of the large math values (variant_pools.h).
	struct Pools;

	typedef void (*PTRDestructor)(void *p_base);
	// The two operator entries handed out to callers that know both operand types (see
	// core/variant/variant_op.h for the contract of each form).
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	typedef void (*PtrOperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);
	// The two constructor entries handed out to callers that know the argument types (see
	// core/variant/variant_construct.h for the contract of each form).
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructor)(void *r_base, const void **p_args);
	// The two fast entries of a built-in method, handed out to callers that know the base
	// and argument types (see core/variant/variant_call.h for the contract of each form;
	// also called the validated-call and pointer-call entries).
	typedef void (*ValidatedBuiltInMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);
	// The fast entries of named members, indices and keys (see core/variant/variant_setget.h):
	// validated ones take Variants of proven types, pointer ones the bare values.
	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_ret);
	typedef void (*PTRSetter)(void *p_base, const void *p_value);
	typedef void (*PTRGetter)(const void *p_base, void *r_value);
	typedef void (*ValidatedIndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef void (*PTRIndexedSetter)(void *p_base, int64_t p_index, const void *p_value);
	typedef void (*PTRIndexedGetter)(const void *p_base, int64_t p_index, void *r_value);
	typedef void (*ValidatedKeyedSetter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PTRKeyedSetter)(void *p_base, const void *p_key, const void *p_value);
	typedef void (*PTRKeyedGetter)(const void *p_base, const void *p_key, void *r_value);
	typedef uint32_t (*PTRKeyedChecker)(const void *p_base, const void *p_key);

	// The global functions scripts call by name (core/variant/variant_utility.h).
	typedef void (*ValidatedUtilityCall)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PtrUtilityCall)(void *r_ret, const void **p_args, int p_argcount);
	enum UtilityCategory : int32_t {
		UTILITY_MATH,
		UTILITY_RANDOM,
		UTILITY_GENERAL,
	};

	// Which access kind failed in get() and set().
	enum AccessError : int32_t {
		ACCESS_OK,
		ACCESS_KEYED_ERROR,
		ACCESS_NAMED_ERROR,
		ACCESS_INDEXED_ERROR,
	};

private:
	friend class VariantInternal;
	// Both read a String key in place: they run on every Dictionary lookup.
	friend struct VariantHasher;
	friend struct StringLikeVariantComparator;

	// Which types own something in their payload and must be released.
	static constexpr bool needs_deinit[VARIANT_MAX] = {
		false, // NIL
		false, // BOOL
		false, // INT
		false, // FLOAT
		true,  // STRING
		false, // VECTOR2
		false, // VECTOR2I
		false, // RECT2
		false, // RECT2I
		false, // VECTOR3
		false, // VECTOR3I
		true,  // TRANSFORM2D
		false, // VECTOR4
		false, // VECTOR4I
		false, // PLANE
		false, // QUATERNION
		true,  // AABB
		true,  // BASIS
		true,  // TRANSFORM3D
		true,  // PROJECTION
		false, // COLOR
		true,  // STRING_NAME
		true,  // NODE_PATH
		false, // RID
		true,  // OBJECT
		true,  // CALLABLE
		true,  // SIGNAL
		true,  // DICTIONARY
		true,  // ARRAY
		true,  // PACKED_BYTE_ARRAY
		true,  // PACKED_INT32_ARRAY
		true,  // PACKED_INT64_ARRAY
		true,  // PACKED_FLOAT32_ARRAY
		true,  // PACKED_FLOAT64_ARRAY
		true,  // PACKED_STRING_ARRAY
		true,  // PACKED_VECTOR2_ARRAY
		true,  // PACKED_VECTOR3_ARRAY
		true,  // PACKED_COLOR_ARRAY
		true,  // PACKED_VECTOR4_ARRAY
	};

	Type type = NIL;

	union Payload {
		uint8_t _mem[16]; // First, so that `{}` zeroes all of it.
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
	};
	alignas(8) Payload _data{};

	ObjData &_get_obj() { return *reinterpret_cast<ObjData *>(_data._mem); }
	const ObjData &_get_obj() const { return *reinterpret_cast<const ObjData *>(_data._mem); }

	// Makes this Variant an independent copy of the source.
	void copy_value(const Variant &p_variant);
	// Builds the copy of a value into this Variant, which must be NIL with nothing to release.
	void _copy_into_nil(const Variant &p_variant);
	// Releases what the payload owns; the type is left for the caller to set.
	void clear_payload();
	void release_object();
	// The copy assignment of values that own something.
	Variant &_assign(const Variant &p_variant);
	// The conversions of the types that the inline operators leave out.
	int64_t _to_int64() const;
	double _to_double() const;

public:
	Type get_type() const { return type; }

	// "Nil", "bool", ... "PackedVector4Array"; empty outside 0 to 38.
	static String get_type_name(Type p_type);
	// The type of an exact (case-sensitive) name; VARIANT_MAX when none matches.
	static Type type_from_name(const String &p_type_name);

	// Types whose copies share one underlying value: OBJECT, DICTIONARY, ARRAY.
	static bool is_type_shared(Type p_type);
	bool is_shared() const { return is_type_shared(type); }
	// OBJECT holding a reference-counted object.
	bool is_ref_counted() const;
	// False only for an OBJECT whose pointer is set (even to a freed object).
	bool is_null() const;
	// The zero or default value of its type (nil always; a freed object too).
	bool is_zero() const;
	// The truth value: not zero.
	bool booleanize() const { return !is_zero(); }
	// Resets the value to its type's default (the one is_zero() accepts); the type stays.
	// Shared values (containers, packed arrays, strings) get new empty ones: other Variants
	// that shared the old value keep it.
	void zero();

	// The live object of an OBJECT Variant (looked up by id); null when it is gone, and for
	// every other type.
	Object *get_live_object() const;
	// The same; r_previously_freed tells an object that was freed from one never stored.
	Object *get_live_object_checked(bool &r_previously_freed) const;

	// Structural equality: different types are never equal; with p_semantic_comparison two
	// NaN floats are equal.
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	// The same object, container body or packed-array holder; equality for value types.
	bool identity_compare(const Variant &p_variant) const;
	uint32_t hash() const { return recursive_hash(0); }
	uint32_t recursive_hash(int p_recursion_count) const;

	// Different types order by type id; the same type by the OP_LESS operator (false when
	// the type has none).
	bool operator<(const Variant &p_variant) const;
	// Structural equality with NaN equal to NaN.
	bool operator==(const Variant &p_variant) const { return hash_compare(p_variant); }
	// True for different types; otherwise the OP_NOT_EQUAL operator, so a NaN float differs
	// from itself. Not the negation of ==.
	bool operator!=(const Variant &p_variant) const;

	// The display text; containers nested deeper than 100 levels are cut short and reported.
	String stringify(int p_recursion_count = 0) const;

	// Conversions (variant_convert.cpp). None fails: a source type without a rule for the
	// target gives the target's zero, empty or identity value, silently. Shared data
	// (strings, names, paths, callables, containers, packed arrays of the same type) is
	// shared, not copied.
	//
	// Integers: NIL 0, BOOL 0 or 1, INT its low 8, 16, 32 or 64 bits, STRING String::to_int
	// then the low bits, FLOAT truncated toward zero: to a signed 32-bit integer for the 8-,
	// 16- and signed 32-bit targets and to a signed 64-bit one for the unsigned 32-bit and
	// 64-bit targets, then the low bits. NaN and values whose truncation does not fit give
	// the smallest integer of that width, so 0 for the 8- and 16-bit targets. The signed
	// 32-bit target thus saturates a large FLOAT to -2147483648, while the unsigned one keeps
	// the low 32 bits of the 64-bit truncation (-1.0 gives 4294967295, what a colour given as
	// 0xRRGGBBAA in a float needs).
	operator bool() const { return booleanize(); }
	operator int8_t() const;
	operator uint8_t() const;
	operator int16_t() const;
	operator uint16_t() const;
	operator int32_t() const;
	operator uint32_t() const;
	// Inline for INT: loops over arrays of integers read every element through it.
	operator int64_t() const { return type == INT ? _data._int : _to_int64(); }
	// A FLOAT of at least 2^63 is truncated above 2^63; beyond 2^64 the result wraps.
	operator uint64_t() const;
	// INT: rounded straight from 64 bits to the nearest float (no double step).
	operator float() const;
	operator double() const { return type == FLOAT ? _data._float : _to_double(); }

	// The text form: stringify() at depth 0, for every type.
	operator String() const;
	// STRING_NAME shared, STRING interned, else the empty name.
	operator StringName() const;
	// NODE_PATH shared, STRING parsed, else the empty path.
	operator NodePath() const;

	// The vectors convert among each other: missing components are 0, extra ones dropped;
	// float components are truncated toward zero into integers, integer ones converted to
	// the nearest float. Vector2i from VECTOR3I or VECTOR4I goes through floats, so it is
	// exact only up to 2^24 in magnitude.
	operator Vector2() const;
	operator Vector2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Plane() const;
	operator ::AABB() const;
	// QUATERNION; the rotation of a BASIS or TRANSFORM3D; else the identity.
	operator Quaternion() const;
	// BASIS; a TRANSFORM3D's basis; a QUATERNION's rotation; else the identity.
	operator Basis() const;
	// TRANSFORM2D; the x and y parts of a TRANSFORM3D's first two columns and origin; else
	// the identity.
	operator Transform2D() const;
	// TRANSFORM3D; from a BASIS, QUATERNION, TRANSFORM2D (in the z = 0 plane) or PROJECTION;
	// else the identity.
	operator Transform3D() const;
	// PROJECTION; a TRANSFORM3D (or what converts to one) as a matrix; else the identity.
	operator Projection() const;
	// COLOR; STRING as an HTML code or else a colour name (an unknown name is reported); INT
	// as 0xRRGGBBAA; else opaque black.
	operator Color() const;

	// OBJECT: the stored pointer, never checked against ObjectDB (see get_live_object());
	// else null.
	operator Object *() const;
	// INT as an id, OBJECT's stored id; else the null id.
	operator ObjectID() const;
	// RID; for a live object, what its "get_rid" method returns when that is an RID; else
	// the empty RID.
	operator ::RID() const;
	operator Callable() const;
	operator Signal() const;

	// The same container (shared body); Array from a packed array: its elements as Variants
	// of their natural types; else a new empty container.
	operator Dictionary() const;
	operator Array() const;
	// The same packed type shares the holder's buffer; an ARRAY or another packed type is
	// converted element by element (variant_convert_packed.h); else empty.
	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;
	// From the Array form: PLANE elements, the zero plane for any other element.
	operator Vector<Plane>() const;
	// From the Array form, each element through the RID conversion.
	operator Vector<::RID>() const;
	// From the PackedStringArray form, each text interned.
	operator Vector<StringName>() const;
	// From the Array form.
	operator Vector<Variant>() const;

	// Whether a value of one type may be converted to another: the loose table admits text
	// parsing and the text form (every type but OBJECT converts to STRING), the strict one
	// only conversions that keep the value's meaning. Both: the same type, any type to NIL,
	// and NIL to OBJECT are always true.
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);

	// "Call OK", or "'Class::method': " followed by the error's text.
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	// The same for a callable, with its bound arguments after the given ones.
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);

	// Evaluates an operator through the operator table; r_valid is false for a pair without
	// an evaluator (r_ret is then NIL) and for operands the evaluator refuses (r_ret then
	// holds the message as a STRING where there is one). r_ret may be one of the operands.
	// An operator code outside 0 to 24 is reported and leaves r_ret and r_valid untouched.
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	// "==", "!=", ... "in"; reported and empty outside 0 to 24.
	static String get_operator_name(Operator p_op);
	// The result type of the cell, NIL when it has no evaluator; reported NIL out of range.
	static Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	// The cell's unchecked entries, null for an empty cell; reported null out of range.
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);

	// Builds a value of the type from the arguments with the first constructor of the type
	// whose argument count matches and whose declared argument types each accept the
	// argument's type strictly (can_convert_strict). No match sets r_error.error to
	// CALL_ERROR_INVALID_METHOD and leaves r_base alone; otherwise the constructor decides
	// (a refused argument comes back as CALL_ERROR_INVALID_ARGUMENT). r_error is never reset:
	// pass a fresh one. A type outside 0 to 38 is reported and changes nothing.
	static void construct(Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The queries of the constructor lists, by type and constructor index (the registration
	// order). Out-of-range types or indices are reported and answer -1, VARIANT_MAX, an
	// empty String or null.
	static int get_constructor_count(Type p_type);
	static int get_constructor_argument_count(Type p_type, int p_constructor);
	// The declared type of an argument (NIL: any value); an index past the arguments gets the
	// constructor's own answer, NIL for most.
	static Type get_constructor_argument_type(Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Type p_type, int p_constructor, int p_argument);
	// Appends one description per constructor, named after the type and returning it.
	static void get_constructor_list(Type p_type, List<MethodInfo> *r_list);
	static ValidatedConstructor get_validated_constructor(Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Type p_type, int p_constructor);

	// Built-in methods of the value types (core/variant/variant_call.cpp).
	//
	// Calls by name, on this value. r_error.error is set to CALL_OK first, then: a name the
	// value's type does not have gives CALL_ERROR_INVALID_METHOD with r_ret untouched; fewer
	// arguments than the defaults can complete give CALL_ERROR_TOO_FEW_ARGUMENTS with the
	// method's argument count as `expected`, r_ret untouched; surplus arguments are ignored;
	// otherwise the method's generic entry runs (arguments converted leniently, a mutating
	// method changes this value). An OBJECT value calls its live object (looked up by its id,
	// never through the stored pointer): a freed or absent object gives
	// CALL_ERROR_INSTANCE_IS_NULL, else the object's own call sets r_error and its returned
	// value is moved into r_ret.
	void call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// The same call under the name the Callable path uses.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		call_by_name(p_method, p_args, p_argcount, r_ret, r_error);
	}
	// The same on a value that must not change: a method that is not const gives
	// CALL_ERROR_METHOD_NOT_CONST (an object: its const call).
	void call_const_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;
	// A static method of a type, without a value: a method that is not static gives
	// CALL_ERROR_INSTANCE_IS_NULL; a type outside 0 to 38 is reported and gives
	// CALL_ERROR_INVALID_METHOD.
	static void call_static_by_name(Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// OBJECT: the live object's answer (false when it is gone); else whether the type has a
	// built-in method of that name.
	bool has_method(const StringName &p_method) const;
	// OBJECT: the live object's methods (nothing when it is gone); else one description per
	// built-in method of the type, in registration order.
	void get_method_list(List<MethodInfo> *p_list) const;

	// Queries of the built-in methods by type and name. A type outside 0 to 38 is reported
	// ("p_type" against "Variant::VARIANT_MAX") and a name the type does not have is
	// reported as a null method, except by has_builtin_method; both answer the neutral
	// value (false, 0, NIL, null, an empty description).
	static bool has_builtin_method(Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method(Type p_type, const StringName &p_method);
	// Named after the method; flags NORMAL plus CONST, VARARG, STATIC as they apply; the
	// arguments are arg1, arg2, ... of their declared types (NIL marked NIL_IS_VARIANT); a
	// result of any type is a NIL return marked NIL_IS_VARIANT, no result a plain NIL.
	static MethodInfo get_builtin_method_info(Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Type p_type, const StringName &p_method);
	// An argument index outside 0 .. count - 1 is reported and answers NIL.
	static Type get_builtin_method_argument_type(Type p_type, const StringName &p_method, int p_argument);
	// NIL both for no result and for a result of any type.
	static Type get_builtin_method_return_type(Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Type p_type, const StringName &p_method);
	static Vector<Variant> get_builtin_method_default_arguments(Type p_type, const StringName &p_method);
	// The signature hash native code compares before it uses a pointer entry: murmur3 steps
	// over const, static, vararg, has-result, the result type (when there is one), the
	// argument count and each argument's type, then the finaliser.
	static uint32_t get_builtin_method_hash(Type p_type, const StringName &p_method);
	// The type's method names in registration order; reported and nothing for a bad type.
	static void get_builtin_method_list(Type p_type, List<StringName> *p_list);
	static int get_builtin_method_count(Type p_type);

	// The named constants and enums of the value types (Vector2.UP, Vector3.Axis,
	// Color.RED, ...). A type outside 0 to 38 is reported and answers as below for a
	// missing name (0 and invalid for a constant's value); a missing name is not reported.
	// r_valid, when given, is cleared first.
	static bool has_constant(Type p_type, const StringName &p_value);
	// A copy of the constant; the int -1 and r_valid false for a missing one.
	static Variant get_constant_value(Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	// The constants' names in registration order.
	static void get_constants_for_type(Type p_type, List<StringName> *p_constants);
	static bool has_enum(Type p_type, const StringName &p_enum);
	// -1 and r_valid false when the enum or the member is missing.
	static int get_enum_value(Type p_type, const StringName &p_enum, const StringName &p_enumeration, bool *r_valid = nullptr);
	// The enum that has the member; the empty name for none.
	static StringName get_enum_for_enumeration(Type p_type, const StringName &p_enumeration);
	// The enum's members in registration order; nothing for a missing enum.
	static void get_enumerations_for_enum(Type p_type, const StringName &p_enum, List<StringName> *p_enumerations);
	static void get_enums_for_type(Type p_type, List<StringName> *p_enums);

	// The releases of the raw value forms (a String, a Vector of the packed element type, ...);
	// null for types that own nothing, and reported null for an id outside 0 to 38.
	static PTRDestructor get_ptr_destructor(Type p_type);

	// Named members (core/variant/variant_setget.cpp). A value type's member by name; an
	// Object's property; a Dictionary's entry under the name as a StringName key. A read of a
	// name that is a built-in method of the type gives a Callable of it on a copy of this
	// value. A freed object reads as the String "Instance base is null." with r_valid false.
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;
	// Appends the members (value types), the String-keyed entries (Dictionary) or the
	// object's properties (Object).
	void get_property_list(List<PropertyInfo> *p_list) const;
	// The by-type member queries: false, NIL or null for an unknown name; a type outside 0
	// to 38 is reported (false, VARIANT_MAX or null).
	static bool has_member(Type p_type, const StringName &p_member);
	static Type get_member_type(Type p_type, const StringName &p_member);
	static ValidatedSetter get_member_validated_setter(Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Type p_type, const StringName &p_member);

	// Indexed access (core/variant/variant_setget_indexed.cpp): components, columns,
	// characters and elements; sequences count a negative index from the end. A type without
	// indexed access gives NIL with both flags false.
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	static Type get_indexed_element_type(Type p_type);
	static uint32_t get_indexed_element_usage(Type p_type);
	// The number of elements indexed access reaches; 0 for a type without it.
	uint64_t get_indexed_size() const;
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Type p_type);

	// Keyed access (core/variant/variant_setget_keyed.cpp): Dictionary entries and Object
	// properties; every other type answers NIL, false and not valid.
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	bool has_key(const Variant &p_key, bool &r_valid) const;
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Type p_type);
	// The generic read and write by a key: keyed for Dictionary and Object bases, else named
	// for StringName and String keys and indexed for int and float (truncated) keys.
	Variant get(const Variant &p_key, bool *r_valid = nullptr, AccessError *r_error = nullptr) const;
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr, AccessError *r_error = nullptr);

	// Duplication and iteration (core/variant/variant_setget_iter.cpp). Containers get new
	// bodies (deep: nested containers too), packed arrays new holders; everything else, objects
	// included, is copied as it is.
	Variant duplicate(bool p_deep = false) const;
	Variant recursive_duplicate(bool p_deep, int p_recursion_count) const;
	// Walks a value with an iterator the caller keeps: ranges for numbers and the small
	// vectors, characters, elements, keys, or an object's _iter_init/_iter_next/_iter_get.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// The utility functions (core/variant/variant_utility.cpp), by name. An unknown name gives
	// CALL_ERROR_INVALID_METHOD; a fixed-count function given another count gives the count
	// error with its count as `expected` and does not run. The queries answer false, 0, null
	// or an empty description for an unknown name; only the hash reports it.
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static ValidatedUtilityCall get_validated_utility_function(const StringName &p_name);
	static PtrUtilityCall get_ptr_utility_function(const StringName &p_name);
	static UtilityCategory get_utility_function_category(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	// NIL for an index the function does not declare.
	static Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	// A hash of the signature alone (counts, types, flags), which native callers compare.
	static uint32_t get_utility_function_hash(const StringName &p_name);
	// The names in registration order.
	static void get_utility_function_list(List<StringName> *r_functions);
	static int get_utility_function_count();
	static void register_utility_functions();
	static void unregister_utility_functions();

	// Fills every Variant table once at start; the tables of parts not built yet stay empty.
	static void register_types();
	// Clears and fills the operator tables (core/variant/variant_op.cpp).
	static void register_operators();
	static void register_ptr_destructors();
	// Fills the constructor lists (core/variant/variant_construct.cpp).
	static void register_constructors();
	// Makes the built-in method registry and the constant tables, and releases them
	// (core/variant/variant_call.cpp; also called register_all_builtin_methods and
	// unregister_all_builtin_methods).
	static void register_builtin_methods();
	static void unregister_builtin_methods();
	// Releases the registries of the built-in methods, members and utility functions at
	// shutdown; the operator, constructor and pointer-destructor tables stay.
	static void unregister_types();

	void clear() {
		if (needs_deinit[type]) {
			clear_payload();
		}
		type = NIL;
	}

	Variant &operator=(const Variant &p_variant) {
		if (!needs_deinit[type] && !needs_deinit[p_variant.type]) {
			type = p_variant.type;
			_data = p_variant._data;
			return *this;
		}
		return _assign(p_variant);
	}
	// Inline: sorting and every operator result move Variants.
	Variant &operator=(Variant &&p_variant) noexcept {
		if (this == &p_variant) {
			return *this;
		}
		// The source may live inside what this Variant owns: take it out before releasing.
		const Type new_type = p_variant.type;
		const Payload new_data = p_variant._data;
		p_variant.type = NIL;
		if (needs_deinit[type]) {
			clear_payload();
		}
		type = new_type;
		_data = new_data;
		return *this;
	}

	Variant() {}
	// Values that own nothing are copied bit for bit in place; the rest take a reference or
	// a block out of line.
	_FORCE_INLINE_ Variant(const Variant &p_variant) :
		type(p_variant.type), _data(p_variant._data) {
		if (needs_deinit[type]) {
			_copy_into_nil(p_variant); // Overwrites the bits copied above; they hold no reference.
		}
	}
	// noexcept: standard containers move their Variants when they grow instead of copying.
	Variant(Variant &&p_variant) noexcept :
		type(p_variant.type), _data(p_variant._data) {
		p_variant.type = NIL;
	}

	// The scalar constructors are inline: every script value and container element of these
	// types is made through them.
	Variant(bool p_bool) :
		type(BOOL) { _data._bool = p_bool; }
	Variant(int8_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(uint8_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(int16_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(uint16_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(int32_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(uint32_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(int64_t p_int) :
		type(INT) { _data._int = p_int; }
	Variant(uint64_t p_int) :
		type(INT) { _data._int = int64_t(p_int); }
	// INT holding the 64-bit id.
	Variant(ObjectID p_id);
	Variant(float p_float) :
		type(FLOAT) { _data._float = p_float; }
	Variant(double p_float) :
		type(FLOAT) { _data._float = p_float; }
	// STRING, one character per byte (Latin-1).
	Variant(const char *p_string);
	Variant(const String &p_string);
	Variant(const StringName &p_string);
	Variant(const NodePath &p_node_path);
	Variant(const ::RID &p_rid);
	// OBJECT; a null pointer gives an OBJECT holding nothing.
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);

	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Transform2D &p_transform);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const Quaternion &p_quaternion);
	Variant(const ::AABB &p_aabb);
	Variant(const Basis &p_basis);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);

	// A new holder sharing the array's buffer.
	Variant(const PackedByteArray &p_array);
	Variant(const PackedInt32Array &p_array);
	Variant(const PackedInt64Array &p_array);
	Variant(const PackedFloat32Array &p_array);
	Variant(const PackedFloat64Array &p_array);
	Variant(const PackedStringArray &p_array);
	Variant(const PackedVector2Array &p_array);
	Variant(const PackedVector3Array &p_array);
	Variant(const PackedColorArray &p_array);
	Variant(const PackedVector4Array &p_array);

	// PACKED_VECTOR3_ARRAY: the three vertices of each face in order.
	Variant(const Vector<Face3> &p_face_array);
	// ARRAY of PLANE elements.
	Variant(const Vector<Plane> &p_array);
	// PACKED_STRING_ARRAY of the names' texts.
	Variant(const Vector<StringName> &p_array);
	// ARRAY of the same elements.
	Variant(const Vector<Variant> &p_array);

	~Variant() {
		if (needs_deinit[type]) {
			clear_payload();
		}
	}
};

static_assert(sizeof(Variant) == 24, "a Variant is a 32-bit type and a 16-byte payload");
static_assert(std::is_nothrow_move_constructible<Variant>::value && std::is_nothrow_move_assignable<Variant>::value,
		"containers of Variants must be able to move them when they grow");
static_assert(sizeof(Variant::ObjData) == 16, "the object slot fills the payload");

// The hasher and key comparators of hash maps keyed by Variant.
struct VariantHasher {
	static uint32_t hash(const Variant &p_variant) {
		if (p_variant.type == Variant::STRING) {
			return reinterpret_cast<const String *>(p_variant._data._mem)->hash();
		}
		return p_variant.hash();
	}
};

struct VariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

// Also treats a String and a StringName of the same text as one key.
struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		if (p_lhs.type == Variant::STRING && p_rhs.type == Variant::STRING) {
			// Keys looked up by a copy of the stored key share its buffer.
			const String &lhs = *reinterpret_cast<const String *>(p_lhs._data._mem);
			const String &rhs = *reinterpret_cast<const String *>(p_rhs._data._mem);
			return lhs.ptr() == rhs.ptr() || lhs == rhs;
		}
		return _compare_mixed(p_lhs, p_rhs);
	}
	// Every pair but two Strings.
	static bool _compare_mixed(const Variant &p_lhs, const Variant &p_rhs);
};
