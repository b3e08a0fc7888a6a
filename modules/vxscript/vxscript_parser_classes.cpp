// The script and its classes: the script's head (script annotations, "class_name",
// "extends"), class bodies, inner classes and the one step that makes a declaration a
// member of its class.
//
// Annotations wait on `annotation_stack` until the next member takes the ones that fit its
// kind; standalone annotations act where they stand (export groups become members, the
// warning-region marks apply at once). A member whose name the class already has is
// reported and left out of the class, its node staying in the arena.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

using Token = VXScriptTokenizer::Token;

// Hands the waiting annotations to the script's class in source order, once a script annotation,
// "class_name", "extends" or the end of the file shows whose they are. No kind test is needed:
// before the body starts, only annotations with TARGET_CLASS wait here.
void VXScriptParser::move_annotations_to_head() {
	for (List<AnnotationNode *>::Element *E = annotation_stack.front(); E; E = E->next()) {
		head->annotations.push_back(E->get());
	}
	annotation_stack.clear();
}

// Must be called straight after parse_annotation, which takes the line break if there is one;
// anything else in previous means more followed on the line. The warning marks can do with a null
// target because their handler reads none.
void VXScriptParser::handle_standalone_annotation(AnnotationNode *p_annotation, bool p_at_class_level) {
	if (previous.type != Token::TK_NEWLINE) {
		push_error("Expected newline after a standalone annotation.");
	}
	const String name = p_annotation->name;
	if (p_at_class_level && (name == "@export_category" || name == "@export_group" || name == "@export_subgroup")) {
		current_class->add_member_group(p_annotation);
	} else if (name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
		p_annotation->apply(this, nullptr, nullptr);
	} else {
		push_error("Unexpected standalone annotation.");
	}
}

// Leading annotations and strings come first, then "class_name" and "extends", then the body. A
// member annotation or export group starts the body early, so an "extends" after it reaches the
// default case of parse_class_body and is reported as unexpected.
void VXScriptParser::parse_program() {
	head = alloc_node<ClassNode>();
	head->start_line = 1;
	head->end_line = 1;
	head->qualified_name = canonical_script_path(script_path);
	current_class = head;

	bool can_have_class_or_extends = true;
	bool body_started = false;
	if (!check(Token::TK_EOF)) {
		while (!is_at_end() && !body_started) {
			if (match(Token::TK_ANNOTATION)) {
				AnnotationNode *annotation = parse_annotation(TARGET_SCRIPT | TARGET_CLASS_LEVEL | TARGET_STANDALONE);
				if (annotation == nullptr) {
					continue;
				}
				const uint32_t targets = annotation->info->target_kind;
				// Tested first because "@warning_ignore" carries TARGET_CLASS among other kinds:
				// it waits, and goes to the head or to the first member depending on what follows.
				if (targets & TARGET_CLASS) {
					annotation_stack.push_back(annotation);
				} else if (targets & TARGET_SCRIPT) {
					move_annotations_to_head();
					// These two take effect at once: one handler needs only the parser, the other
					// only the head and a path already read from its literal. Others, such as
					// "@static_unload", are stored for a later apply.
					if (annotation->name == StringName("@tool") || annotation->name == StringName("@icon")) {
						annotation->apply(this, head, nullptr);
					} else {
						head->annotations.push_back(annotation);
					}
				} else if (targets & TARGET_STANDALONE) {
					handle_standalone_annotation(annotation, true);
					const String name = annotation->name;
					if (name == "@export_category" || name == "@export_group" || name == "@export_subgroup") {
						body_started = true;
					}
				} else {
					// An annotation of the first member: the body starts here.
					annotation_stack.push_back(annotation);
					body_started = true;
				}
			} else if (check(Token::TK_LITERAL) && current.literal.get_type() == Variant::STRING) {
				// A comment string.
				advance();
				if (!match(Token::TK_NEWLINE)) {
					push_error("Expected newline after comment string.");
				}
			} else {
				break;
			}
		}
	}

	while (can_have_class_or_extends && !body_started) {
		if (check(Token::TK_LITERAL) && current.literal.get_type() == Variant::STRING) {
			advance();
			if (!match(Token::TK_NEWLINE)) {
				push_error("Expected newline after comment string.");
			}
		} else if (check(Token::TK_CLASS_NAME) || check(Token::TK_EXTENDS)) {
			move_annotations_to_head();
			if (head->start_line == 1) {
				reset_extents(head, current);
			}
			const bool is_class_name = check(Token::TK_CLASS_NAME);
			advance();
			if (is_class_name) {
				if (head->identifier != nullptr) {
					push_error(R"("class_name" can only be used once.)");
				} else {
					parse_class_name();
				}
			} else if (head->extends_used) {
				push_error(R"("extends" can only be used once.)");
			} else {
				parse_extends();
				end_statement("superclass");
			}
		} else if (check(Token::TK_EOF)) {
			// Covers a script of annotations alone; left on the stack, they would be reported as
			// preceding no valid target.
			move_annotations_to_head();
			can_have_class_or_extends = false;
		} else {
			can_have_class_or_extends = false;
		}
		if (panic_mode) {
			synchronize();
		}
	}

	if (parse_body) {
		parse_class_body(true);
		head->end_line = current.end_line;
		head->end_column = current.end_column;
		head->leftmost_column = MIN(head->leftmost_column, current.leftmost_column);
		head->rightmost_column = MAX(head->rightmost_column, current.rightmost_column);
		complete_extents(head);
		if (!check(Token::TK_EOF)) {
			push_error("Expected end of file.");
		}
		clear_pending_annotations();
	} else {
		complete_extents(head);
	}
}

// Expects "class" to be consumed. While the body is read, current_class points to the new class,
// because members are added through it, and each return must put the outer class back. The unused
// parameter gives the signature that parse_class_member calls.
VXScriptParser::ClassNode *VXScriptParser::parse_class(bool p_is_static) {
	(void)p_is_static;
	ClassNode *n_class = alloc_node<ClassNode>();
	ClassNode *previous_class = current_class;
	current_class = n_class;
	n_class->outer = previous_class;

	if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
		n_class->identifier = parse_identifier();
		if (n_class->identifier != nullptr) {
			// With "class_name Foo" in the head, an inner Bar becomes "Foo::Bar" and a class Baz
			// inside it "Foo::Bar::Baz". An outer class whose name was missing has an empty one,
			// and the script path stands in.
			const String outer_name = previous_class->qualified_name.is_empty() ? canonical_script_path(script_path) : previous_class->qualified_name;
			n_class->qualified_name = outer_name + "::" + String(n_class->identifier->name);
		}
	}
	if (match(Token::TK_EXTENDS)) {
		parse_extends();
	}
	consume(Token::TK_COLON, R"(Expected ":" after class declaration.)");

	const bool multiline = match(Token::TK_NEWLINE);
	if (multiline && !consume(Token::TK_INDENT, "Expected indented block after class declaration.")) {
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}
	if (match(Token::TK_EXTENDS)) {
		if (n_class->extends_used) {
			push_error(R"(Cannot use "extends" more than once in the same class.)");
		}
		parse_extends();
		end_statement("superclass");
	}
	if (enter_nesting()) {
		parse_class_body(multiline);
		leave_nesting();
	}
	complete_extents(n_class);
	if (multiline) {
		consume(Token::TK_DEDENT, "Missing unindent at the end of the class body.");
	}
	current_class = previous_class;
	return n_class;
}

void VXScriptParser::parse_class_name() {
	if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
		current_class->identifier = parse_identifier();
		if (current_class->identifier != nullptr) {
			// Replaces the path set by parse_program. This happens before the body is read, so
			// inner classes build on the global name.
			current_class->qualified_name = String(current_class->identifier->name);
		}
	}
	if (match(Token::TK_EXTENDS)) {
		parse_extends();
		end_statement("superclass");
	} else {
		end_statement("class_name statement");
	}
}

void VXScriptParser::parse_extends() {
	current_class->extends_used = true;
	if (match(Token::TK_LITERAL)) {
		if (previous.literal.get_type() != Variant::STRING) {
			push_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)", Variant::get_type_name(previous.literal.get_type())));
		}
		current_class->extends_path = String(previous.literal);
		if (!match(Token::TK_PERIOD)) {
			return;
		}
	}
	if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after "extends".)")) {
		return;
	}
	current_class->extends.push_back(parse_identifier());
	while (match(Token::TK_PERIOD)) {
		if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after ".".)")) {
			return;
		}
		current_class->extends.push_back(parse_identifier());
	}
}

// Expects the member's keyword in current. All kinds of member share one set of names: after a
// variable hp, a function hp is reported and the variable stays. Annotations are stored on the
// node, not applied here.
template <typename T>
void VXScriptParser::parse_class_member(T *(VXScriptParser::*p_parse_function)(bool), AnnotationTarget p_target, const String &p_member_kind, bool p_is_static) {
	advance();

	List<AnnotationNode *> taken;
	// The stack must be empty before the member is parsed: an inner class uses the same stack, and
	// its first member would meet annotations meant for the class. Taking from the back and adding
	// at the front keeps source order.
	while (!annotation_stack.is_empty()) {
		AnnotationNode *last = annotation_stack.back()->get();
		if (last->info->target_kind & p_target) {
			taken.push_front(last);
			annotation_stack.pop_back();
		} else {
			// The call below empties the stack and so ends the walk; annotations already taken
			// stay. With "@rpc" and then "@onready" before a variable, "@onready" is taken and
			// "@rpc" reported.
			push_error(vformat(R"(Annotation "%s" cannot be applied to a %s.)", last->name, p_member_kind));
			clear_pending_annotations();
		}
	}

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}
	for (List<AnnotationNode *>::Element *E = taken.front(); E; E = E->next()) {
		member->annotations.push_back(E->get());
	}
	if (member->identifier == nullptr) {
		return;
	}
	const StringName name = member->identifier->name;
	if (String(name).is_empty()) {
		current_class->add_member(member);
		return;
	}
	if (current_class->member_indices.has(name)) {
		const ClassNode::Member existing = current_class->get_member(name);
		push_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", p_member_kind.capitalize(), name, existing.get_type_name()), member->identifier);
		return;
	}
	current_class->add_member(member);
}

// Each round reads one declaration, annotation or modifier; a body on the class's own line gets a
// single round.
void VXScriptParser::parse_class_body(bool p_is_multiline) {
	bool class_end = false;
	bool next_is_static = false;
	while (!class_end && !is_at_end()) {
		const Token token = current;
		switch (token.type) {
			case Token::TK_VAR:
				parse_class_member(static_cast<VariableNode *(VXScriptParser::*)(bool)>(&VXScriptParser::parse_variable), TARGET_VARIABLE, "variable", next_is_static);
				if (next_is_static) {
					current_class->has_static_data = true;
				}
				break;
			case Token::TK_CONST:
				parse_class_member(&VXScriptParser::parse_constant, TARGET_CONSTANT, "constant");
				break;
			case Token::TK_SIGNAL:
				parse_class_member(&VXScriptParser::parse_signal, TARGET_SIGNAL, "signal");
				break;
			case Token::TK_FUNC:
				parse_class_member(&VXScriptParser::parse_function, TARGET_FUNCTION, "function", next_is_static);
				break;
			case Token::TK_CLASS:
				parse_class_member(&VXScriptParser::parse_class, TARGET_CLASS, "class");
				break;
			case Token::TK_ENUM:
				// A zero mask matches no annotation, so whatever waits before an enum is reported.
				parse_class_member(&VXScriptParser::parse_enum, AnnotationTarget(0), "enum");
				break;
			case Token::TK_STATIC:
				advance();
				next_is_static = true;
				if (!check(Token::TK_FUNC) && !check(Token::TK_VAR)) {
					push_error(R"(Expected "func" or "var" after "static".)");
				}
				break;
			case Token::TK_ANNOTATION: {
				advance();
				AnnotationNode *annotation = parse_annotation(TARGET_CLASS_LEVEL | TARGET_STANDALONE);
				if (annotation == nullptr) {
					break;
				}
				if (annotation->info->target_kind & TARGET_STANDALONE) {
					handle_standalone_annotation(annotation, true);
				} else {
					annotation_stack.push_back(annotation);
				}
				break;
			}
			case Token::TK_PASS:
				advance();
				end_statement(R"("pass")");
				break;
			case Token::TK_DEDENT:
				// The dedent is not consumed here; parse_class expects to find it.
				class_end = true;
				break;
			case Token::TK_LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					// A comment string.
					advance();
					if (!match(Token::TK_NEWLINE)) {
						push_error("Expected newline after comment string.");
					}
					break;
				}
				[[fallthrough]];
			default:
				// Consuming the token keeps the loop moving and puts it in previous for the
				// message.
				advance();
				push_error(vformat("Unexpected %s in class body.", debug_name(previous)));
				break;
		}
		// The static flag must outlive the round that read "static", and no other. The copy in
		// token is compared because current has moved on by now.
		if (token.type != Token::TK_STATIC) {
			next_is_static = false;
		}
		if (panic_mode) {
			synchronize();
		}
		if (!p_is_multiline) {
			class_end = true;
		}
	}
}
