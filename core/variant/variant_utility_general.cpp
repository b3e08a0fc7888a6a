// The random-number, text, conversion, printing, serialization and object-identity utility
// functions, in registration order.
//
// The random functions draw from the process-wide generator behind Math (locked there, so
// concurrent scripts never tear its state and a sequence after `seed` is exact while nothing
// else draws). The encodings are not part of this layer: their functions call what the
// encoding layer installs (VariantUtilityEncoding) and report its absence until then.

#include "core/variant/variant_utility.h"

#include "core/object/object_db.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/templates/rid_owner.h"

namespace {

// The RID allocators' shared counter, drawn from like a new RID's validator.
struct UtilRidCounter : public RID_AllocBase {
	static uint64_t next() { return _gen_id(); }
};

// Indexed by the numeric Error value, so the order must follow the Error enum: index 0 is "OK",
// index 48 is "Printer on fire". A text inserted in the middle shifts the descriptions after it.
const char *const UTIL_ERROR_NAMES[] = {
	"OK", "Failed", "Unavailable", "Unconfigured", "Unauthorized", "Parameter out of range",
	"Out of memory", "File not found", "File: Bad drive", "File: Bad path", "File: Permission denied",
	"File already in use", "Can't open file", "Can't write file", "Can't read file", "File unrecognized",
	"File corrupt", "Missing dependencies for file", "End of file", "Can't open", "Can't create",
	"Query failed", "Already in use", "Locked", "Timeout", "Can't connect", "Can't resolve",
	"Connection error", "Can't acquire resource", "Can't fork", "Invalid data", "Invalid parameter",
	"Already exists", "Does not exist", "Can't read database", "Can't write database",
	"Compilation failed", "Method not found", "Link failed", "Script failed", "Cyclic link detected",
	"Invalid declaration", "Duplicate symbol", "Parse error", "Busy", "Skip", "Help", "Bug",
	"Printer on fire"
};
// Checks the count alone, so two swapped texts would still compile. error_string() repeats the 49
// as its own bound; change both together.
static_assert(sizeof(UTIL_ERROR_NAMES) / sizeof(UTIL_ERROR_NAMES[0]) == 49, "one description per Error code");

// The joined texts of the arguments with a separator between them.
String util_join(const Variant **p_args, int p_argcount, const char *p_separator) {
	// The separator goes in front of each argument but the first, so none trails: "a", "b", "c"
	// with a tab give a, tab, b, tab, c. With no arguments the result is an empty text.
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0) {
			text += p_separator;
		}
		text += String(*p_args[i]);
	}
	return text;
}

// The location script reports carry: fixed, so that handlers see the same place on every build.
constexpr const char *UTIL_REPORT_FILE = "core/variant/variant_utility.cpp";

// The value converted to a type, as the conversion operators give it.
Variant util_convert(const Variant &p_value, Variant::Type p_type) {
	// Apart from BOOL and OBJECT, which go through booleanize() and get_live_object(), the cases
	// rely on Variant's conversion to the C++ type and wrap the result in a Variant again. A type
	// added to Variant without a case here would fall to the default and come back unconverted.
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return p_value.booleanize();
		case Variant::INT:
			return int64_t(p_value);
		case Variant::FLOAT:
			return double(p_value);
		case Variant::STRING:
			return String(p_value);
		case Variant::VECTOR2:
			return Vector2(p_value);
		case Variant::VECTOR2I:
			return Vector2i(p_value);
		case Variant::RECT2:
			return Rect2(p_value);
		case Variant::RECT2I:
			return Rect2i(p_value);
		case Variant::VECTOR3:
			return Vector3(p_value);
		case Variant::VECTOR3I:
			return Vector3i(p_value);
		case Variant::TRANSFORM2D:
			return Transform2D(p_value);
		case Variant::VECTOR4:
			return Vector4(p_value);
		case Variant::VECTOR4I:
			return Vector4i(p_value);
		case Variant::PLANE:
			return Plane(p_value);
		case Variant::QUATERNION:
			return Quaternion(p_value);
		case Variant::AABB:
			return ::AABB(p_value);
		case Variant::BASIS:
			return Basis(p_value);
		case Variant::TRANSFORM3D:
			return Transform3D(p_value);
		case Variant::PROJECTION:
			return Projection(p_value);
		case Variant::COLOR:
			return Color(p_value);
		case Variant::STRING_NAME:
			return StringName(p_value);
		case Variant::NODE_PATH:
			return NodePath(p_value);
		case Variant::RID:
			return ::RID(p_value);
		case Variant::OBJECT:
			// weakref() and is_instance_valid() use get_live_object() too, and both allow for a
			// null answer; the converted value may likewise hold no object.
			return Variant(p_value.get_live_object());
		case Variant::CALLABLE:
			return Callable(p_value);
		case Variant::SIGNAL:
			return Signal(p_value);
		case Variant::DICTIONARY:
			return Dictionary(p_value);
		case Variant::ARRAY:
			return Array(p_value);
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_value);
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_value);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_value);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_value);
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_value);
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray(p_value);
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_value);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_value);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_value);
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_value);
		// Reached from type_convert() with exactly VARIANT_MAX, the one number past the real types
		// that its bounds test lets through. The error is reported, yet the script still gets its
		// value back unchanged.
		case Variant::VARIANT_MAX:
			err_print_error_no_message("VariantUtilityFunctions::type_convert", UTIL_REPORT_FILE, 930, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
			return p_value;
		default:
			return p_value;
	}
}

// Runs the installed encoder twice: first without a buffer, to learn the length, then into an
// array of that length. A failure in either pass gives an empty array, as does a missing encoder,
// so the caller gets no error code.
PackedByteArray util_encode(const Variant &p_variant, bool p_full_objects) {
	const VariantUtilityEncoding &encoding = variant_utility_internal::get_encoding();
	ERR_FAIL_NULL_V_MSG(encoding.encode_variant, PackedByteArray(), "The binary Variant encoding is not available in this build.");
	int32_t len = 0;
	if (encoding.encode_variant(p_variant, nullptr, len, p_full_objects, 0) != OK) {
		return PackedByteArray();
	}
	PackedByteArray bytes;
	// Must come before the second pass: the encoder writes through the raw pointer from ptrw() and
	// cannot grow the array itself.
	bytes.resize(len);
	if (encoding.encode_variant(p_variant, bytes.ptrw(), len, p_full_objects, 0) != OK) {
		return PackedByteArray();
	}
	return bytes;
}

// Gives nil when no decoder is installed and also when the bytes do not decode. A stored nil reads
// the same, so the result alone does not tell the two apart.
Variant util_decode(const PackedByteArray &p_bytes, bool p_allow_objects) {
	const VariantUtilityEncoding &encoding = variant_utility_internal::get_encoding();
	ERR_FAIL_NULL_V_MSG(encoding.decode_variant, Variant(), "The binary Variant encoding is not available in this build.");
	Variant value;
	if (encoding.decode_variant(value, p_bytes.ptr(), int32_t(p_bytes.size()), nullptr, p_allow_objects, 0) != OK) {
		// Returns a fresh Variant instead of the local one, so that nothing a failed decode left
		// in it reaches the script.
		return Variant();
	}
	return value;
}

// Holds no state; the methods are bodies for the registration below. They come in three shapes,
// each with its own wrapper there: plain typed parameters (VEXON_UTIL_FN), a leading CallError
// (VEXON_UTIL_FN_ERR), and an argument array with a count and a CallError (UtilVararg).
struct VariantUtilityGeneral {
	// --- Random numbers ---
	static void randomize() { Math::randomize(); }
	static int64_t randi() { return int64_t(Math::rand()); }
	static double randf() { return double(Math::randf()); }
	static int64_t randi_range(int64_t p_from, int64_t p_to) {
		// The bounds keep their low 32 bits: 4294967298 arrives as 2, and 2147483648 as
		// -2147483648. The int32_t arguments also select the integer overload of Math::random;
		// randf_range() passes doubles to reach the other one.
		return Math::random(int32_t(uint32_t(uint64_t(p_from))), int32_t(uint32_t(uint64_t(p_to))));
	}
	static double randf_range(double p_from, double p_to) { return Math::random(p_from, p_to); }
	static double randfn(double p_mean, double p_deviation) { return Math::randfn(p_mean, p_deviation); }
	// The bits are kept and the sign is lost, so a negative seed is accepted: -1 becomes
	// 18446744073709551615.
	static void seed(int64_t p_base) { Math::seed(uint64_t(p_base)); }
	static PackedInt64Array rand_from_seed(int64_t p_seed) {
		uint64_t seed = uint64_t(p_seed);
		// Held unsigned, so widening it to int64_t below gives a number from 0 to 4294967295 and
		// never a negative one.
		const uint32_t value = Math::rand_from_seed(&seed);
		PackedInt64Array result;
		result.push_back(int64_t(value));
		result.push_back(p_seed);
		return result;
	}

	// --- Identity, types and text ---
	static Variant weakref(Callable::CallError &r_error, const Variant &p_obj) {
		// An object gives a WeakRef to it, nil gives an empty WeakRef, and another type is an
		// argument error. An object Variant whose object is gone also gives an empty WeakRef,
		// because neither setter is then called.
		if (p_obj.get_type() == Variant::OBJECT) {
			Ref<WeakRef> wref;
			wref.instantiate();
			Object *object = p_obj.get_live_object();
			// Reference-counted objects are handed over as a Ref and others as a plain pointer.
			// The cast can yield null, hence the check before set_reference().
			if (p_obj.is_ref_counted()) {
				const Ref<RefCounted> counted = Ref<RefCounted>(Object::cast_to<RefCounted>(object));
				if (counted.is_valid()) {
					wref->set_reference(counted);
				}
			} else if (object != nullptr) {
				wref->set_object(object);
			}
			// The Variant is built while wref is still in scope, so the new WeakRef has an owner
			// until the result has been made from it.
			return Variant(static_cast<Object *>(wref.ptr()));
		}
		if (p_obj.get_type() == Variant::NIL) {
			Ref<WeakRef> wref;
			wref.instantiate();
			return Variant(static_cast<Object *>(wref.ptr()));
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	static int64_t _typeof(const Variant &p_variable) { return int64_t(p_variable.get_type()); }
	static Variant type_convert(const Variant &p_variant, int64_t p_type) {
		// Compared as 64-bit numbers before the cast to the enum. Negative numbers and those above
		// VARIANT_MAX return the value silently; VARIANT_MAX itself goes on to util_convert(),
		// which reports it.
		if (p_type < 0 || p_type > Variant::VARIANT_MAX) {
			return p_variant;
		}
		return util_convert(p_variant, Variant::Type(p_type));
	}
	static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			// With this error code, expected holds a number of arguments; with
			// CALL_ERROR_INVALID_ARGUMENT, as in weakref(), it holds a Variant type.
			r_error.expected = 1;
			return String();
		}
		return util_join(p_args, p_argcount, "");
	}
	static String error_string(int64_t p_error) {
		// Going unsigned lets one comparison cover both ends: -1 becomes 4294967295, fails the
		// bound and gives the invalid text instead of indexing before the table.
		const uint32_t code = uint32_t(uint64_t(p_error));
		return code < 49 ? String(UTIL_ERROR_NAMES[code]) : String("(invalid error code)");
	}
	static String type_string(int64_t p_type) {
		const uint32_t type = uint32_t(uint64_t(p_type));
		if (type >= uint32_t(Variant::VARIANT_MAX)) {
			// The number is turned back to signed for the report, so an argument of -1 is shown as
			// -1 and not as 4294967295.
			err_print_index_error("VariantUtilityFunctions::type_string", UTIL_REPORT_FILE, 966, int64_t(int32_t(type)), Variant::VARIANT_MAX, "(int)p_type", "(int)Variant::VARIANT_MAX", "Invalid type argument to type_string(), use the TYPE_* constants.");
			return "<invalid type>";
		}
		return Variant::get_type_name(Variant::Type(type));
	}

	// --- Printing and reports ---
	static void print(const Variant **p_args, int p_argcount, Callable::CallError &) {
		// The printing bodies do not test the count, unlike str() and push_error(); with no
		// arguments the joined text would simply be empty.
		print_line(util_join(p_args, p_argcount, ""));
	}
	static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &) {
		print_line_rich(util_join(p_args, p_argcount, ""));
	}
	static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &) {
		print_error(util_join(p_args, p_argcount, ""));
	}
	static void printt(const Variant **p_args, int p_argcount, Callable::CallError &) {
		print_line(util_join(p_args, p_argcount, "\t"));
	}
	static void prints(const Variant **p_args, int p_argcount, Callable::CallError &) {
		print_line(util_join(p_args, p_argcount, " "));
	}
	static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &) {
		variant_utility_internal::print_raw(util_join(p_args, p_argcount, ""));
	}
	static void print_verbose_lines(const Variant **p_args, int p_argcount, Callable::CallError &) {
		// Tested first: nothing is converted while verbose output is off.
		if (verbose_printing_enabled()) {
			print_line(util_join(p_args, p_argcount, ""));
		}
	}
	static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		// Function name, file and line number are constants, so the message is the part that
		// varies between calls. push_warning() differs in its name, its line number and
		// REPORT_WARNING.
		err_print_error("VariantUtilityFunctions::push_error", UTIL_REPORT_FILE, 1098, util_join(p_args, p_argcount, ""), false, REPORT_ERROR);
	}
	static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		err_print_error("VariantUtilityFunctions::push_warning", UTIL_REPORT_FILE, 1118, util_join(p_args, p_argcount, ""), false, REPORT_WARNING);
	}

	// --- Text and binary encodings ---
	static String var_to_str(const Variant &p_variable) {
		// Looked up on each call, so an encoding installed after registration is picked up. Until
		// then the check below reports its absence and the script gets an empty text.
		const VariantUtilityEncoding &encoding = variant_utility_internal::get_encoding();
		ERR_FAIL_NULL_V_MSG(encoding.write_to_string, String(), "The text Variant encoding is not available in this build.");
		String text;
		encoding.write_to_string(p_variable, text);
		return text;
	}
	static Variant str_to_var(const String &p_string) {
		const VariantUtilityEncoding &encoding = variant_utility_internal::get_encoding();
		ERR_FAIL_NULL_V_MSG(encoding.parse_string, Variant(), "The text Variant encoding is not available in this build.");
		Variant value;
		String error_text;
		int32_t error_line = 0;
		// The parser's message and line number land in locals that are not passed on. The script
		// gets whatever the parser left in value, which starts as nil.
		encoding.parse_string(p_string, value, error_text, error_line);
		return value;
	}
	// This pair and the _with_objects pair share the same helpers and differ in the flag alone.
	// The flag must match the function's name, since constant-call mode allows the pair without
	// objects and refuses the other.
	static PackedByteArray var_to_bytes(const Variant &p_variable) { return util_encode(p_variable, false); }
	static Variant bytes_to_var(const PackedByteArray &p_bytes) { return util_decode(p_bytes, false); }
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_variable) { return util_encode(p_variable, true); }
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_bytes) { return util_decode(p_bytes, true); }

	// --- Objects and identity ---
	static int64_t hash(const Variant &p_variable) { return int64_t(uint64_t(p_variable.hash())); }
	// Script integers are signed while ObjectID is built from an unsigned number; the cast keeps
	// all 64 bits, so an id that shows as negative in a script still finds its object.
	static Object *instance_from_id(int64_t p_instance_id) { return ObjectDB::get_instance(ObjectID(uint64_t(p_instance_id))); }
	static bool is_instance_id_valid(int64_t p_id) { return ObjectDB::get_instance(ObjectID(uint64_t(p_id))) != nullptr; }
	static bool is_instance_valid(const Variant &p_instance) {
		// The type is tested first, so get_live_object() is asked of object values only; a number
		// or nil is simply not valid.
		return p_instance.get_type() == Variant::OBJECT && p_instance.get_live_object() != nullptr;
	}
	static int64_t rid_allocate_id() { return int64_t(UtilRidCounter::next()); }
	static ::RID rid_from_int64(uint64_t p_base) { return ::RID::from_uint64(p_base); }
	static bool is_same(const Variant &p_a, const Variant &p_b) { return p_a.identity_compare(p_b); }
};

} // namespace

namespace variant_utility_internal {

// The method's name becomes the registered name through #m_name, so renaming a method renames the
// function for scripts. The variadic part lists the parameter names in the order of the C++
// parameters.
#define VEXON_UTIL_GEN(m_name, m_category, ...) register_utility<VEXON_UTIL_FN(VariantUtilityGeneral::m_name)>(#m_name, { __VA_ARGS__ }, m_category)
// For functions with any number of arguments: no parameter names, and the category is fixed to
// general.
#define VEXON_UTIL_GEN_VARARG(m_type, m_name, m_count) register_utility<UtilVararg<m_type, &VariantUtilityGeneral::m_name, m_count>>(#m_name, {}, Variant::UTILITY_GENERAL)

// The calls set the registration order. A function added here or below also needs a row in
// utility_constness; without one it is UNCLASSIFIED and refused in constant calls.
void register_random_utility_functions() {
	const Variant::UtilityCategory random = Variant::UTILITY_RANDOM;
	register_utility<VEXON_UTIL_FN(VariantUtilityGeneral::randomize)>("randomize", {}, random);
	register_utility<VEXON_UTIL_FN(VariantUtilityGeneral::randi)>("randi", {}, random);
	register_utility<VEXON_UTIL_FN(VariantUtilityGeneral::randf)>("randf", {}, random);
	VEXON_UTIL_GEN(randi_range, random, "from", "to");
	VEXON_UTIL_GEN(randf_range, random, "from", "to");
	VEXON_UTIL_GEN(randfn, random, "mean", "deviation");
	VEXON_UTIL_GEN(seed, random, "base");
	VEXON_UTIL_GEN(rand_from_seed, random, "seed");
}

void register_general_utility_functions() {
	const Variant::UtilityCategory general = Variant::UTILITY_GENERAL;
	// Written out because the body takes a CallError first, which VEXON_UTIL_GEN's wrapper is not
	// the one for.
	register_utility<VEXON_UTIL_FN_ERR(VariantUtilityGeneral::weakref)>("weakref", { "obj" }, general);
	VEXON_UTIL_GEN(_typeof, general, "variable");
	VEXON_UTIL_GEN(type_convert, general, "variant", "type");
	VEXON_UTIL_GEN_VARARG(String, str, 1);
	VEXON_UTIL_GEN(error_string, general, "error");
	VEXON_UTIL_GEN(type_string, general, "type");
	VEXON_UTIL_GEN_VARARG(void, print, 1);
	VEXON_UTIL_GEN_VARARG(void, print_rich, 1);
	VEXON_UTIL_GEN_VARARG(void, printerr, 1);
	VEXON_UTIL_GEN_VARARG(void, printt, 1);
	VEXON_UTIL_GEN_VARARG(void, prints, 1);
	VEXON_UTIL_GEN_VARARG(void, printraw, 1);
	// Written out because the registered name differs from the method's, which the macro would
	// have used.
	register_utility<UtilVararg<void, &VariantUtilityGeneral::print_verbose_lines, 1>>("print_verbose", {}, general);
	VEXON_UTIL_GEN_VARARG(void, push_error, 1);
	VEXON_UTIL_GEN_VARARG(void, push_warning, 1);
	VEXON_UTIL_GEN(var_to_str, general, "variable");
	VEXON_UTIL_GEN(str_to_var, general, "string");
	VEXON_UTIL_GEN(var_to_bytes, general, "variable");
	VEXON_UTIL_GEN(bytes_to_var, general, "bytes");
	VEXON_UTIL_GEN(var_to_bytes_with_objects, general, "variable");
	VEXON_UTIL_GEN(bytes_to_var_with_objects, general, "bytes");
	VEXON_UTIL_GEN(hash, general, "variable");
	VEXON_UTIL_GEN(instance_from_id, general, "instance_id");
	VEXON_UTIL_GEN(is_instance_id_valid, general, "id");
	VEXON_UTIL_GEN(is_instance_valid, general, "instance");
	register_utility<VEXON_UTIL_FN(VariantUtilityGeneral::rid_allocate_id)>("rid_allocate_id", {}, general);
	VEXON_UTIL_GEN(rid_from_int64, general, "base");
	VEXON_UTIL_GEN(is_same, general, "a", "b");
}

#undef VEXON_UTIL_GEN
#undef VEXON_UTIL_GEN_VARARG

} // namespace variant_utility_internal
