// Expressions: precedence climbing over a constant rule table with one row per token kind.
//
// A row gives the token's prefix function (it starts an expression), its infix function (it
// continues one whose left operand is built) and the level at which it binds as an infix
// operator. Binary operators read their right operand one level above their own, so every
// binary operator, "**" included, groups to the left; the conditional expression reads its
// else-value at its own level and so groups to the right. Nothing is backtracked: one token
// of look-ahead decides everything.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

#include "core/string/print_string.h"

using Token = VXScriptTokenizer::Token;

// Looks up the row of one token kind in a static table, so the pointer stays valid for the whole
// run. There is no range check: the token type must be below TK_MAX.
const VXScriptParser::ParseRule *VXScriptParser::get_rule(Token::Type p_token_type) {
	typedef VXScriptParser P;
	// Rows are found by position alone, so they must follow the order of the token enum. A row
	// without an infix function has to keep PREC_NONE, because parse_precedence chooses by level
	// and only asserts that the function exists. Where both columns are filled, the place in the
	// expression decides: "%" starts a node path at the head of an expression and means modulo
	// after an operand.
	static const ParseRule rules[] = {
		{ nullptr, nullptr, PREC_NONE },												   // TK_EMPTY
		{ nullptr, nullptr, PREC_NONE },												   // TK_ANNOTATION
		{ &P::parse_identifier, nullptr, PREC_NONE },									   // TK_IDENTIFIER
		{ &P::parse_literal, nullptr, PREC_NONE },										   // TK_LITERAL
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_LESS
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_LESS_EQUAL
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_GREATER
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_GREATER_EQUAL
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_EQUAL_EQUAL
		{ nullptr, &P::parse_binary_operator, PREC_COMPARISON },						   // TK_BANG_EQUAL
		{ nullptr, &P::parse_binary_operator, PREC_LOGIC_AND },							   // TK_AND
		{ nullptr, &P::parse_binary_operator, PREC_LOGIC_OR },							   // TK_OR
		{ &P::parse_unary_operator, &P::parse_binary_not_in_operator, PREC_CONTENT_TEST }, // TK_NOT
		{ nullptr, &P::parse_binary_operator, PREC_LOGIC_AND },							   // TK_AMPERSAND_AMPERSAND
		{ nullptr, &P::parse_binary_operator, PREC_LOGIC_OR },							   // TK_PIPE_PIPE
		{ &P::parse_unary_operator, nullptr, PREC_NONE },								   // TK_BANG
		{ nullptr, &P::parse_binary_operator, PREC_BIT_AND },							   // TK_AMPERSAND
		{ nullptr, &P::parse_binary_operator, PREC_BIT_OR },							   // TK_PIPE
		{ &P::parse_unary_operator, nullptr, PREC_NONE },								   // TK_TILDE
		{ nullptr, &P::parse_binary_operator, PREC_BIT_XOR },							   // TK_CARET
		{ nullptr, &P::parse_binary_operator, PREC_BIT_SHIFT },							   // TK_LESS_LESS
		{ nullptr, &P::parse_binary_operator, PREC_BIT_SHIFT },							   // TK_GREATER_GREATER
		{ &P::parse_unary_operator, &P::parse_binary_operator, PREC_ADDITION },			   // TK_PLUS
		{ &P::parse_unary_operator, &P::parse_binary_operator, PREC_ADDITION },			   // TK_MINUS
		{ nullptr, &P::parse_binary_operator, PREC_FACTOR },							   // TK_STAR
		{ nullptr, &P::parse_binary_operator, PREC_POWER },								   // TK_STAR_STAR
		{ nullptr, &P::parse_binary_operator, PREC_FACTOR },							   // TK_SLASH
		{ &P::parse_get_node, &P::parse_binary_operator, PREC_FACTOR },					   // TK_PERCENT
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_PLUS_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_MINUS_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_STAR_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_STAR_STAR_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_SLASH_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_PERCENT_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_LESS_LESS_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_GREATER_GREATER_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_AMPERSAND_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_PIPE_EQUAL
		{ nullptr, &P::parse_assignment, PREC_ASSIGNMENT },								   // TK_CARET_EQUAL
		{ nullptr, &P::parse_ternary_operator, PREC_TERNARY },							   // TK_IF
		{ nullptr, nullptr, PREC_NONE },												   // TK_ELIF
		{ nullptr, nullptr, PREC_NONE },												   // TK_ELSE
		{ nullptr, nullptr, PREC_NONE },												   // TK_FOR
		{ nullptr, nullptr, PREC_NONE },												   // TK_WHILE
		{ nullptr, nullptr, PREC_NONE },												   // TK_BREAK
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONTINUE
		{ nullptr, nullptr, PREC_NONE },												   // TK_PASS
		{ nullptr, nullptr, PREC_NONE },												   // TK_RETURN
		{ nullptr, nullptr, PREC_NONE },												   // TK_MATCH
		{ nullptr, nullptr, PREC_NONE },												   // TK_WHEN
		{ nullptr, &P::parse_cast, PREC_CAST },											   // TK_AS
		{ nullptr, nullptr, PREC_NONE },												   // TK_ASSERT
		{ &P::parse_await, nullptr, PREC_NONE },										   // TK_AWAIT
		{ nullptr, nullptr, PREC_NONE },												   // TK_BREAKPOINT
		{ nullptr, nullptr, PREC_NONE },												   // TK_CLASS
		{ nullptr, nullptr, PREC_NONE },												   // TK_CLASS_NAME
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONST
		{ nullptr, nullptr, PREC_NONE },												   // TK_ENUM
		{ nullptr, nullptr, PREC_NONE },												   // TK_EXTENDS
		{ &P::parse_lambda, nullptr, PREC_NONE },										   // TK_FUNC
		{ nullptr, &P::parse_binary_operator, PREC_CONTENT_TEST },						   // TK_IN
		{ nullptr, &P::parse_type_test, PREC_TYPE_TEST },								   // TK_IS
		{ nullptr, nullptr, PREC_NONE },												   // TK_NAMESPACE
		{ &P::parse_preload, nullptr, PREC_NONE },										   // TK_PRELOAD
		{ &P::parse_self, nullptr, PREC_NONE },											   // TK_SELF
		{ nullptr, nullptr, PREC_NONE },												   // TK_SIGNAL
		{ nullptr, nullptr, PREC_NONE },												   // TK_STATIC
		{ &P::parse_call, nullptr, PREC_NONE },											   // TK_SUPER
		{ nullptr, nullptr, PREC_NONE },												   // TK_TRAIT
		{ nullptr, nullptr, PREC_NONE },												   // TK_VAR
		{ nullptr, nullptr, PREC_NONE },												   // TK_VOID
		{ &P::parse_yield, nullptr, PREC_NONE },										   // TK_YIELD
		{ &P::parse_array, &P::parse_subscript, PREC_SUBSCRIPT },						   // TK_BRACKET_OPEN
		{ nullptr, nullptr, PREC_NONE },												   // TK_BRACKET_CLOSE
		{ &P::parse_dictionary, nullptr, PREC_NONE },									   // TK_BRACE_OPEN
		{ nullptr, nullptr, PREC_NONE },												   // TK_BRACE_CLOSE
		{ &P::parse_grouping, &P::parse_call, PREC_CALL },								   // TK_PARENTHESIS_OPEN
		{ nullptr, nullptr, PREC_NONE },												   // TK_PARENTHESIS_CLOSE
		{ nullptr, nullptr, PREC_NONE },												   // TK_COMMA
		{ nullptr, nullptr, PREC_NONE },												   // TK_SEMICOLON
		{ nullptr, &P::parse_attribute, PREC_ATTRIBUTE },								   // TK_PERIOD
		{ nullptr, nullptr, PREC_NONE },												   // TK_PERIOD_PERIOD
		{ nullptr, nullptr, PREC_NONE },												   // TK_COLON
		{ &P::parse_get_node, nullptr, PREC_NONE },										   // TK_DOLLAR
		{ nullptr, nullptr, PREC_NONE },												   // TK_FORWARD_ARROW
		{ nullptr, nullptr, PREC_NONE },												   // TK_UNDERSCORE
		{ nullptr, nullptr, PREC_NONE },												   // TK_NEWLINE
		{ nullptr, nullptr, PREC_NONE },												   // TK_INDENT
		{ nullptr, nullptr, PREC_NONE },												   // TK_DEDENT
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONST_PI
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONST_TAU
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONST_INF
		{ nullptr, nullptr, PREC_NONE },												   // TK_CONST_NAN
		{ nullptr, nullptr, PREC_NONE },												   // TK_VCS_CONFLICT_MARKER
		{ nullptr, nullptr, PREC_NONE },												   // TK_BACKTICK
		{ nullptr, &P::parse_invalid_token, PREC_CAST },								   // TK_QUESTION_MARK
		{ nullptr, nullptr, PREC_NONE },												   // TK_ERROR
		{ nullptr, nullptr, PREC_NONE },												   // TK_EOF
	};
	// Catches a missing or surplus row, but not two rows that have changed places.
	static_assert(sizeof(rules) / sizeof(rules[0]) == Token::TK_MAX, "The rule table needs one row per token kind.");
	return &rules[p_token_type];
}

// Entry point for a whole expression. Starting at the assignment level lets the loop reach "="
// even where it is not allowed, so that parse_assignment can report it; p_can_assign decides which
// of the two happens.
VXScriptParser::ExpressionNode *VXScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

// Parses one prefix, then folds infix operators into the left operand while they bind at least as
// tightly as p_precedence. In 1 + 2 * 3 the "+" reads its right side one level up, where "*" still
// qualifies, so 2 * 3 is built first and the result is 7. In the functions called from here,
// previous is the token that selected them and current is the look-ahead.
VXScriptParser::ExpressionNode *VXScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	// Each successful enter_nesting needs a leave_nesting, which both later returns make; this
	// early return must not.
	if (!enter_nesting()) {
		return nullptr;
	}
	// Inside brackets line breaks and indentation mean nothing; the closing handler pops it.
	if (current.type == Token::TK_BRACKET_OPEN || current.type == Token::TK_BRACE_OPEN || current.type == Token::TK_PARENTHESIS_OPEN) {
		// Has to come before advance, which already scans the token behind the bracket; a line
		// break there must be skipped.
		push_multiline(true);
	}
	// Some tokens of other kinds can also serve as names. They are sent to the identifier row,
	// whatever their own row says.
	const Token::Type prefix_type = current.is_identifier() ? Token::TK_IDENTIFIER : current.type;
	ParseFunction prefix_rule = get_rule(prefix_type)->prefix;
	if (prefix_rule == nullptr) {
		// Only an opening bracket pushed, and every one of them has a prefix function.
		leave_nesting();
		// No token has been consumed and no error pushed, so the caller can report the missing
		// expression in its own words.
		return nullptr;
	}
	advance();
	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);
	// This test also ends the expression: a token that cannot continue one has PREC_NONE, which
	// must rank below any level passed in. An infix function that returns null ends the loop too
	// and makes the whole result null.
	while (previous_operand != nullptr && p_precedence <= get_rule(current.type)->precedence) {
		// Leaves "=" unread for the caller. Compound forms such as "+=" are not held back, and the
		// functions called from here do not receive the flag.
		if (p_stop_on_assign && current.type == Token::TK_EQUAL) {
			break;
		}
		// Each enclosing loop makes the same test, so once a lambda has ended, the token behind it
		// is not taken as an operator at any level.
		if (lambda_ended) {
			break;
		}
		if (current.type == Token::TK_BRACKET_OPEN || current.type == Token::TK_PARENTHESIS_OPEN) {
			push_multiline(true);
		}
		const Token op = advance();
		ParseFunction infix_rule = get_rule(op.type)->infix;
		DEV_ASSERT(infix_rule != nullptr);
		// The result is the left operand of the next round, so in a.b[0].c each step wraps the one
		// before it. The assignment permission travels along unchanged, which is why such a chain
		// can still be assigned to.
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}
	leave_nesting();
	return previous_operand;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	return parse_identifier();
}

// Turns the identifier token in previous into a node and, inside a suite, binds it to the local it
// names. A name that is no local keeps its default source, since it may still be a member or a
// global. Direct callers such as parse_attribute and parse_lambda must consume the token first.
VXScriptParser::IdentifierNode *VXScriptParser::parse_identifier() {
	ERR_FAIL_COND_V_MSG(!previous.is_identifier(), nullptr, "Parser bug: parsing identifier node without identifier token.");
	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = StringName(String(previous.literal));
	if (identifier->name == StringName()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = current_suite;
	if (current_suite == nullptr || !current_suite->has_local(identifier->name)) {
		return identifier;
	}
	const SuiteNode::Local &declaration = current_suite->get_local(identifier->name);
	// Recording the declaring function makes it possible to tell a lambda's own locals from those
	// of the function around it.
	identifier->source_function = declaration.source_function;
	// Each case stores the declaration in the field that goes with its source and counts one more
	// use. Loop variables and pattern bindings share the bind field, so only the source tells them
	// apart.
	switch (declaration.type) {
		case SuiteNode::Local::CONSTANT:
			identifier->source = IdentifierNode::SOURCE_LOCAL_CONSTANT;
			identifier->constant_source = declaration.constant;
			declaration.constant->usages++;
			break;
		case SuiteNode::Local::VARIABLE:
			identifier->source = IdentifierNode::SOURCE_LOCAL_VARIABLE;
			identifier->variable_source = declaration.variable;
			declaration.variable->usages++;
			break;
		case SuiteNode::Local::PARAMETER:
			identifier->source = IdentifierNode::SOURCE_FUNCTION_PARAMETER;
			identifier->parameter_source = declaration.parameter;
			declaration.parameter->usages++;
			break;
		case SuiteNode::Local::FOR_VARIABLE:
			identifier->source = IdentifierNode::SOURCE_LOCAL_ITERATOR;
			identifier->bind_source = declaration.bind;
			declaration.bind->usages++;
			break;
		case SuiteNode::Local::PATTERN_BIND:
			identifier->source = IdentifierNode::SOURCE_LOCAL_BIND;
			identifier->bind_source = declaration.bind;
			declaration.bind->usages++;
			break;
		case SuiteNode::Local::UNDEFINED:
			ERR_FAIL_V_MSG(nullptr, "Undefined local found.");
	}
	return identifier;
}

// The token already carries its value as a Variant, so numbers, strings and other literals need no
// separate handling.
VXScriptParser::ExpressionNode *VXScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	if (previous.type != Token::TK_LITERAL) {
		push_error("Parser bug: parsing literal node without literal token.");
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
	}
	LiteralNode *literal = alloc_node<LiteralNode>();
	literal->value = previous.literal;
	complete_extents(literal);
	return literal;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	// The error does not stop the parse; the node is still built so that the rest of the
	// expression can be read. Lambdas inherit is_static in parse_lambda, so the rule also holds
	// for a lambda inside a static function.
	if (current_function != nullptr && current_function->is_static) {
		push_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = alloc_node<SelfNode>();
	complete_extents(self);
	self->current_class = current_class;
	return self;
}

// Each operator picks the level at which its operand is read, and the operand takes in the infix
// operators at that level or above. As the operand may begin with a prefix operator itself, "not
// not a" nests as not (not a).
VXScriptParser::ExpressionNode *VXScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	const Token::Type op_type = previous.type;
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();
	Precedence level = PREC_SIGN;
	String missing;
	switch (op_type) {
		case Token::TK_MINUS:
			operation->operation = UnaryOpNode::UNARY_MINUS;
			operation->variant_op = Variant::OP_NEGATE;
			missing = R"(Expected expression after "-" operator.)";
			break;
		case Token::TK_PLUS:
			operation->operation = UnaryOpNode::UNARY_PLUS;
			operation->variant_op = Variant::OP_POSITIVE;
			missing = R"(Expected expression after "+" operator.)";
			break;
		case Token::TK_TILDE:
			operation->operation = UnaryOpNode::UNARY_COMPLEMENT;
			operation->variant_op = Variant::OP_BIT_NEGATE;
			level = PREC_BIT_NOT;
			missing = R"(Expected expression after "~" operator.)";
			break;
		default: // "not" and "!".
			operation->operation = UnaryOpNode::UNARY_NOT;
			operation->variant_op = Variant::OP_NOT;
			level = PREC_LOGIC_NOT;
			missing = vformat(R"(Expected expression after "%s" operator.)", op_type == Token::TK_NOT ? "not" : "!");
			break;
	}
	operation->operand = parse_precedence(level, false);
	// The node is returned even so, with a null operand; code that walks the tree after an error
	// has to allow for that.
	if (operation->operand == nullptr) {
		push_error(missing);
	}
	complete_extents(operation);
	return operation;
}

// Builds "a not in b" as not (a in b), a negation around an ordinary content test. Both nodes
// begin at the left operand.
VXScriptParser::ExpressionNode *VXScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);
	// Makes "in" the previous token, from which parse_binary_operator takes its operator and
	// level. Without it previous is still "not", the call below returns null, and the negation is
	// left without an operand.
	consume(Token::TK_IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);
	operation->operation = UnaryOpNode::UNARY_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

// Joins the finished left operand with a right one it reads itself. A missing right operand is
// reported, but the node is still returned with that side null.
VXScriptParser::ExpressionNode *VXScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	// A copy, because reading the right operand overwrites previous while the operator is still
	// needed for the message and the switch.
	const Token op = previous;
	BinaryOpNode *operation = alloc_node<BinaryOpNode>();
	// The node starts where its left operand starts, not at the operator. The other infix
	// functions that build a node do the same.
	reset_extents(operation, p_previous_operand);
	update_extents(operation);
	// One level up shuts out operators of equal rank. In 10 - 4 - 3 the right side stops at the
	// second "-", so the result is 3 and not 9; likewise 2 ** 3 ** 2 is 64 and not 512. This
	// relies on the levels being consecutive integers.
	const Precedence precedence = Precedence(get_rule(op.type)->precedence + 1);
	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence(precedence, false);
	complete_extents(operation);
	if (operation->right_operand == nullptr) {
		push_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}

	struct OperatorEntry {
		BinaryOpNode::OpType operation;
		Variant::Operator variant_op;
	};
	OperatorEntry entry;
	switch (op.type) {
		case Token::TK_PLUS:
			entry = { BinaryOpNode::OP_ADDITION, Variant::OP_ADD };
			break;
		case Token::TK_MINUS:
			entry = { BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT };
			break;
		case Token::TK_STAR:
			entry = { BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY };
			break;
		case Token::TK_SLASH:
			entry = { BinaryOpNode::OP_DIVISION, Variant::OP_DIVIDE };
			break;
		case Token::TK_PERCENT:
			entry = { BinaryOpNode::OP_MODULO, Variant::OP_MODULE };
			break;
		case Token::TK_STAR_STAR:
			entry = { BinaryOpNode::OP_POWER, Variant::OP_POWER };
			break;
		case Token::TK_LESS_LESS:
			entry = { BinaryOpNode::OP_BIT_SHIFT_LEFT, Variant::OP_SHIFT_LEFT };
			break;
		case Token::TK_GREATER_GREATER:
			entry = { BinaryOpNode::OP_BIT_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT };
			break;
		case Token::TK_AMPERSAND:
			entry = { BinaryOpNode::OP_BIT_AND, Variant::OP_BIT_AND };
			break;
		case Token::TK_PIPE:
			entry = { BinaryOpNode::OP_BIT_OR, Variant::OP_BIT_OR };
			break;
		case Token::TK_CARET:
			entry = { BinaryOpNode::OP_BIT_XOR, Variant::OP_BIT_XOR };
			break;
		// The word and the symbol share one entry, here and for "or", so the tree does not show
		// which spelling was used.
		case Token::TK_AND:
		case Token::TK_AMPERSAND_AMPERSAND:
			entry = { BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND };
			break;
		case Token::TK_OR:
		case Token::TK_PIPE_PIPE:
			entry = { BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR };
			break;
		case Token::TK_IN:
			entry = { BinaryOpNode::OP_CONTENT_TEST, Variant::OP_IN };
			break;
		case Token::TK_EQUAL_EQUAL:
			entry = { BinaryOpNode::OP_COMPARE_EQUAL, Variant::OP_EQUAL };
			break;
		case Token::TK_BANG_EQUAL:
			entry = { BinaryOpNode::OP_COMPARE_NOT_EQUAL, Variant::OP_NOT_EQUAL };
			break;
		case Token::TK_LESS:
			entry = { BinaryOpNode::OP_COMPARE_LESS, Variant::OP_LESS };
			break;
		case Token::TK_LESS_EQUAL:
			entry = { BinaryOpNode::OP_COMPARE_LESS_EQUAL, Variant::OP_LESS_EQUAL };
			break;
		case Token::TK_GREATER:
			entry = { BinaryOpNode::OP_COMPARE_GREATER, Variant::OP_GREATER };
			break;
		case Token::TK_GREATER_EQUAL:
			entry = { BinaryOpNode::OP_COMPARE_GREATER_EQUAL, Variant::OP_GREATER_EQUAL };
			break;
		default:
			// Only "not" without "in" gets here; the node stays in the arena.
			return nullptr;
	}
	operation->operation = entry.operation;
	operation->variant_op = entry.variant_op;
	return operation;
}

// The value for the true case comes first in the source, so it arrives as the left operand. In "a
// if x else b if y else c" the second conditional becomes the else-value of the first.
VXScriptParser::ExpressionNode *VXScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	TernaryOpNode *operation = alloc_node<TernaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);
	operation->true_expr = p_previous_operand;
	// Read at the same level, so the condition may be a conditional expression too; it consumes
	// its own "else" first, and the next one belongs to this node.
	operation->condition = parse_precedence(PREC_TERNARY, false);
	if (operation->condition == nullptr) {
		push_error(R"(Expected expression as ternary condition after "if".)");
	}
	// Parsing goes on after a missing "else", so the node can leave here with condition or
	// false_expr null.
	consume(Token::TK_ELSE, R"(Expected "else" after ternary operator condition.)");
	operation->false_expr = parse_precedence(PREC_TERNARY, false);
	if (operation->false_expr == nullptr) {
		push_error(R"(Expected expression after "else".)");
	}
	complete_extents(operation);
	return operation;
}

// The permission comes from parse_precedence, which hands it on through a chain such as a.b[0],
// while the operands of other operators are read without it. In the error cases the right side is
// still parsed and returned in place of the assignment, so the parser does not stumble over it
// next.
VXScriptParser::ExpressionNode *VXScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		push_error("Assignment is not allowed inside an expression.");
		return parse_expression(false);
	}
	if (p_previous_operand == nullptr) {
		return parse_expression(false);
	}
	// In a + b = 1 the left side is a BinaryOpNode and is refused here. Attribute access needs no
	// test of its own, because parse_attribute also builds a SubscriptNode.
	if (p_previous_operand->type != Node::IDENTIFIER && p_previous_operand->type != Node::SUBSCRIPT) {
		push_error("Only identifier, attribute access, and subscription access can be used as assignment target.");
		return parse_expression(false);
	}
	AssignmentNode *assignment = alloc_node<AssignmentNode>();
	reset_extents(assignment, p_previous_operand);
	update_extents(assignment);
	// Indexed by the distance from TK_EQUAL, so the rows must keep the order of the token enum.
	// Plain "=" has no operator to apply and carries OP_MAX.
	static const struct {
		AssignmentNode::Operation operation;
		Variant::Operator variant_op;
	} by_token[] = {
		{ AssignmentNode::OP_NONE, Variant::OP_MAX },					 // =
		{ AssignmentNode::OP_ADDITION, Variant::OP_ADD },				 // +=
		{ AssignmentNode::OP_SUBTRACTION, Variant::OP_SUBTRACT },		 // -=
		{ AssignmentNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY },	 // *=
		{ AssignmentNode::OP_POWER, Variant::OP_POWER },				 // **=
		{ AssignmentNode::OP_DIVISION, Variant::OP_DIVIDE },			 // /=
		{ AssignmentNode::OP_MODULO, Variant::OP_MODULE },				 // %=
		{ AssignmentNode::OP_BIT_SHIFT_LEFT, Variant::OP_SHIFT_LEFT },	 // <<=
		{ AssignmentNode::OP_BIT_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT }, // >>=
		{ AssignmentNode::OP_BIT_AND, Variant::OP_BIT_AND },			 // &=
		{ AssignmentNode::OP_BIT_OR, Variant::OP_BIT_OR },				 // |=
		{ AssignmentNode::OP_BIT_XOR, Variant::OP_BIT_XOR },			 // ^=
	};
	// Compares only the first and the last token of the run; a changed order in between would go
	// unnoticed.
	static_assert(Token::TK_CARET_EQUAL - Token::TK_EQUAL == 11, "The assignment tokens are twelve in a row.");
	// For "**=" the index is 4, which selects OP_POWER; "=" itself gives 0.
	const int index = previous.type - Token::TK_EQUAL;
	DEV_ASSERT(index >= 0 && index < 12);
	assignment->operation = by_token[index].operation;
	assignment->variant_op = by_token[index].variant_op;
	assignment->assignee = p_previous_operand;
	// Passing false forbids a further assignment in the value, so a = b = 1 is reported and not
	// chained.
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		push_error(R"(Expected an expression after "=".)");
	}
	complete_extents(assignment);
	return assignment;
}

// The right side is a type and not an expression, so parse_type reads it and no operand level is
// involved. Casts in a row nest to the left: "x as A as B" casts the result of the first cast.
VXScriptParser::ExpressionNode *VXScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	CastNode *cast = alloc_node<CastNode>();
	reset_extents(cast, p_previous_operand);
	update_extents(cast);
	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);
	if (cast->cast_type == nullptr) {
		push_error(R"(Expected type specifier after "as".)");
		// Falls back to the bare operand, so a cast without a type never enters the tree.
		return p_previous_operand;
	}
	return cast;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	AwaitNode *await = alloc_node<AwaitNode>();
	// Operators that bind more loosely than PREC_AWAIT are left to the caller's loop and apply to
	// the awaited result.
	await->to_await = parse_precedence(PREC_AWAIT, false);
	if (await->to_await == nullptr) {
		push_error(R"(Expected signal or coroutine after "await".)");
	}
	complete_extents(await);
	// Containing an await is what makes a function a coroutine. Inside a lambda, current_function
	// is the lambda's own function, so the one around it is not marked. Outside functions there is
	// nothing to mark.
	if (current_function != nullptr) {
		current_function->is_coroutine = true;
	}
	return await;
}

// No node stands for the parentheses, since the shape of the tree already holds the grouping. An
// assignment inside them is refused.
VXScriptParser::ExpressionNode *VXScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	ExpressionNode *grouped = parse_expression(false);
	// Undoes the push that parse_precedence made for the "(". It must happen before the ")" is
	// consumed, because consuming it scans the token behind, and a line break there has to count
	// again if the surroundings need it.
	pop_multiline();
	if (grouped == nullptr) {
		push_error("Expected grouping expression.");
	} else {
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	SubscriptNode *subscript = alloc_node<SubscriptNode>();
	reset_extents(subscript, p_previous_operand);
	update_extents(subscript);
	subscript->base = p_previous_operand;
	// The index is a full expression of its own, whatever level the subscript was reached at; only
	// assignment is ruled out.
	subscript->index = parse_expression(false);
	if (subscript->index == nullptr) {
		push_error(R"(Expected expression after "[".)");
	}
	// Same order as in parse_grouping: first leave the multiline mode, then consume the closing
	// bracket, which fetches the next token.
	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);
	return subscript;
}

// Shares the node type with parse_subscript; is_attribute tells a.b from a[b], and it is set only
// once a name has been found.
VXScriptParser::ExpressionNode *VXScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	SubscriptNode *attribute = alloc_node<SubscriptNode>();
	reset_extents(attribute, p_previous_operand);
	update_extents(attribute);
	attribute->base = p_previous_operand;
	// Keywords may name members.
	if (current.is_node_name()) {
		// The consume below tests the token type, so the look-ahead is relabelled in place. Its
		// literal stays as it was, and parse_identifier takes the name from there.
		current.type = Token::TK_IDENTIFIER;
	}
	if (!consume(Token::TK_IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
		// The node goes back with neither an attribute name nor an index, so a tree with errors
		// may contain such a half-filled access.
		complete_extents(attribute);
		return attribute;
	}
	attribute->is_attribute = true;
	attribute->attribute = parse_identifier();
	complete_extents(attribute);
	return attribute;
}

// Covers "x is T" and "x is not T". The negated form becomes a negation around the ordinary test,
// the same shape that "not in" gets.
VXScriptParser::ExpressionNode *VXScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	UnaryOpNode *not_node = nullptr;
	// The "not" has to be taken here, before parse_type looks for the type at the current token.
	if (match(Token::TK_NOT)) {
		not_node = alloc_node<UnaryOpNode>();
		not_node->operation = UnaryOpNode::UNARY_NOT;
		not_node->variant_op = Variant::OP_NOT;
		reset_extents(not_node, p_previous_operand);
		update_extents(not_node);
	}
	TypeTestNode *type_test = alloc_node<TypeTestNode>();
	reset_extents(type_test, p_previous_operand);
	update_extents(type_test);
	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);
	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
	}
	// Unlike parse_cast, which drops its node, this returns the test with a null test_type.
	if (type_test->test_type == nullptr) {
		push_error(not_node != nullptr ? R"(Expected type specifier after "is not".)" : R"(Expected type specifier after "is".)");
	}
	if (not_node != nullptr) {
		return not_node;
	}
	return type_test;
}

// Gathers a node path as text after "$" or a leading "%". Each round appends the separator held in
// previous, then a name or string, then moves on to the next separator. $A/%B takes three rounds,
// which append "A", "/" and "%B".
VXScriptParser::ExpressionNode *VXScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	// Tested before the node is allocated, while previous is still the "$" or "%" that the message
	// names.
	if (!current.is_node_name() && !check(Token::TK_LITERAL) && !check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}
	if (check(Token::TK_LITERAL) && current.literal.get_type() != Variant::STRING) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}
	GetNodeNode *get_node = alloc_node<GetNodeNode>();
	if (previous.type == Token::TK_DOLLAR) {
		// A leading "/" is taken into the path below.
		match(Token::TK_SLASH);
	} else {
		// Applies to paths that begin with "%" directly; "$%Name" keeps the default.
		get_node->use_dollar = false;
	}

	// Records what was appended last, which decides the separators that may follow.
	enum PathState {
		PATH_STATE_START,
		PATH_STATE_SLASH,
		PATH_STATE_PERCENT,
		PATH_STATE_NODE_NAME,
	} state = PATH_STATE_START;

	for (;;) {
		if (previous.type == Token::TK_PERCENT) {
			// A "%" can only open a name. The loop also claims a "%" that follows a name, so $A %
			// 2 is an error and not a modulo; with parentheses, ($A) % 2, the path ends first.
			if (state == PATH_STATE_PERCENT || state == PATH_STATE_NODE_NAME) {
				push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
				// Each exit after the allocation completes the extents first, even where the node
				// is then dropped.
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "%";
			state = PATH_STATE_PERCENT;
		} else if (previous.type == Token::TK_SLASH) {
			// The start state is allowed, which makes "$/root" an absolute path, while "//" and
			// "%/" are refused.
			if (state == PATH_STATE_SLASH || state == PATH_STATE_PERCENT) {
				push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "/";
			state = PATH_STATE_SLASH;
		}

		if (match(Token::TK_LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				const char *after = state == PATH_STATE_SLASH ? "/" : (state == PATH_STATE_PERCENT ? "%" : "$");
				push_error(vformat(R"(Expected node path as string or identifier after "%s".)", after));
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += String(previous.literal);
			state = PATH_STATE_NODE_NAME;
		} else if (current.is_node_name()) {
			advance();
			get_node->full_path += String(previous.literal);
			state = PATH_STATE_NODE_NAME;
		} else if (!check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
			// Another separator may follow directly and is judged at the top of the next round.
			// Anything else leaves the path unfinished, as in "$A/" at the end of a line.
			push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}

		// Either branch moves the separator into previous for the next round. A token that is
		// neither ends the path and stays unread.
		if (check(Token::TK_SLASH)) {
			advance();
		} else if (!match(Token::TK_PERCENT)) {
			break;
		}
	}
	complete_extents(get_node);
	return get_node;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	PreloadNode *preload = alloc_node<PreloadNode>();
	preload->resolved_path = "<missing path>";
	// Pushed by hand, because the prefix token was "preload" and parse_precedence pushes only for
	// a bracket it reads itself. It precedes the consume, which scans the token behind the "(".
	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "preload".)");
	preload->path = parse_expression(false);
	if (preload->path == nullptr) {
		push_error(R"(Expected resource path after "(".)");
	}
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);
	return preload;
}

// Parses a function, named or not, in the middle of an expression. Its body consists of
// statements, so the current function, lambda, suite, loop flags and line mode are saved, replaced
// and put back. There is no return in between, so the restoring steps also run after errors in the
// signature or the body.
VXScriptParser::ExpressionNode *VXScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	LambdaNode *lambda = alloc_node<LambdaNode>();
	// Read before current_function and current_lambda are replaced below, so both fields name the
	// surroundings of this lambda.
	lambda->parent_function = current_function;
	lambda->parent_lambda = current_lambda;

	FunctionNode *function = alloc_node<FunctionNode>();
	function->source_lambda = lambda;
	// This is what lets parse_self refuse "self" in a lambda inside a static function. Without a
	// surrounding function the lambda counts as not static.
	function->is_static = current_function != nullptr ? current_function->is_static : false;

	if (match(Token::TK_IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	// Must be read before the pushes below change the top of the stack. It tells whether the
	// lambda stands inside brackets.
	const bool multiline_context = multiline_stack.back()->get();
	// The body has its own lines, even inside brackets.
	push_multiline(false);
	if (multiline_context) {
		// Brackets had switched line structure off, so the tokenizer is told to track indentation
		// for this body. The matching pop below runs under the same condition.
		tokenizer->push_expression_indented_block();
	}
	push_multiline(true); // For the parameters; the signature pops it.
	if (function->identifier != nullptr) {
		consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after lambda name.)");
	} else {
		consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after "func".)");
	}

	FunctionNode *previous_function = current_function;
	current_function = function;
	LambdaNode *previous_lambda = current_lambda;
	current_lambda = lambda;

	// The body exists before the signature is parsed, because the signature receives it along with
	// the function. Its link to the current suite connects it to the surrounding scope.
	SuiteNode *body = alloc_node<SuiteNode>();
	body->parent_function = current_function;
	body->parent_block = current_suite;
	SuiteNode *previous_suite = current_suite;
	current_suite = body;
	parse_function_signature(function, body, "lambda");
	current_suite = previous_suite;

	// The old value is saved and not simply cleared at the end, so finishing an inner lambda
	// leaves the outer one still marked as a lambda.
	const bool previous_in_lambda = in_lambda;
	in_lambda = true;
	// A "break" in the body never refers to a loop around the lambda.
	const bool previous_can_break = can_break;
	const bool previous_can_continue = can_continue;
	can_break = false;
	can_continue = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	// Removes the body's line mode first, so the tokens scanned below are read in the mode of the
	// surrounding expression.
	pop_multiline();
	if (multiline_context) {
		// Whatever line structure the body left belongs to no statement of the brackets.
		while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT || current.type == Token::TK_DEDENT) {
			// Calls scan directly and not advance, so previous keeps the last token consumed for
			// the body.
			current = tokenizer->scan();
		}
		tokenizer->pop_expression_indented_block();
	}

	current_function = previous_function;
	current_lambda = previous_lambda;
	in_lambda = previous_in_lambda;
	// A loop around the lambda continues after it, so its permission for break and continue has to
	// come back.
	can_break = previous_can_break;
	can_continue = previous_can_continue;
	lambda->function = function;
	return lambda;
}

// Gives a specific message in place of a general one. As the result is null, the caller may add
// its own error about a missing expression, as parse_assignment does for a value that starts with
// "yield".
VXScriptParser::ExpressionNode *VXScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	push_error(R"("yield" was removed in Vexon 4. Use "await" instead.)");
	return nullptr;
}

// Hands the left operand back unchanged, so the loop in parse_precedence goes on as if the "?" had
// not been there and the part already parsed is kept.
VXScriptParser::ExpressionNode *VXScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	push_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
	return p_previous_operand;
}
