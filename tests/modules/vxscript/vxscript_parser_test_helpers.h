/*
 * Turns a parsed syntax tree into one line of text by walking it recursively, and turns the
 * parser's recorded errors into comparable strings. print_node is the centre: it switches on the
 * node's type tag, casts to the matching node class and calls itself for the children, while small
 * helpers print the parts that several kinds share, such as types, parameters and patterns. A
 * missing child becomes a visible marker such as "<null>" or "-" in most places, so a partly built
 * tree still prints. The functions at the end take a parser that has already run and start from
 * its head class or its error list. Nothing is changed in the tree and no state is kept between
 * calls.
 */
#pragma once
// Shared by the parser tests: parsing a snippet, the errors as "line:column message" texts,
// and a compact printer of the syntax tree, so that a test compares whole trees and
// GoogleTest shows the whole tree when it differs.
//
// Printed forms: a class as "class Name < Base: members", a function as
// "func f(a, b = 1) -> T { statements }", blocks as "{ s1; s2 }", operators fully
// parenthesised by their source tokens ("(a + (b * c))"), calls as "f(x)", attributes as
// "a.b", subscripts as "a[i]".

#include "modules/vxscript/vxscript_parser.h"

#include "tests/test_host/text_helpers.h"

#include <string>
#include <vector>

using VXP = VXScriptParser;

namespace vxscript_parser_test {

// A null identifier is legal input here and gives "<null>", so callers pass optional names without
// checking them first.
inline std::string name_of(const VXP::IdentifierNode *p_identifier) {
	return p_identifier == nullptr ? std::string("<null>") : text(String(p_identifier->name));
}

// Declared ahead because the helpers below and print_node call each other: a parameter's default
// value is an expression, and a function expression has parameters again.
inline std::string print_node(const VXP::Node *p_node);

// Joins the name chain with dots, then adds element types in brackets by recursion. A chain A, B
// prints "A.B"; a chain Array with the one container type int prints "Array[int]"; two container
// types are separated by a comma, as in "Dictionary[String, int]".
inline std::string print_type(const VXP::TypeNode *p_type) {
	if (p_type == nullptr) {
		return "<null>";
	}
	// A type node with no names stands for void, which differs from a null pointer, where no type
	// node exists. This returns before container types are looked at.
	if (p_type->type_chain.is_empty()) {
		return "void";
	}
	std::string out;
	for (int i = 0; i < p_type->type_chain.size(); i++) {
		out += (i > 0 ? "." : "") + name_of(p_type->type_chain[i]);
	}
	if (!p_type->container_types.is_empty()) {
		out += "[";
		for (int i = 0; i < p_type->container_types.size(); i++) {
			out += (i > 0 ? ", " : "") + print_type(p_type->container_types[i]);
		}
		out += "]";
	}
	return out;
}

inline std::string print_list(const Vector<VXP::ExpressionNode *> &p_list) {
	std::string out;
	for (int i = 0; i < p_list.size(); i++) {
		out += (i > 0 ? ", " : "") + print_node(p_list[i]);
	}
	return out;
}

// Shared by variables, constants and parameters. The name comes first, then the written type, then
// the value: "a: int = 1" with a type, "a := 1" when the type is inferred, plain "a" with neither
// type nor value.
inline std::string print_assignable(const VXP::AssignableNode *p_node) {
	std::string out = name_of(p_node->identifier);
	if (p_node->datatype_specifier != nullptr) {
		out += ": " + print_type(p_node->datatype_specifier);
	}
	if (p_node->infer_datatype) {
		out += " :=";
	}
	// The inferred form has already written " :=", so only a space is added here; otherwise " = "
	// is needed. Without this choice "a := 1" would print as "a := = 1".
	if (p_node->initializer != nullptr) {
		out += (p_node->infer_datatype ? " " : " = ") + print_node(p_node->initializer);
	}
	return out;
}

// The parentheses are written even for an empty list, so a function or signal without parameters
// prints "()".
inline std::string print_parameters(const Vector<VXP::ParameterNode *> &p_parameters) {
	std::string out = "(";
	for (int i = 0; i < p_parameters.size(); i++) {
		out += (i > 0 ? ", " : "") + print_assignable(p_parameters[i]);
	}
	return out + ")";
}

// Patterns have their own printer because they are told apart by pattern_type. Array and
// dictionary patterns recurse, so nested patterns print in full. The "expr " and "var " prefixes
// keep an expression pattern and a binding distinct from a literal, or from each other when both
// are a bare name.
inline std::string print_pattern(const VXP::PatternNode *p_pattern) {
	if (p_pattern == nullptr) {
		return "<null>";
	}
	switch (p_pattern->pattern_type) {
		case VXP::PatternNode::PT_LITERAL:
			return print_node(p_pattern->literal);
		case VXP::PatternNode::PT_EXPRESSION:
			return "expr " + print_node(p_pattern->expression);
		case VXP::PatternNode::PT_BIND:
			return "var " + name_of(p_pattern->bind);
		case VXP::PatternNode::PT_REST:
			return "..";
		case VXP::PatternNode::PT_WILDCARD:
			return "_";
		case VXP::PatternNode::PT_ARRAY: {
			std::string out = "[";
			for (int i = 0; i < p_pattern->array.size(); i++) {
				out += (i > 0 ? ", " : "") + print_pattern(p_pattern->array[i]);
			}
			return out + "]";
		}
		case VXP::PatternNode::PT_DICTIONARY: {
			std::string out = "{";
			for (int i = 0; i < p_pattern->dictionary.size(); i++) {
				const VXP::PatternNode::Pair &pair = p_pattern->dictionary[i];
				out += i > 0 ? ", " : "";
				// Key and value pattern are each optional. A key alone prints just the key, a
				// value pattern alone prints without a colon, and both print as "key: pattern".
				// For example, a pair "a" with bind x followed by a pair without key holding a
				// rest pattern gives {"a": var x, ..}.
				out += pair.key == nullptr ? std::string() : print_node(pair.key);
				if (pair.value_pattern != nullptr) {
					out += (pair.key == nullptr ? "" : ": ") + print_pattern(pair.value_pattern);
				}
			}
			return out + "}";
		}
	}
	// Reached only when pattern_type matches none of the cases above.
	return "<pattern?>";
}

inline const char *binary_symbol(VXP::BinaryOpNode::OpType p_op) {
	// The operation's enum value is the index, so the entries must stay in the same order as
	// OpType. An operator inserted into the enum needs its symbol at the same position here, or
	// later operators print the wrong sign.
	static const char *symbols[] = { "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^", "and", "or", "in", "==", "!=", "<", "<=", ">", ">=" };
	return symbols[p_op];
}

inline std::string print_node(const VXP::Node *p_node) {
	if (p_node == nullptr) {
		return "<null>";
	}
	switch (p_node->type) {
		case VXP::Node::IDENTIFIER:
			return name_of(static_cast<const VXP::IdentifierNode *>(p_node));
		case VXP::Node::LITERAL: {
			const Variant &value = static_cast<const VXP::LiteralNode *>(p_node)->value;
			// Quotes mark string values, so the string "1" and the number 1 print differently.
			// Quotes inside the text are not escaped.
			if (value.get_type() == Variant::STRING) {
				return "\"" + text(String(value)) + "\"";
			}
			return text(value);
		}
		case VXP::Node::SELF:
			return "self";
		case VXP::Node::BINARY_OP: {
			auto op = static_cast<const VXP::BinaryOpNode *>(p_node);
			return "(" + print_node(op->left_operand) + " " + binary_symbol(op->operation) + " " + print_node(op->right_operand) + ")";
		}
		case VXP::Node::UNARY_OP: {
			auto op = static_cast<const VXP::UnaryOpNode *>(p_node);
			// Indexed by the operation like the binary table. The word operator carries its own
			// trailing space, giving "(not a)" next to "(-a)".
			static const char *symbols[] = { "+", "-", "~", "not " };
			return std::string("(") + symbols[op->operation] + print_node(op->operand) + ")";
		}
		case VXP::Node::TERNARY_OP: {
			auto op = static_cast<const VXP::TernaryOpNode *>(p_node);
			return "(" + print_node(op->true_expr) + " if " + print_node(op->condition) + " else " + print_node(op->false_expr) + ")";
		}
		case VXP::Node::ASSIGNMENT: {
			auto op = static_cast<const VXP::AssignmentNode *>(p_node);
			// Also indexed by enum value, so the order has to follow the assignment operations.
			// Unlike binary operators, an assignment gets no parentheses.
			static const char *symbols[] = { "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^=" };
			return print_node(op->assignee) + " " + symbols[op->operation] + " " + print_node(op->assigned_value);
		}
		case VXP::Node::CALL: {
			auto call = static_cast<const VXP::CallNode *>(p_node);
			// A super call may have no callee: then it prints "super(x)", while a named one prints
			// "super.f(x)". For an ordinary call a null callee shows up as "<null>(x)".
			std::string callee = call->is_super ? (call->callee == nullptr ? "super" : "super." + print_node(call->callee)) : print_node(call->callee);
			return callee + "(" + print_list(call->arguments) + ")";
		}
		case VXP::Node::SUBSCRIPT: {
			auto subscript = static_cast<const VXP::SubscriptNode *>(p_node);
			// The flag decides which field is read: attribute for "a.b", index for "a[i]".
			if (subscript->is_attribute) {
				return print_node(subscript->base) + "." + name_of(subscript->attribute);
			}
			return print_node(subscript->base) + "[" + print_node(subscript->index) + "]";
		}
		case VXP::Node::ARRAY:
			return "[" + print_list(static_cast<const VXP::ArrayNode *>(p_node)->elements) + "]";
		case VXP::Node::DICTIONARY: {
			auto dictionary = static_cast<const VXP::DictionaryNode *>(p_node);
			// The two source styles stay distinguishable: the same entry prints as "{a = 1}" in
			// one and "{a: 1}" in the other.
			const char *separator = dictionary->style == VXP::DictionaryNode::KEY_EQUALS_VALUE ? " = " : ": ";
			std::string out = "{";
			for (int i = 0; i < dictionary->elements.size(); i++) {
				out += (i > 0 ? ", " : "") + print_node(dictionary->elements[i].key) + separator + print_node(dictionary->elements[i].value);
			}
			return out + "}";
		}
		case VXP::Node::CAST: {
			auto cast = static_cast<const VXP::CastNode *>(p_node);
			return "(" + print_node(cast->operand) + " as " + print_type(cast->cast_type) + ")";
		}
		case VXP::Node::TYPE_TEST: {
			auto test = static_cast<const VXP::TypeTestNode *>(p_node);
			return "(" + print_node(test->operand) + " is " + print_type(test->test_type) + ")";
		}
		case VXP::Node::AWAIT:
			return "(await " + print_node(static_cast<const VXP::AwaitNode *>(p_node)->to_await) + ")";
		case VXP::Node::GET_NODE: {
			auto get_node = static_cast<const VXP::GetNodeNode *>(p_node);
			// The path is wrapped in single quotes whether or not the source had them, so path A/B
			// prints as $'A/B' or %'A/B' depending on the flag.
			return (get_node->use_dollar ? "$" : "%") + std::string("'") + text(get_node->full_path) + "'";
		}
		case VXP::Node::PRELOAD:
			return "preload(" + print_node(static_cast<const VXP::PreloadNode *>(p_node)->path) + ")";
		case VXP::Node::LAMBDA:
			return "lambda " + print_node(static_cast<const VXP::LambdaNode *>(p_node)->function);
		case VXP::Node::TYPE:
			return print_type(static_cast<const VXP::TypeNode *>(p_node));
		case VXP::Node::SUITE: {
			auto suite = static_cast<const VXP::SuiteNode *>(p_node);
			std::string out = "{";
			for (int i = 0; i < suite->statements.size(); i++) {
				// The first statement is preceded by a space and later ones by "; ". With the
				// closing " }" an empty block gives "{ }" and a single pass gives "{ pass }".
				out += (i > 0 ? "; " : " ") + print_node(suite->statements[i]);
			}
			return out + " }";
		}
		case VXP::Node::PASS:
			return "pass";
		case VXP::Node::BREAK:
			return "break";
		case VXP::Node::CONTINUE:
			return "continue";
		case VXP::Node::BREAKPOINT:
			return "breakpoint";
		case VXP::Node::RETURN: {
			auto ret = static_cast<const VXP::ReturnNode *>(p_node);
			return ret->return_value == nullptr ? "return" : "return " + print_node(ret->return_value);
		}
		case VXP::Node::ASSERT: {
			auto assert_node = static_cast<const VXP::AssertNode *>(p_node);
			return "assert(" + print_node(assert_node->condition) + (assert_node->message != nullptr ? ", " + print_node(assert_node->message) : "") + ")";
		}
		case VXP::Node::IF: {
			auto n_if = static_cast<const VXP::IfNode *>(p_node);
			std::string out = "if " + print_node(n_if->condition) + " " + print_node(n_if->true_block);
			if (n_if->false_block != nullptr) {
				out += " else " + print_node(n_if->false_block);
			}
			return out;
		}
		case VXP::Node::WHILE: {
			auto n_while = static_cast<const VXP::WhileNode *>(p_node);
			return "while " + print_node(n_while->condition) + " " + print_node(n_while->loop);
		}
		case VXP::Node::FOR: {
			auto n_for = static_cast<const VXP::ForNode *>(p_node);
			std::string variable = name_of(n_for->variable);
			if (n_for->datatype_specifier != nullptr) {
				variable += ": " + print_type(n_for->datatype_specifier);
			}
			return "for " + variable + " in " + print_node(n_for->list) + " " + print_node(n_for->loop);
		}
		case VXP::Node::MATCH: {
			auto n_match = static_cast<const VXP::MatchNode *>(p_node);
			std::string out = "match " + print_node(n_match->test) + " {";
			for (int i = 0; i < n_match->branches.size(); i++) {
				// Branches are separated by " | " because commas already separate the patterns
				// within one branch.
				out += (i > 0 ? " | " : " ") + print_node(n_match->branches[i]);
			}
			return out + " }";
		}
		case VXP::Node::MATCH_BRANCH: {
			auto branch = static_cast<const VXP::MatchBranchNode *>(p_node);
			std::string out;
			for (int i = 0; i < branch->patterns.size(); i++) {
				out += (i > 0 ? ", " : "") + print_pattern(branch->patterns[i]);
			}
			if (branch->guard_body != nullptr) {
				// The guard is stored as a block, of which only the first statement is printed as
				// the condition. An empty guard block passes null on and prints "when <null>".
				out += " when " + print_node(branch->guard_body->statements.is_empty() ? nullptr : branch->guard_body->statements[0]);
			}
			return out + " " + print_node(branch->block);
		}
		case VXP::Node::VARIABLE: {
			auto variable = static_cast<const VXP::VariableNode *>(p_node);
			std::string out = std::string(variable->is_static ? "static " : "") + "var " + print_assignable(variable);
			// Accessors given by name print those names, getter first, with "<null>" for one left
			// out. Inline accessors print only their bodies, with "-" for a missing one. A
			// variable with neither form ends after its value.
			if (variable->property == VXP::VariableNode::PROP_SETGET) {
				out += " setget(" + name_of(variable->getter_pointer) + ", " + name_of(variable->setter_pointer) + ")";
			} else if (variable->property == VXP::VariableNode::PROP_INLINE) {
				out += " get " + (variable->getter != nullptr ? print_node(variable->getter->body) : "-");
				out += " set(" + name_of(variable->setter_parameter) + ") " + (variable->setter != nullptr ? print_node(variable->setter->body) : "-");
			}
			return out;
		}
		case VXP::Node::CONSTANT:
			return "const " + print_assignable(static_cast<const VXP::ConstantNode *>(p_node));
		case VXP::Node::SIGNAL: {
			auto signal = static_cast<const VXP::SignalNode *>(p_node);
			return "signal " + name_of(signal->identifier) + print_parameters(signal->parameters);
		}
		case VXP::Node::FUNCTION: {
			auto function = static_cast<const VXP::FunctionNode *>(p_node);
			std::string out = std::string(function->is_static ? "static " : "") + "func";
			// A function without a name, such as one inside a lambda, skips the name, so the
			// lambda case prints "lambda func(x) { ... }".
			if (function->identifier != nullptr) {
				out += " " + name_of(function->identifier);
			}
			out += print_parameters(function->parameters);
			if (function->return_type != nullptr) {
				out += " -> " + print_type(function->return_type);
			}
			return out + " " + print_node(function->body);
		}
		case VXP::Node::ENUM: {
			auto n_enum = static_cast<const VXP::EnumNode *>(p_node);
			// An unnamed enum prints "enum {A, B = 2}" and a named one "enum E {A, B = 2}". Only
			// values written with an expression show "="; implicit numbers are not computed.
			std::string out = "enum " + (n_enum->identifier != nullptr ? name_of(n_enum->identifier) + " " : "") + "{";
			for (int i = 0; i < n_enum->values.size(); i++) {
				out += (i > 0 ? ", " : "") + name_of(n_enum->values[i].identifier);
				if (n_enum->values[i].custom_value != nullptr) {
					out += " = " + print_node(n_enum->values[i].custom_value);
				}
			}
			return out + "}";
		}
		case VXP::Node::ANNOTATION: {
			auto annotation = static_cast<const VXP::AnnotationNode *>(p_node);
			return text(String(annotation->name)) + "(" + print_list(annotation->arguments) + ")";
		}
		case VXP::Node::CLASS: {
			auto n_class = static_cast<const VXP::ClassNode *>(p_node);
			std::string out = "class " + (n_class->identifier != nullptr ? name_of(n_class->identifier) : std::string("-"));
			if (n_class->extends_used) {
				out += " <";
				if (!n_class->extends_path.is_empty()) {
					out += " \"" + text(n_class->extends_path) + "\"";
				}
				for (int i = 0; i < n_class->extends.size(); i++) {
					out += (i > 0 ? "." : " ") + name_of(n_class->extends[i]);
				}
			}
			out += ":";
			for (int i = 0; i < n_class->members.size(); i++) {
				const VXP::ClassNode::Member &member = n_class->members[i];
				out += i > 0 ? "; " : " ";
				// Enum values listed as class members are printed by name only; a custom value
				// does not appear. Other members go through their source node, so inner classes
				// and functions print in full here.
				if (member.type == VXP::ClassNode::Member::ENUM_VALUE) {
					out += "enum value " + name_of(member.enum_value.identifier);
				} else {
					out += print_node(member.get_source_node());
				}
			}
			return out;
		}
		default:
			// A kind without a case of its own prints its numeric tag, so a newly added node type
			// shows up in the compared text instead of vanishing.
			return "<node " + std::to_string(int(p_node->type)) + ">";
	}
}

} // namespace vxscript_parser_test

// A table row: a source and its printed tree, or a source and its error texts.
struct ParserSourceCase {
	const char *source;
	const char *tree;
};

struct ParserErrorCase {
	const char *source;
	// Texts in the form parser_errors builds, for example "2:5 message".
	std::vector<std::string> errors;
	// Only the first errors are compared: what follows is the recovery's fallout.
	bool leading_only = false;
};

// "line:column message" for every parse error, in report order.
inline std::vector<std::string> parser_errors(const VXScriptParser &p_parser) {
	std::vector<std::string> out;
	// Walks the linked list from front to back, which keeps the order. A parser without recorded
	// errors gives an empty vector.
	for (const List<VXScriptParser::ParserError>::Element *E = p_parser.errors.front(); E; E = E->next()) {
		out.push_back(std::to_string(E->get().line) + ":" + std::to_string(E->get().column) + " " + text(E->get().message));
	}
	return out;
}

// The tree of a source text's top-level class.
inline std::string print_tree(const VXScriptParser &p_parser) {
	// A null head is accepted and prints "<null>".
	return vxscript_parser_test::print_node(p_parser.head);
}

// The body of the first function of a script, for statement and expression cases.
inline const VXScriptParser::SuiteNode *first_function_body(const VXScriptParser &p_parser) {
	if (p_parser.head == nullptr) {
		return nullptr;
	}
	for (int i = 0; i < p_parser.head->members.size(); i++) {
		// Only direct members of the head class are examined, in order; functions of inner classes
		// are not searched. The type check must come before reading the function field, since a
		// member may hold another kind. The result points into the parser's tree and is not a
		// copy.
		if (p_parser.head->members[i].type == VXScriptParser::ClassNode::Member::FUNCTION) {
			return p_parser.head->members[i].function->body;
		}
	}
	// Callers get null both for a missing head class and for a script without a function.
	return nullptr;
}
