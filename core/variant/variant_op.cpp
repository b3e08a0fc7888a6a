// The operator tables and their public entry points. Four flat static tables, one cell per
// (operator, left type, right type) at (op * VARIANT_MAX + type_a) * VARIANT_MAX + type_b:
// a lookup is one index computation and one load. A cell is either empty in all four
// (result NIL, null entries) or filled in all four. The registration clears and fills them
// once at start on the main thread; from then on they are only read.

#include "core/variant/variant_op.h"

#include "core/os/error_macros.h"

namespace {

constexpr int CELL_COUNT = Variant::OP_MAX * Variant::VARIANT_MAX * Variant::VARIANT_MAX;

int32_t operator_return_types[CELL_COUNT] = {};
OperatorEvaluatorFunction operator_evaluators[CELL_COUNT] = {};
Variant::ValidatedOperatorEvaluator validated_operator_evaluators[CELL_COUNT] = {};
Variant::PtrOperatorEvaluator ptr_operator_evaluators[CELL_COUNT] = {};

// Neighbouring right types are one cell apart, left types VARIANT_MAX apart and operators
// VARIANT_MAX squared apart. Nothing is range-checked here: a right type equal to VARIANT_MAX
// would land on right type 0 of the next left type, so the public lookups check all three values
// first.
constexpr int cell_index(int p_op, int p_type_a, int p_type_b) {
	return (p_op * Variant::VARIANT_MAX + p_type_a) * Variant::VARIANT_MAX + p_type_b;
}

// Indexed directly by operator value, so the order must follow the Operator enum; a missing entry
// would shift the later names and leave a null pointer at the end.
const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

} // namespace

void variant_op_internal::set_cell(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b, Variant::Type p_return_type,
		OperatorEvaluatorFunction p_evaluate, Variant::ValidatedOperatorEvaluator p_validated, Variant::PtrOperatorEvaluator p_ptr) {
	const int index = cell_index(p_op, p_type_a, p_type_b);
	// A non-null evaluator is what marks a cell as taken, here and in Variant::evaluate.
	DEV_ASSERT(operator_evaluators[index] == nullptr);
	// NIL is kept for empty cells, so a real operator can't declare it as its result type.
	DEV_ASSERT(p_return_type != Variant::NIL);
	operator_return_types[index] = p_return_type;
	operator_evaluators[index] = p_evaluate;
	validated_operator_evaluators[index] = p_validated;
	ptr_operator_evaluators[index] = p_ptr;
}

void register_variant_operators() {
	// Clearing comes first because set_cell asserts that its cell is empty; a second run without
	// it would trip on the first cell.
	for (int i = 0; i < CELL_COUNT; i++) {
		operator_return_types[i] = Variant::NIL;
		operator_evaluators[i] = nullptr;
		validated_operator_evaluators[i] = nullptr;
		ptr_operator_evaluators[i] = nullptr;
	}
	register_equality_operators();
	register_ordering_operators();
	register_logic_operators();
	register_membership_operators();
	register_arithmetic_operators();
	register_division_operators();
	register_text_and_container_operators();
}

void Variant::register_operators() {
	register_variant_operators();
}

// An out-of-range operator or type returns early with r_ret and r_valid left as the caller set
// them.
void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Type type_a = p_a.get_type();
	const Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);
	// Operand types are matched exactly, with no conversion before the lookup: INT 2 + FLOAT 0.5
	// uses the (OP_ADD, INT, FLOAT) cell and yields FLOAT 2.5.
	const OperatorEvaluatorFunction evaluator = operator_evaluators[cell_index(p_op, type_a, type_b)];
	if (evaluator == nullptr) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	evaluator(p_a, p_b, &r_ret, r_valid);
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
	return String(operator_names[p_op]);
}

// NIL means an empty cell or an out-of-range argument. Unary operators take NIL as the right type,
// so (OP_NEGATE, INT, NIL) gives INT.
Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return Type(operator_return_types[cell_index(p_operator, p_type_a, p_type_b)]);
}

// Null when the combination has no cell. Before calling the entry, the caller must give the result
// Variant the type reported by get_operator_return_type.
Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_evaluators[cell_index(p_operator, p_type_a, p_type_b)];
}

Variant::PtrOperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_evaluators[cell_index(p_operator, p_type_a, p_type_b)];
}
