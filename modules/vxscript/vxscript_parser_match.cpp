// The "match" statement: branches, guards and the structural rules of patterns.
//
// A branch holds one or more patterns; "var name" binds, "_" matches everything, ".." stands
// for the rest of an array or dictionary pattern. Binds nested anywhere in a pattern are
// collected in its top-level pattern and declared as locals of the branch's block and of its
// guard, so a bind that shadows a visible local is caught here. Types and values of the
// patterns are left to the analyzer.

#include "modules/vxscript/vxscript_parser.h"

#include "core/variant/vformat.h"

using Token = VXScriptTokenizer::Token;

// Parses the indented body into branches, one parse_match_branch() call each, and works out
// whether the whole statement is certain to return. Syntax errors are reported through
// push_error() or consume() and parsing goes on where it can. A node is returned on each path,
// even when the indented block is absent.
VXScriptParser::MatchNode *VXScriptParser::parse_match() {
	MatchNode *match_node = alloc_node<MatchNode>();
	match_node->test = parse_expression(false);
	if (match_node->test == nullptr) {
		push_error(R"(Expected expression to test after "match".)");
	}
	consume(Token::TK_COLON, R"(Expected ":" after "match" expression.)");
	consume(Token::TK_NEWLINE, R"(Expected a newline after "match" statement.)");
	if (!consume(Token::TK_INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(match_node);
		return match_node;
	}

	bool all_have_return = true;
	bool have_wildcard = false;
	// Annotations wait here until the next branch is parsed, since they are written on the lines
	// before it.
	List<AnnotationNode *> match_branch_annotation_stack;
	while (!check(Token::TK_DEDENT) && !is_at_end()) {
		if (match(Token::TK_PASS)) {
			consume(Token::TK_NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}
		if (match(Token::TK_ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(TARGET_STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name == StringName("@warning_ignore")) {
				match_branch_annotation_stack.push_back(annotation);
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
			}
			continue;
		}
		MatchBranchNode *branch = parse_match_branch();
		if (branch == nullptr) {
			// Skips a token so that the loop makes progress; otherwise a branch that fails without
			// consuming anything would be tried again forever.
			advance();
			continue;
		}
		for (List<AnnotationNode *>::Element *E = match_branch_annotation_stack.front(); E; E = E->next()) {
			branch->annotations.push_back(E->get());
		}
		// Emptied so that the same annotations are not attached to the following branch as well.
		match_branch_annotation_stack.clear();
		have_wildcard = have_wildcard || branch->has_wildcard;
		all_have_return = all_have_return && branch->block->has_return;
		match_node->branches.push_back(branch);
	}
	complete_extents(match_node);
	consume(Token::TK_DEDENT, R"(Expected an indented block after "match" statement.)");

	// The enclosing suite returns only if no value can slip past the branches. With "1: return a"
	// and "_: return b" both flags are true. Without the "_" branch a value such as 2 would fall
	// through, so returns in all branches are not enough. An empty body leaves all_have_return
	// true, but have_wildcard is still false.
	if (all_have_return && have_wildcard && current_suite != nullptr) {
		current_suite->has_return = true;
	}
	// Anything left over was followed by no branch, so it is reported instead of being dropped
	// silently.
	for (List<AnnotationNode *>::Element *E = match_branch_annotation_stack.front(); E; E = E->next()) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", E->get()->name), E->get());
	}
	return match_node;
}

// Turns the names collected in a top-level pattern into locals of the given suite. It runs once
// for the guard and once for the block, because these are separate suites and neither sees the
// locals of the other.
void VXScriptParser::declare_binds(SuiteNode *p_suite, PatternNode *p_pattern) {
	for (const auto &E : p_pattern->binds) {
		p_suite->add_local(SuiteNode::Local(SuiteNode::Local::PATTERN_BIND, E.value, E.key, current_function));
	}
}

// Parses the comma-separated patterns, then the optional "when" guard, then the block. The order
// matters: the binds must be known before the guard and the block that use them are parsed.
// Returns null only when the colon is missing, and parse_match() then discards the branch.
VXScriptParser::MatchBranchNode *VXScriptParser::parse_match_branch() {
	MatchBranchNode *branch = alloc_node<MatchBranchNode>();
	reset_extents(branch, current);

	bool has_bind = false;
	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			// In a do-while loop this jumps to the comma test, so the patterns after a failed one
			// are still parsed.
			continue;
		}
		if (!pattern->binds.is_empty()) {
			has_bind = true;
		}
		// With alternatives such as "1, var x" the name would have no value when 1 matched.
		// has_bind stays set across iterations, so "var x, 1" is caught too.
		if (!branch->patterns.is_empty() && has_bind) {
			push_error("Cannot use a variable bind with multiple patterns.");
		}
		if (pattern->pattern_type == PatternNode::PT_REST) {
			push_error("Rest pattern can only be used inside array and dictionary patterns.");
		} else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		}
		branch->patterns.push_back(pattern);
	} while (match(Token::TK_COMMA));

	if (branch->patterns.is_empty()) {
		push_error(R"(No pattern found for "match" branch.)");
	}

	bool has_guard = false;
	if (match(Token::TK_WHEN)) {
		has_guard = true;
		branch->guard_body = alloc_node<SuiteNode>();
		if (!branch->patterns.is_empty()) {
			// Only the first pattern is needed, as binds combined with several patterns have
			// already been reported as an error.
			declare_binds(branch->guard_body, branch->patterns[0]);
		}
		SuiteNode *parent_block = current_suite;
		branch->guard_body->parent_block = parent_block;
		// The guard is parsed with its own suite as the current one, so that names in it can
		// resolve to the binds. The previous suite has to be put back before the block is parsed.
		current_suite = branch->guard_body;
		ExpressionNode *guard = parse_expression(false);
		if (guard == nullptr) {
			push_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			branch->guard_body->statements.push_back(guard);
		}
		current_suite = parent_block;
		complete_extents(branch->guard_body);
		// A guarded branch can fail to match anything.
		branch->has_wildcard = false;
	}

	if (!consume(Token::TK_COLON, vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"))) {
		complete_extents(branch);
		return nullptr;
	}

	SuiteNode *suite = alloc_node<SuiteNode>();
	if (!branch->patterns.is_empty()) {
		declare_binds(suite, branch->patterns[0]);
	}
	branch->block = parse_suite("match pattern block", suite);
	complete_extents(branch);
	return branch;
}

// Parses one pattern and calls itself for array elements and dictionary values. p_root_pattern is
// null for a top-level pattern, which then acts as its own root; nested calls pass the root on, so
// in "[var a, [var b]]" both names end up in the outermost binds. Once enter_nesting() has
// succeeded, every return must be preceded by leave_nesting().
VXScriptParser::PatternNode *VXScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	PatternNode *pattern = alloc_node<PatternNode>();
	reset_extents(pattern, current);
	if (!enter_nesting()) {
		complete_extents(pattern);
		return nullptr;
	}
	PatternNode *root = p_root_pattern != nullptr ? p_root_pattern : pattern;

	switch (current.type) {
		case Token::TK_VAR: {
			advance();
			if (!consume(Token::TK_IDENTIFIER, R"(Expected bind name after "var".)")) {
				complete_extents(pattern);
				leave_nesting();
				return nullptr;
			}
			pattern->pattern_type = PatternNode::PT_BIND;
			pattern->bind = parse_identifier();
			if (pattern->bind == nullptr) {
				complete_extents(pattern);
				leave_nesting();
				return nullptr;
			}
			const StringName &name = pattern->bind->name;
			if (root->binds.has(name)) {
				push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", name));
				complete_extents(pattern);
				leave_nesting();
				return nullptr;
			}
			// The suites for the guard and the block do not exist yet, so current_suite is still
			// the one that contains the "match" statement.
			if (current_suite != nullptr && current_suite->has_local(name)) {
				push_error(vformat(R"(There's already a %s named "%s" in this scope.)", current_suite->get_local(name).get_name(), name));
				complete_extents(pattern);
				leave_nesting();
				return nullptr;
			}
			root->binds[name] = pattern->bind;
			break;
		}
		case Token::TK_BRACKET_OPEN: {
			// Set before advance() so that a line break right after the bracket is already
			// ignored. It must be paired with pop_multiline() below.
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_ARRAY;
			do {
				// Accepts both an empty "[]" and a trailing comma, as in "[1, ]".
				if (check(Token::TK_BRACKET_CLOSE) || is_at_end()) {
					break;
				}
				PatternNode *sub_pattern = parse_match_pattern(root);
				if (sub_pattern == nullptr) {
					continue;
				}
				// Tested before the flag is set, so "[1, ..]" passes while "[.., 1]" reports an
				// error at the 1.
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern array.)");
				} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
					pattern->rest_used = true;
				}
				pattern->array.push_back(sub_pattern);
			} while (match(Token::TK_COMMA));
			consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
			pop_multiline();
			break;
		}
		case Token::TK_BRACE_OPEN: {
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_DICTIONARY;
			do {
				if (check(Token::TK_BRACE_CLOSE) || is_at_end()) {
					break;
				}
				// Handled ahead of the key, because ".." is not an expression. It is stored as a
				// pair that has a value pattern but no key.
				if (match(Token::TK_PERIOD_PERIOD)) {
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode *sub_pattern = alloc_node<PatternNode>();
						complete_extents(sub_pattern);
						sub_pattern->pattern_type = PatternNode::PT_REST;
						PatternNode::Pair rest;
						rest.value_pattern = sub_pattern;
						pattern->dictionary.push_back(rest);
						pattern->rest_used = true;
					}
					continue;
				}
				ExpressionNode *key = parse_expression(false);
				if (key == nullptr) {
					push_error("Expected expression as key for dictionary pattern.");
				}
				if (match(Token::TK_COLON)) {
					PatternNode *sub_pattern = parse_match_pattern(root);
					if (sub_pattern == nullptr) {
						continue;
					}
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
						push_error(R"(The ".." pattern cannot be used as a value.)");
					} else {
						PatternNode::Pair pair;
						pair.key = key;
						pair.value_pattern = sub_pattern;
						pattern->dictionary.push_back(pair);
					}
				} else if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
				} else {
					// A key without a colon, as in {"a"}, is stored with no value pattern.
					PatternNode::Pair pair;
					pair.key = key;
					pattern->dictionary.push_back(pair);
				}
			} while (match(Token::TK_COMMA));
			consume(Token::TK_BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
			pop_multiline();
			break;
		}
		case Token::TK_PERIOD_PERIOD:
			advance();
			pattern->pattern_type = PatternNode::PT_REST;
			break;
		case Token::TK_UNDERSCORE:
			advance();
			pattern->pattern_type = PatternNode::PT_WILDCARD;
			break;
		default: {
			ExpressionNode *expression = parse_expression(false);
			if (expression == nullptr) {
				push_error("Expected expression for match pattern.");
				complete_extents(pattern);
				leave_nesting();
				return nullptr;
			}
			// Literals get their own pattern type; any other expression, such as a named constant,
			// is kept whole for later stages.
			if (expression->type == Node::LITERAL) {
				pattern->pattern_type = PatternNode::PT_LITERAL;
				pattern->literal = static_cast<LiteralNode *>(expression);
			} else {
				pattern->pattern_type = PatternNode::PT_EXPRESSION;
				pattern->expression = expression;
			}
			break;
		}
	}
	complete_extents(pattern);
	leave_nesting();
	return pattern;
}
