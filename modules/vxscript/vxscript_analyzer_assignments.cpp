// The reductions that hold one value against a type: assignments (plain and compound), casts
// with "as" and type tests with "is".
//
// The rule shared by all three: an error needs two hard types. Where one side was only
// inferred softly, a mismatch is not an error but makes the soft declaration untyped
// (`forget_inferred_source_type`), and where a hard target meets a value whose type is only
// known at run time, the assignment is marked to convert or test the value then
// (`use_conversion_assign`).

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/variant/vformat.h"

using DataType = VXScriptParser::DataType;

namespace {

// The value type of a typed dictionary, or a weak Variant when only the key is typed.
DataType dictionary_value_type(const DataType &p_type) {
	if (p_type.has_container_element_type(1)) {
		return p_type.get_container_element_type(1);
	}
	DataType variant;
	variant.kind = DataType::VARIANT;
	variant.type_source = DataType::INFERRED_WEAK;
	return variant;
}

// Shared containers stay writable through a read-only reference; value types do not.
bool is_value_type(const DataType &p_type) {
	return p_type.kind == DataType::BUILTIN && p_type.builtin_type != Variant::OBJECT && p_type.builtin_type != Variant::DICTIONARY && p_type.builtin_type != Variant::ARRAY;
}

} // namespace

// Works in three stages: refuse targets that can't be written, settle the type of the value or of
// the compound operation, then hold that type against the target. The early returns for unwritable
// targets leave the assignment node without a data type.
void VXScriptAnalyzer::reduce_assignment(VXScriptParser::AssignmentNode *p_assignment) {
	reduce_expression(p_assignment->assigned_value);
	reduce_expression(p_assignment->assignee);
	if (p_assignment->assigned_value == nullptr || p_assignment->assignee == nullptr) {
		return;
	}
	VXScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	VXScriptParser::ExpressionNode *value = p_assignment->assigned_value;
	const DataType assignee_type = assignee->get_datatype();

	if (assignee_type.is_constant) {
		push_error("Cannot assign a new value to a constant.", assignee);
		return;
	}
	bool skip_read_only = false;
	if (assignee->type == VXScriptParser::Node::SUBSCRIPT) {
		VXScriptParser::ExpressionNode *base = static_cast<VXScriptParser::SubscriptNode *>(assignee)->base;
		// The target's own type need not be constant when it is an element of something constant,
		// as in LIST[0] = 1, so the base is looked at as well.
		if (base != nullptr && base->is_constant) {
			const DataType base_type = base->get_datatype();
			if (base_type.kind != DataType::SCRIPT && base_type.kind != DataType::CLASS) {
				push_error("Cannot assign a new value to a constant.", assignee);
				return;
			}
			// Members of a constant script or class are the class's, not the constant's.
			skip_read_only = true;
		}
	}

	if (!skip_read_only) {
		if (assignee_type.is_read_only) {
			push_error("Cannot assign a new value to a read-only property.", assignee);
			return;
		}
		if (assignee->type == VXScriptParser::Node::SUBSCRIPT) {
			VXScriptParser::ExpressionNode *base = static_cast<VXScriptParser::SubscriptNode *>(assignee)->base;
			// Walks from the innermost base towards the root: for a.b.c = 1 it looks at a.b and
			// then at a. A read-only shared container does not end the walk, because a read-only
			// value type further out still forbids the write. A soft or writable base ends it.
			while (base != nullptr) {
				const DataType base_type = base->get_datatype();
				if (!base_type.is_hard_type() || !base_type.is_read_only) {
					break;
				}
				if (is_value_type(base_type)) {
					// Writing a component of a read-only value would write the value itself.
					push_error("Cannot assign a new value to a read-only property.", assignee);
					return;
				}
				if (base->type != VXScriptParser::Node::SUBSCRIPT) {
					break;
				}
				base = static_cast<VXScriptParser::SubscriptNode *>(base)->base;
			}
		}
	}

	// The literal has to get its element types before value_type is read below, otherwise the
	// compatibility check would see an untyped container.
	if (assignee_type.is_hard_type() && !assignee_type.container_element_types.is_empty()) {
		if (value->type == VXScriptParser::Node::ARRAY) {
			update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(value), assignee_type.get_container_element_type(0));
		} else if (value->type == VXScriptParser::Node::DICTIONARY) {
			update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(value), assignee_type.get_container_element_type(0), dictionary_value_type(assignee_type));
		}
	}
	// Limited to plain assignment because in a compound one the constant is an operand and not the
	// stored value. For an int x, x *= 0.5 has to pick its operator by the float 0.5, not by a
	// constant already fitted to int.
	if (p_assignment->operation == VXScriptParser::AssignmentNode::OP_NONE && assignee_type.is_hard_type() && value->is_constant) {
		update_const_expression_builtin_type(value, assignee_type, "assign", false);
	}

	const DataType value_type = value->get_datatype();
	// This is the type that gets stored, which for a compound assignment differs from the value's
	// type. With a Vector2 v, v *= 2 has an int value but a Vector2 result, and it is the Vector2
	// that is held against v.
	DataType result = value_type;
	bool compatible = true;
	bool downgrade_assignee = false;
	bool downgrade_value = false;
	bool checked = false;

	if (p_assignment->operation != VXScriptParser::AssignmentNode::OP_NONE && !value_type.is_variant()) {
		result = get_operation_type(p_assignment->variant_op, assignee_type, value_type, compatible, value);
		if (!assignee_type.is_variant()) {
			if (!compatible) {
				push_error(vformat("Invalid operands \"%s\" and \"%s\" for assignment operator.", assignee_type.to_string(), value_type.to_string()), p_assignment);
				p_assignment->set_datatype(result);
				// The operation is possible but its result type is not settled. The sides that
				// were typed only softly are marked here and lose their type at the end.
				checked = true;
			} else if (result.type_source == DataType::UNDETERMINED) {
				downgrade_value = !value_type.is_hard_type();
				downgrade_assignee = !assignee_type.is_hard_type();
				p_assignment->set_datatype(result);
				checked = true;
			}
		}
	}

	if (!checked) {
		p_assignment->set_datatype(result);
		// An untyped target accepts whatever the operation yields, so there is nothing left to
		// check or to convert.
		if (assignee_type.is_variant()) {
			return;
		}
	}

	if (assignee_type.is_hard_type() && !value_type.is_hard_type()) {
		p_assignment->use_conversion_assign = true;
		if (!value_type.is_variant() && !check_type_compatibility(assignee_type, result, true, value)) {
			downgrade_value = true;
		}
	} else if (compatible && result.is_variant()) {
		if (!assignee_type.is_hard_type()) {
			forget_inferred_source_type(assignee);
			downgrade_assignee = false;
		} else {
			p_assignment->use_conversion_assign = true;
		}
	} else if (compatible && !check_type_compatibility(assignee_type, result, assignee_type.is_hard_type(), value)) {
		if (!assignee_type.is_hard_type()) {
			forget_inferred_source_type(assignee);
			downgrade_assignee = false;
		} else if (check_type_compatibility(result, assignee_type, false)) {
			// A narrowing that may hold: tested when the value is stored.
			p_assignment->use_conversion_assign = true;
		} else {
			push_error(vformat("Value of type \"%s\" cannot be assigned to a variable of type \"%s\".", result.to_string(), assignee_type.to_string()), value);
		}
	}

	if (downgrade_assignee) {
		forget_inferred_source_type(assignee);
	}
	if (downgrade_value) {
		forget_inferred_source_type(value);
	}
}

void VXScriptAnalyzer::reduce_cast(VXScriptParser::CastNode *p_cast) {
	reduce_expression(p_cast->operand);
	const DataType cast_type = vxscript_analyzer::instance_type(resolve_datatype(p_cast->cast_type));
	if (!cast_type.is_set()) {
		return;
	}
	// Set before the operand is examined, so the surrounding expression sees the requested type
	// even when the cast turns out to be invalid.
	p_cast->set_datatype(cast_type);
	VXScriptParser::ExpressionNode *operand = p_cast->operand;
	if (operand == nullptr) {
		return;
	}

	if (operand->is_constant) {
		update_const_expression_builtin_type(operand, cast_type, "cast", true);
		// The cast folds to a constant only if the operand really ended up with the target type.
		// In 3 as float that holds once the operand has become 3.0; otherwise the node stays
		// non-constant.
		if (cast_type.is_variant() || operand->get_datatype() == cast_type) {
			p_cast->is_constant = true;
			p_cast->reduced_value = operand->reduced_value;
		}
	}

	if (operand->type == VXScriptParser::Node::ARRAY && cast_type.has_container_element_type(0)) {
		update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(operand), cast_type.get_container_element_type(0));
	} else if (operand->type == VXScriptParser::Node::DICTIONARY && !cast_type.container_element_types.is_empty()) {
		update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(operand), cast_type.get_container_element_type(0), dictionary_value_type(cast_type));
	}

	const DataType op_type = operand->get_datatype();
	// A soft or unknown operand type proves nothing about the value, so the cast is accepted
	// without an error here.
	if (cast_type.is_variant() || op_type.is_variant() || !op_type.is_hard_type()) {
		return;
	}
	bool valid = false;
	// Integers and enums convert both ways. These two cases must come first, since the general
	// rules below demand that both sides are built-in or that neither is, and would refuse each of
	// them.
	if (op_type.builtin_type == Variant::INT && cast_type.kind == DataType::ENUM) {
		valid = true;
	} else if (op_type.kind == DataType::ENUM && cast_type.builtin_type == Variant::INT) {
		valid = true;
	} else if (op_type.kind != DataType::BUILTIN) {
		// One direction is enough: Node2D to Node passes as a widening and Node to Node2D as a
		// narrowing that may hold. Two unrelated classes fail both checks.
		valid = cast_type.kind != DataType::BUILTIN && (check_type_compatibility(cast_type, op_type, false) || check_type_compatibility(op_type, cast_type, false));
	} else {
		valid = cast_type.kind == DataType::BUILTIN && Variant::can_convert(op_type.builtin_type, cast_type.builtin_type);
	}
	if (!valid) {
		push_error(vformat("Invalid cast. Cannot convert from \"%s\" to \"%s\".", op_type.to_string(), cast_type.to_string()), p_cast->cast_type);
	}
}

void VXScriptAnalyzer::reduce_type_test(VXScriptParser::TypeTestNode *p_type_test) {
	DataType bool_type;
	bool_type.kind = DataType::BUILTIN;
	bool_type.type_source = DataType::EXPLICIT;
	bool_type.builtin_type = Variant::BOOL;
	// Set ahead of the early returns, so the expression has type bool even if the operand or the
	// tested type can't be resolved.
	p_type_test->set_datatype(bool_type);
	if (p_type_test->operand == nullptr || p_type_test->test_type == nullptr) {
		return;
	}

	reduce_expression(p_type_test->operand);
	const DataType operand_type = p_type_test->operand->get_datatype();
	const DataType test_type = vxscript_analyzer::instance_type(resolve_datatype(p_type_test->test_type));
	p_type_test->test_datatype = test_type;
	if (!operand_type.is_set() || !test_type.is_set()) {
		return;
	}

	const String mismatch = vformat("Expression is of type \"%s\" so it can't be of type \"%s\".", operand_type.to_string(), test_type.to_string());
	if (p_type_test->operand->is_constant) {
		p_type_test->is_constant = true;
		// Starts as false and is only raised after two checks: the operand's static type must fit,
		// and then the type of the value itself. The first failure is an error, the second merely
		// leaves the result false.
		p_type_test->reduced_value = false;
		if (!check_type_compatibility(test_type, operand_type, false)) {
			push_error(mismatch, p_type_test->operand);
		} else {
			const Variant &value = p_type_test->operand->reduced_value;
			if (check_type_compatibility(test_type, type_from_variant(value, p_type_test->operand), false)) {
				// null passes the table for object types but is no object.
				const bool null_object = test_type.builtin_type == Variant::OBJECT && (value.get_type() != Variant::OBJECT || value.get_live_object() == nullptr);
				p_type_test->reduced_value = !null_object;
			}
		}
		return;
	}

	// Testing a Node for Node2D passes through the second check, as the value may be the narrower
	// type. Only if neither direction fits can the test not succeed.
	if (!check_type_compatibility(test_type, operand_type, false) && !check_type_compatibility(operand_type, test_type, false)) {
		if (!operand_type.is_hard_type()) {
			forget_inferred_source_type(p_type_test->operand);
		} else {
			push_error(mismatch, p_type_test->operand);
		}
	}
}
