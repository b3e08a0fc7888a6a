// Expressions that gather sub-expressions in brackets: array and dictionary literals and
// calls (including "super" calls).
//
// The precedence loop pushed multiline mode for the opening bracket; each function here pops
// exactly one level before it consumes the closing bracket, on every path, so the stack
// stays balanced whatever the script holds. Every sub-expression is read with assignment
// refused, so "f(a = 1)" is reported rather than parsed as an assignment.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

using Token = VXScriptTokenizer::Token;

// Runs with the opening bracket already consumed. The close check before the loop covers "[]", and
// the one inside it lets "[1, 2,]" end after its comma. A missing element is reported and dropped,
// not stored as null, and the loop then goes on if a comma follows, so one bad element does not
// hide errors in later ones.
VXScriptParser::ExpressionNode *VXScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	ArrayNode *array = alloc_node<ArrayNode>();
	if (!check(Token::TK_BRACKET_CLOSE)) {
		do {
			if (check(Token::TK_BRACKET_CLOSE)) {
				break; // A trailing comma.
			}
			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				push_error("Expected expression as array element.");
			} else {
				array->elements.push_back(element);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);
	return array;
}

// The separator after the first key fixes the style of the whole literal, and later pairs are
// checked against it. A pair is stored when both halves were parsed; otherwise the errors are
// reported and reading continues, so the returned node may hold fewer pairs than the script wrote,
// but never a null key or value.
VXScriptParser::ExpressionNode *VXScriptParser::parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_previous_operand;
	(void)p_can_assign;
	DictionaryNode *dictionary = alloc_node<DictionaryNode>();
	bool decided_style = false;
	if (!check(Token::TK_BRACE_CLOSE)) {
		do {
			if (check(Token::TK_BRACE_CLOSE)) {
				break; // A trailing comma.
			}
			// Stop in front of "=" so that "{ key = value }" keeps its key.
			ExpressionNode *key = parse_expression(false, true);
			if (key == nullptr) {
				push_error("Expected expression as dictionary key.");
			}
			// Decided once, by peeking at the separator without consuming it. If neither separator
			// follows the first key, the node keeps the style it was created with, and the choice
			// is not made again for later keys.
			if (!decided_style) {
				switch (current.type) {
					case Token::TK_COLON:
						dictionary->style = DictionaryNode::KEY_COLON_VALUE;
						break;
					case Token::TK_EQUAL:
						dictionary->style = DictionaryNode::KEY_EQUALS_VALUE;
						break;
					default:
						push_error(R"(Expected ":" or "=" after dictionary key.)");
						break;
				}
				decided_style = true;
			}

			if (dictionary->style == DictionaryNode::KEY_EQUALS_VALUE) {
				// A null key counts as named because its absence has already been reported, and a
				// second message about the same key would add nothing.
				const bool named_key = key == nullptr || key->type == Node::IDENTIFIER ||
						(key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() == Variant::STRING);
				if (!named_key) {
					push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
					advance();
				} else {
					if (!match(Token::TK_EQUAL)) {
						if (match(Token::TK_COLON)) {
							push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
							advance();
						} else {
							push_error(R"(Expected "=" after dictionary key.)");
						}
					}
					// In this style the key is a name, not an expression to look up. "{ hp = 3 }"
					// and "{ "hp" = 3 }" both fold to the constant StringName "hp" here, even if a
					// variable called hp is in scope.
					if (key != nullptr) {
						key->is_constant = true;
						if (key->type == Node::IDENTIFIER) {
							key->reduced_value = static_cast<IdentifierNode *>(key)->name;
						} else {
							key->reduced_value = StringName(String(static_cast<LiteralNode *>(key)->value));
						}
					}
				}
			} else if (!match(Token::TK_COLON)) {
				if (match(Token::TK_EQUAL)) {
					push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
					advance();
				} else {
					push_error(R"(Expected ":" after dictionary key.)");
				}
			}

			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				push_error("Expected expression as dictionary value.");
			}
			if (key != nullptr && value != nullptr) {
				DictionaryNode::Pair pair;
				pair.key = key;
				pair.value = value;
				dictionary->elements.push_back(pair);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);
	return dictionary;
}

// Serves two grammar positions. As a prefix it starts at "super" and must push multiline mode
// itself; as an infix it starts after "(" with the mode already pushed. Both then share the
// argument loop and its single pop.
VXScriptParser::ExpressionNode *VXScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
	(void)p_can_assign;
	CallNode *call = alloc_node<CallNode>();
	reset_extents(call, p_previous_operand);

	if (previous.type == Token::TK_SUPER) {
		call->is_super = true;
		// Pushed before "(" is consumed, so that line breaks right after it are already ignored.
		// The early returns below must pop it again, since they never reach the shared pop at the
		// end.
		push_multiline(true);
		if (match(Token::TK_PARENTHESIS_OPEN)) {
			// The parent's version of the function being written.
			if (current_function == nullptr) {
				push_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			static const StringNameConstant anonymous_name("<anonymous>");
			// A lambda may have no identifier, so the placeholder name keeps function_name from
			// being read through a null node.
			call->function_name = current_function->identifier != nullptr ? current_function->identifier->name : anonymous_name.get();
		} else {
			consume(Token::TK_PERIOD, R"(Expected "." or "(" after "super".)");
			if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after ".".)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *callee = parse_identifier();
			call->callee = callee;
			if (callee != nullptr) {
				call->function_name = callee->name;
			}
			consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after function name.)");
		}
	} else {
		// The callee keeps the whole operand while function_name takes its last name: "foo()"
		// gives "foo", and "a.b()" gives "b" with "a" still reachable through the subscript node.
		call->callee = p_previous_operand;
		if (p_previous_operand != nullptr && p_previous_operand->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(p_previous_operand)->name;
		} else if (p_previous_operand != nullptr && p_previous_operand->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(p_previous_operand)->is_attribute) {
			SubscriptNode *attribute = static_cast<SubscriptNode *>(p_previous_operand);
			if (attribute->attribute != nullptr) {
				call->function_name = attribute->attribute->name;
			}
		} else {
			// For example "list[0]()" ends here. The error does not return: the arguments are
			// still read, so the closing parenthesis is consumed and the multiline level is popped
			// as for a valid call.
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	if (!check(Token::TK_PARENTHESIS_CLOSE)) {
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				break; // A trailing comma.
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error("Expected expression as the function argument.");
			} else {
				call->arguments.push_back(argument);
			}
		} while (match(Token::TK_COMMA));
	}
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);
	return call;
}
