// Logical and bitwise evaluators: OP_NOT, OP_AND, OP_OR, OP_XOR, the bitwise operators and
// the shifts.
//
// Every logical cell reduces its operands to one question: is the value its type's
// default? NOT answers it directly; AND, OR and XOR take the negation of it (the truth
// value) of operands of the five logic types NIL, BOOL, INT, FLOAT and OBJECT. A NIL
// operand is always false; an object counts as true while it is alive in the Variant forms
// and whenever its pointer is set in the pointer form (which cannot see whether it was
// freed). Both operands are always examined, the right one first, so the object lookups
// run in a fixed order and nothing is skipped when the left operand already decides.
//
// The shifts take the count modulo 64 from its two's-complement bits (-1 shifts by 63):
// a script may shift by anything, and a plain C++ shift by a negative or too large count
// would be undefined. Left shifts run on the unsigned bits, so moving a bit into or past
// the sign is defined too; right shifts are arithmetic.

#include "core/variant/variant_op.h"

#include <type_traits>

namespace {

// Whether a value equals the default value of its type, by the type's exact equality (IEEE
// for floats: -0.0 is the default, a NaN never is). Containers only ask whether they are
// empty, which is what comparing with a new empty one comes to, without building one.
template <typename T>
bool is_default(const T &p_value) {
	return p_value == T();
}
bool is_default(const String &p_value) {
	return p_value.is_empty();
}
bool is_default(const Array &p_value) {
	return p_value.is_empty();
}
bool is_default(const Dictionary &p_value) {
	return p_value.is_empty();
}
template <typename E>
bool is_default(const Vector<E> &p_value) {
	return p_value.is_empty();
}

// The truth value of an operand of AND, OR and XOR.
template <typename T>
bool truth(const T &p_value) {
	return !is_default(p_value);
}
bool truth(OperandNil) {
	return false;
}

template <typename T>
struct LogicalNot {
	static bool compute(const T &p_value, OperandNil) { return is_default(p_value); }
};

// AND, OR and XOR on two truth values.
struct LogicalAnd {
	static bool combine(bool p_left, bool p_right) { return p_left && p_right; }
};
struct LogicalOr {
	static bool combine(bool p_left, bool p_right) { return p_left || p_right; }
};
struct LogicalXor {
	static bool combine(bool p_left, bool p_right) { return p_left != p_right; }
};

// The three entries of a binary logical cell, reading the right operand before the left.
template <typename Combine, typename A, typename B>
class OperatorEvaluatorLogical {
	static bool compute_variants(const Variant *p_left, const Variant *p_right) {
		const bool right = truth(OperatorOperand<B>::from_variant(p_right));
		return Combine::combine(truth(OperatorOperand<A>::from_variant(p_left)), right);
	}
	static bool compute_ptrs(const void *p_left, const void *p_right) {
		const bool right = truth(OperatorOperand<B>::from_ptr(p_right));
		return Combine::combine(truth(OperatorOperand<A>::from_ptr(p_left)), right);
	}

public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Variant result = OperatorOperand<bool>::to_variant(compute_variants(&p_left, &p_right));
		*r_ret = std::move(result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		OperatorOperand<bool>::write_variant(r_ret, compute_variants(p_left, p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		OperatorOperand<bool>::write_ptr(r_ret, compute_ptrs(p_left, p_right));
	}
};

template <typename A, typename B>
using OperatorEvaluatorLogicalAnd = OperatorEvaluatorLogical<LogicalAnd, A, B>;
template <typename A, typename B>
using OperatorEvaluatorLogicalOr = OperatorEvaluatorLogical<LogicalOr, A, B>;
template <typename A, typename B>
using OperatorEvaluatorLogicalXor = OperatorEvaluatorLogical<LogicalXor, A, B>;
template <typename T>
using OperatorEvaluatorLogicalNot = OperatorEvaluatorFromValues<LogicalNot<T>, bool, T>;

struct BitwiseAnd {
	static int64_t compute(int64_t p_left, int64_t p_right) { return p_left & p_right; }
};
struct BitwiseOr {
	static int64_t compute(int64_t p_left, int64_t p_right) { return p_left | p_right; }
};
struct BitwiseXor {
	static int64_t compute(int64_t p_left, int64_t p_right) { return p_left ^ p_right; }
};
struct BitwiseNot {
	static int64_t compute(int64_t p_value, OperandNil) { return ~p_value; }
};

// The low six bits of the count, read from its two's-complement form.
constexpr uint32_t shift_count(int64_t p_count) {
	return uint32_t(uint64_t(p_count) & 63u);
}
struct LeftShift {
	static int64_t compute(int64_t p_value, int64_t p_count) { return int64_t(uint64_t(p_value) << shift_count(p_count)); }
};
struct RightShift {
	static int64_t compute(int64_t p_value, int64_t p_count) { return p_value >> shift_count(p_count); }
};

using OperatorEvaluatorBitwiseAnd = OperatorEvaluatorFromValues<BitwiseAnd, int64_t, int64_t, int64_t>;
using OperatorEvaluatorBitwiseOr = OperatorEvaluatorFromValues<BitwiseOr, int64_t, int64_t, int64_t>;
using OperatorEvaluatorBitwiseXor = OperatorEvaluatorFromValues<BitwiseXor, int64_t, int64_t, int64_t>;
using OperatorEvaluatorBitwiseNot = OperatorEvaluatorFromValues<BitwiseNot, int64_t, int64_t>;
using OperatorEvaluatorLeftShift = OperatorEvaluatorFromValues<LeftShift, int64_t, int64_t, int64_t>;
using OperatorEvaluatorRightShift = OperatorEvaluatorFromValues<RightShift, int64_t, int64_t, int64_t>;

template <typename... Ts>
struct OperandTypes {};

// The operand types of AND, OR and XOR.
using LogicOperands = OperandTypes<OperandNil, bool, int64_t, double, Object *>;

// Every type but NIL, in type order: the NOT cells that look at their operand.
using NonNilOperands = OperandTypes<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3,
		Vector3i, Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection, Color,
		StringName, NodePath, ::RID, Object *, Callable, Signal, Dictionary, Array, Vector<uint8_t>, Vector<int32_t>,
		Vector<int64_t>, Vector<float>, Vector<double>, Vector<String>, Vector<Vector2>, Vector<Vector3>,
		Vector<Color>, Vector<Vector4>>;

template <template <typename, typename> class Evaluator, typename A, typename B>
void register_logical_cell(Variant::Operator p_op) {
	if constexpr (!std::is_same_v<A, OperandNil> || !std::is_same_v<B, OperandNil>) {
		register_operator_cell<Evaluator<A, B>>(p_op, OperatorOperand<A>::TYPE, OperatorOperand<B>::TYPE);
	}
}
template <template <typename, typename> class Evaluator, typename A, typename... Bs>
void register_logical_row(Variant::Operator p_op, OperandTypes<Bs...>) {
	(register_logical_cell<Evaluator, A, Bs>(p_op), ...);
}
// One cell per pair of logic types; the (NIL, NIL) cell is left to the caller.
template <template <typename, typename> class Evaluator, typename... Ts>
void register_logical_cells(Variant::Operator p_op, OperandTypes<Ts...> p_types) {
	(register_logical_row<Evaluator, Ts>(p_op, p_types), ...);
}

template <typename... Ts>
void register_not_cells(OperandTypes<Ts...>) {
	(register_operator_cell<OperatorEvaluatorLogicalNot<Ts>>(Variant::OP_NOT, OperatorOperand<Ts>::TYPE, Variant::NIL), ...);
}

} // namespace

void register_logic_operators() {
	register_logical_cells<OperatorEvaluatorLogicalAnd>(Variant::OP_AND, LogicOperands());
	register_logical_cells<OperatorEvaluatorLogicalOr>(Variant::OP_OR, LogicOperands());
	register_logical_cells<OperatorEvaluatorLogicalXor>(Variant::OP_XOR, LogicOperands());
	// Only OR has a (NIL, NIL) cell, and NIL is always false there.
	register_operator_cell<OperatorEvaluatorConstFalse>(Variant::OP_OR, Variant::NIL, Variant::NIL);

	register_operator_cell<OperatorEvaluatorConstTrue>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
	register_not_cells(NonNilOperands());

	register_operator_cell<OperatorEvaluatorBitwiseAnd>(Variant::OP_BIT_AND, Variant::INT, Variant::INT);
	register_operator_cell<OperatorEvaluatorBitwiseOr>(Variant::OP_BIT_OR, Variant::INT, Variant::INT);
	register_operator_cell<OperatorEvaluatorBitwiseXor>(Variant::OP_BIT_XOR, Variant::INT, Variant::INT);
	register_operator_cell<OperatorEvaluatorBitwiseNot>(Variant::OP_BIT_NEGATE, Variant::INT, Variant::NIL);
	register_operator_cell<OperatorEvaluatorLeftShift>(Variant::OP_SHIFT_LEFT, Variant::INT, Variant::INT);
	register_operator_cell<OperatorEvaluatorRightShift>(Variant::OP_SHIFT_RIGHT, Variant::INT, Variant::INT);
}
