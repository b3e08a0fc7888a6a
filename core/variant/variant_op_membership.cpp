// Membership evaluators: OP_IN, "left in right".
//
// The evaluators do no searching of their own: each turns the left operand into what the
// right operand's own search takes and asks it. An Array is searched with Array::find and a
// Dictionary's keys with Dictionary::has, both of which compare String and StringName alike
// and refuse (with their own report) a value that a typed container cannot hold. A text is
// searched with String::find, so the empty text is in no text. A packed array is searched
// with Vector::find after the left value was converted to the element type; that search is
// exact, so unlike an Array's it never finds a NaN.
//
// A FLOAT looked for among integers is truncated toward zero. The conversion must stay
// defined for every double, so NaN and a value whose truncation does not fit become the most
// negative value of the integer width (bytes take the low 8 bits of the 32-bit result).
//
// A property name in an OBJECT is the one membership that can fail: without a live object
// the checked form leaves the error text in the result, the other two forms report it and
// answer false.

#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/os/error_macros.h"

#include <type_traits>

namespace {

template <typename... Ts>
struct OperandTypes {};

// Every type, in type order: the left operands of the Array and Dictionary cells.
using AllOperands = OperandTypes<OperandNil, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i,
		Vector3, Vector3i, Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection,
		Color, StringName, NodePath, ::RID, Object *, Callable, Signal, Dictionary, Array, Vector<uint8_t>,
		Vector<int32_t>, Vector<int64_t>, Vector<float>, Vector<double>, Vector<String>, Vector<Vector2>,
		Vector<Vector3>, Vector<Color>, Vector<Vector4>>;

// The raw left operand of the pointer form as a Variant of its own type. A bool reads as
// exactly true or false, an object from its pointer (none for a null slot).
template <typename T>
Variant operand_to_variant(const void *p_value) {
	if constexpr (std::is_same_v<T, OperandNil>) {
		return Variant();
	} else if constexpr (std::is_same_v<T, Object *>) {
		return Variant(static_cast<const Object *>(OperatorOperand<Object *>::from_ptr(p_value)));
	} else {
		return Variant(OperatorOperand<T>::from_ptr(p_value));
	}
}

struct ArrayContains {
	static bool search(const Array &p_array, const Variant &p_value) { return p_array.find(p_value, 0) != -1; }
};
struct DictionaryHasKey {
	static bool search(const Dictionary &p_dictionary, const Variant &p_key) { return p_dictionary.has(p_key); }
};

// Any left operand in an Array or a Dictionary. The Variant forms hand the left Variant on
// as it is; only the pointer form needs its type, to box the raw value.
template <typename Search, typename Container, typename L>
class OperatorEvaluatorContainerSearch {
public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Variant result = Search::search(OperatorOperand<Container>::from_variant(&p_right), p_left);
		*r_ret = std::move(result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		OperatorOperand<bool>::write_variant(r_ret, Search::search(OperatorOperand<Container>::from_variant(p_right), *p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		OperatorOperand<bool>::write_ptr(r_ret, Search::search(OperatorOperand<Container>::from_ptr(p_right), operand_to_variant<L>(p_left)));
	}
};

template <typename L>
using OperatorEvaluatorArrayContains = OperatorEvaluatorContainerSearch<ArrayContains, Array, L>;
template <typename L>
using OperatorEvaluatorDictionaryHasKey = OperatorEvaluatorContainerSearch<DictionaryHasKey, Dictionary, L>;

// The text of a STRING or STRING_NAME operand (the empty name has the empty text).
const String &text_of(const String &p_text) {
	return p_text;
}
String text_of(const StringName &p_name) {
	return String(p_name);
}

template <typename L, typename R>
struct StringContains {
	static bool compute(const L &p_left, const R &p_right) { return text_of(p_right).find(text_of(p_left)) != -1; }
};
template <typename L, typename R>
using OperatorEvaluatorStringContains = OperatorEvaluatorFromValues<StringContains<L, R>, bool, L, R>;

// FLOAT truncated toward zero; NaN and what does not fit give the most negative value.
int32_t truncate_to_int32(double p_value) {
	return p_value > -2147483649.0 && p_value < 2147483648.0 ? int32_t(p_value) : INT32_MIN;
}
int64_t truncate_to_int64(double p_value) {
	return p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0 ? int64_t(p_value) : INT64_MIN;
}

// The left value as the element type E of the packed array it is looked for in. Integers
// keep their low bits, numbers go to the nearest float, a name becomes its text.
template <typename E, typename L>
E to_element(const L &p_value) {
	if constexpr (std::is_same_v<L, double> && std::is_same_v<E, int64_t>) {
		return truncate_to_int64(p_value);
	} else if constexpr (std::is_same_v<L, double> && std::is_integral_v<E>) {
		return E(truncate_to_int32(p_value));
	} else if constexpr (std::is_same_v<L, StringName>) {
		return text_of(p_value);
	} else {
		return E(p_value);
	}
}

template <typename L, typename R>
struct PackedArrayContains {
	template <typename E>
	static bool compute(const L &p_left, const Vector<E> &p_right) { return p_right.find(to_element<E>(p_left), 0) != -1; }
};
template <typename L, typename R>
using OperatorEvaluatorPackedArrayContains = OperatorEvaluatorFromValues<PackedArrayContains<L, R>, bool, L, R>;

// A property name in an object: found when reading it succeeds (its getter runs). The
// names of the two kinds' unchecked entries go into their reports.
struct PropertyNameString {
	static constexpr const char *VALIDATED_FUNCTION = "OperatorEvaluatorObjectHasPropertyString::validated_evaluate";
	static constexpr const char *PTR_FUNCTION = "OperatorEvaluatorObjectHasPropertyString::ptr_evaluate";
	static StringName to_name(const String &p_name) { return StringName(p_name); }
};
struct PropertyNameStringName {
	static constexpr const char *VALIDATED_FUNCTION = "OperatorEvaluatorObjectHasPropertyStringName::validated_evaluate";
	static constexpr const char *PTR_FUNCTION = "OperatorEvaluatorObjectHasPropertyStringName::ptr_evaluate";
	static const StringName &to_name(const StringName &p_name) { return p_name; }
};

template <typename Name, typename L>
class OperatorEvaluatorObjectHasProperty {
	static bool has_property(const L &p_name, Object *p_object) {
		bool found = false;
		p_object->get(Name::to_name(p_name), &found);
		return found;
	}
	static bool has_property_or_report(const L &p_name, Object *p_object, const char *p_function) {
		if (p_object == nullptr) {
			err_print_error(p_function, __FILE__, __LINE__, "Method/function failed.", "Invalid base object for 'in'.");
			return false;
		}
		return has_property(p_name, p_object);
	}

public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Object *object = OperatorOperand<Object *>::from_variant(&p_right);
		if (object == nullptr) {
			*r_ret = Variant("Invalid base object for 'in'");
			r_valid = false;
			return;
		}
		Variant result = has_property(OperatorOperand<L>::from_variant(&p_left), object);
		*r_ret = std::move(result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const bool found = has_property_or_report(OperatorOperand<L>::from_variant(p_left), OperatorOperand<Object *>::from_variant(p_right), Name::VALIDATED_FUNCTION);
		OperatorOperand<bool>::write_variant(r_ret, found);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const bool found = has_property_or_report(OperatorOperand<L>::from_ptr(p_left), OperatorOperand<Object *>::from_ptr(p_right), Name::PTR_FUNCTION);
		OperatorOperand<bool>::write_ptr(r_ret, found);
	}
};

using OperatorEvaluatorObjectHasPropertyString = OperatorEvaluatorObjectHasProperty<PropertyNameString, String>;
using OperatorEvaluatorObjectHasPropertyStringName = OperatorEvaluatorObjectHasProperty<PropertyNameStringName, StringName>;

template <typename... Ts>
void register_container_cells(OperandTypes<Ts...>) {
	(register_operator_cell<OperatorEvaluatorArrayContains<Ts>>(Variant::OP_IN, OperatorOperand<Ts>::TYPE, Variant::ARRAY), ...);
	(register_operator_cell<OperatorEvaluatorDictionaryHasKey<Ts>>(Variant::OP_IN, OperatorOperand<Ts>::TYPE, Variant::DICTIONARY), ...);
}

template <template <typename, typename> class Evaluator, typename L, typename... Rs>
void register_in_row(OperandTypes<Rs...>) {
	(register_operator_cell<Evaluator<L, Rs>>(Variant::OP_IN, OperatorOperand<L>::TYPE, OperatorOperand<Rs>::TYPE), ...);
}

} // namespace

void register_membership_operators() {
	register_container_cells(AllOperands());

	using Texts = OperandTypes<String, StringName>;
	register_in_row<OperatorEvaluatorStringContains, String>(Texts());
	register_in_row<OperatorEvaluatorStringContains, StringName>(Texts());

	// Numbers are looked for in the five numeric packed arrays, through the element type;
	// every other packed array takes only its own element type (and a name as its text).
	using NumericArrays = OperandTypes<Vector<uint8_t>, Vector<int32_t>, Vector<int64_t>, Vector<float>, Vector<double>>;
	register_in_row<OperatorEvaluatorPackedArrayContains, int64_t>(NumericArrays());
	register_in_row<OperatorEvaluatorPackedArrayContains, double>(NumericArrays());
	register_in_row<OperatorEvaluatorPackedArrayContains, String>(OperandTypes<Vector<String>>());
	register_in_row<OperatorEvaluatorPackedArrayContains, StringName>(OperandTypes<Vector<String>>());
	register_in_row<OperatorEvaluatorPackedArrayContains, Vector2>(OperandTypes<Vector<Vector2>>());
	register_in_row<OperatorEvaluatorPackedArrayContains, Vector3>(OperandTypes<Vector<Vector3>>());
	register_in_row<OperatorEvaluatorPackedArrayContains, Vector4>(OperandTypes<Vector<Vector4>>());
	register_in_row<OperatorEvaluatorPackedArrayContains, Color>(OperandTypes<Vector<Color>>());

	register_operator_cell<OperatorEvaluatorObjectHasPropertyString>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	register_operator_cell<OperatorEvaluatorObjectHasPropertyStringName>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);
}
