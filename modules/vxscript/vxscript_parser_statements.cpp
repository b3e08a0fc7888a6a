// Statements and blocks: the statement dispatcher, blocks with their locals, and the
// control-flow statements ("if", "while", "for", "break", "continue", "return", "assert").
// "match" and its patterns are in vxscript_parser_match.cpp.
//
// A block is either indented on the lines after its ":" or written on the ":" line itself,
// statements separated by ";". Blocks keep a table of their locals and look names up through
// their parent blocks, so shadowing is caught while parsing and identifiers are bound to the
// local they name. A lambda's body continues the chain into the block it is written in.
//
// The flags has-return, has-continue and in-loop are settled here for the analyzer (missing
// returns) and the compiler (locals declared inside loops).

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

using Token = VXScriptTokenizer::Token;

// Pending annotations are collected first, then the switch builds at most one node, then the
// annotations are attached to it and, in panic mode, synchronize() runs. Null means that no node
// came of it, as after an annotation, a failed expression or a failed assert; parse_suite then
// stores nothing and goes on. The keyword cases advance before calling their sub-parser, so a
// sub-parser starts with its keyword already in "previous".
VXScriptParser::Node *VXScriptParser::parse_statement() {
	// Annotations waiting for this statement: those that fit are taken, in source order.
	List<AnnotationNode *> statement_annotations;
	// While the current token is itself an annotation the stack is left alone, so a run of
	// annotations gathers until the statement they precede is reached.
	if (!check(Token::TK_ANNOTATION)) {
		while (!annotation_stack.is_empty()) {
			AnnotationNode *last = annotation_stack.back()->get();
			// Entries come off the end of the stack, so push_front restores source order: with "a"
			// then "b" pending, "b" is taken first and "a" is then put before it.
			if (last->info->target_kind & TARGET_STATEMENT) {
				statement_annotations.push_front(last);
				annotation_stack.pop_back();
			} else {
				push_error(vformat(R"(Annotation "%s" cannot be applied to a statement.)", last->name));
				// Nothing is popped in this branch, so the loop ends because the stack is cleared
				// here. Annotations already moved to the list are still attached below.
				clear_pending_annotations();
			}
		}
	}

	Node *result = nullptr;
	switch (current.type) {
		case Token::TK_ANNOTATION: {
			advance();
			AnnotationNode *annotation = parse_annotation(TARGET_STATEMENT | TARGET_STANDALONE);
			if (annotation != nullptr) {
				// A standalone annotation is handled at once and never waits on the stack for a
				// following statement.
				if (annotation->info->target_kind & TARGET_STANDALONE) {
					handle_standalone_annotation(annotation, false);
				} else {
					annotation_stack.push_back(annotation);
				}
			}
			break;
		}
		case Token::TK_PASS: {
			advance();
			PassNode *pass = alloc_node<PassNode>();
			complete_extents(pass);
			end_statement(R"("pass")");
			result = pass;
			break;
		}
		case Token::TK_VAR:
			advance();
			result = parse_variable(false, false);
			break;
		case Token::TK_CONST:
			advance();
			result = parse_constant(false);
			break;
		case Token::TK_IF:
			advance();
			result = parse_if();
			break;
		case Token::TK_FOR:
			advance();
			result = parse_for();
			break;
		case Token::TK_WHILE:
			advance();
			result = parse_while();
			break;
		case Token::TK_MATCH:
			advance();
			result = parse_match();
			break;
		case Token::TK_BREAK:
			advance();
			result = parse_break();
			break;
		case Token::TK_CONTINUE:
			advance();
			result = parse_continue();
			break;
		case Token::TK_RETURN:
			advance();
			result = parse_return();
			break;
		case Token::TK_BREAKPOINT: {
			advance();
			BreakpointNode *breakpoint = alloc_node<BreakpointNode>();
			complete_extents(breakpoint);
			end_statement(R"("breakpoint")");
			result = breakpoint;
			break;
		}
		case Token::TK_ASSERT:
			advance();
			result = parse_assert();
			break;
		default: {
			ExpressionNode *expression = parse_expression(true);
			if (expression == nullptr) {
				if (in_lambda) {
					// The lambda's body is over; the token belongs to the enclosing expression.
					lambda_ended = true;
				} else {
					// Stepping over the token guarantees progress; otherwise the loop in
					// parse_suite would meet the same token again. The message therefore reads it
					// from "previous".
					advance();
					push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
				}
			} else {
				end_statement("expression");
			}
			result = expression;
			break;
		}
	}

	if (result != nullptr) {
		for (List<AnnotationNode *>::Element *E = statement_annotations.front(); E; E = E->next()) {
			result->annotations.push_back(E->get());
		}
	}
	if (panic_mode) {
		synchronize();
	}
	return result;
}

// Parses into p_suite when one is given, so a loop can prepare its block (flag, loop variable)
// beforehand, and into a new block otherwise. It returns a block on every path, possibly an empty
// one, which is why callers dereference the result unchecked. current_suite points at this block
// while its statements are read and must be put back to the parent on each exit.
VXScriptParser::SuiteNode *VXScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	SuiteNode *suite = p_suite != nullptr ? p_suite : alloc_node<SuiteNode>();
	suite->parent_block = current_suite;
	suite->parent_function = current_function;
	current_suite = suite;
	// The flag is copied from the direct parent only. A lambda's body does not take it over, even
	// when the lambda is written inside a loop.
	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		suite->is_in_loop = true;
	}
	// When nesting is refused, only current_suite has to be undone; the exits further down also
	// pair the successful entry with leave_nesting().
	if (!enter_nesting()) {
		current_suite = suite->parent_block;
		complete_extents(suite);
		return suite;
	}

	const bool multiline = match(Token::TK_NEWLINE);
	if (multiline && !consume(Token::TK_INDENT, vformat("Expected indented block after %s.", p_context))) {
		current_suite = suite->parent_block;
		complete_extents(suite);
		leave_nesting();
		return suite;
	}
	// The block may have been allocated well before its first statement, so its extents restart at
	// the current token.
	reset_extents(suite, current);

	int error_count = 0;
	bool one_line_ended = false;
	// An indented block runs until its dedent; a one-line block goes on only while the last
	// statement ended in ";". A "continue" in this do-while still evaluates that condition, so a
	// null statement cannot carry the loop past the block's end.
	do {
		if (is_at_end()) {
			break;
		}
		// Handles a trailing ";": in "if a: b();" the ";" asks for another round, but the newline
		// follows, so the block ends here instead of reporting a missing statement. The newline
		// itself is consumed after the loop.
		if (!multiline && previous.type == Token::TK_SEMICOLON && check(Token::TK_NEWLINE)) {
			one_line_ended = true;
			break;
		}
		Node *statement = parse_statement();
		if (statement == nullptr) {
			// The count is compared before it is incremented, so 101 null results are tolerated
			// and the 102nd ends the block.
			if (error_count++ > 100) {
				push_error("Too many statement errors.", suite);
				break;
			}
			continue;
		}
		suite->statements.push_back(statement);
		// The name enters the table only after its whole statement has been read, so the
		// declaration's own initialiser is parsed before the new local exists.
		declare_local(statement);
	} while ((multiline || previous.type == Token::TK_SEMICOLON) && !check(Token::TK_DEDENT) && !lambda_ended && !is_at_end());

	if (!one_line_ended) {
		complete_extents(suite);
	} else {
		complete_extents(suite);
	}
	if (multiline) {
		// A lambda can end in the middle of a line, where the enclosing expression continues, so
		// the dedent is optional then and required otherwise.
		if (lambda_ended) {
			match(Token::TK_DEDENT);
		} else {
			consume(Token::TK_DEDENT, vformat("Missing unindent at the end of %s.", p_context));
		}
	} else if (previous.type == Token::TK_SEMICOLON) {
		consume(Token::TK_NEWLINE, vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
	}
	if (p_for_lambda) {
		lambda_ended = true;
	}
	current_suite = suite->parent_block;
	leave_nesting();
	return suite;
}

// Only constants and variables are entered; other statements pass through untouched. The lookup
// covers the parent blocks too, so reusing an outer block's name is reported as well. The local is
// added even after a report, so later uses of the name still resolve.
void VXScriptParser::declare_local(Node *p_statement) {
	// A shadowing report needs no resynchronisation: the statement itself was read whole,
	// and skipping tokens here would lose the end of the enclosing block.
	const bool was_panicking = panic_mode;
	if (p_statement->type == Node::CONSTANT) {
		ConstantNode *constant = static_cast<ConstantNode *>(p_statement);
		const SuiteNode::Local &local = current_suite->get_local(constant->identifier->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			const String name = local.type == SuiteNode::Local::CONSTANT ? "constant" : "variable";
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", name, constant->identifier->name), constant->identifier);
		}
		current_suite->add_local(constant, current_function);
	} else if (p_statement->type == Node::VARIABLE) {
		VariableNode *variable = static_cast<VariableNode *>(p_statement);
		const SuiteNode::Local &local = current_suite->get_local(variable->identifier->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), variable->identifier->name), variable->identifier);
		}
		current_suite->add_local(variable, current_function);
	}
	panic_mode = was_panicking;
}

VXScriptParser::ReturnNode *VXScriptParser::parse_return() {
	ReturnNode *return_node = alloc_node<ReturnNode>();
	// A bare "return" is recognised by the token that follows it, or by a lambda body having just
	// ended.
	const bool has_value = !is_statement_end_token() && !(lambda_ended && !in_lambda);
	if (has_value) {
		// A return inside a lambda belongs to the lambda, so the constructor rule is skipped
		// there. After the error the value is still parsed, which keeps its tokens from being read
		// as another statement.
		if (!in_lambda && !lambda_ended && current_function != nullptr && current_function->identifier != nullptr) {
			const StringName &name = current_function->identifier->name;
			if (name == StringName("_init") || name == StringName("_static_init")) {
				push_error("Constructor cannot return a value.");
			}
		}
		return_node->return_value = parse_expression(false);
	}
	complete_extents(return_node);
	if (current_suite != nullptr) {
		current_suite->has_return = true;
	}
	end_statement("return statement");
	return return_node;
}

// Handles "elif" by recursion, with p_token only changing the messages. The flags of the branches
// are merged into current_suite, which is the block holding this "if".
VXScriptParser::IfNode *VXScriptParser::parse_if(const String &p_token) {
	IfNode *n_if = alloc_node<IfNode>();
	n_if->condition = parse_expression(false);
	if (n_if->condition == nullptr) {
		push_error(vformat(R"(Expected conditional expression after "%s".)", p_token));
	}
	consume(Token::TK_COLON, vformat(R"(Expected ":" after "%s" condition.)", p_token));
	n_if->true_block = parse_suite(vformat(R"("%s" block)", p_token));
	n_if->true_block->parent_if = n_if;
	// One branch with a "continue" is enough to mark the enclosing block, whereas has_return below
	// needs both branches.
	if (n_if->true_block->has_continue && current_suite != nullptr) {
		current_suite->has_continue = true;
	}

	if (match(Token::TK_ELIF)) {
		// An "elif" becomes an "if" nested in a made-up else block. That block must be current
		// during the recursion, so that the inner call merges its flags there and the outer call
		// can read them from false_block.
		SuiteNode *else_block = alloc_node<SuiteNode>();
		else_block->parent_function = current_function;
		else_block->parent_block = current_suite;
		SuiteNode *previous_suite = current_suite;
		current_suite = else_block;
		IfNode *elif = parse_if("elif");
		else_block->statements.push_back(elif);
		complete_extents(else_block);
		n_if->false_block = else_block;
		current_suite = previous_suite;
	} else if (match(Token::TK_ELSE)) {
		consume(Token::TK_COLON, R"(Expected ":" after "else".)");
		n_if->false_block = parse_suite(R"("else" block)");
	}
	complete_extents(n_if);

	if (n_if->false_block != nullptr && current_suite != nullptr) {
		// Without an "else" the condition can fail and execution goes on, so has_return stays
		// unset. For "if a: return", "elif b: return", "else: return", the inner call marks the
		// made-up block and the outer call then marks the enclosing one; drop the "else" and
		// neither is marked.
		if (n_if->false_block->has_return && n_if->true_block->has_return) {
			current_suite->has_return = true;
		}
		if (n_if->false_block->has_continue) {
			current_suite->has_continue = true;
		}
	}
	return n_if;
}

// The body's has_return is not passed on to the enclosing block, since a loop may run zero times.
VXScriptParser::WhileNode *VXScriptParser::parse_while() {
	WhileNode *n_while = alloc_node<WhileNode>();
	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		push_error(R"(Expected conditional expression after "while".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "while" condition.)");

	// Saved and put back rather than cleared, so a loop nested in another leaves "break" and
	// "continue" allowed in the rest of the outer body.
	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;
	SuiteNode *loop = alloc_node<SuiteNode>();
	loop->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", loop);
	complete_extents(n_while);
	can_break = could_break;
	can_continue = could_continue;
	return n_while;
}

// Accepts "for i in list:" and "for i: int in list:". Parsing goes on after a missing name, type
// or iterable, so the body is still read; the matching field is then null.
VXScriptParser::ForNode *VXScriptParser::parse_for() {
	ForNode *n_for = alloc_node<ForNode>();
	if (consume(Token::TK_IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}
	if (match(Token::TK_COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			push_error(R"(Expected type specifier after ":".)");
		}
	}
	if (n_for->datatype_specifier == nullptr) {
		consume(Token::TK_IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		consume(Token::TK_IN, R"(Expected "in" after "for" variable type specifier.)");
	}
	// The iterable is parsed before the loop variable is added to a block, so it cannot refer to
	// that variable.
	n_for->list = parse_expression(false);
	if (n_for->list == nullptr) {
		push_error(R"(Expected iterable after "in".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "for" condition.)");

	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;

	SuiteNode *loop = alloc_node<SuiteNode>();
	if (n_for->variable != nullptr) {
		const SuiteNode::Local &local = current_suite != nullptr ? current_suite->get_local(n_for->variable->name) : loop->empty;
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), n_for->variable->name), n_for->variable);
		}
		// The variable lives in the body's own table and is added before parse_suite, so the first
		// statement can already name it and it is gone after the loop.
		loop->add_local(SuiteNode::Local(SuiteNode::Local::FOR_VARIABLE, n_for->variable, n_for->variable->name, current_function));
	}
	loop->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", loop);
	complete_extents(n_for);

	can_break = could_break;
	can_continue = could_continue;
	return n_for;
}

// The node is built even after the error, so the statement's tokens are consumed as usual.
VXScriptParser::BreakNode *VXScriptParser::parse_break() {
	if (!can_break) {
		push_error(R"(Cannot use "break" outside of a loop.)");
	}
	BreakNode *n_break = alloc_node<BreakNode>();
	complete_extents(n_break);
	end_statement(R"("break")");
	return n_break;
}

VXScriptParser::ContinueNode *VXScriptParser::parse_continue() {
	if (!can_continue) {
		push_error(R"(Cannot use "continue" outside of a loop.)");
	}
	if (current_suite != nullptr) {
		current_suite->has_continue = true;
	}
	ContinueNode *n_continue = alloc_node<ContinueNode>();
	complete_extents(n_continue);
	end_statement(R"("continue")");
	return n_continue;
}

// Null is returned when the condition or the message cannot be parsed. Each exit must undo
// push_multiline(), or later newlines would still be treated as inside the parentheses.
VXScriptParser::AssertNode *VXScriptParser::parse_assert() {
	AssertNode *n_assert = alloc_node<AssertNode>();
	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");
	n_assert->condition = parse_expression(false);
	if (n_assert->condition == nullptr) {
		push_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(n_assert);
		return nullptr;
	}
	// A trailing comma is allowed: "assert(a,)" has no message, and the comma after a message is
	// taken by the second match.
	if (match(Token::TK_COMMA) && !check(Token::TK_PARENTHESIS_CLOSE)) {
		n_assert->message = parse_expression(false);
		if (n_assert->message == nullptr) {
			push_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(n_assert);
			return nullptr;
		}
		match(Token::TK_COMMA);
	}
	// Multiline mode ends before ")" is consumed, because consuming it moves on to the next token,
	// and the newline there has to count as the end of the statement.
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");
	complete_extents(n_assert);
	end_statement(R"("assert")");
	return n_assert;
}
