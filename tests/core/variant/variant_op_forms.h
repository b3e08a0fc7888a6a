#pragma once
// Runs one operator cell through a single one of its three entries, for the tests of what
// each entry does on its own: the entries of a cell agree on ordinary operands, but differ
// where an operation can fail (a zero divisor, a bad format). The validated and pointer
// entries are called on typed values, with a result prepared by the caller.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <gtest/gtest.h>

namespace variant_op_test {

struct Evaluation {
	Variant result;
	bool valid = false;
};

// The checked entry through Variant::evaluate, into a result that held something else.
inline Evaluation evaluate(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Evaluation evaluation;
	evaluation.result = Variant("previous");
	evaluation.valid = !evaluation.valid;
	Variant::evaluate(p_op, p_a, p_b, evaluation.result, evaluation.valid);
	return evaluation;
}

// The checked entry with the left operand as the result (a = a op b): the operands must be
// read before the result replaces them.
inline Evaluation evaluate_in_place(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Evaluation evaluation;
	evaluation.result = p_a;
	Variant::evaluate(p_op, evaluation.result, p_b, evaluation.result, evaluation.valid);
	return evaluation;
}

// The validated entry, writing into a Variant that holds p_prepared.
template <typename R, typename A, typename B>
R validated(Variant::Operator p_op, const A &p_a, const B &p_b, const R &p_prepared = R()) {
	const Variant a(p_a);
	const Variant b(p_b);
	Variant result(p_prepared);
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_op, a.get_type(), b.get_type());
	EXPECT_NE(evaluator, nullptr);
	if (evaluator != nullptr) {
		evaluator(&a, &b, &result);
	}
	EXPECT_EQ(result.get_type(), VariantInternalAccessor<R>::TYPE);
	return *VariantInternalAccessor<R>::get(&result);
}

// The pointer entry on raw values, writing over p_prepared.
template <typename R, typename A, typename B>
R pointer(Variant::Operator p_op, const A &p_a, const B &p_b, const R &p_prepared = R()) {
	R result = p_prepared;
	const Variant::PtrOperatorEvaluator evaluator = Variant::get_ptr_operator_evaluator(p_op, VariantInternalAccessor<A>::TYPE, VariantInternalAccessor<B>::TYPE);
	EXPECT_NE(evaluator, nullptr);
	if (evaluator != nullptr) {
		evaluator(&p_a, &p_b, &result);
	}
	return result;
}

} // namespace variant_op_test
