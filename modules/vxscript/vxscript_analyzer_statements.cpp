// Statement resolution: the walk over function bodies, lambda bodies and initializer blocks.
//
// Besides checking each statement, the walk infers what a block produces: every `return`
// gives its type to the blocks around it, and a block whose returns disagree produces a
// Variant (`update_suite_type`). The function-body pass uses that type for functions that
// declare no return type.
//
// The `for` statement knows `range()`: its loop variable is a hard int, and constant bounds
// are folded into the int, Vector2i or Vector3i that the compiled loop iterates without
// building an array.

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_analyzer_type_helpers.h"

#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"
#include "modules/vxscript/vxscript_data_type.h"

using DataType = VXScriptParser::DataType;

namespace {

// Each statement kind has a resolve method that reduces its expressions, descends into its blocks
// and leaves a type on its own node; resolve_node picks the method from the node kind. A child is
// resolved before its type is merged into its parent, because update_suite_type reads the type
// stored on the child. Return types therefore climb from resolve_return through the enclosing
// branches, loops and blocks. resolve_return compares against parser->current_function, so that
// must name the function whose body is being walked. Problems go to push_error and the walk goes
// on, so one pass can report several.
DataType statement_builtin(Variant::Type p_type, DataType::TypeSource p_source) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

// The default source, UNDETERMINED, matches what update_suite_type stores when returns disagree.
// resolve_for passes INFERRED_WEAK instead for the value type of a dictionary literal it iterates.
DataType statement_variant(DataType::TypeSource p_source = DataType::UNDETERMINED) {
	DataType type;
	type.kind = DataType::VARIANT;
	type.type_source = p_source;
	return type;
}

} // namespace

// p_is_root reaches only reduce_expression. resolve_suite passes true because the expression is a
// whole statement there; resolve_while and resolve_for pass false because the loop uses the value.
void VXScriptAnalyzer::resolve_node(Node *p_node, bool p_is_root) {
	ERR_FAIL_NULL(p_node);
	switch (p_node->type) {
		case Node::ANNOTATION:
			resolve_annotation(static_cast<VXScriptParser::AnnotationNode *>(p_node));
			break;
		case Node::ASSERT:
			resolve_assert(static_cast<VXScriptParser::AssertNode *>(p_node));
			break;
		// Nothing is resolved for these kinds here, and update_suite_type ignores them too, so
		// they leave the type of the block around them unchanged.
		case Node::BREAK:
		case Node::BREAKPOINT:
		case Node::CONTINUE:
		case Node::ENUM:
		case Node::FUNCTION:
		case Node::PASS:
		case Node::SIGNAL:
			break;
		case Node::CLASS: {
			VXScriptParser::ClassNode *class_node = static_cast<VXScriptParser::ClassNode *>(p_node);
			// The order matters: the interface and the body are resolved against the base class,
			// so both are skipped when the inheritance step fails.
			if (resolve_class_inheritance(class_node, true) == OK) {
				resolve_class_interface(class_node, true);
				resolve_class_body(class_node, true);
			}
		} break;
		case Node::CONSTANT:
			resolve_assignable(static_cast<VXScriptParser::ConstantNode *>(p_node), "constant");
			break;
		case Node::PARAMETER:
			resolve_assignable(static_cast<VXScriptParser::ParameterNode *>(p_node), "parameter");
			break;
		case Node::VARIABLE:
			resolve_assignable(static_cast<VXScriptParser::VariableNode *>(p_node), "variable");
			break;
		case Node::FOR:
			resolve_for(static_cast<VXScriptParser::ForNode *>(p_node));
			break;
		case Node::IF:
			resolve_if(static_cast<VXScriptParser::IfNode *>(p_node));
			break;
		case Node::MATCH:
			resolve_match(static_cast<VXScriptParser::MatchNode *>(p_node));
			break;
		case Node::MATCH_BRANCH:
			// No match value is at hand on this route, so a bind pattern below it gets a Variant
			// type instead of the type of the tested expression.
			resolve_match_branch(static_cast<VXScriptParser::MatchBranchNode *>(p_node), nullptr);
			break;
		case Node::PATTERN:
			resolve_match_pattern(static_cast<VXScriptParser::PatternNode *>(p_node), nullptr);
			break;
		case Node::RETURN:
			resolve_return(static_cast<VXScriptParser::ReturnNode *>(p_node));
			break;
		case Node::SUITE:
			resolve_suite(static_cast<VXScriptParser::SuiteNode *>(p_node));
			break;
		case Node::TYPE:
			resolve_datatype(static_cast<VXScriptParser::TypeNode *>(p_node));
			break;
		case Node::WHILE:
			resolve_while(static_cast<VXScriptParser::WhileNode *>(p_node));
			break;
		default:
			if (p_node->is_expression()) {
				reduce_expression(static_cast<VXScriptParser::ExpressionNode *>(p_node), p_is_root);
			}
			break;
	}
}

// The type of the true block seeds the node and the false block is merged into it. With int
// returned in one and String in the other, the result is Variant. If the true block returns
// nothing, its type is unset and the false block's type is taken as it is. The merged type does
// not tell whether all paths return.
void VXScriptAnalyzer::resolve_if(VXScriptParser::IfNode *p_if) {
	reduce_expression(p_if->condition);
	resolve_suite(p_if->true_block);
	if (p_if->true_block != nullptr) {
		p_if->set_datatype(p_if->true_block->get_datatype());
	}
	if (p_if->false_block != nullptr) {
		resolve_suite(p_if->false_block);
		update_suite_type(p_if, p_if->false_block);
	}
}

void VXScriptAnalyzer::resolve_while(VXScriptParser::WhileNode *p_while) {
	if (p_while->condition != nullptr) {
		// The false argument keeps the condition from being treated as a standalone statement,
		// since its value decides whether the loop goes on.
		resolve_node(p_while->condition, false);
	}
	resolve_suite(p_while->loop);
	if (p_while->loop != nullptr) {
		p_while->set_datatype(p_while->loop->get_datatype());
	}
}

// A null block is accepted, so callers can pass an optional block without testing it first. They
// still have to test it before reading its type.
void VXScriptAnalyzer::resolve_suite(VXScriptParser::SuiteNode *p_suite) {
	if (p_suite == nullptr) {
		return;
	}
	for (Node *statement : p_suite->statements) {
		if (statement == nullptr) {
			continue;
		}
		// Annotations are applied before the statement is resolved, so whatever they set on the
		// node is in place when the statement is checked.
		for (VXScriptParser::AnnotationNode *annotation : statement->annotations) {
			resolve_annotation(annotation);
			annotation->apply(parser, statement, nullptr);
		}
		resolve_node(statement, true);
		// reduce_lambda only queues a lambda, so the queue is drained here, after the statement.
		// By then the statement that holds the lambda has its types, and the body is resolved
		// before the next statement is reached.
		resolve_pending_lambda_bodies();
		update_suite_type(p_suite, statement);
	}
}

// Merges the type carried by p_statement into the type gathered so far on p_node. Expression
// statements, declarations and asserts also have datatypes, but those describe a value and not a
// return, so the switch filters them out. The array and dictionary patterns use the same merge for
// their sub-patterns.
void VXScriptAnalyzer::update_suite_type(Node *p_node, Node *p_statement) {
	switch (p_statement->type) {
		case Node::FOR:
		case Node::IF:
		case Node::MATCH:
		case Node::PATTERN:
		case Node::RETURN:
		case Node::WHILE:
		// A nested block and a match branch carry the merged type of the returns inside
		// them, so they merge like the statements that hold them.
		case Node::SUITE:
		case Node::MATCH_BRANCH:
			break;
		default:
			return;
	}
	const DataType statement_type = p_statement->get_datatype();
	if (!statement_type.is_set()) {
		// Nothing inside returned a value: the enclosing type stays as it is.
		return;
	}
	DataType node_type = p_node->get_datatype();
	// Block types are always stored weak, and weak types compare equal to everything, so the
	// comparison is made as if both were hard: int from one branch and String from another
	// must give Variant, not whichever branch came last.
	DataType node_as_hard = node_type;
	DataType statement_as_hard = statement_type;
	node_as_hard.type_source = DataType::EXPLICIT;
	statement_as_hard.type_source = DataType::EXPLICIT;
	// Two returns traced: the first gives int, the node is still unset, so int is stored as
	// INFERRED_WEAK. The second gives String, the hard copies differ, and the node becomes
	// VARIANT. Only kind and type_source are replaced at that point, so kind has to be tested
	// before builtin_type on a merged type.
	if (node_type.is_set() && node_as_hard != statement_as_hard) {
		node_type.kind = DataType::VARIANT;
		node_type.type_source = DataType::UNDETERMINED;
		p_node->set_datatype(node_type);
		return;
	}
	DataType merged = statement_type;
	// The type is gathered from the body and not declared by the user, so it is stored weak even
	// when the returned value itself had a hard type.
	merged.type_source = DataType::INFERRED_WEAK;
	p_node->set_datatype(merged);
}

// The node takes the type of its condition. That does not affect what the block returns, because
// update_suite_type skips asserts.
void VXScriptAnalyzer::resolve_assert(VXScriptParser::AssertNode *p_assert) {
	reduce_expression(p_assert->condition);
	if (p_assert->message != nullptr) {
		reduce_expression(p_assert->message);
		const DataType message_type = p_assert->message->get_datatype();
		// A message whose type is undetermined passes, since it may turn out to be a String at run
		// time. Once some type is known, even a weak one, it has to be exactly String; a
		// StringName is reported.
		if (message_type.type_source != DataType::UNDETERMINED && !(message_type.kind == DataType::BUILTIN && message_type.builtin_type == Variant::STRING)) {
			push_error("Expected string for assert error message.", p_assert->message);
		}
	}
	if (p_assert->condition != nullptr) {
		p_assert->set_datatype(p_assert->condition->get_datatype());
	}
}

// Handles four cases: a bare return, a call returned from a void function, another value returned
// from a void function, and a value returned from any other function. Only the last replaces the
// void type in returned. With no current function the value is still reduced, but no compatibility
// check is made.
void VXScriptAnalyzer::resolve_return(VXScriptParser::ReturnNode *p_return) {
	VXScriptParser::FunctionNode *function = parser->current_function;
	const DataType function_type = function != nullptr ? function->get_datatype() : DataType();
	// Only a hard NIL type means void. A weak NIL may merely be inferred, so it must not forbid
	// returning a value.
	const bool function_is_void = function_type.is_hard_type() && function_type.kind == DataType::BUILTIN && function_type.builtin_type == Variant::NIL;

	// A bare return is treated as returning a hard null. It therefore goes through the same check
	// against the declared type as a value would.
	DataType void_type = statement_builtin(Variant::NIL, DataType::EXPLICIT);
	void_type.is_constant = true;

	DataType returned = void_type;
	VXScriptParser::ExpressionNode *value = p_return->return_value;
	if (value != nullptr) {
		if (function_is_void && value->type == Node::CALL) {
			// `return f()` in a void function is a call statement followed by a return.
			VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(value);
			// The call is reduced directly and not through reduce_expression, so the reduced flag
			// and the Variant fallback for an unresolved result are handled here. The flag keeps a
			// call that was already reduced from being processed twice.
			if (!call->reduced) {
				call->reduced = true;
				reduce_call(call, false, true);
				if (call->get_datatype().kind == DataType::UNRESOLVED) {
					call->set_datatype(DataType::make_variant());
				}
			}
			p_return->void_return = true;
		} else if (function_is_void) {
			reduce_expression(value);
			p_return->void_return = true;
			push_error("A void function cannot return a value.", p_return);
		} else {
			reduce_expression(value);
			if (function != nullptr) {
				// A literal takes over the declared element type: [1, 2] returned from a function
				// declared as Array[float] is retyped as an array of float. This, like the
				// constant update below, has to happen before the type of the value is read into
				// returned, or the check would compare the old type.
				if (value->type == Node::ARRAY && function_type.has_container_element_type(0)) {
					update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(value), function_type.get_container_element_type(0));
				} else if (value->type == Node::DICTIONARY && !function_type.container_element_types.is_empty()) {
					// A declared type that gives only the key type leaves the values as Variant.
					const DataType value_element = function_type.has_container_element_type(1) ? function_type.get_container_element_type(1) : statement_variant();
					update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(value), function_type.get_container_element_type(0), value_element);
				}
				if (function_type.is_hard_type() && value->is_constant) {
					update_const_expression_builtin_type(value, function_type, "return", false);
				}
			}
			returned = value->get_datatype();
		}
	}

	// A weak or Variant value cannot be proven wrong before the script runs, so a mismatch only
	// makes the analyzer drop what it inferred about the source. A hard value is an error only
	// when neither direction fits. Returning a Node from a function declared as Sprite2D passes,
	// because the Node may be a Sprite2D at run time; a String returned for a Vector2 fits neither
	// way.
	if (function != nullptr && !function_type.is_variant()) {
		if (!returned.is_hard_type() || returned.is_variant()) {
			if (!check_type_compatibility(function_type, returned, true, p_return) && value != nullptr) {
				forget_inferred_source_type(value);
			}
		} else if (!check_type_compatibility(function_type, returned, true, p_return) && !check_type_compatibility(returned, function_type, false)) {
			push_error(vformat("Cannot return value of type \"%s\" because the function return type is \"%s\".", returned.to_string(), function_type.to_string()), p_return);
		}
	}
	// The node keeps the type of the value and not the declared one, so the merge in the enclosing
	// blocks sees what was really returned.
	p_return->set_datatype(returned);
}

// Works in three steps that cannot be swapped: find the type that the list yields, give the loop
// variable its type, then resolve the body, which reads that variable.
void VXScriptAnalyzer::resolve_for(VXScriptParser::ForNode *p_for) {
	DataType iteration_type;
	String list_text = "<unresolved type>";
	VXScriptParser::ExpressionNode *list = p_for->list;

	VXScriptParser::CallNode *range_call = nullptr;
	if (list != nullptr && list->type == Node::CALL) {
		VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(list);
		// The match is on a plain identifier named range. A method call such as a.range() has a
		// different callee node and is treated as an ordinary list expression below.
		if (call->callee != nullptr && call->callee->type == Node::IDENTIFIER && static_cast<VXScriptParser::IdentifierNode *>(call->callee)->name == StringName("range")) {
			range_call = call;
		}
	}

	if (range_call != nullptr) {
		// This path does not hand the call to resolve_node, so its flag, arguments and datatype
		// are all set here.
		range_call->reduced = true;
		const int argument_count = range_call->arguments.size();
		if (argument_count == 0) {
			push_error("Invalid call for \"range()\" function. Expected at least 1 argument, none given.", range_call->callee);
		} else if (argument_count > 3) {
			push_error(vformat("Invalid call for \"range()\" function. Expected at most 3 arguments, %d given.", argument_count), range_call->callee);
		} else {
			// Stays true only if each argument is a constant int or float. One missing, invalid or
			// non-constant argument turns folding off for the whole call, while the remaining
			// arguments are still checked.
			bool all_constant = true;
			for (int i = 0; i < argument_count; i++) {
				VXScriptParser::ExpressionNode *argument = range_call->arguments[i];
				reduce_expression(argument);
				if (argument == nullptr) {
					all_constant = false;
					continue;
				}
				if (argument->is_constant) {
					const Variant::Type value_type = argument->reduced_value.get_type();
					if (value_type != Variant::INT && value_type != Variant::FLOAT) {
						push_error(vformat("Invalid argument for \"range()\" call. Argument %d should be int or float but \"%s\" was given.", i + 1, Variant::get_type_name(value_type)), argument);
						all_constant = false;
					}
					continue;
				}
				all_constant = false;
				const DataType argument_type = argument->get_datatype();
				// Variant, int and float pass. Another hard type is an error; another weak type is
				// only a guess, so the guess is dropped instead.
				if (argument_type.is_variant() || argument_type.builtin_type == Variant::INT || argument_type.builtin_type == Variant::FLOAT) {
					continue;
				}
				if (argument_type.is_hard_type()) {
					push_error(vformat("Invalid argument for \"range()\" call. Argument %d should be int or float but \"%s\" was given.", i + 1, argument_type.to_string()), argument);
				} else {
					forget_inferred_source_type(argument);
				}
			}
			if (all_constant) {
				// range(5) becomes the int 5, range(2, 8) becomes Vector2i(2, 8) and range(10, 0,
				// -2) becomes Vector3i(10, 0, -2). The type of the folded value thus tells how
				// many arguments were written. Float constants lose their fraction, so range(2.7)
				// folds to 2.
				Vector<int32_t> bounds;
				for (VXScriptParser::ExpressionNode *argument : range_call->arguments) {
					bounds.push_back(int32_t(argument->reduced_value));
				}
				range_call->is_constant = true;
				if (bounds.size() == 1) {
					range_call->reduced_value = bounds[0];
				} else if (bounds.size() == 2) {
					range_call->reduced_value = Vector2i(bounds[0], bounds[1]);
				} else {
					range_call->reduced_value = Vector3i(bounds[0], bounds[1], bounds[2]);
				}
			}
		}
		if (range_call->is_constant) {
			range_call->set_datatype(type_from_variant(range_call->reduced_value, range_call));
		} else {
			// Calls with a wrong argument count end up here as well, so the loop still has a typed
			// list and its body is still analyzed.
			range_call->set_datatype(statement_builtin(Variant::ARRAY, DataType::EXPLICIT));
		}
		// The hard source makes a wrong declared type an error: iterating range(3) with a String
		// variable is reported further down.
		iteration_type = statement_builtin(Variant::INT, DataType::INFERRED_HARD);
		list_text = "Array[int]";
	} else {
		if (list != nullptr) {
			resolve_node(list, false);
		}
		const DataType list_type = list != nullptr ? list->get_datatype() : DataType();
		if (list != nullptr) {
			list_text = list_type.to_string();
		}
		const Variant::Type builtin = list_type.builtin_type;
		// NIL doubles as the answer for a type that is not a packed array, so the test below must
		// compare against NIL before using the value.
		const Variant::Type packed_element = list_type.kind == DataType::BUILTIN ? VXScriptDataType::get_packed_array_element_type(builtin) : Variant::NIL;
		if (list_type.is_variant()) {
			iteration_type = statement_variant();
		} else if (!list_type.container_element_types.is_empty()) {
			// Element type 0 is the element of a typed array but the key of a typed dictionary,
			// which fits because iterating a dictionary yields its keys. The source is copied from
			// the list, so a list of uncertain type gives a loop variable of uncertain type.
			iteration_type = list_type.get_container_element_type(0);
			iteration_type.type_source = list_type.type_source;
		} else if (packed_element != Variant::NIL) {
			iteration_type = statement_builtin(packed_element, list_type.type_source);
		} else if (builtin == Variant::INT || builtin == Variant::FLOAT || builtin == Variant::STRING) {
			// Iterating a number counts up in its own type and iterating a String yields Strings.
			// The vector cases below act as ranges, so a Vector3i gives int and a Vector3 gives
			// float.
			iteration_type = statement_builtin(builtin, list_type.type_source);
		} else if (builtin == Variant::VECTOR2I || builtin == Variant::VECTOR3I) {
			iteration_type = statement_builtin(Variant::INT, list_type.type_source);
		} else if (builtin == Variant::VECTOR2 || builtin == Variant::VECTOR3) {
			iteration_type = statement_builtin(Variant::FLOAT, list_type.type_source);
		} else if (builtin == Variant::OBJECT) {
			DataType return_type;
			List<DataType> parameter_types;
			int default_count = 0;
			uint32_t method_flags = METHOD_FLAG_NORMAL;
			// An object is iterated through its own methods, and the return type of _iter_get is
			// the type of the loop variable. The signature call needs the other output arguments,
			// but their results are not used.
			if (get_function_signature(list, false, list_type, StringName("_iter_get"), return_type, parameter_types, default_count, method_flags)) {
				iteration_type = return_type;
				iteration_type.type_source = list_type.type_source;
			} else if (!list_type.is_hard_type()) {
				// With a weak type the real object may be of another class that does have
				// _iter_get, so the missing method is not reported.
				iteration_type = statement_variant();
			} else {
				push_error(vformat("Unable to iterate on object of type \"%s\".", list_text), list);
			}
		} else if (builtin == Variant::DICTIONARY || builtin == Variant::ARRAY || !list_type.is_hard_type()) {
			// Untyped containers and values of uncertain type may yield anything. Only a hard type
			// that matched no case above reaches the error, and the iteration type then stays
			// unset.
			iteration_type = statement_variant();
		} else {
			push_error(vformat("Unable to iterate on value of type \"%s\".", list_text), list);
		}
	}

	if (p_for->variable != nullptr) {
		if (p_for->datatype_specifier != nullptr) {
			const DataType variable_type = vxscript_analyzer::instance_type(resolve_datatype(p_for->datatype_specifier));
			if (!variable_type.is_variant()) {
				// A declared type wins over the iterated one, and use_conversion_assign marks the
				// cases where the value has to be converted or checked when assigned. An uncertain
				// element always needs it. So does a wider hard element, such as Node elements
				// with a Sprite2D variable. So does an int element with a float variable, which
				// fits only when conversion is allowed. Unrelated hard types are an error.
				if (iteration_type.is_variant() || !iteration_type.is_hard_type()) {
					p_for->use_conversion_assign = true;
				} else if (!check_type_compatibility(variable_type, iteration_type, true, p_for->variable)) {
					if (check_type_compatibility(iteration_type, variable_type, false)) {
						p_for->use_conversion_assign = true;
					} else {
						push_error(vformat("Unable to iterate on value of type \"%s\" with variable of type \"%s\".", list_text, variable_type.to_string()), p_for->datatype_specifier);
					}
				} else if (!check_type_compatibility(variable_type, iteration_type, false)) {
					p_for->use_conversion_assign = true;
				}
				// A literal written in the loop header can still take the declared type. For a
				// dictionary the type goes to the keys, since the loop variable receives those,
				// and the values stay Variant.
				if (list != nullptr && list->type == Node::ARRAY) {
					update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(list), variable_type);
				} else if (list != nullptr && list->type == Node::DICTIONARY) {
					update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(list), variable_type, statement_variant(DataType::INFERRED_WEAK));
				}
			}
			p_for->variable->set_datatype(variable_type);
		} else {
			p_for->variable->set_datatype(iteration_type);
		}
	}

	// The variable must have its type by now, because the body is checked against it.
	resolve_suite(p_for->loop);
	if (p_for->loop != nullptr) {
		p_for->set_datatype(p_for->loop->get_datatype());
	}
}

void VXScriptAnalyzer::resolve_match(VXScriptParser::MatchNode *p_match) {
	// The tested value comes first, because a bind pattern at the top of a branch copies its type.
	reduce_expression(p_match->test);
	for (VXScriptParser::MatchBranchNode *branch : p_match->branches) {
		if (branch == nullptr) {
			continue;
		}
		resolve_match_branch(branch, p_match->test);
		update_suite_type(p_match, branch);
	}
}

// Patterns are resolved before the guard and the block, since both can use the names that the
// patterns bind.
void VXScriptAnalyzer::resolve_match_branch(VXScriptParser::MatchBranchNode *p_branch, VXScriptParser::ExpressionNode *p_test) {
	for (VXScriptParser::AnnotationNode *annotation : p_branch->annotations) {
		resolve_annotation(annotation);
		annotation->apply(parser, p_branch, nullptr);
	}
	for (VXScriptParser::PatternNode *pattern : p_branch->patterns) {
		resolve_match_pattern(pattern, p_test);
	}
	if (p_branch->guard_body != nullptr) {
		// The guard decides whether the branch is taken and does not return from the function, so
		// its type is not merged into the branch.
		resolve_suite(p_branch->guard_body);
	}
	resolve_suite(p_branch->block);
	if (p_branch->block != nullptr) {
		update_suite_type(p_branch, p_branch->block);
	}
}

// p_test is the matched expression, or null when its type says nothing about this pattern, as for
// the elements inside an array or dictionary pattern.
void VXScriptAnalyzer::resolve_match_pattern(VXScriptParser::PatternNode *p_pattern, VXScriptParser::ExpressionNode *p_test) {
	if (p_pattern == nullptr) {
		return;
	}
	using PatternNode = VXScriptParser::PatternNode;
	DataType result;
	switch (p_pattern->pattern_type) {
		case PatternNode::PT_LITERAL:
			if (p_pattern->literal != nullptr) {
				reduce_literal(p_pattern->literal);
				result = p_pattern->literal->get_datatype();
			}
			break;
		case PatternNode::PT_EXPRESSION: {
			VXScriptParser::ExpressionNode *expression = p_pattern->expression;
			if (expression == nullptr) {
				break;
			}
			reduce_expression(expression);
			result = expression->get_datatype();
			if (expression->is_constant) {
				break;
			}
			// Only names stand for values known when the match runs: "A.B.C", not calls.
			const Node *walk = expression;
			// Follows the chain from the outside in. For A.B.C it steps from C to the base A.B,
			// then to A, an identifier, and stops without error. For f().x the base is a call and
			// for a[0] the subscript is not an attribute, so both are reported. Constant
			// expressions have already left the case.
			while (walk != nullptr) {
				if (walk->type == Node::IDENTIFIER) {
					break;
				}
				if (walk->type == Node::SUBSCRIPT) {
					const VXScriptParser::SubscriptNode *subscript = static_cast<const VXScriptParser::SubscriptNode *>(walk);
					if (subscript->is_attribute) {
						walk = subscript->base;
						continue;
					}
					push_error("Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\").", nullptr);
					break;
				}
				push_error("Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\").", walk);
				break;
			}
		} break;
		case PatternNode::PT_BIND:
			// A bind at the top level stands for the whole tested value and shares its type; one
			// nested in another pattern gets Variant.
			result = p_test != nullptr ? p_test->get_datatype() : statement_variant();
			if (p_pattern->bind != nullptr) {
				p_pattern->bind->set_datatype(result);
			}
			break;
		case PatternNode::PT_ARRAY:
			for (PatternNode *sub_pattern : p_pattern->array) {
				resolve_match_pattern(sub_pattern, nullptr);
				if (sub_pattern != nullptr) {
					update_suite_type(p_pattern, sub_pattern);
				}
			}
			// The merges above stored their result on the pattern itself. It is read back because
			// the assignment after the switch would otherwise replace it with an empty type.
			result = p_pattern->get_datatype();
			break;
		case PatternNode::PT_DICTIONARY:
			for (const PatternNode::Pair &pair : p_pattern->dictionary) {
				// Key and value pattern are optional independently of each other: a key without a
				// value pattern is still checked for being constant.
				if (pair.key != nullptr) {
					reduce_expression(pair.key);
					if (!pair.key->is_constant) {
						push_error("Expression in dictionary pattern key must be a constant.", pair.key);
					}
				}
				if (pair.value_pattern != nullptr) {
					resolve_match_pattern(pair.value_pattern, nullptr);
					update_suite_type(p_pattern, pair.value_pattern);
				}
			}
			result = p_pattern->get_datatype();
			break;
		case PatternNode::PT_REST:
		case PatternNode::PT_WILDCARD:
			result = statement_variant();
			break;
	}
	p_pattern->set_datatype(result);
}
