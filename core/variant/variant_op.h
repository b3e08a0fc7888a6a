#pragma once
// The operator evaluators: every operator on Variant values ends in a stateless evaluator
// made for one cell, a combination of operator, left type and right type. Four flat tables
// of OP_MAX x VARIANT_MAX x VARIANT_MAX cells (variant_op.cpp) hold, per cell, its result
// type and its three entries:
//
// - evaluate (checked): operands are Variants of the cell's types (Variant::evaluate picks
//   the cell from the actual types, so nothing is tested here). The evaluator builds the
//   whole result first and only then moves it into *r_ret, so r_ret may be an operand; it
//   always writes r_valid. Only a family that can refuse its operands (a zero divisor, a
//   property looked up in a freed object, a bad format) writes false, leaving the message
//   in *r_ret as a STRING where its family gives one.
// - validated_evaluate: operands are Variants of the cell's types and *r_ret already holds
//   the result type (and is neither operand); the value is written into r_ret's storage in
//   place, its type untouched. No flag.
// - ptr_evaluate: operands and result are raw values in each type's own layout: one byte
//   for BOOL (non-zero reads as true, written as 0 or 1), int64_t for INT, double for
//   FLOAT, the math value itself (never a pooled block), the String, StringName, ...,
//   Array object itself, the Vector of a packed array (not its shared holder), and for
//   OBJECT a slot holding an Object pointer (a null slot or a null pointer: no object; a
//   freed object is not detected in this form). No flag.
//
// A family whose result is a pure function of the two operand values writes one compute
// struct and gets all three entries from OperatorEvaluatorFromValues. The families and
// the cells they own are registered from one function each (declared at the bottom); the
// registration runs once on the main thread at start, and afterwards the tables are only
// read, from any thread, without a lock.
//
// For the operator .cpp files only (it includes the math headers).

#include "core/variant/variant_internal.h"

class Object;

// The checked entry of a cell.
typedef void (*OperatorEvaluatorFunction)(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);

// The right operand of a unary operator: registered as NIL, never read.
struct OperandNil {};

// How an evaluator reads an operand of C++ type T from a Variant (checked and validated
// forms) or from a raw value (pointer form), and writes a result of type T.
template <typename T>
struct OperatorOperand {
	static constexpr Variant::Type TYPE = VariantInternalAccessor<T>::TYPE;
	static const T &from_variant(const Variant *p_variant) { return *VariantInternalAccessor<T>::get(p_variant); }
	static const T &from_ptr(const void *p_value) { return *static_cast<const T *>(p_value); }
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
	static void write_variant(Variant *r_ret, const T &p_value) { *VariantInternalAccessor<T>::get(r_ret) = p_value; }
	static void write_ptr(void *r_ret, const T &p_value) { *static_cast<T *>(r_ret) = p_value; }
};

// A raw bool is one byte that may hold any non-zero value for true.
template <>
struct OperatorOperand<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static bool from_variant(const Variant *p_variant) { return *VariantInternal::get_bool(p_variant); }
	static bool from_ptr(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static void write_variant(Variant *r_ret, bool p_value) { *VariantInternal::get_bool(r_ret) = p_value; }
	static void write_ptr(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// Objects are read, never produced: the Variant forms resolve the id (null when the object
// was freed), the pointer form trusts the raw pointer.
template <>
struct OperatorOperand<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static Object *from_variant(const Variant *p_variant) { return p_variant->get_live_object(); }
	static Object *from_ptr(const void *p_value) { return p_value ? *static_cast<Object *const *>(p_value) : nullptr; }
};

template <>
struct OperatorOperand<OperandNil> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static OperandNil from_variant(const Variant *) { return OperandNil(); }
	static OperandNil from_ptr(const void *) { return OperandNil(); }
};

// The three entries of a cell whose result is `Compute::compute(left, right)`, a value of
// type R computed from the operand values alone. Compute takes (const A &, const B &), or
// by value for bool, Object * and OperandNil; it never fails.
template <typename Compute, typename R, typename A, typename B = OperandNil>
class OperatorEvaluatorFromValues {
public:
	static constexpr Variant::Type RETURN_TYPE = OperatorOperand<R>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		Variant result = OperatorOperand<R>::to_variant(Compute::compute(OperatorOperand<A>::from_variant(&p_left), OperatorOperand<B>::from_variant(&p_right)));
		*r_ret = std::move(result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		OperatorOperand<R>::write_variant(r_ret, Compute::compute(OperatorOperand<A>::from_variant(p_left), OperatorOperand<B>::from_variant(p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		OperatorOperand<R>::write_ptr(r_ret, Compute::compute(OperatorOperand<A>::from_ptr(p_left), OperatorOperand<B>::from_ptr(p_right)));
	}
};

// A BOOL result that does not depend on the operands: NIL compared with anything but an
// object, and the (NIL, NIL) cells of NOT and OR.
template <bool VALUE>
struct OperatorEvaluatorConstBool {
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		*r_ret = Variant(VALUE);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) { *VariantInternal::get_bool(r_ret) = VALUE; }
	static void ptr_evaluate(const void *, const void *, void *r_ret) { *static_cast<uint8_t *>(r_ret) = VALUE ? 1 : 0; }
};
using OperatorEvaluatorConstTrue = OperatorEvaluatorConstBool<true>;
using OperatorEvaluatorConstFalse = OperatorEvaluatorConstBool<false>;

namespace variant_op_internal {
// Stores one cell; a cell registered twice is a registration fault (asserted in debug).
void set_cell(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b, Variant::Type p_return_type,
		OperatorEvaluatorFunction p_evaluate, Variant::ValidatedOperatorEvaluator p_validated, Variant::PtrOperatorEvaluator p_ptr);
} // namespace variant_op_internal

// Fills the cell (op, type_a, type_b) with the evaluator class's result type and entries.
template <typename Evaluator>
void register_operator_cell(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b) {
	variant_op_internal::set_cell(p_op, p_type_a, p_type_b, Evaluator::RETURN_TYPE, &Evaluator::evaluate, &Evaluator::validated_evaluate, &Evaluator::ptr_evaluate);
}

// One registration function per family, each in its own source file; together they fill
// the 769 cells. register_variant_operators (variant_op.cpp) clears the tables and calls
// them in this order.
void register_equality_operators();				 // OP_EQUAL, OP_NOT_EQUAL (variant_op_equality.cpp)
void register_ordering_operators();				 // OP_LESS ... OP_GREATER_EQUAL (variant_op_ordering.cpp)
void register_logic_operators();				 // OP_NOT, OP_AND, OP_OR, OP_XOR, bitwise and shifts (variant_op_logic.cpp)
void register_membership_operators();			 // OP_IN (variant_op_membership.cpp)
void register_arithmetic_operators();			 // OP_ADD/SUBTRACT/MULTIPLY/NEGATE/POSITIVE on numbers and math types (variant_op_arithmetic.cpp)
void register_transform_application_operators(); // OP_MULTIPLY of a transform and what it transforms, run by the above (variant_op_products.cpp)
void register_division_operators();				 // OP_DIVIDE, OP_MODULE on numbers and vectors, OP_POWER (variant_op_division.cpp)
void register_text_and_container_operators();	 // OP_ADD of texts and containers, OP_MODULE formatting (variant_op_text.cpp)

// Clears the four tables and registers every cell; run once by Variant::register_operators.
void register_variant_operators();
