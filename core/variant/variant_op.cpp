// Operator dispatch: Variant::evaluate looks the evaluator of (operator, left type, right
// type) up in the operator table. The table is filled by the operator registration at start;
// until a cell is registered it evaluates as invalid with a NIL result.

#include "core/variant/variant.h"

namespace {

// Cell (op, left type, right type); null for an empty cell. Written only by the
// registration at start, read-only afterwards.
Variant::OperatorEvaluator operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX] = {};

} // namespace

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	r_valid = false;
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Type type_a = p_a.get_type();
	const Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);
	const OperatorEvaluator evaluator = operator_evaluators[p_op][type_a][type_b];
	if (evaluator == nullptr) {
		r_ret = Variant();
		return;
	}
	evaluator(p_a, p_b, r_ret, r_valid);
}
