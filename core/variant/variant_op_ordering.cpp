// Ordering evaluators: OP_LESS, OP_LESS_EQUAL, OP_GREATER and OP_GREATER_EQUAL, 58 cells.
//
// Only types with a meaningful order have cells: the numbers (INT with FLOAT mixed, the
// integer rounded to the nearest double first), BOOL (false before true, strict operators
// only), text by code point, interned names and RIDs by identity, the six vectors
// lexicographically on x, y, z, w, and arrays element by element. Everything else is
// refused by Variant::evaluate, which is what lets Array sorting treat such pairs as
// unordered.
//
// Every comparison is exact: a NaN makes all four operators false, in a FLOAT or in the
// deciding component of a vector. So "<=" is not "not >" for floats and vectors; text and
// arrays, which have one order with no NaN, derive their other three operators from "<"
// (a <= b is not b < a). Names order by the address of their table entry, an order that is
// fixed while the names live but unrelated to their text; the empty name (no entry) comes
// first.

#include "core/variant/variant_op.h"

namespace {

// A value's key in the operator order. Names have no order of their own; their entries'
// addresses give one.
template <typename T>
const T &order_key(const T &p_value) {
	return p_value;
}
uintptr_t order_key(const StringName &p_name) {
	return reinterpret_cast<uintptr_t>(p_name.data_unique_pointer());
}

// Mixed numbers compare as doubles.
template <typename A, typename B>
struct OrderOperands {
	static decltype(auto) left(const A &p_a) { return order_key(p_a); }
	static decltype(auto) right(const B &p_b) { return order_key(p_b); }
};
template <>
struct OrderOperands<int64_t, double> {
	static double left(int64_t p_a) { return static_cast<double>(p_a); }
	static double right(double p_b) { return p_b; }
};
template <>
struct OrderOperands<double, int64_t> {
	static double left(double p_a) { return p_a; }
	static double right(int64_t p_b) { return static_cast<double>(p_b); }
};

template <typename A, typename B>
struct Less {
	static bool compute(const A &p_a, const B &p_b) { return OrderOperands<A, B>::left(p_a) < OrderOperands<A, B>::right(p_b); }
};
template <typename A, typename B>
struct LessEqual {
	static bool compute(const A &p_a, const B &p_b) { return OrderOperands<A, B>::left(p_a) <= OrderOperands<A, B>::right(p_b); }
};
template <typename A, typename B>
struct Greater {
	static bool compute(const A &p_a, const B &p_b) { return OrderOperands<A, B>::left(p_a) > OrderOperands<A, B>::right(p_b); }
};
template <typename A, typename B>
struct GreaterEqual {
	static bool compute(const A &p_a, const B &p_b) { return OrderOperands<A, B>::left(p_a) >= OrderOperands<A, B>::right(p_b); }
};

template <typename A, typename B = A>
using OperatorEvaluatorLessThan = OperatorEvaluatorFromValues<Less<A, B>, bool, A, B>;
template <typename A, typename B = A>
using OperatorEvaluatorLessOrEqual = OperatorEvaluatorFromValues<LessEqual<A, B>, bool, A, B>;
template <typename A, typename B = A>
using OperatorEvaluatorGreaterThan = OperatorEvaluatorFromValues<Greater<A, B>, bool, A, B>;
template <typename A, typename B = A>
using OperatorEvaluatorGreaterOrEqual = OperatorEvaluatorFromValues<GreaterEqual<A, B>, bool, A, B>;

template <typename A, typename B = A>
void register_strict_order() {
	register_operator_cell<OperatorEvaluatorLessThan<A, B>>(Variant::OP_LESS, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
	register_operator_cell<OperatorEvaluatorGreaterThan<A, B>>(Variant::OP_GREATER, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
}

template <typename A, typename B = A>
void register_order() {
	register_strict_order<A, B>();
	register_operator_cell<OperatorEvaluatorLessOrEqual<A, B>>(Variant::OP_LESS_EQUAL, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
	register_operator_cell<OperatorEvaluatorGreaterOrEqual<A, B>>(Variant::OP_GREATER_EQUAL, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
}

template <typename... T>
void register_orders_with_themselves() {
	(register_order<T>(), ...);
}

} // namespace

void register_ordering_operators() {
	// Booleans have the strict operators only.
	register_strict_order<bool>();
	register_orders_with_themselves<int64_t, double, String, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i,
			StringName, ::RID, Array>();
	register_order<int64_t, double>();
	register_order<double, int64_t>();
}
