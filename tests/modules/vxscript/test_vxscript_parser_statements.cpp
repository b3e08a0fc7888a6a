// Tests of the parser's statements and blocks: the statement forms, one-line and indented
// blocks, locals and shadowing, the has-return, has-continue and in-loop flags, "match" with
// its patterns, and recovery after statement errors.

#include "modules/vxscript/vxscript_parser.h"

#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Prints the body of the script's first function, without the class and function around it, so the
// expected texts begin at the brace. As with the errors, the text is taken while the local parser
// still exists.
std::string body_text(const char *p_source, std::vector<std::string> *r_errors = nullptr) {
	VXScriptParser parser;
	parser.parse(p_source, "res://t.vx", false);
	if (r_errors != nullptr) {
		*r_errors = parser_errors(parser);
	}
	return vxscript_parser_test::print_node(first_function_body(parser));
}

// Gives a node from the parser's tree, so the callers keep their parser in scope while they use
// it. The index is not checked, and the callers cast the result by what their source has at that
// position.
const VXScriptParser::Node *body_statement(const VXScriptParser &p_parser, int p_index) {
	return first_function_body(p_parser)->statements[p_index];
}

} // namespace

TEST(VXScriptParserStatements, StatementFormsBuildTheirTrees) {
	// An "elif" has no form of its own: it prints as an "if" nested in the else block. One-line
	// and indented blocks give the same tree, and in "if a: pass; pass" both statements belong to
	// the block. In a "match", "|" separates branches and "," the patterns of one branch; "expr"
	// marks a pattern that is a general expression, and even a lone name such as CONST_A is one.
	const ParserSourceCase cases[] = {
		{ "func f():\n\tpass\n\tbreakpoint\n\treturn\n", "{ pass; breakpoint; return }" },
		{ "func f():\n\tvar a: int = 1\n\tvar b := 2\n\tconst C = 3\n", "{ var a: int = 1; var b := 2; const C = 3 }" },
		{ "func f():\n\tif a: pass\n\telif b:\n\t\treturn 1\n\telse: return 2\n", "{ if a { pass } else { if b { return 1 } else { return 2 } } }" },
		{ "func f():\n\twhile x < 3:\n\t\tx += 1\n", "{ while (x < 3) { x += 1 } }" },
		{ "func f():\n\tfor i: int in range(3): print(i)\n", "{ for i: int in range(3) { print(i) } }" },
		{ "func f():\n\tassert(a, \"m\",)\n\tassert(\n\t\tb)\n", "{ assert(a, \"m\"); assert(b) }" },
		{ "func f():\n\tif a: pass; pass\n", "{ if a { pass; pass } }" },
		{ "func f(): return 1\n", "{ return 1 }" },
		{ "func f():\n\tmatch x:\n\t\t1, 2: pass\n\t\tvar y when y > 0: return y\n\t\t[1, ..]: pass\n\t\t{\"k\": var v, \"j\", ..}: pass\n\t\t_: pass\n",
				"{ match x { 1, 2 { pass } | var y when (y > 0) { return y } | [1, ..] { pass } | {\"k\": var v, \"j\", ..} { pass } | _ { pass } } }" },
		{ "func f():\n\tmatch x:\n\t\tCONST_A, a.b + 1: pass\n", "{ match x { expr CONST_A, expr (a.b + 1) { pass } } }" },
	};
	for (const ParserSourceCase &test_case : cases) {
		std::vector<std::string> errors;
		EXPECT_EQ(body_text(test_case.source, &errors), test_case.tree) << test_case.source;
		EXPECT_TRUE(errors.empty()) << test_case.source << ": " << (errors.empty() ? "" : errors[0]);
	}
}

TEST(VXScriptParserStatements, IdentifiersAreBoundToTheLocalsTheyName) {
	VXScriptParser parser;
	// Body statements by index: 0 is v, 1 is c, 2 is the loop, 3 is the lambda's variable and 4 is
	// the return. The casts below depend on this order.
	ASSERT_EQ(parser.parse("func f(p):\n\tvar v = p\n\tconst c = 1\n\tfor i in v:\n\t\tprint(i, c)\n\tvar l = func(): return v\n\treturn member\n", "res://t.vx", false), OK);
	typedef VXScriptParser::IdentifierNode Id;
	auto var_v = static_cast<const VXScriptParser::VariableNode *>(body_statement(parser, 0));
	auto p = static_cast<const Id *>(var_v->initializer);
	EXPECT_EQ(p->source, Id::SOURCE_FUNCTION_PARAMETER);
	auto for_node = static_cast<const VXScriptParser::ForNode *>(body_statement(parser, 2));
	auto print_call = static_cast<const VXScriptParser::CallNode *>(for_node->loop->statements[0]);
	// The two arguments of print() come from different scopes: i is declared by the loop and c by
	// the body around it, so the lookup has to go outward from the loop's block.
	EXPECT_EQ(static_cast<const Id *>(print_call->arguments[0])->source, Id::SOURCE_LOCAL_ITERATOR);
	EXPECT_EQ(static_cast<const Id *>(print_call->arguments[1])->source, Id::SOURCE_LOCAL_CONSTANT);
	EXPECT_TRUE(for_node->loop->is_in_loop);
	// A lambda's body sees the locals around it, declared by the outer function.
	auto lambda = static_cast<const VXScriptParser::LambdaNode *>(static_cast<const VXScriptParser::VariableNode *>(body_statement(parser, 3))->initializer);
	auto captured = static_cast<const Id *>(static_cast<const VXScriptParser::ReturnNode *>(lambda->function->body->statements[0])->return_value);
	EXPECT_EQ(captured->source, Id::SOURCE_LOCAL_VARIABLE);
	// The use points to the very node that declared the variable, not to a copy of it.
	EXPECT_EQ(captured->variable_source, var_v);
	// This is the function that declares v, not the lambda that reads it. The difference between
	// the two is what shows the name as captured.
	EXPECT_EQ(captured->source_function, parser.head->members[0].function);
	// The two uses are the loop's list and the return inside the lambda. The declaration itself is
	// not counted.
	EXPECT_EQ(var_v->usages, 2);
	auto member = static_cast<const Id *>(static_cast<const VXScriptParser::ReturnNode *>(body_statement(parser, 4))->return_value);
	// No local has this name. That is not an error for the parser, which leaves the source
	// undefined.
	EXPECT_EQ(member->source, Id::SOURCE_UNDEFINED);
}

TEST(VXScriptParserStatements, BlockFlagsFollowEveryPath) {
	struct FlagCase {
		const char *body;
		bool has_return;
		bool has_continue;
	};
	// A block has a return only if every path through it returns. An "if" needs an "else" for
	// that, and a chain with "elif" needs a final "else". A "match" needs a branch that takes any
	// value: "var y" does, but "_ when c" does not, because its guard can fail and let the value
	// fall through.
	const FlagCase cases[] = {
		{ "\tif a:\n\t\treturn 1\n\telse:\n\t\treturn 2\n", true, false },
		{ "\tif a:\n\t\treturn 1\n", false, false },
		{ "\tif a:\n\t\treturn 1\n\telif b:\n\t\treturn 2\n", false, false },
		{ "\tif a:\n\t\treturn 1\n\telif b:\n\t\treturn 2\n\telse:\n\t\treturn 3\n", true, false },
		{ "\tmatch x:\n\t\t1: return 1\n\t\tvar y: return 2\n", true, false },
		{ "\tmatch x:\n\t\t1: return 1\n\t\t_ when c: return 2\n", false, false },
		{ "\tmatch x:\n\t\t1: return 1\n", false, false },
	};
	for (const FlagCase &test_case : cases) {
		VXScriptParser parser;
		// The bodies bring their own tabs, so just the function header is added.
		parser.parse(String("func f():\n") + test_case.body, "res://t.vx", false);
		// Flags taken from a broken parse would mean little, so the sources must be free of
		// errors.
		EXPECT_TRUE(parser.errors.is_empty()) << test_case.body;
		const VXScriptParser::SuiteNode *body = first_function_body(parser);
		EXPECT_EQ(body->has_return, test_case.has_return) << test_case.body;
		// This is false in all of these rows; the loop below covers the other value.
		EXPECT_EQ(body->has_continue, test_case.has_continue) << test_case.body;
	}

	VXScriptParser loops;
	// The "continue" sits in one branch of an "if", and the lambda is declared inside the loop, so
	// one source shows both what passes between nested blocks and what stops at a function.
	ASSERT_EQ(loops.parse("func f():\n\twhile a:\n\t\tif b:\n\t\t\tcontinue\n\t\telif c:\n\t\t\tpass\n\t\tvar l = func(): pass\n", "res://t.vx", false), OK);
	auto loop = static_cast<const VXScriptParser::WhileNode *>(body_statement(loops, 0))->loop;
	EXPECT_TRUE(loop->is_in_loop);
	// One path with a "continue" is enough to mark the loop's block, unlike a return, which is
	// needed on every path.
	EXPECT_TRUE(loop->has_continue);
	auto n_if = static_cast<const VXScriptParser::IfNode *>(loop->statements[0]);
	EXPECT_TRUE(n_if->true_block->is_in_loop);
	EXPECT_EQ(n_if->true_block->parent_if, n_if);
	// The block that holds an "elif" takes no flag; the elif's own blocks do.
	EXPECT_FALSE(n_if->false_block->is_in_loop);
	auto lambda = static_cast<const VXScriptParser::LambdaNode *>(static_cast<const VXScriptParser::VariableNode *>(loop->statements[1])->initializer);
	// A function body starts afresh: the loop around the lambda does not count for it. That is why
	// a "break" in such a lambda is an error in the table further down.
	EXPECT_FALSE(lambda->function->body->is_in_loop);
}

TEST(VXScriptParserStatements, MatchBindsBecomeLocalsOfTheBranch) {
	VXScriptParser parser;
	// The second bind lies one level deeper, in a dictionary inside the array, to show that nested
	// patterns pass their binds up.
	ASSERT_EQ(parser.parse("func f():\n\tmatch x:\n\t\t[var a, {\"k\": var b}] when a: print(b)\n", "res://t.vx", false), OK);
	auto n_match = static_cast<const VXScriptParser::MatchNode *>(body_statement(parser, 0));
	const VXScriptParser::MatchBranchNode *branch = n_match->branches[0];
	ASSERT_EQ(branch->patterns.size(), 1);
	// Both names are collected in the branch's top pattern, the array, which also allows a name
	// used twice at different depths to be noticed.
	EXPECT_EQ(branch->patterns[0]->binds.size(), 2u);
	// A bind inside an array does not make the branch take every value, as the array still has to
	// match.
	EXPECT_FALSE(branch->has_wildcard);
	// The guard is evaluated before the branch's block is entered, so it has a body of its own in
	// which the binds must be known too.
	EXPECT_TRUE(branch->guard_body->has_local("a"));
	EXPECT_TRUE(branch->block->has_local("b"));
	auto call = static_cast<const VXScriptParser::CallNode *>(branch->block->statements[0]);
	// The b in print(b) resolves to the bind, a kind of source separate from ordinary local
	// variables.
	EXPECT_EQ(static_cast<const VXScriptParser::IdentifierNode *>(call->arguments[0])->source, VXScriptParser::IdentifierNode::SOURCE_LOCAL_BIND);
}

TEST(VXScriptParserStatements, StatementErrorsAndRecovery) {
	// Lists are compared in full, so a row with one error also shows that recovery added none. In
	// the row with "var a" and "const a" the second message speaks of a variable, not a parameter:
	// the refused variable has still taken over the name. Names are also refused when an outer
	// block of the function holds them, as with x under "if c".
	const ParserErrorCase cases[] = {
		{ "func f():\n\tbreak\n\tcontinue\n", { "2:5 Cannot use \"break\" outside of a loop.", "3:5 Cannot use \"continue\" outside of a loop." } },
		{ "func f():\n\tfor i in a:\n\t\tvar l = func(): break\n", { "3:25 Cannot use \"break\" outside of a loop." } },
		{ "func f():\n\twhile a: pass\n\tbreak\n", { "3:5 Cannot use \"break\" outside of a loop." } },
		{ "func f(a):\n\tvar a = 1\n\tconst a = 2\n", { "2:9 There is already a parameter named \"a\" declared in this scope.", "3:11 There is already a variable named \"a\" declared in this scope." } },
		{ "func f():\n\tvar x\n\tif c:\n\t\tvar x\n", { "4:13 There is already a variable named \"x\" declared in this scope." } },
		{ "func f(i):\n\tfor i in a: pass\n", { "2:9 There is already a parameter named \"i\" declared in this scope." } },
		{ "func _init():\n\treturn 1\n", { "2:5 Constructor cannot return a value." } },
		{ "func f():\n\telse\n\tpass\n", { "2:5 Expected statement, found \"else\" instead." } },
		{ "func f():\n\tvar x: \n", { "2:10 Expected type after \":\"" } },
		{ "func f():\n\tif a pass\n", { "2:8 Expected \":\" after \"if\" condition." } },
		{ "func f():\n\tif :\n\t\tpass\n", { "2:5 Expected conditional expression after \"if\"." } },
		{ "func f():\n\tif a:\n\tpass\n", { "2:10 Expected indented block after \"if\" block." } },
		{ "func f():\n\tfor i: in a: pass\n", { "2:10 Expected type specifier after \":\"." } },
		{ "func f():\n\tfor i in:\n\t\tpass\n", { "2:11 Expected iterable after \"in\"." } },
		{ "func f():\n\tassert()\n", { "2:11 Expected expression to assert." } },
		{ "func f():\n\tmatch x:\n\t\t..: pass\n\t\t1, var y: pass\n", { "3:9 Rest pattern can only be used inside array and dictionary patterns.", "4:16 Cannot use a variable bind with multiple patterns." } },
		{ "func f():\n\tmatch x:\n\t\t[.., 1]: pass\n\t\t{.., \"a\"}: pass\n", { "3:14 The \"..\" pattern must be the last element in the pattern array.", "4:14 The \"..\" pattern must be the last element in the pattern dictionary." } },
		{ "func f():\n\tmatch x:\n\t\t[var a, var a]: pass\n", { "3:21 Bind variable name \"a\" was already used in this pattern." } },
		{ "func f(p):\n\tmatch x:\n\t\tvar p: pass\n", { "3:13 There's already a parameter named \"p\" in this scope.", "3:13 No pattern found for \"match\" branch." } },
		// The failed branch is dropped and one token (here the newline) is skipped.
		{ "func f():\n\tmatch x:\n\t\t1\n\t\t2: pass\n", { "3:9 Expected \":\" or \"when\" after \"match\" patterns." } },
		{ "func f():\n\tmatch x: 1\n", { "2:12 Expected a newline after \"match\" statement.", "2:12 Expected an indented block after \"match\" statement." } },
	};
	for (const ParserErrorCase &test_case : cases) {
		std::vector<std::string> errors;
		// The printed body is dropped; the rows check errors alone, whatever is left of the tree.
		body_text(test_case.source, &errors);
		EXPECT_EQ(errors, test_case.errors) << test_case.source;
	}
}

TEST(VXScriptParserStatements, ABlockStopsAfterTooManyStatementErrors) {
	// The two counts lie on either side of the limit, so a shift by one in either direction fails
	// the test.
	for (int count : { 101, 102 }) {
		String source = "func f():\n";
		for (int i = 0; i < count; i++) {
			// Each stray "else" is a statement that gives exactly one error, which makes the
			// number of lines the number of errors.
			source += "\telse\n";
		}
		VXScriptParser parser;
		parser.parse(source, "res://t.vx", false);
		const std::vector<std::string> errors = parser_errors(parser);
		// The closing message must come last, since nothing more of the block is read after it.
		// The test for an empty list guards back().
		const bool too_many = !errors.empty() && errors.back().find("Too many statement errors.") != std::string::npos;
		EXPECT_EQ(too_many, count == 102) << count;
		// With 101 lines there are 101 errors and no closing message. The 102nd error brings the
		// message with it, which makes 102 + 1 = 103.
		EXPECT_EQ(int(errors.size()), count == 102 ? 103 : 101) << count;
	}
}

TEST(VXScriptParserStatements, RecoverySkipsToTheNextStatementBoundary) {
	std::vector<std::string> errors;
	// The "if" on the line of the error is skipped; the one on the next line is read.
	const std::string body = body_text("func f():\n\tvar 1 if a: pass\n\tif b: pass\n", &errors);
	// The faulty declaration leaves no statement behind, so the body holds just the second "if".
	EXPECT_EQ(body, "{ if b { pass } }");
	// One error in all: the tokens passed over on the way to the next line are not reported again.
	// Its position is that of "var", the last token accepted, and not of the 1 after it.
	EXPECT_EQ(errors, std::vector<std::string>{ "2:5 Expected variable name after \"var\"." });
}
