// Joining texts and containers with `+`, and formatting a text with `%`.
//
// Joins never fail and are pure functions of their operands, so they are compute structs
// under OperatorEvaluatorFromValues. A join never changes an operand: a packed-array join
// starts from a copy-on-write share of the left vector (an empty right side costs no copy at
// all), and an Array join always makes a new body, writable whatever its operands are, typed
// only when both operands share one element type.
//
// Formatting (OperatorEvaluatorStringFormat) is String::sprintf over an argument list. An
// Array right operand is the list itself; any other value, a packed array or a dictionary
// included, is wrapped as the single element of a temporary list. A failed format is told
// three ways, one per entry: the checked entry answers the failure text with valid false;
// the validated entry, which has no flag, keeps the unformatted text and reports the
// failure, so compiled scripts see it; the pointer entry answers the failure text silently.

#include "core/variant/variant_op.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstdio>

namespace {

struct TextJoin {
	template <typename L, typename R>
	static String compute(const L &p_left, const R &p_right) { return String(p_left) + String(p_right); }
};

struct ArrayJoin {
	static Array compute(const Array &p_left, const Array &p_right) {
		Array result;
		if (p_left.is_typed() && p_left.is_same_typed(p_right)) {
			result.set_typed(p_left.get_typed_builtin(), p_left.get_typed_class_name(), p_left.get_typed_script());
		}
		const int32_t left_size = p_left.size();
		const int32_t right_size = p_right.size();
		result.resize(left_size + right_size);
		// Plain copies: the elements of two arrays of one type already have it.
		for (int32_t i = 0; i < left_size; i++) {
			result[i] = p_left[i];
		}
		for (int32_t i = 0; i < right_size; i++) {
			result[left_size + i] = p_right[i];
		}
		return result;
	}
};

struct PackedArrayJoin {
	template <typename T>
	static Vector<T> compute(const Vector<T> &p_left, const Vector<T> &p_right) {
		Vector<T> result = p_left;
		result.append_array(p_right);
		return result;
	}
};

template <typename L, typename R>
using OperatorEvaluatorTextJoin = OperatorEvaluatorFromValues<TextJoin, String, L, R>;
using OperatorEvaluatorArrayJoin = OperatorEvaluatorFromValues<ArrayJoin, Array, Array, Array>;
template <typename T>
using OperatorEvaluatorPackedArrayJoin = OperatorEvaluatorFromValues<PackedArrayJoin, Vector<T>, Vector<T>, Vector<T>>;

// --- Formatting ------------------------------------------------------------------------------

// The one-element argument list of a value that is not an Array.
template <typename T>
Array single_argument(const T &p_value) {
	Array arguments;
	arguments.resize(1);
	arguments[0] = Variant(p_value);
	return arguments;
}

Array single_argument(OperandNil) {
	Array arguments;
	arguments.resize(1);
	return arguments;
}

// An object that is gone is formatted as a null object.
Array single_argument(Object *p_object) {
	return single_argument(static_cast<const Object *>(p_object));
}

Array argument_list(const Array &p_array) {
	return p_array;
}

template <typename T>
Array argument_list(const T &p_value) {
	return single_argument(p_value);
}

// The C++ types of the operands as the failure report names them (indexed by Variant type).
const char *const format_operand_names[Variant::VARIANT_MAX] = {
	"struct OperandNil",
	"bool",
	"__int64",
	"double",
	"class String",
	"struct Vector2",
	"struct Vector2i",
	"struct Rect2",
	"struct Rect2i",
	"struct Vector3",
	"struct Vector3i",
	"struct Transform2D",
	"struct Vector4",
	"struct Vector4i",
	"struct Plane",
	"struct Quaternion",
	"struct AABB",
	"struct Basis",
	"struct Transform3D",
	"struct Projection",
	"struct Color",
	"class StringName",
	"class NodePath",
	"class RID",
	"class Object *",
	"class Callable",
	"class Signal",
	"class Dictionary",
	"class Array",
	"class Vector<unsigned char>",
	"class Vector<int>",
	"class Vector<__int64>",
	"class Vector<float>",
	"class Vector<double>",
	"class Vector<class String>",
	"class Vector<struct Vector2>",
	"class Vector<struct Vector3>",
	"class Vector<struct Color>",
	"class Vector<struct Vector4>",
};

// Reports a failed format of the validated entry under the instance's own name.
void report_format_failure(Variant::Type p_left, Variant::Type p_right, const String &p_failure) {
	char function[160];
	snprintf(function, sizeof(function), "OperatorEvaluatorStringFormat<%s,%s>::validated_evaluate",
			format_operand_names[p_left], format_operand_names[p_right]);
	err_print_error(function, __FILE__, __LINE__, "Method/function failed.", vformat("String formatting error: %s.", p_failure));
}

// `format % value`, L the format's type (String or StringName), R the value's.
template <typename L, typename R>
class OperatorEvaluatorStringFormat {
public:
	static constexpr Variant::Type RETURN_TYPE = Variant::STRING;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = true;
		Variant result = String(OperatorOperand<L>::from_variant(&p_left)).sprintf(argument_list(OperatorOperand<R>::from_variant(&p_right)), &error);
		*r_ret = std::move(result);
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const String format_text = OperatorOperand<L>::from_variant(p_left);
		bool error = true;
		const String formatted = format_text.sprintf(argument_list(OperatorOperand<R>::from_variant(p_right)), &error);
		String &result = *VariantInternal::get_string(r_ret);
		if (!error) {
			result = formatted;
			return;
		}
		result = format_text;
		report_format_failure(OperatorOperand<L>::TYPE, OperatorOperand<R>::TYPE, formatted);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<String *>(r_ret) = String(OperatorOperand<L>::from_ptr(p_left)).sprintf(argument_list(OperatorOperand<R>::from_ptr(p_right)), nullptr);
	}
};

// The formatting cells of format type L with every right type but RID.
template <typename L, typename... Rs>
void register_format_cells() {
	(register_operator_cell<OperatorEvaluatorStringFormat<L, Rs>>(Variant::OP_MODULE, OperatorOperand<L>::TYPE, OperatorOperand<Rs>::TYPE), ...);
}

template <typename L>
void register_format_cells_of() {
	register_format_cells<L, OperandNil, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i,
			Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection, Color, StringName,
			NodePath, Object *, Callable, Signal, Dictionary, Array, Vector<uint8_t>, Vector<int32_t>, Vector<int64_t>,
			Vector<float>, Vector<double>, Vector<String>, Vector<Vector2>, Vector<Vector3>, Vector<Color>, Vector<Vector4>>();
}

template <typename... Ts>
void register_packed_joins() {
	(register_operator_cell<OperatorEvaluatorPackedArrayJoin<Ts>>(Variant::OP_ADD, OperatorOperand<Vector<Ts>>::TYPE, OperatorOperand<Vector<Ts>>::TYPE), ...);
}

} // namespace

void register_text_and_container_operators() {
	register_operator_cell<OperatorEvaluatorTextJoin<String, String>>(Variant::OP_ADD, Variant::STRING, Variant::STRING);
	register_operator_cell<OperatorEvaluatorTextJoin<String, StringName>>(Variant::OP_ADD, Variant::STRING, Variant::STRING_NAME);
	register_operator_cell<OperatorEvaluatorTextJoin<StringName, String>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING);
	register_operator_cell<OperatorEvaluatorTextJoin<StringName, StringName>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME);
	register_operator_cell<OperatorEvaluatorArrayJoin>(Variant::OP_ADD, Variant::ARRAY, Variant::ARRAY);
	register_packed_joins<uint8_t, int32_t, int64_t, float, double, String, Vector2, Vector3, Color, Vector4>();

	register_format_cells_of<String>();
	register_format_cells_of<StringName>();
}
