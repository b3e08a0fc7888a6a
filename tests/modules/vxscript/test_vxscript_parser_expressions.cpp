// Tests of the parser's expressions: precedence and grouping through the rule table, the
// operator nodes' operations, literals and collections, calls, node paths, lambdas, and the
// errors of each form with their positions.

#include "modules/vxscript/vxscript_parser.h"

#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// One row: a single statement without its function or indentation, and the text its node prints
// as.
struct ExpressionCase {
	const char *source;
	const char *tree;
};

// Parses one statement in a function body and prints it.
std::string parse_statement_text(const char *p_statement, std::vector<std::string> *r_errors = nullptr) {
	VXScriptParser parser;
	parser.parse(String("func f():\n\t") + p_statement + "\n", "res://t.vx", false);
	if (r_errors != nullptr) {
		*r_errors = parser_errors(parser);
	}
	const VXScriptParser::SuiteNode *body = first_function_body(parser);
	// Broken input can leave no function body or an empty one. The marker keeps such a case from
	// indexing an empty list, and it differs from the expected trees, so a lost statement shows up
	// as a mismatch.
	if (body == nullptr || body->statements.is_empty()) {
		return "<none>";
	}
	// Just the first statement is printed. Anything that recovery turns into a second one shows up
	// in the errors and not in this text.
	return vxscript_parser_test::print_node(body->statements[0]);
}

} // namespace

TEST(VXScriptParserExpressions, PrecedenceAndGroupingFollowTheRuleTable) {
	// Operator nodes print with parentheses around them, so the expected text shows the grouping
	// and not the parentheses of the source. Some rows are easy to get wrong: "**" groups from the
	// left, so 2 ** 3 ** 2 is 8 ** 2 = 64 and not 2 ** 9 = 512, and it binds tighter than a minus
	// before it. Bitwise operators bind tighter than "==", unlike in C. The symbols "&&", "||" and
	// "!" print as the words, and "not in" and "is not" become a "not" around the plain test.
	const ExpressionCase cases[] = {
		{ "1 + 2 * 3", "(1 + (2 * 3))" },
		{ "a - b - c", "((a - b) - c)" },
		{ "a < b < c", "((a < b) < c)" },
		{ "2 ** 3 ** 2", "((2 ** 3) ** 2)" },
		{ "-x ** 2", "(-(x ** 2))" },
		{ "-x * 2", "((-x) * 2)" },
		{ "not a == b", "(not (a == b))" },
		{ "not a and b", "((not a) and b)" },
		{ "a or b and c", "(a or (b and c))" },
		{ "a == b | c", "(a == (b | c))" },
		{ "a & b ^ c | d", "(((a & b) ^ c) | d)" },
		{ "a << 1 + 2", "(a << (1 + 2))" },
		{ "~a + 1", "((~a) + 1)" },
		{ "a && b || !c", "((a and b) or (not c))" },
		{ "not a in b", "(not (a in b))" },
		{ "x not in y", "(not (x in y))" },
		{ "a if c else b if d else e", "(a if c else (b if d else e))" },
		{ "x as int + 1", "((x as int) + 1)" },
		{ "x is not int", "(not (x is int))" },
		{ "x is Array[int]", "(x is Array[int])" },
		{ "await a + b", "((await a) + b)" },
		{ "await a.b(c)", "(await a.b(c))" },
		{ "(a + b) * c", "((a + b) * c)" },
		{ "a.b.c(1)[2]", "a.b.c(1)[2]" },
		{ "obj.if.match", "obj.if.match" },
		{ "x = match + when + PI", "x = ((match + when) + PI)" },
		{ "a % b", "(a % b)" },
	};
	// Both the tree and an empty error list are required, since a recovered parse could print the
	// expected text after reporting a problem.
	for (const ExpressionCase &test_case : cases) {
		std::vector<std::string> errors;
		EXPECT_EQ(parse_statement_text(test_case.source, &errors), test_case.tree) << test_case.source;
		EXPECT_TRUE(errors.empty()) << test_case.source << ": " << (errors.empty() ? "" : errors[0]);
	}
}

TEST(VXScriptParserExpressions, OperatorNodesCarryTheirVariantOperators) {
	VXScriptParser parser;
	// The three statements are cast by position below without a check of their node type, so their
	// order and kinds must stay in step with the casts.
	ASSERT_EQ(parser.parse("func f():\n\ta **= 2\n\tb = c && d\n\te = -f\n", "res://t.vx", false), OK);
	const VXScriptParser::SuiteNode *body = first_function_body(parser);
	ASSERT_EQ(body->statements.size(), 3);
	auto power = static_cast<const VXScriptParser::AssignmentNode *>(body->statements[0]);
	// Operator nodes hold two values: the parser's own operation and the matching Variant
	// operator. Both are checked, because a wrong pairing would not show in the printed trees.
	EXPECT_EQ(power->operation, VXScriptParser::AssignmentNode::OP_POWER);
	EXPECT_EQ(power->variant_op, Variant::OP_POWER);
	auto plain = static_cast<const VXScriptParser::AssignmentNode *>(body->statements[1]);
	EXPECT_EQ(plain->operation, VXScriptParser::AssignmentNode::OP_NONE);
	// A plain "=" applies no operator, and OP_MAX, which is past the last real one, marks that.
	EXPECT_EQ(plain->variant_op, Variant::OP_MAX);
	auto logic = static_cast<const VXScriptParser::BinaryOpNode *>(plain->assigned_value);
	// The source says "&&", which gives the same operation as the word "and".
	EXPECT_EQ(logic->operation, VXScriptParser::BinaryOpNode::OP_LOGIC_AND);
	EXPECT_EQ(logic->variant_op, Variant::OP_AND);
	auto negate = static_cast<const VXScriptParser::UnaryOpNode *>(static_cast<const VXScriptParser::AssignmentNode *>(body->statements[2])->assigned_value);
	EXPECT_EQ(negate->operation, VXScriptParser::UnaryOpNode::UNARY_MINUS);
	// A minus before an operand maps to negation and not to the subtraction operator.
	EXPECT_EQ(negate->variant_op, Variant::OP_NEGATE);
	EXPECT_TRUE(negate->is_expression());
	// A block is a node too but yields no value, so the test for expressions has to tell the two
	// apart.
	EXPECT_FALSE(body->is_expression());
}

TEST(VXScriptParserExpressions, CollectionsCallsAndNodePaths) {
	// Trailing commas and line breaks inside brackets leave no trace in the tree. Node paths print
	// as one string whether they were quoted or written bare, and "%Button" keeps its percent sign
	// as part of the path. In the last row the comma ends the one-line lambda, so 2 becomes the
	// second argument of f and not part of the return.
	const ExpressionCase cases[] = {
		{ "x = [1, 2,]", "x = [1, 2]" },
		{ "x = []", "x = []" },
		{ "x = {\"a\": 1, b: 2}", "x = {\"a\": 1, b: 2}" },
		{ "x = { a = 1, \"b\" = 2 }", "x = {a = 1, \"b\" = 2}" },
		{ "x = [\n\t\t1,\n\t2]", "x = [1, 2]" },
		{ "f(1, g(2),)", "f(1, g(2))" },
		{ "super.bar(1)", "super.bar(1)" },
		{ "super(1)", "super(1)" },
		{ "x = $Label", "x = $'Label'" },
		{ "x = $\"../Label\"", "x = $'../Label'" },
		{ "x = %Button", "x = %'%Button'" },
		{ "x = $/root/Main", "x = $'/root/Main'" },
		{ "x = $Parent/%Unique/Child", "x = $'Parent/%Unique/Child'" },
		{ "x = preload(\"res://a.png\")", "x = preload(\"res://a.png\")" },
		{ "x = self", "x = self" },
		{ "x = func(a): return a", "x = lambda func(a) { return a }" },
		{ "f(func(): return 1, 2)", "f(lambda func() { return 1 }, 2)" },
	};
	for (const ExpressionCase &test_case : cases) {
		std::vector<std::string> errors;
		EXPECT_EQ(parse_statement_text(test_case.source, &errors), test_case.tree) << test_case.source;
		EXPECT_TRUE(errors.empty()) << test_case.source << ": " << (errors.empty() ? "" : errors[0]);
	}
}

TEST(VXScriptParserExpressions, SuperCallsNameTheFunctionTheyAreIn) {
	VXScriptParser parser;
	// The first call stands directly in foo, the second in a lambda inside it, so the two get
	// their names from different functions.
	ASSERT_EQ(parser.parse("func foo():\n\tsuper(1)\n\tvar l = func(): super()\n", "res://t.vx", false), OK);
	const VXScriptParser::SuiteNode *body = first_function_body(parser);
	auto call = static_cast<const VXScriptParser::CallNode *>(body->statements[0]);
	EXPECT_TRUE(call->is_super);
	// "super(1)" names no method, so the call takes the name of the function that encloses it.
	EXPECT_EQ(call->function_name, StringName("foo"));
	auto lambda = static_cast<const VXScriptParser::LambdaNode *>(static_cast<const VXScriptParser::VariableNode *>(body->statements[1])->initializer);
	auto inner = static_cast<const VXScriptParser::CallNode *>(lambda->function->body->statements[0]);
	// The nearest enclosing function is the lambda, which has no name. The call gets the
	// placeholder and does not reach out to foo.
	EXPECT_EQ(inner->function_name, StringName("<anonymous>"));
}

TEST(VXScriptParserExpressions, LuaStyleKeysAreMarkedConstant) {
	VXScriptParser parser;
	// One key is an identifier and the other a string, as both spellings are allowed before "=".
	ASSERT_EQ(parser.parse("func f():\n\tx = { a = 1, \"b\" = 2 }\n", "res://t.vx", false), OK);
	auto assignment = static_cast<const VXScriptParser::AssignmentNode *>(first_function_body(parser)->statements[0]);
	auto dictionary = static_cast<const VXScriptParser::DictionaryNode *>(assignment->assigned_value);
	ASSERT_EQ(dictionary->elements.size(), 2);
	for (int i = 0; i < 2; i++) {
		// In this style a key is a name and not an expression to evaluate, so the parser settles
		// its value at once. Both spellings end up as a StringName, which means the quoted "b" is
		// not kept as a String.
		EXPECT_TRUE(dictionary->elements[i].key->is_constant);
		EXPECT_EQ(dictionary->elements[i].key->reduced_value.get_type(), Variant::STRING_NAME);
	}
}

// In "a +" the a is at column 5 and the plus at 7, and the missing operand is reported at 2:7,
// since there is no later token on the line to point to. One mistake can bring follow-on errors as
// well: "x = ()" gives three, and listing them all fixes how the parser recovers.
TEST(VXScriptParserExpressions, ErrorsAreReportedAtTheTokenBeforeThem) {
	struct ExpressionErrorCase {
		const char *statement;
		std::vector<std::string> errors;
	};
	// Statements sit on line 2 after one tab, so their first token is at column 5.
	const ExpressionErrorCase cases[] = {
		{ "a +", { "2:7 Expected expression after \"+\" operator." } },
		{ "a && ", { "2:7 Expected expression after \"&&\" operator." } },
		{ "x not y", { "2:7 Expected \"in\" after \"not\" in content-test operator." } },
		{ "x = y = 1", { "2:11 Assignment is not allowed inside an expression." } },
		{ "f() = 1", { "2:9 Only identifier, attribute access, and subscription access can be used as assignment target." } },
		{ "x = 1 if a", { "2:14 Expected \"else\" after ternary operator condition.", "2:14 Expected expression after \"else\"." } },
		{ "a ? b", { "2:7 Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\".", "2:7 Expected end of statement after expression, found \"Identifier\" instead." } },
		{ "x = yield", { "2:9 \"yield\" was removed in Vexon 4. Use \"await\" instead.", "2:9 Expected an expression after \"=\"." } },
		{ "x as", { "2:7 Expected type specifier after \"as\"." } },
		{ "x is", { "2:7 Expected type specifier after \"is\"." } },
		{ "x = await", { "2:9 Expected signal or coroutine after \"await\"." } },
		{ "x = [1 2]", { "2:10 Expected closing \"]\" after array elements.", "2:10 Expected end of statement after expression, found \"Literal\" instead." } },
		// The wrong separator and the token after it are skipped.
		{ "x = {a: 1, b = 2}", { "2:18 Expected \":\" after dictionary key. Mixing dictionary styles is not allowed.", "2:20 Expected expression as dictionary value." } },
		{ "x = {1 = 2}", { "2:10 Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\")." } },
		{ "x = $A%B", { "2:11 \"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\")", "2:11 Expected an expression after \"=\".", "2:11 Expected end of statement after expression, found \"Identifier\" instead." } },
		{ "x = $A//B", { "2:12 \"/\" is only valid at the beginning of the path or after a node name.", "2:12 Expected an expression after \"=\".", "2:12 Expected end of statement after expression, found \"Identifier\" instead." } },
		{ "x = a[1](2)", { "2:13 Cannot call on an expression. Use \".call()\" if it's a Callable." } },
		{ "x = super + 1", { "2:9 Expected \".\" or \"(\" after \"super\".", "2:9 Expected function name after \".\".", "2:9 Expected an expression after \"=\"." } },
		{ "x = ()", { "2:9 Expected grouping expression.", "2:9 Expected an expression after \"=\".", "2:9 Expected end of statement after expression, found \")\" instead." } },
	};
	for (const ExpressionErrorCase &test_case : cases) {
		std::vector<std::string> errors;
		parse_statement_text(test_case.statement, &errors);
		EXPECT_EQ(errors, test_case.errors) << test_case.statement;
	}
}

TEST(VXScriptParserExpressions, SelfInAStaticFunctionIsReportedButKept) {
	VXScriptParser parser;
	// The error makes the parse fail as a whole, but the return statement must keep its operand so
	// that the tree has no hole there.
	EXPECT_EQ(parser.parse("static func f():\n\treturn self\n", "res://t.vx", false), ERR_PARSE_ERROR);
	EXPECT_EQ(parser_errors(parser), std::vector<std::string>{ "2:12 Cannot use \"self\" inside a static function." });
	auto ret = static_cast<const VXScriptParser::ReturnNode *>(first_function_body(parser)->statements[0]);
	// Stops the test before the next line would dereference a null operand.
	ASSERT_NE(ret->return_value, nullptr);
	EXPECT_EQ(ret->return_value->type, VXScriptParser::Node::SELF);
}

TEST(VXScriptParserExpressions, AwaitMakesTheEnclosingFunctionACoroutine) {
	VXScriptParser parser;
	// The bare "await" lacks its operand, so this parse reports an error and its result code is
	// not checked. The flag must be set all the same.
	parser.parse("func f():\n\tawait\nfunc g():\n\tpass\n", "res://t.vx", false);
	ASSERT_EQ(parser.head->members.size(), 2);
	EXPECT_TRUE(parser.head->members[0].function->is_coroutine);
	// The second function has no "await" and follows the failed statement, so this shows that the
	// flag stays with the function it was set for.
	EXPECT_FALSE(parser.head->members[1].function->is_coroutine);
}
