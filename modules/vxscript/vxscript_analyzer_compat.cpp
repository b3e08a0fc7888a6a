// Whether a value of one static type may stand where another is expected, the equality of
// element types that typed collections rely on, and the result type of an operator. Type
// errors are only ever raised between hard types: a Variant on either side always fits,
// and what a weak type leaves open is checked when the script runs.

#include "modules/vxscript/vxscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"

// Compares static types and judges fit mostly from their kinds. Equality is lenient: a weak
// operand makes it true, so it is not transitive, and a weak type equals both int and String
// although those two differ. check_type_compatibility branches on the target's kind and passes
// matching collections to analyzer_collections_fit, which compares element types with this
// equality, as get_operation_type does when it adds typed arrays. Those functions only read the
// types they get, while forget_inferred_source_type rewrites the type stored on a declaration.
bool operator==(const VXScriptParser::DataType &p_left, const VXScriptParser::DataType &p_right) {
	typedef VXScriptParser::DataType DataType;
	if (!p_left.is_hard_type() || !p_right.is_hard_type()) {
		return true;
	}
	if (p_left.kind != p_right.kind) {
		return false;
	}
	switch (p_left.kind) {
		case DataType::BUILTIN:
			return p_left.builtin_type == p_right.builtin_type;
		case DataType::NATIVE:
		case DataType::ENUM:
			// is_meta_type is not compared, so an enum and a value of that enum count as equal.
			return p_left.native_type == p_right.native_type;
		case DataType::SCRIPT:
			return p_left.script_type == p_right.script_type;
		case DataType::CLASS:
			// Two nodes with one qualified name are the same class even when the pointers differ.
			// Two null classes are equal; a null one differs from one that is set.
			return p_left.class_type == p_right.class_type || (p_left.class_type != nullptr && p_right.class_type != nullptr && p_left.class_type->qualified_name == p_right.class_type->qualified_name);
		case DataType::VARIANT:
			return true;
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			return false;
	}
	return false;
}

bool operator!=(const VXScriptParser::DataType &p_left, const VXScriptParser::DataType &p_right) {
	return !(p_left == p_right);
}

namespace {

// Typed collections fit only when their element types agree; an untyped side fits any.
bool analyzer_collections_fit(const VXScriptParser::DataType &p_target, const VXScriptParser::DataType &p_source) {
	if (p_target.builtin_type == Variant::ARRAY && p_source.builtin_type == Variant::ARRAY) {
		// Hard element types must be equal, not merely convertible: Array[float] refuses
		// Array[int], although a lone int converts to float.
		if (p_target.has_container_element_type(0) && p_source.has_container_element_type(0)) {
			return p_target.container_element_types[0] == p_source.container_element_types[0];
		}
		return true;
	}
	if (p_target.builtin_type == Variant::DICTIONARY && p_source.builtin_type == Variant::DICTIONARY) {
		// A key mismatch settles the answer, but matching keys still leave slot 1, the value type,
		// to compare: Dictionary[String, int] against Dictionary[String, float] passes here and
		// fails below.
		if (p_target.has_container_element_type(0) && p_source.has_container_element_type(0) && p_target.container_element_types[0] != p_source.container_element_types[0]) {
			return false;
		}
		if (p_target.has_container_element_type(1) && p_source.has_container_element_type(1)) {
			return p_target.container_element_types[1] == p_source.container_element_types[1];
		}
	}
	return true;
}

} // namespace

// Builtin and enum targets are answered from the kinds. For an object target the source is first
// reduced to an engine class, a script and a class node, and the target's kind then picks which of
// them to test. Hardness counts only inside element types, so false alone does not mean that an
// error is due.
bool VXScriptAnalyzer::check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion, const Node *) {
	ERR_FAIL_COND_V_MSG(!p_target.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset target type");
	ERR_FAIL_COND_V_MSG(!p_source.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset value type");
	if (p_target.kind == DataType::VARIANT || p_source.kind == DataType::VARIANT) {
		return true;
	}

	if (p_target.kind == DataType::BUILTIN) {
		bool fits = p_source.kind == DataType::BUILTIN && p_source.builtin_type == p_target.builtin_type;
		if (!fits && p_allow_implicit_conversion) {
			fits = Variant::can_convert_strict(p_source.builtin_type, p_target.builtin_type);
		}
		if (!fits) {
			// An enum value fits an int even with conversions off; the enum itself, a meta type,
			// does not.
			return p_target.builtin_type == Variant::INT && p_source.kind == DataType::ENUM && !p_source.is_meta_type;
		}
		return analyzer_collections_fit(p_target, p_source);
	}

	if (p_target.kind == DataType::ENUM) {
		if (p_source.kind == DataType::BUILTIN) {
			return p_source.builtin_type == Variant::INT;
		}
		if (p_source.kind == DataType::ENUM) {
			return p_source.native_type == p_target.native_type;
		}
		return false;
	}

	// Builtin and enum targets have returned by now, so null passes as an empty object reference.
	// Other builtin sources reach the default case below and are refused.
	if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::NIL) {
		return true;
	}

	StringName source_class;
	Ref<Script> source_script;
	const ClassNode *source_node = nullptr;
	switch (p_source.kind) {
		case DataType::NATIVE:
			if (p_target.kind != DataType::NATIVE) {
				return false;
			}
			// A class used as a value is itself an object of VXScriptNativeClass, so the class it
			// names must not enter the ancestry test.
			source_class = p_source.is_meta_type ? StringName("VXScriptNativeClass") : p_source.native_type;
			break;
		case DataType::SCRIPT:
			if (p_target.kind == DataType::CLASS || p_source.script_type.is_null()) {
				return false;
			}
			if (p_source.is_meta_type) {
				source_class = p_source.script_type->get_class_name();
			} else {
				source_script = p_source.script_type;
				source_class = source_script->get_instance_base_type();
			}
			break;
		case DataType::CLASS:
			if (p_source.is_meta_type) {
				source_class = "VXScript";
			} else {
				source_node = p_source.class_type;
				const DataType *base = source_node != nullptr ? &source_node->base_type : nullptr;
				int steps = 0;
				// Climbs to the first base that is not a script class: for A extends B extends
				// Node it steps from B to Node, and source_class becomes Node. The limit ends the
				// walk if classes extend each other in a ring.
				while (base != nullptr && base->kind == DataType::CLASS && base->class_type != nullptr && steps++ < 1024) {
					base = &base->class_type->base_type;
				}
				if (base != nullptr) {
					source_class = base->native_type;
					source_script = base->script_type;
				}
			}
			break;
		default:
			return false;
	}

	switch (p_target.kind) {
		case DataType::NATIVE:
			return ClassDB::is_parent_class(source_class, p_target.is_meta_type ? StringName("VXScriptNativeClass") : p_target.native_type);
		case DataType::SCRIPT: {
			if (p_target.is_meta_type) {
				return p_target.script_type.is_valid() && ClassDB::is_parent_class(source_class, p_target.script_type->get_class_name());
			}
			int steps = 0;
			for (Ref<Script> script = source_script; script.is_valid() && steps++ < 1024; script = script->get_base_script()) {
				if (script == p_target.script_type) {
					return true;
				}
			}
			return false;
		}
		case DataType::CLASS: {
			// Only a CLASS source gets this far, since native and script sources were refused
			// above. A meta target asks for a VXScript object, whichever class it names.
			if (p_target.is_meta_type) {
				return ClassDB::is_parent_class(source_class, "VXScript");
			}
			int steps = 0;
			// source_node stays null when the source is the class itself, so a class does not fit
			// where its instance is expected.
			for (const ClassNode *node = source_node; node != nullptr && steps++ < 1024; node = node->base_type.class_type) {
				if (node == p_target.class_type || (p_target.class_type != nullptr && node->qualified_name == p_target.class_type->qualified_name)) {
					return true;
				}
			}
			return false;
		}
		default:
			return false;
	}
}

VXScriptParser::DataType VXScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const Node *) {
	DataType result;
	if (p_operation == Variant::OP_AND || p_operation == Variant::OP_OR) {
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::BOOL;
		result.type_source = DataType::INFERRED_HARD;
		return result;
	}
	// An enum value computes as an int, the enum itself as a Dictionary.
	const Variant::Type a_type = p_a.kind == DataType::ENUM ? (p_a.is_meta_type ? Variant::DICTIONARY : Variant::INT) : p_a.builtin_type;
	const Variant::Type b_type = p_b.kind == DataType::ENUM ? (p_b.is_meta_type ? Variant::DICTIONARY : Variant::INT) : p_b.builtin_type;
	const bool hard = p_a.is_hard_type() && p_b.is_hard_type();
	const DataType::TypeSource source = hard ? DataType::INFERRED_HARD : DataType::INFERRED_WEAK;

	// The table below is asked by builtin type only and would lose the element type; copying the
	// left type makes Array[int] + Array[int] stay Array[int].
	if (p_operation == Variant::OP_ADD && a_type == Variant::ARRAY && b_type == Variant::ARRAY && p_a.has_container_element_type(0) && p_b.has_container_element_type(0) && p_a.container_element_types[0] == p_b.container_element_types[0]) {
		r_valid = true;
		result = p_a;
		result.type_source = source;
		return result;
	}
	// Without an evaluator the operation is an error only between hard types; otherwise the result
	// is an undetermined Variant.
	if (Variant::get_validated_operator_evaluator(p_operation, a_type, b_type) == nullptr) {
		r_valid = !hard;
		result.kind = DataType::VARIANT;
		result.type_source = DataType::UNDETERMINED;
		return result;
	}
	r_valid = true;
	result.kind = DataType::BUILTIN;
	result.builtin_type = Variant::get_operator_return_type(p_operation, a_type, b_type);
	result.type_source = source;
	return result;
}

VXScriptParser::DataType VXScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const Node *p_source) {
	DataType nil_type;
	nil_type.type_source = DataType::INFERRED_HARD;
	return get_operation_type(p_operation, p_a, nil_type, r_valid, p_source);
}

// Sets the declaration behind a name to Variant, so identifiers reduced later read that type; the
// expression passed in keeps its own. It does not check whether the type was written out or
// inferred, so the caller must.
void VXScriptAnalyzer::forget_inferred_source_type(ExpressionNode *p_expression) {
	IdentifierNode *identifier = nullptr;
	if (p_expression->type == Node::IDENTIFIER) {
		identifier = static_cast<IdentifierNode *>(p_expression);
	} else if (p_expression->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(p_expression)->is_attribute) {
		identifier = static_cast<SubscriptNode *>(p_expression)->attribute;
	}
	if (identifier == nullptr) {
		return;
	}
	Node *declaration = nullptr;
	switch (identifier->source) {
		case IdentifierNode::SOURCE_FUNCTION_PARAMETER:
			declaration = identifier->parameter_source;
			break;
		case IdentifierNode::SOURCE_LOCAL_VARIABLE:
			declaration = identifier->variable_source;
			break;
		case IdentifierNode::SOURCE_LOCAL_ITERATOR:
			declaration = identifier->bind_source;
			break;
		case IdentifierNode::SOURCE_MEMBER_VARIABLE:
			// Static variables keep their type, as do constants, signals and pattern binds, which
			// the default case leaves alone.
			if (identifier->variable_source != nullptr && !identifier->variable_source->is_static) {
				declaration = identifier->variable_source;
			}
			break;
		default:
			break;
	}
	if (declaration != nullptr) {
		DataType untyped;
		untyped.kind = DataType::VARIANT;
		declaration->set_datatype(untyped);
	}
}
