// Declarations: functions and their parameters, signals, variables with their properties,
// constants, enums, and the type specifiers they carry.
//
// Only the rules that need no type information are enforced here (unique parameter names,
// no mandatory parameter after an optional one, the form of the static constructor, the
// shape of properties); everything about types is the analyzer's. Inline property accessors
// become ordinary functions named "@<variable>_getter" and "@<variable>_setter" held by
// their variable, so later stages treat them like any function.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

using Token = VXScriptTokenizer::Token;

// Sets up the scope, lets parse_function_signature read everything from the parameters to the
// colon, then reads the body into the suite that already holds the parameters. A missing name
// returns null before current_function or current_suite is touched, so nothing needs restoring on
// that path.
VXScriptParser::FunctionNode *VXScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = alloc_node<FunctionNode>();
	if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}
	// Saved and put back at the end so that the surrounding function, if there is one, is current
	// again. While it is set, parse_call can resolve an implicit "super" call to this function's
	// name.
	FunctionNode *previous_function = current_function;
	current_function = function;
	function->identifier = parse_identifier();
	function->is_static = p_is_static;

	// The suite exists before the signature is read because parameters are added to it as locals.
	// It is the current suite while default values are parsed, and the outer one is restored
	// before parse_suite receives the body explicitly.
	SuiteNode *body = alloc_node<SuiteNode>();
	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	// This level is popped inside parse_function_signature, not here; the two must be changed
	// together.
	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");
	parse_function_signature(function, body, "function");

	current_suite = previous_suite;
	function->body = parse_suite("function declaration", body);
	current_function = previous_function;
	complete_extents(function);
	return function;
}

// Expects "(" to be consumed and one multiline level to be pushed by the caller, and pops that
// level before the closing parenthesis. It also consumes the colon, so the caller can go straight
// to the body. p_type only words the messages.
void VXScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	if (!check(Token::TK_PARENTHESIS_CLOSE) && !is_at_end()) {
		bool default_used = false;
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				break; // A trailing comma.
			}
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}
			if (parameter->initializer != nullptr) {
				default_used = true;
			} else if (default_used) {
				push_error("Cannot have mandatory parameters after optional parameters.");
				// In a do-while loop this jumps to the condition, so the comma is still consumed
				// and the next parameter is read. The offending parameter is left out of the
				// function and its body scope. For "(a = 1, b, c = 2)", b is reported and the
				// function keeps a and c.
				continue;
			}
			if (p_function->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", parameter->identifier->name, p_type));
			} else {
				// Stored before the push, when the size equals the position the parameter is about
				// to take: the first gets 0, the second 1. A repeated name never gets here, so the
				// map and the list stay the same length and the first declaration wins.
				p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
				p_function->parameters.push_back(parameter);
				p_body->add_local(parameter, current_function);
			}
		} while (match(Token::TK_COMMA));
	}
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));

	if (match(Token::TK_FORWARD_ARROW)) {
		// The one place in this file that allows "void", which is valid as a return type but not
		// for a variable, parameter or constant.
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			push_error(R"(Expected return type or "void" after "->".)");
		}
	}

	// A lambda that happens to be called "_static_init" is an ordinary function, hence the
	// source_lambda test. The identifier test comes before its use because a lambda can be
	// nameless.
	if (p_function->source_lambda == nullptr && p_function->identifier != nullptr && p_function->identifier->name == StringName("_static_init")) {
		if (!p_function->is_static) {
			push_error("Static constructor must be declared static.");
		}
		if (!p_function->parameters.is_empty()) {
			push_error("Static constructor cannot have parameters.");
		}
		// Set even when the constructor was reported above, since the class did declare one.
		current_class->has_static_data = true;
	}
	consume(Token::TK_COLON, vformat(R"(Expected ":" after %s declaration.)", p_type));
}

// Shared by functions and signals. It accepts a default value in both cases and leaves it to
// parse_signal to refuse one.
VXScriptParser::ParameterNode *VXScriptParser::parse_parameter() {
	if (!consume(Token::TK_IDENTIFIER, "Expected parameter name.")) {
		return nullptr;
	}
	ParameterNode *parameter = alloc_node<ParameterNode>();
	parameter->identifier = parse_identifier();
	if (match(Token::TK_COLON)) {
		// ":=" arrives as two tokens. The "=" is only looked at here and left in place, so the
		// test below consumes it and reads the initializer in the same way for "a := 1" and "a:
		// int = 1".
		if (check(Token::TK_EQUAL)) {
			parameter->infer_datatype = true;
		} else {
			parameter->datatype_specifier = parse_type();
		}
	}
	if (match(Token::TK_EQUAL)) {
		parameter->initializer = parse_expression(false);
	}
	complete_extents(parameter);
	// A parameter without a name node cannot be declared; the cursor guaranteed one.
	DEV_ASSERT(parameter->identifier != nullptr);
	return parameter;
}

// The parameter list is optional: "signal hit" and "signal hit()" both give a signal without
// parameters. Unlike a function, a signal has no body or scope, so its parameters are recorded for
// their names and types but not added as locals.
VXScriptParser::SignalNode *VXScriptParser::parse_signal(bool p_is_static) {
	(void)p_is_static;
	SignalNode *signal = alloc_node<SignalNode>();
	if (!consume(Token::TK_IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}
	signal->identifier = parse_identifier();
	if (check(Token::TK_PARENTHESIS_OPEN)) {
		// Pushed before advance() consumes "(", so the token after it is already read with line
		// breaks ignored.
		push_multiline(true);
		advance();
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				break; // A trailing comma or an empty list.
			}
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				push_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				// The error does not drop the parameter; it still counts in the signal's list, so
				// later positions do not shift.
				push_error("Signal parameters cannot have a default value.");
			}
			if (signal->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", parameter->identifier->name));
			} else {
				signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}
	complete_extents(signal);
	end_statement("signal declaration");
	return signal;
}

// The short form allows a property block; the longer overload lets a caller refuse one.
VXScriptParser::VariableNode *VXScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

// A property can begin in three places: a colon and line break right after the name, a colon
// followed by "get" or "set", or a second colon after the type or initializer. Each hands over to
// parse_property, which completes the extents and ends the statement itself, so those paths return
// at once.
VXScriptParser::VariableNode *VXScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = alloc_node<VariableNode>();
	if (!consume(Token::TK_IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}
	variable->identifier = parse_identifier();
	variable->export_info.name = String(variable->identifier->name);
	variable->is_static = p_is_static;

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			}
			push_error(R"(Expected type after ":")");
			complete_extents(variable);
			return nullptr;
		}
		if (check(Token::TK_EQUAL)) {
			variable->infer_datatype = true;
		} else if (p_allow_property && current.is_identifier() && (String(current.literal) == "get" || String(current.literal) == "set")) {
			// "get" and "set" are matched by their text as plain identifiers, so in this position
			// they are taken as accessors before parse_type could read them as a type name.
			// Example: "var hp: set = set_hp, get = get_hp".
			return parse_property(variable, false);
		} else {
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(Token::TK_EQUAL)) {
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			push_error(R"(Expected expression for variable initial value after "=".)");
		}
		// The initializer counts as the first assignment, and it is counted even if its expression
		// failed to parse.
		variable->assignments++;
	}

	if (p_allow_property && match(Token::TK_COLON)) {
		// match() both consumes the line break and tells parse_property which form to expect: true
		// for an indented block, false for accessors on the same line, as in "var hp = 1: get =
		// get_hp".
		return parse_property(variable, match(Token::TK_NEWLINE));
	}
	complete_extents(variable);
	end_statement("variable declaration");
	return variable;
}

// Entered after the colon, and after the line break if there was one. The first accessor name is
// read before the loop because the token behind it decides the form for the whole property; the
// loop then handles that name and at most one more.
VXScriptParser::VariableNode *VXScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent && !consume(Token::TK_INDENT, R"(Expected indented block for property after ":".)")) {
		complete_extents(p_variable);
		return nullptr;
	}
	if (!consume(Token::TK_IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}
	IdentifierNode *property = parse_identifier();

	// "=" after the accessor name means it points to a function declared elsewhere; anything else
	// means the code follows inline. It is only peeked at, because the accessor functions consume
	// it.
	if (check(Token::TK_EQUAL)) {
		p_variable->property = VariableNode::PROP_SETGET;
	} else {
		p_variable->property = VariableNode::PROP_INLINE;
		if (!p_need_indent) {
			push_error("Property with inline code must go to an indented block.");
		}
	}

	bool getter_used = false;
	bool setter_used = false;
	// At most two accessors; a third name is consumed and left unused.
	for (int accessor_count = 0; accessor_count < 2; accessor_count++) {
		const String name = property != nullptr ? String(property->name) : String();
		if (name == "set") {
			if (setter_used) {
				push_error("Properties can only have one setter.");
			} else {
				parse_property_setter(p_variable);
				setter_used = true;
			}
		} else if (name == "get") {
			if (getter_used) {
				push_error("Properties can only have one getter.");
			} else {
				parse_property_getter(p_variable);
				getter_used = true;
			}
		} else {
			push_error(R"(Expected "get" or "set" for property declaration.)");
		}

		// The comma belongs between the two accessors of the "=" form, so it is looked for after
		// the first one only. Without it the property is finished. Inline accessors are separated
		// by their own blocks and need none.
		if (accessor_count == 0 && p_variable->property == VariableNode::PROP_SETGET) {
			if (!match(Token::TK_COMMA)) {
				break;
			}
			// A line break after the comma is consumed either way, so parsing can go on, but it is
			// legal only inside an indented block.
			if (match(Token::TK_NEWLINE) && !p_need_indent) {
				push_error(R"(Inline setter/getter setting cannot span across multiple lines (use "\\" if needed).)");
			}
		}
		if (!match(Token::TK_IDENTIFIER)) {
			break;
		}
		property = parse_identifier();
	}
	complete_extents(p_variable);
	// Inline accessors end with their own suites, so just the "=" form still has a statement to
	// end. This must come before the dedent test, because the line's end precedes the dedent.
	if (p_variable->property == VariableNode::PROP_SETGET) {
		end_statement("property declaration");
	}
	if (p_need_indent && !match(Token::TK_DEDENT)) {
		push_error("Expected end of indented block for property.");
	}
	return p_variable;
}

// With "get = name" only the name is kept, in getter_pointer, and nothing checks here that such a
// function exists. Otherwise a full function node is built and stored in getter. The property
// form, set before the call, selects between the two.
void VXScriptParser::parse_property_getter(VariableNode *p_variable) {
	if (p_variable->property == VariableNode::PROP_SETGET) {
		consume(Token::TK_EQUAL, R"(Expected "=" after "get")");
		if (consume(Token::TK_IDENTIFIER, R"(Expected getter function name after "=".)")) {
			p_variable->getter_pointer = parse_identifier();
		}
		return;
	}
	FunctionNode *function = alloc_node<FunctionNode>();
	// The parentheses are optional, so "get:" and "get():" mean the same.
	if (match(Token::TK_PARENTHESIS_OPEN)) {
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
		consume(Token::TK_COLON, R"*(Expected ":" after "get()".)*");
	} else {
		consume(Token::TK_COLON, R"*(Expected ":" or "(" after "get".)*");
	}
	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	// The name is built rather than read from the script: a variable called hp gets "@hp_getter".
	// The static flag is copied from the variable so that the accessor runs in the same context as
	// its data.
	identifier->name = StringName("@" + String(p_variable->identifier->name) + "_getter");
	function->identifier = identifier;
	function->is_static = p_variable->is_static;

	// Set before the body is parsed so that code inside the getter sees it as the enclosing
	// function, and restored after it.
	FunctionNode *previous_function = current_function;
	current_function = function;
	SuiteNode *body = alloc_node<SuiteNode>();
	function->body = parse_suite("getter declaration", body);
	p_variable->getter = function;
	current_function = previous_function;
	complete_extents(function);
}

// Mirrors the getter, with one difference in the inline form: the parameter in parentheses is
// required, because it names the incoming value.
void VXScriptParser::parse_property_setter(VariableNode *p_variable) {
	if (p_variable->property == VariableNode::PROP_SETGET) {
		consume(Token::TK_EQUAL, R"(Expected "=" after "set")");
		if (consume(Token::TK_IDENTIFIER, R"(Expected setter function name after "=".)")) {
			p_variable->setter_pointer = parse_identifier();
		}
		return;
	}
	FunctionNode *function = alloc_node<FunctionNode>();
	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = StringName("@" + String(p_variable->identifier->name) + "_setter");
	function->identifier = identifier;
	function->is_static = p_variable->is_static;

	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "set".)");
	ParameterNode *parameter = alloc_node<ParameterNode>();
	if (consume(Token::TK_IDENTIFIER, R"(Expected parameter name after "(".)")) {
		// The parameter node was allocated before its name was consumed, so its extents are moved
		// to the name token.
		reset_extents(parameter, previous);
		p_variable->setter_parameter = parse_identifier();
		// The variable and the parameter share one identifier node, so a change to it shows in
		// both.
		parameter->identifier = p_variable->setter_parameter;
		if (parameter->identifier != nullptr) {
			// A setter has exactly one parameter, so its index is fixed at 0.
			function->parameters_indices[parameter->identifier->name] = 0;
			function->parameters.push_back(parameter);
		}
	}
	complete_extents(parameter);
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
	consume(Token::TK_COLON, R"*(Expected ":" after ")".)*");

	FunctionNode *previous_function = current_function;
	current_function = function;
	// The body depends on the parameter as a local, so it is read only when one was named;
	// otherwise the variable's setter is left unset. The local is added before parse_suite so that
	// the body can refer to it.
	if (p_variable->setter_parameter != nullptr) {
		SuiteNode *body = alloc_node<SuiteNode>();
		body->add_local(parameter, function);
		function->body = parse_suite("setter declaration", body);
		p_variable->setter = function;
	}
	current_function = previous_function;
	complete_extents(function);
}

// A constant must have a value: a missing "=" or a missing expression gives null, never a node
// without an initializer. Whether the expression is really constant is not checked here.
VXScriptParser::ConstantNode *VXScriptParser::parse_constant(bool p_is_static) {
	(void)p_is_static;
	ConstantNode *constant = alloc_node<ConstantNode>();
	if (!consume(Token::TK_IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->identifier = parse_identifier();
	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			constant->infer_datatype = true;
		} else {
			constant->datatype_specifier = parse_type();
		}
	}
	if (!consume(Token::TK_EQUAL, "Expected initializer after constant name.")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->initializer = parse_expression(false);
	if (constant->initializer == nullptr) {
		push_error("Expected initializer expression for constant.");
		complete_extents(constant);
		return nullptr;
	}
	complete_extents(constant);
	end_statement("constant declaration");
	return constant;
}

// A named enum keeps its values to itself, while an unnamed one also adds each value to the
// current class as a member. That is why only unnamed enums are checked against existing members.
VXScriptParser::EnumNode *VXScriptParser::parse_enum(bool p_is_static) {
	(void)p_is_static;
	EnumNode *enum_node = alloc_node<EnumNode>();
	bool named = false;
	if (match(Token::TK_IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}
	push_multiline(true);
	consume(Token::TK_BRACE_OPEN, vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));

	HashMap<StringName, int> seen_keys;
	do {
		if (check(Token::TK_BRACE_CLOSE)) {
			break; // An empty body or a trailing comma.
		}
		if (!consume(Token::TK_IDENTIFIER, "Expected identifier for enum key.")) {
			// Jumps to the loop condition, so reading resumes if a comma follows and otherwise
			// goes on to the closing brace.
			continue;
		}
		EnumNode::Value item;
		item.identifier = parse_identifier();
		if (item.identifier == nullptr) {
			continue;
		}
		item.parent_enum = enum_node;
		// The position comes from the previous token, which is still the key at this point; once a
		// custom value has been parsed it would be a token of that expression.
		item.line = previous.start_line;
		item.leftmost_column = previous.leftmost_column;
		item.rightmost_column = previous.rightmost_column;

		const StringName name = item.identifier->name;
		// Tested before class members because a key repeated in an unnamed enum is already a
		// member by then, and this message is more useful: it gives the line of the earlier key.
		if (seen_keys.has(name)) {
			push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", name, seen_keys[name]), item.identifier);
		} else if (!named && current_class->has_member(name)) {
			push_error(vformat(R"(Name "%s" is already used as a class %s.)", name, current_class->get_member(name).get_type_name()));
		}
		seen_keys[name] = item.line;

		if (match(Token::TK_EQUAL)) {
			item.custom_value = parse_expression(false);
			if (item.custom_value == nullptr) {
				push_error(R"(Expected expression value after "=".)");
			}
		}
		// The size before the push is the value's position, starting at 0. The item must be
		// complete by now, as it is stored in the enum and then handed to the class.
		item.index = enum_node->values.size();
		enum_node->values.push_back(item);
		if (!named) {
			current_class->add_member(item);
		}
	} while (match(Token::TK_COMMA));

	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");
	return enum_node;
}

// Reads "void", a name with element types in brackets, or a dotted name. Returns null when no type
// name is found, without a message of its own unless the token was a misplaced "void".
VXScriptParser::TypeNode *VXScriptParser::parse_type(bool p_allow_void) {
	TypeNode *type = alloc_node<TypeNode>();
	if (!match(Token::TK_IDENTIFIER)) {
		if (match(Token::TK_VOID)) {
			if (p_allow_void) {
				// An allowed "void" is a node with an empty type_chain, which sets it apart from
				// null, the sign of failure.
				complete_extents(type);
				return type;
			}
			push_error(R"("void" is only allowed for a function return type.)");
		}
		complete_extents(type);
		return nullptr;
	}
	type->type_chain.push_back(parse_identifier());

	if (match(Token::TK_BRACKET_OPEN)) {
		// The recursion for element types goes through here, so the nesting count bounds it. A
		// refused entry returns without leaving; after a successful one, both exits below call
		// leave_nesting to keep the count balanced.
		if (!enter_nesting()) {
			complete_extents(type);
			return nullptr;
		}
		bool first = true;
		do {
			TypeNode *element = parse_type();
			if (element == nullptr) {
				push_error(vformat(R"(Expected type for collection after "%s".)", first ? "[" : ","));
				complete_extents(type);
				consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
				leave_nesting();
				return nullptr;
			}
			// "Array[Array[int]]" is reported here. The inner type has been read in full by then,
			// so parsing goes on with the next comma or bracket, and the element is left out of
			// container_types.
			if (!element->container_types.is_empty()) {
				push_error("Nested typed collections are not supported.");
			} else {
				type->container_types.push_back(element);
			}
			first = false;
		} while (match(Token::TK_COMMA));
		consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		complete_extents(type);
		leave_nesting();
		return type;
	}

	// Reached only without brackets, so a type has either a dotted chain or element types, not
	// both. "A.B.C" gives a chain of three names, outermost first; a missing name after a dot is
	// reported and adds nothing to the chain.
	while (match(Token::TK_PERIOD)) {
		if (match(Token::TK_IDENTIFIER)) {
			type->type_chain.push_back(parse_identifier());
		} else {
			push_error(R"(Expected inner type name after ".".)");
		}
	}
	complete_extents(type);
	return type;
}
