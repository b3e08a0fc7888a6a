// Expression reduction: the one pass that gives every expression node its static type, folds
// it to a constant when its value is known before the script runs, and reports what is wrong
// with it.
//
// Sub-expressions are always reduced before their parent, so a reduction reads finished types
// and constant values of its operands. The `reduced` flag is set on entry, which makes every
// node's work happen once even when members, constants and initializers reach it from several
// places, and turns a self-referencing constant into a node without a type rather than an
// endless recursion. A failed reduction never leaves a node unresolved: the dispatcher gives
// it the Variant type, so later checks treat it as "anything, checked when the script runs".
//
// This file holds the dispatcher and the operators, conditional expressions, collection
// literals, await, literals and self. Names, subscripts, calls, assignments, casts and type
// tests have their own files.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/os/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/variant/vformat.h"

using DataType = VXScriptParser::DataType;

namespace {

// Keys of one dictionary literal: same Variant type and equal values, with NaN equal to
// itself; a String and a StringName of one text are the same key, as they are at run time.
struct LiteralKeyHasher {
	static uint32_t hash(const Variant &p_key) {
		if (p_key.get_type() == Variant::STRING_NAME) {
			return Variant(String(p_key)).hash();
		}
		return p_key.hash();
	}
};

struct LiteralKeyComparator {
	static bool compare(const Variant &p_a, const Variant &p_b) {
		const bool a_text = p_a.get_type() == Variant::STRING || p_a.get_type() == Variant::STRING_NAME;
		const bool b_text = p_b.get_type() == Variant::STRING || p_b.get_type() == Variant::STRING_NAME;
		if (a_text && b_text) {
			return String(p_a) == String(p_b);
		}
		return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
	}
};

} // namespace

void VXScriptAnalyzer::mark_lambda_use_self() {
	for (VXScriptParser::LambdaNode *lambda = current_lambda; lambda != nullptr; lambda = lambda->parent_lambda) {
		lambda->use_self = true;
	}
}

void VXScriptAnalyzer::reduce_expression(VXScriptParser::ExpressionNode *p_expression, bool p_is_root) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	p_expression->reduced = true;

	using Node = VXScriptParser::Node;
	switch (p_expression->type) {
		case Node::ARRAY:
			reduce_array(static_cast<VXScriptParser::ArrayNode *>(p_expression));
			break;
		case Node::ASSIGNMENT:
			reduce_assignment(static_cast<VXScriptParser::AssignmentNode *>(p_expression));
			break;
		case Node::AWAIT:
			reduce_await(static_cast<VXScriptParser::AwaitNode *>(p_expression));
			break;
		case Node::BINARY_OP:
			reduce_binary_op(static_cast<VXScriptParser::BinaryOpNode *>(p_expression));
			break;
		case Node::CALL:
			reduce_call(static_cast<VXScriptParser::CallNode *>(p_expression), false, p_is_root);
			break;
		case Node::CAST:
			reduce_cast(static_cast<VXScriptParser::CastNode *>(p_expression));
			break;
		case Node::DICTIONARY:
			reduce_dictionary(static_cast<VXScriptParser::DictionaryNode *>(p_expression));
			break;
		case Node::GET_NODE:
			reduce_get_node(static_cast<VXScriptParser::GetNodeNode *>(p_expression));
			break;
		case Node::IDENTIFIER:
			reduce_identifier(static_cast<VXScriptParser::IdentifierNode *>(p_expression), false);
			break;
		case Node::LAMBDA:
			reduce_lambda(static_cast<VXScriptParser::LambdaNode *>(p_expression));
			break;
		case Node::LITERAL:
			reduce_literal(static_cast<VXScriptParser::LiteralNode *>(p_expression));
			break;
		case Node::PRELOAD:
			reduce_preload(static_cast<VXScriptParser::PreloadNode *>(p_expression));
			break;
		case Node::SELF:
			reduce_self(static_cast<VXScriptParser::SelfNode *>(p_expression));
			break;
		case Node::SUBSCRIPT:
			reduce_subscript(static_cast<VXScriptParser::SubscriptNode *>(p_expression), false);
			break;
		case Node::TERNARY_OP:
			reduce_ternary_op(static_cast<VXScriptParser::TernaryOpNode *>(p_expression), p_is_root);
			break;
		case Node::TYPE_TEST:
			reduce_type_test(static_cast<VXScriptParser::TypeTestNode *>(p_expression));
			break;
		case Node::UNARY_OP:
			reduce_unary_op(static_cast<VXScriptParser::UnaryOpNode *>(p_expression));
			break;
		default:
			ERR_FAIL_MSG("Reaching unreachable case");
	}

	if (p_expression->get_datatype().kind == DataType::UNRESOLVED) {
		p_expression->set_datatype(DataType::make_variant());
	}
}

void VXScriptAnalyzer::reduce_self(VXScriptParser::SelfNode *p_self) {
	// `self` is the object, never a constant; lambdas that name it must hold it.
	p_self->is_constant = false;
	p_self->set_datatype(vxscript_analyzer::instance_type(parser->current_class->get_datatype()));
	mark_lambda_use_self();
}

void VXScriptAnalyzer::reduce_literal(VXScriptParser::LiteralNode *p_literal) {
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	p_literal->set_datatype(type_from_variant(p_literal->reduced_value, p_literal));
}

void VXScriptAnalyzer::reduce_binary_op(VXScriptParser::BinaryOpNode *p_binary_op) {
	reduce_expression(p_binary_op->left_operand);
	reduce_expression(p_binary_op->right_operand);

	DataType left_type = p_binary_op->left_operand != nullptr ? p_binary_op->left_operand->get_datatype() : DataType();
	DataType right_type = p_binary_op->right_operand != nullptr ? p_binary_op->right_operand->get_datatype() : DataType();
	if (!left_type.is_set() || !right_type.is_set()) {
		return;
	}

	const Variant::Operator op = p_binary_op->variant_op;
	if (p_binary_op->left_operand->is_constant && p_binary_op->right_operand->is_constant) {
		p_binary_op->is_constant = true;
		if (op >= Variant::OP_MAX) {
			ERR_PRINT("Parser bug: unknown binary operation.");
		} else {
			const Variant &a = p_binary_op->left_operand->reduced_value;
			const Variant &b = p_binary_op->right_operand->reduced_value;
			bool valid = false;
			Variant::evaluate(op, a, b, p_binary_op->reduced_value, valid);
			if (!valid) {
				if (p_binary_op->reduced_value.get_type() == Variant::STRING) {
					push_error(vformat("%s in operator %s.", p_binary_op->reduced_value, Variant::get_operator_name(op)), p_binary_op);
				} else {
					push_error(vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type())), p_binary_op);
				}
			}
		}
		p_binary_op->set_datatype(type_from_variant(p_binary_op->reduced_value, p_binary_op));
		return;
	}

	DataType result;
	const bool nil_left = left_type.kind == DataType::BUILTIN && left_type.builtin_type == Variant::NIL;
	const bool nil_right = right_type.kind == DataType::BUILTIN && right_type.builtin_type == Variant::NIL;
	if ((op == Variant::OP_EQUAL || op == Variant::OP_NOT_EQUAL) && (nil_left || nil_right)) {
		// Comparing with null is valid for every type and always gives a bool.
		result = vxscript_analyzer::builtin_type(Variant::BOOL);
	} else if (op == Variant::OP_MODULE && left_type.builtin_type == Variant::STRING) {
		// Formatting accepts any right operand, so the table is not asked.
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::STRING;
		result.type_source = left_type.type_source;
	} else if (left_type.is_variant() || right_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else if (op >= Variant::OP_MAX) {
		ERR_PRINT("Parser bug: unknown binary operation.");
	} else {
		bool valid = false;
		result = get_operation_type(op, left_type, right_type, valid, p_binary_op);
		if (!valid) {
			push_error(vformat("Invalid operands \"%s\" and \"%s\" for \"%s\" operator.", left_type.to_string(), right_type.to_string(), Variant::get_operator_name(op)), p_binary_op);
		}
	}
	p_binary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_unary_op(VXScriptParser::UnaryOpNode *p_unary_op) {
	reduce_expression(p_unary_op->operand);
	if (p_unary_op->operand == nullptr) {
		DataType variant;
		variant.kind = DataType::VARIANT;
		p_unary_op->set_datatype(variant);
		return;
	}

	DataType result;
	if (p_unary_op->operand->is_constant) {
		p_unary_op->is_constant = true;
		bool valid = false;
		// A failed evaluation is reported below from the operator table, which knows the types.
		Variant::evaluate(p_unary_op->variant_op, p_unary_op->operand->reduced_value, Variant(), p_unary_op->reduced_value, valid);
		result = type_from_variant(p_unary_op->reduced_value, p_unary_op);
	}

	const DataType operand_type = p_unary_op->operand->get_datatype();
	if (operand_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else {
		bool valid = false;
		result = get_operation_type(p_unary_op->variant_op, operand_type, valid, p_unary_op);
		if (!valid) {
			push_error(vformat("Invalid operand of type \"%s\" for unary operator \"%s\".", operand_type.to_string(), Variant::get_operator_name(p_unary_op->variant_op)), p_unary_op);
		}
	}
	p_unary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_ternary_op(VXScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root) {
	reduce_expression(p_ternary_op->condition);
	reduce_expression(p_ternary_op->true_expr, p_is_root);
	reduce_expression(p_ternary_op->false_expr, p_is_root);

	VXScriptParser::ExpressionNode *condition = p_ternary_op->condition;
	VXScriptParser::ExpressionNode *true_expr = p_ternary_op->true_expr;
	VXScriptParser::ExpressionNode *false_expr = p_ternary_op->false_expr;
	if (condition != nullptr && condition->is_constant && true_expr != nullptr && true_expr->is_constant && false_expr != nullptr && false_expr->is_constant) {
		p_ternary_op->is_constant = true;
		p_ternary_op->reduced_value = condition->reduced_value.booleanize() ? true_expr->reduced_value : false_expr->reduced_value;
	}

	DataType true_type;
	DataType false_type;
	true_type.kind = DataType::VARIANT;
	false_type.kind = DataType::VARIANT;
	if (true_expr != nullptr) {
		true_type = true_expr->get_datatype();
	}
	if (false_expr != nullptr) {
		false_type = false_expr->get_datatype();
	}

	DataType result;
	if (true_type.is_variant() || false_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else if (check_type_compatibility(true_type, false_type, false)) {
		result = true_type;
	} else if (check_type_compatibility(false_type, true_type, false)) {
		result = false_type;
	} else {
		// Neither branch accepts the other: only a Variant holds both.
		result = false_type;
		result.kind = DataType::VARIANT;
	}
	result.type_source = true_type.is_hard_type() && false_type.is_hard_type() ? DataType::INFERRED_HARD : DataType::INFERRED_WEAK;
	p_ternary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_array(VXScriptParser::ArrayNode *p_array) {
	for (VXScriptParser::ExpressionNode *element : p_array->elements) {
		reduce_expression(element);
	}
	// The element type comes later, from the context that expects a typed array.
	DataType type = vxscript_analyzer::builtin_type(Variant::ARRAY);
	type.is_constant = true;
	p_array->set_datatype(type);
}

void VXScriptAnalyzer::reduce_dictionary(VXScriptParser::DictionaryNode *p_dictionary) {
	HashMap<Variant, VXScriptParser::ExpressionNode *, LiteralKeyHasher, LiteralKeyComparator> seen_keys;
	for (const VXScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (p_dictionary->style == VXScriptParser::DictionaryNode::KEY_COLON_VALUE) {
			reduce_expression(pair.key);
		}
		reduce_expression(pair.value);
		if (pair.key == nullptr || !pair.key->is_constant) {
			continue;
		}
		const Variant &key = pair.key->reduced_value;
		VXScriptParser::ExpressionNode **earlier = seen_keys.getptr(key);
		if (earlier != nullptr) {
			const int line = *earlier != nullptr ? (*earlier)->start_line : 0;
			push_error(vformat("Key \"%s\" was already used in this dictionary (at line %d).", key, line), pair.key);
		} else {
			seen_keys.insert(key, pair.value);
		}
	}
	DataType type = vxscript_analyzer::builtin_type(Variant::DICTIONARY);
	type.is_constant = true;
	p_dictionary->set_datatype(type);
}

void VXScriptAnalyzer::reduce_await(VXScriptParser::AwaitNode *p_await) {
	if (p_await->to_await == nullptr) {
		p_await->set_datatype(DataType::make_variant());
		return;
	}
	if (p_await->to_await->type == VXScriptParser::Node::CALL) {
		// A coroutine called under await is allowed; reduce the call knowing that.
		VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(p_await->to_await);
		if (!call->reduced) {
			call->reduced = true;
			reduce_call(call, true, false);
			if (call->get_datatype().kind == DataType::UNRESOLVED) {
				call->set_datatype(DataType::make_variant());
			}
		}
	} else {
		reduce_expression(p_await->to_await);
	}

	DataType result = p_await->to_await->get_datatype();
	if (result.kind == DataType::BUILTIN && result.builtin_type == Variant::SIGNAL && result.is_hard_type()) {
		// What a signal sends is not known before it is emitted.
		result.kind = DataType::VARIANT;
		result.type_source = DataType::UNDETERMINED;
	} else if (p_await->to_await->is_constant) {
		p_await->is_constant = true;
		p_await->reduced_value = p_await->to_await->reduced_value;
	}
	result.is_coroutine = false;
	p_await->set_datatype(result);
}
