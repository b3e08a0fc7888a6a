// Tests of expression analysis: operators and their folding, collection literals, names,
// subscripts, assignments, casts and type tests, each as a table of scripts and the messages
// they must give, plus the types and folded values of the cases that pass.

#include "tests/modules/vxscript/vxscript_analyzer_reduce_helpers.h"

#include <gtest/gtest.h>

// Feeds short script sources to the analyzer and checks either the messages it gives or the tree
// it leaves behind. Refused code goes in tables of sources and expected messages, which
// expect_errors runs row by row, analysing each row as a script of its own. Accepted code is
// analysed once per test and must give no messages; the test then walks from a named constant or a
// numbered statement to its initializer and reads the type and folded value there. The
// AnalyzedScript stays in a local of the test for as long as nodes reached through it are read.
class VXScriptAnalyzerExpressions : public AnalyzerReduceTest {};

namespace {

// Compares the whole message list of each source, so an extra message fails a row just as a
// lacking one does, and a row with an empty list demands that the source is accepted. The number
// that starts a message is the line within the row's source, counted from 1.
void expect_errors(const ReduceErrorCase *p_cases, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		std::unique_ptr<AnalyzedScript> script = analyze_source(p_cases[i].source);
		// A source that does not parse would say nothing about the analyzer. The fatal check
		// leaves only this helper: the remaining rows are skipped, but the calling test goes on
		// after its call.
		ASSERT_EQ(script->parse_error, OK) << p_cases[i].source;
		EXPECT_EQ(script->errors(), p_cases[i].errors) << p_cases[i].source;
	}
}

} // namespace

// The wording depends on what is known about the operands. With two constants the operation itself
// is tried and the message names the operator and value types; with typed parameters, as in i + s,
// only the declared types can be checked, which gives the other message.
TEST_F(VXScriptAnalyzerExpressions, OperatorsReportInvalidOperands) {
	const ReduceErrorCase cases[] = {
		{ "var a = 1 + \"a\"\n", { "1: Invalid operands to operator +, int and String." } },
		{ "var a = 1 / 0\n", { "1: Division by zero error in operator /." } },
		{ "var a = -\"s\"\n", { "1: Invalid operand of type \"String\" for unary operator \"unary-\"." } },
		{ "func f(i: int, s: String):\n\tvar a = i + s\n", { "2: Invalid operands \"int\" and \"String\" for \"+\" operator." } },
		// Comparing with null and formatting never ask the operator table.
		{ "func f(i: int, n: Node):\n\tvar a = n == null\n\tvar b = \"%d\" % i\n\tvar c = i + n.x\n", {} },
	};
	expect_errors(cases, std::size(cases));
}

// Each constant must hold a finished value, also when built from another one: A is 3, so B folds
// to -3, and the condition A > 2 is true, so C takes "x".
TEST_F(VXScriptAnalyzerExpressions, ConstantOperationsFold) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"const A = 1 + 2\n"
			"const B = -A\n"
			"const C = \"x\" if A > 2 else \"y\"\n"
			"const D = not true\n");
	// The streamed text is evaluated only when the assertion fails, so errors()[0] is never read
	// from an empty list.
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	const struct {
		const char *name;
		Variant value;
		const char *type;
	} expected[] = {
		{ "A", 3, "int" },
		{ "B", -3, "int" },
		{ "C", "x", "String" },
		{ "D", false, "bool" },
	};
	for (const auto &row : expected) {
		const VXScriptParser::ExpressionNode *value = script->initializer(row.name);
		// Has to be fatal, as the checks below dereference the pointer.
		ASSERT_NE(value, nullptr) << row.name;
		EXPECT_TRUE(value->is_constant) << row.name;
		EXPECT_EQ(value->reduced_value, row.value) << row.name;
		EXPECT_EQ(type_text(value), row.type) << row.name;
	}
}

// Branches of one type keep it, as b does with int and 2. Differing branches, as int and String in
// a, or an untyped one, as w in d, give Variant.
TEST_F(VXScriptAnalyzerExpressions, ConditionalTypesMergeBranches) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"func f(c: bool, i: int, s: String, w):\n"
			"\tvar a = i if c else s\n"
			"\tvar b = i if c else 2\n"
			"\tvar d = i if c else w\n"
			"\tvar e = c == null\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	// Statements are numbered from 0 in source order, and the casts rely on each of these four
	// being a variable declaration. Adding a line to the script shifts the numbers.
	const VXScriptParser::VariableNode *a = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 0));
	const VXScriptParser::VariableNode *b = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 1));
	const VXScriptParser::VariableNode *d = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 2));
	const VXScriptParser::VariableNode *e = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 3));
	EXPECT_EQ(a->initializer->get_datatype().kind, VXScriptParser::DataType::VARIANT);
	// The Variant of a still counts as a hard type: both branches are typed, they just don't
	// agree.
	EXPECT_EQ(a->initializer->get_datatype().type_source, VXScriptParser::DataType::INFERRED_HARD);
	EXPECT_EQ(type_text(b->initializer), "int");
	EXPECT_EQ(d->initializer->get_datatype().kind, VXScriptParser::DataType::VARIANT);
	EXPECT_EQ(type_text(e->initializer), "bool");
	EXPECT_TRUE(e->initializer->get_datatype().is_hard_type());
}

// A String and a StringName of the same text are one key, while 1, 1.0 and "1" are three. Keys
// written as a = 1 are compared by name in the same way. The message stands at the repeated key
// and names the line of the first.
TEST_F(VXScriptAnalyzerExpressions, DictionaryLiteralsRefuseRepeatedKeys) {
	const ReduceErrorCase cases[] = {
		{ "var d = {\"a\": 1,\n\t&\"a\": 2}\n", { "2: Key \"a\" was already used in this dictionary (at line 1)." } },
		{ "var d = {1: 0, 1.0: 0, \"1\": 0}\n", {} },
		{ "var d = {a = 1, b = 2,\n\ta = 3}\n", { "2: Key \"a\" was already used in this dictionary (at line 1)." } },
	};
	expect_errors(cases, std::size(cases));
}

// A static function may use constants but no instance variable or signal. An error does not end
// the analysis, so e.x and null.y are both reported, and one early use of D gives two messages:
// the use itself, then the enum value left without a constant.
TEST_F(VXScriptAnalyzerExpressions, NamesResolveOrReport) {
	const ReduceErrorCase cases[] = {
		{ "func f():\n\tprint(missing)\n", { "2: Identifier \"missing\" not declared in the current scope." } },
		{ "func f():\n\tvar v = Vector2\n", { "2: Builtin type cannot be used as a name on its own." } },
		{ "var m = 1\nstatic func s():\n\tprint(m)\n", { "3: Cannot access non-static variable \"m\" from the static function \"s()\"." } },
		{ "signal hit\nstatic func s():\n\tprint(hit)\n", { "3: Cannot access signal \"hit\" from the static function \"s()\"." } },
		{ "const K = 2\nstatic func s():\n\tprint(K + Vector2.ZERO.x)\n", {} },
		{ "static var v = m\nvar m = 1\n", { "1: Cannot access non-static variable \"m\" from a static variable initializer." } },
		{ "enum E { A }\nfunc f(e: E):\n\tprint(e.x)\n\tprint(null.y)\n", { "3: Cannot get property from enum value.", "4: Cannot get property \"y\" on a null object." } },
		{ "enum E { A, B = A + 1 }\nenum F { C = D, D }\n", { "2: Cannot use another enum element before it was declared.", "2: Enum values must be constant." } },
	};
	expect_errors(cases, std::size(cases));
}

TEST_F(VXScriptAnalyzerExpressions, NamesFoldToTheirValues) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"const A = Vector2.ZERO\n"
			"const B = Vector2.AXIS_Y\n"
			"enum E { X, Y = X + 4 }\n"
			"const C = E.Y\n"
			"const L = len\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_EQ(script->initializer("A")->reduced_value, Variant(Vector2()));
	// X starts at 0, so Y is 0 + 4 and C, read through the enum, folds to 4. A bare utility
	// function name such as len folds to a Callable.
	EXPECT_EQ(script->initializer("B")->reduced_value, Variant(1));
	EXPECT_EQ(script->initializer("C")->reduced_value, Variant(4));
	EXPECT_EQ(script->initializer("L")->reduced_value.get_type(), Variant::CALLABLE);
}

TEST_F(VXScriptAnalyzerExpressions, LambdasCaptureLocalsAndMarkSelf) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"var m = 1\n"
			"func f():\n"
			"\tvar x = 1\n"
			"\tvar outer = func():\n"
			"\t\tvar inner = func(): return x + x + m\n"
			"\t\treturn inner\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	const VXScriptParser::VariableNode *outer_var = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 1));
	ASSERT_EQ(outer_var->initializer->type, VXScriptParser::Node::LAMBDA);
	const VXScriptParser::LambdaNode *outer = static_cast<VXScriptParser::LambdaNode *>(outer_var->initializer);
	const VXScriptParser::VariableNode *inner_var = static_cast<VXScriptParser::VariableNode *>(outer->function->body->statements[0]);
	const VXScriptParser::LambdaNode *inner = static_cast<VXScriptParser::LambdaNode *>(inner_var->initializer);
	// x is named twice in the inner lambda but captured once. The outer lambda never names x
	// itself, yet must capture it too, to have it for the inner one. The member m is no capture;
	// it marks self as used, and that also passes outwards.
	EXPECT_EQ(inner->captures.size(), 1);
	EXPECT_EQ(outer->captures.size(), 1);
	EXPECT_TRUE(inner->use_self);
	EXPECT_TRUE(outer->use_self);
	EXPECT_EQ(type_text(outer), "Callable");
}

// An index past the end of a constant array gives two messages, since B is then left without a
// constant value. Index types may widen but not narrow: an int serves a Dictionary with float
// keys, a float is refused where keys are int. An unknown member is an error on Vector2, but
// n.anything on a Node passes.
TEST_F(VXScriptAnalyzerExpressions, SubscriptsCheckIndexAndMembers) {
	const ReduceErrorCase cases[] = {
		{ "const A = [1, 2]\nconst B = A[5]\n", { "2: Cannot get index \"5\" from \"[1, 2]\".", "2: Assigned value for constant \"B\" isn't a constant expression." } },
		{ "func f(s: String, i: int, n: Node, v: Vector2):\n\tprint(s[\"a\"])\n\tprint(i[0])\n\tprint(n[1])\n\tprint(v.nope)\n",
				{ "2: Invalid index type \"String\" for a base of type \"String\".",
						"3: Cannot use subscript operator on a base of type \"int\".",
						"4: Only \"String\" or \"StringName\" can be used as index for type \"Node\", but received \"int\".",
						"5: Cannot find member \"nope\" in base \"Vector2\"." } },
		{ "func f(v: Vector2, n: Node, d: Dictionary[float, int], a: Array[int]):\n\tprint(v[&\"x\"], n.anything, d[1], a[0], {}[\"k\"])\n", {} },
		{ "func f(d: Dictionary[int, int]):\n\tprint(d[1.5])\n", { "2: Invalid index type \"float\" for a base of type \"Dictionary[int, int]\"." } },
	};
	expect_errors(cases, std::size(cases));

	// The literal [3, 4] is indexed while folding, giving 4. The other two are not constant, so
	// only their types are known: float for a Vector2 component, String from the array's element
	// type.
	std::unique_ptr<AnalyzedScript> script = analyze_source("const A = [3, 4][1]\nfunc f(v: Vector2, a: Array[String]):\n\tvar x = v[0]\n\tvar y = a[0]\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_EQ(script->initializer("A")->reduced_value, Variant(4));
	EXPECT_EQ(type_text(static_cast<VXScriptParser::VariableNode *>(script->statement("f", 0))->initializer), "float");
	EXPECT_EQ(type_text(static_cast<VXScriptParser::VariableNode *>(script->statement("f", 1))->initializer), "String");
}

// The declaration decides what may follow: var a := 1 fixes the type to int, so adding "s" is
// refused, while var a = 1 takes a String later.
TEST_F(VXScriptAnalyzerExpressions, AssignmentsRespectConstantsAndTypes) {
	const ReduceErrorCase cases[] = {
		{ "const C = 1\nfunc f():\n\tC = 2\n", { "3: Cannot assign a new value to a constant." } },
		{ "func f():\n\tvar a := 1\n\ta += \"s\"\n", { "3: Invalid operands \"int\" and \"String\" for assignment operator." } },
		{ "func f(i: int):\n\tvar s: String\n\ts = i\n", { "3: Value of type \"int\" cannot be assigned to a variable of type \"String\"." } },
		// A weak variable becomes untyped; a widening and a narrowing are accepted.
		{ "func f(i: int, n: Node):\n\tvar a = 1\n\ta = \"s\"\n\tvar x: float\n\tx = i\n\tvar c: Node2D\n\tc = n\n", {} },
	};
	expect_errors(cases, std::size(cases));

	std::unique_ptr<AnalyzedScript> script = analyze_source("func f(n: Node):\n\tvar c: Node2D\n\tc = n\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	const VXScriptParser::Node *assignment = script->statement("f", 1);
	ASSERT_EQ(assignment->type, VXScriptParser::Node::ASSIGNMENT);
	// Storing a Node in a Node2D variable is accepted without a message, but the assignment must
	// be marked for conversion because the value may turn out to be another kind of node.
	EXPECT_TRUE(static_cast<const VXScriptParser::AssignmentNode *>(assignment)->use_conversion_assign);
}

// A cast or test that can't succeed by its static types is an error, as with 5 is String. From
// Object to Node the outcome depends on the value, so both forms pass.
TEST_F(VXScriptAnalyzerExpressions, CastsAndTypeTests) {
	const ReduceErrorCase cases[] = {
		{ "func f(n: Node):\n\tvar i = n as int\n", { "2: Invalid cast. Cannot convert from \"Node\" to \"int\"." } },
		{ "var t = 5 is String\n", { "1: Expression is of type \"int\" so it can't be of type \"String\"." } },
		{ "enum E { A }\nfunc f(i: int, o: Object):\n\tvar e = i as E\n\tvar n = o as Node\n\tvar b = o is Node\n", {} },
	};
	expect_errors(cases, std::size(cases));

	std::unique_ptr<AnalyzedScript> script = analyze_source("const A = 1 as float\nconst B = null is Node\nconst C = 2 is int\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_EQ(script->initializer("A")->reduced_value, Variant(1.0));
	// null is of no class, so the test folds to false instead of being reported.
	EXPECT_EQ(script->initializer("B")->reduced_value, Variant(false));
	EXPECT_EQ(script->initializer("C")->reduced_value, Variant(true));
	EXPECT_EQ(type_text(script->initializer("C")), "bool");
}

TEST_F(VXScriptAnalyzerExpressions, ShorthandsAndPreloads) {
	const ReduceErrorCase cases[] = {
		{ "extends RefCounted\nfunc f():\n\tvar n = $A\n", { "3: Cannot use shorthand \"get_node()\" notation (\"$\") on a class that isn't a node." } },
		{ "extends Node\nstatic func s():\n\tvar n = %A\n", { "3: Cannot use shorthand \"get_node()\" notation (\"%\") in a static function." } },
		{ "extends Node2D\nfunc f():\n\tvar n = $A/B\n", {} },
		{ "var p = preload(\"sub/missing.tres\")\n", { "1: Preload file \"res://sub/missing.tres\" does not exist." } },
		{ "func f(s: String):\n\tvar p = preload(s)\n", { "2: Preloaded path must be a constant string." } },
	};
	expect_errors(cases, std::size(cases));

	std::unique_ptr<AnalyzedScript> script = analyze_source("extends Node\nsignal done\nfunc f():\n\tvar n = $A\n\tvar v = await done\n\tvar w = await 5\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_EQ(type_text(static_cast<VXScriptParser::VariableNode *>(script->statement("f", 0))->initializer), "Node");
	const VXScriptParser::ExpressionNode *awaited_signal = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 1))->initializer;
	// What a signal delivers is unknown beforehand, so the awaited result is an undetermined
	// Variant, unlike the hard Variant of two typed branches.
	EXPECT_EQ(awaited_signal->get_datatype().kind, VXScriptParser::DataType::VARIANT);
	EXPECT_EQ(awaited_signal->get_datatype().type_source, VXScriptParser::DataType::UNDETERMINED);
	const VXScriptParser::ExpressionNode *awaited_value = static_cast<VXScriptParser::VariableNode *>(script->statement("f", 2))->initializer;
	// Awaiting a plain constant is accepted and stays foldable: the result is still 5.
	EXPECT_TRUE(awaited_value->is_constant);
	EXPECT_EQ(awaited_value->reduced_value, Variant(5));
}
