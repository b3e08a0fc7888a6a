// Sums, differences, products, negation and unary plus of numbers and math values.
//
// Each evaluator kind is one compute struct whose result type follows from its operand
// types, turned into the three entries of a cell by OperatorEvaluatorFromValues. The
// conversions between operand types are the whole of the design, and they are fixed so that
// every result is the same to the last bit on every build:
// - INT with INT wraps around in two's complement; C++ leaves signed overflow undefined, so
//   the 64-bit arithmetic goes through unsigned integers.
// - INT with FLOAT is done in double, the INT rounded to the nearest double.
// - A number scaling a float-component value (vectors, Quaternion, Color, transforms, Basis)
//   becomes one 32-bit float first: a FLOAT rounded from double, an INT converted straight
//   from its 64 bits (not through a double, which could round twice). The products are then
//   single precision, component by component, in the math types' own order.
// - An INT scaling an integer vector is cut to its low 32 bits and multiplies with 32-bit
//   wrapping; a FLOAT scaling an integer vector turns it into the float vector of its size.
// Products that map a value through a transform live in variant_op_products.cpp.

#include "core/variant/variant_op.h"

#include <type_traits>
#include <utility>

namespace {

template <typename T>
constexpr bool is_number = std::is_same_v<T, int64_t> || std::is_same_v<T, double>;

// The float vector an integer vector becomes when a FLOAT scales it.
template <typename T>
struct FloatVectorOf {
	static constexpr bool IS_INTEGER_VECTOR = false;
};
template <>
struct FloatVectorOf<Vector2i> {
	static constexpr bool IS_INTEGER_VECTOR = true;
	using Type = Vector2;
};
template <>
struct FloatVectorOf<Vector3i> {
	static constexpr bool IS_INTEGER_VECTOR = true;
	using Type = Vector3;
};
template <>
struct FloatVectorOf<Vector4i> {
	static constexpr bool IS_INTEGER_VECTOR = true;
	using Type = Vector4;
};

// Named single overloads, so that they pass as plain function pointers.
int64_t wrapped_sum(int64_t p_a, int64_t p_b) {
	return Math::wrapping_add(p_a, p_b);
}
int64_t wrapped_difference(int64_t p_a, int64_t p_b) {
	return Math::wrapping_sub(p_a, p_b);
}
int64_t wrapped_product(int64_t p_a, int64_t p_b) {
	return Math::wrapping_mul(p_a, p_b);
}
int64_t wrapped_negation(int64_t p_a) {
	return Math::wrapping_neg(p_a);
}

// A value of a math type times a number (the number's side does not change the result:
// every product here is commutative).
template <typename T, typename N>
auto scaled(const T &p_value, N p_number) {
	if constexpr (FloatVectorOf<T>::IS_INTEGER_VECTOR) {
		if constexpr (std::is_same_v<N, int64_t>) {
			return p_value * (int32_t)(uint32_t)(uint64_t)p_number;
		} else {
			return typename FloatVectorOf<T>::Type(p_value) * (real_t)p_number;
		}
	} else {
		return p_value * (real_t)p_number;
	}
}

// Both operands numbers: INT with INT stays INT, anything with a FLOAT is double.
template <typename A, typename B, typename IntOp, typename FloatOp>
auto on_numbers(const A &p_a, const B &p_b, IntOp p_int_op, FloatOp p_float_op) {
	if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
		return p_int_op(p_a, p_b);
	} else {
		return p_float_op((double)p_a, (double)p_b);
	}
}

struct Sum {
	template <typename A, typename B>
	static auto compute(const A &p_a, const B &p_b) {
		if constexpr (is_number<A>) {
			return on_numbers(p_a, p_b, wrapped_sum, [](double p_x, double p_y) { return p_x + p_y; });
		} else {
			return p_a + p_b;
		}
	}
};

struct Difference {
	template <typename A, typename B>
	static auto compute(const A &p_a, const B &p_b) {
		if constexpr (is_number<A>) {
			return on_numbers(p_a, p_b, wrapped_difference, [](double p_x, double p_y) { return p_x - p_y; });
		} else {
			return p_a - p_b;
		}
	}
};

struct Product {
	template <typename A, typename B>
	static auto compute(const A &p_a, const B &p_b) {
		if constexpr (is_number<A> && is_number<B>) {
			return on_numbers(p_a, p_b, wrapped_product, [](double p_x, double p_y) { return p_x * p_y; });
		} else if constexpr (is_number<B>) {
			return scaled(p_a, p_b);
		} else if constexpr (is_number<A>) {
			return scaled(p_b, p_a);
		} else {
			return p_a * p_b;
		}
	}
};

// Color's negation is its inversion (1 - channel, alpha included), which Color's own
// unary minus already is.
struct Negation {
	template <typename A>
	static A compute(const A &p_a, OperandNil) {
		if constexpr (std::is_same_v<A, int64_t>) {
			return wrapped_negation(p_a);
		} else {
			return -p_a;
		}
	}
};

// A bit-for-bit copy: -0.0 and NaN payloads survive.
struct UnaryPlus {
	template <typename A>
	static A compute(const A &p_a, OperandNil) { return p_a; }
};

template <typename Compute, typename A, typename B>
using ResultOf = std::remove_cv_t<std::remove_reference_t<decltype(Compute::compute(std::declval<const A &>(), std::declval<const B &>()))>>;

template <typename A, typename B>
using OperatorEvaluatorSum = OperatorEvaluatorFromValues<Sum, ResultOf<Sum, A, B>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorDifference = OperatorEvaluatorFromValues<Difference, ResultOf<Difference, A, B>, A, B>;
template <typename A, typename B>
using OperatorEvaluatorProduct = OperatorEvaluatorFromValues<Product, ResultOf<Product, A, B>, A, B>;
template <typename A, typename B = OperandNil>
using OperatorEvaluatorNegation = OperatorEvaluatorFromValues<Negation, A, A, OperandNil>;
template <typename A, typename B = OperandNil>
using OperatorEvaluatorUnaryPlus = OperatorEvaluatorFromValues<UnaryPlus, A, A, OperandNil>;

template <template <typename, typename> class Kind, typename A, typename B>
void register_cell(Variant::Operator p_op) {
	register_operator_cell<Kind<A, B>>(p_op, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
}

// (T, T) for each T.
template <template <typename, typename> class Kind, typename... T>
void register_with_itself(Variant::Operator p_op) {
	(register_cell<Kind, T, T>(p_op), ...);
}

// The four pairs of INT and FLOAT.
template <template <typename, typename> class Kind>
void register_numbers(Variant::Operator p_op) {
	register_cell<Kind, int64_t, int64_t>(p_op);
	register_cell<Kind, int64_t, double>(p_op);
	register_cell<Kind, double, int64_t>(p_op);
	register_cell<Kind, double, double>(p_op);
}

// (T, INT) and (T, FLOAT) for each T.
template <typename... T>
void register_products_by_numbers() {
	(register_cell<OperatorEvaluatorProduct, T, int64_t>(Variant::OP_MULTIPLY), ...);
	(register_cell<OperatorEvaluatorProduct, T, double>(Variant::OP_MULTIPLY), ...);
}

// (INT, T) and (FLOAT, T) for each T.
template <typename... T>
void register_numbers_by_products() {
	(register_cell<OperatorEvaluatorProduct, int64_t, T>(Variant::OP_MULTIPLY), ...);
	(register_cell<OperatorEvaluatorProduct, double, T>(Variant::OP_MULTIPLY), ...);
}

// (T, NIL) for each T.
template <template <typename, typename> class Kind, typename... T>
void register_unary(Variant::Operator p_op) {
	(register_cell<Kind, T, OperandNil>(p_op), ...);
}

} // namespace

void register_arithmetic_operators() {
	register_numbers<OperatorEvaluatorSum>(Variant::OP_ADD);
	register_with_itself<OperatorEvaluatorSum, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>(Variant::OP_ADD);

	register_numbers<OperatorEvaluatorDifference>(Variant::OP_SUBTRACT);
	register_with_itself<OperatorEvaluatorDifference, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>(Variant::OP_SUBTRACT);

	// Component-wise products, and the compositions of transforms, bases, quaternions and
	// projections, which are the same operator on the math types.
	register_numbers<OperatorEvaluatorProduct>(Variant::OP_MULTIPLY);
	register_with_itself<OperatorEvaluatorProduct, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Color,
			Quaternion, Transform2D, Basis, Transform3D, Projection>(Variant::OP_MULTIPLY);
	// A number scales from either side, except that a transform or basis takes it only on
	// its right.
	register_products_by_numbers<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color, Transform2D, Basis, Transform3D>();
	register_numbers_by_products<Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>();

	register_unary<OperatorEvaluatorNegation, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_NEGATE);
	register_unary<OperatorEvaluatorUnaryPlus, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_POSITIVE);

	register_transform_application_operators();
}
