// Tests of call analysis: constructors of built-in types, utility functions, methods of the
// script, of values and of classes, argument counts and types, folding of pure calls, and the
// rules of static code and coroutines.

#include "tests/modules/vxscript/vxscript_analyzer_reduce_helpers.h"

#include <gtest/gtest.h>

// Runs small script sources through the analyzer and checks what it makes of the calls in them:
// the exact errors, whether a call folds to a constant, and the type of its result. Each test
// hands source text to analyze_source() and reads errors, initializers or statements from the
// AnalyzedScript it gets back. Misuse is covered by a table of sources with their expected errors,
// while the other tests require a script without errors before they look at its nodes.
class VXScriptAnalyzerCalls : public AnalyzerReduceTest {};

TEST_F(VXScriptAnalyzerCalls, CallsReportMisuse) {
	const ReduceErrorCase cases[] = {
		{ "func f(s: String):\n\tvar v = Vector2(s)\n", { "2: No constructor of \"Vector2\" matches the signature \"Vector2(String)\"." } },
		{ "func f():\n\tvar o = Object()\n", { "2: Invalid constructor \"Object()\", use \"Object.new()\" instead." } },
		{ "func f():\n\tvar a = print(1)\n\tprint(2)\n", { "2: Cannot get return value of call to \"print()\" because it returns \"void\"." } },
		{ "func g(x, y = 1):\n\tpass\nfunc f():\n\tg()\n\tg(1, 2,\n\t\t3)\n\tg(1)\n",
				{ "4: Too few arguments for \"g()\" call. Expected at least 1 but received 0.",
						"6: Too many arguments for \"g()\" call. Expected at most 2 but received 3." } },
		{ "func g(s: String):\n\tpass\nfunc f(i: int, o: Object, n: Node):\n\tg(i)\n\tn.add_child(o)\n",
				{ "4: Invalid argument for \"g()\" function: argument 1 should be \"String\" but is \"int\"." } },
		{ "var x := 1\nfunc f():\n\tx()\n", { "3: Member \"x\" is not a function.", "3: Name \"x\" called as a function but is a \"int\"." } },
		{ "func f():\n\tnope()\n", { "2: Function \"nope()\" not found in base self." } },
		{ "func g():\n\tpass\nstatic func s():\n\tg()\n", { "4: Cannot call non-static function \"g()\" from the static function \"s()\"." } },
		{ "func f():\n\tvar n = Node.new(1)\n", { "2: Too many arguments for \"new()\" call. Expected at most 0 but received 1." } },
		{ "func f(v: Vector2):\n\tv.nope()\n", { "2: Cannot find member \"nope\" in base \"Vector2\".", "2: Function \"nope()\" not found in base Vector2." } },
		{ "signal done\nfunc g():\n\tawait done\nfunc f():\n\tvar r = g()\n\tg()\n\tvar a = await g()\n",
				{ "5: Function \"g()\" is a coroutine, so it must be called with \"await\"." } },
		{ "enum E { A }\nfunc f():\n\tprint(E.size(), E.keys())\n\tE.erase(0)\n\tE.foo()\n",
				{ "4: Cannot call non-const Dictionary function \"erase()\" on enum \"E\".",
						"5: Enums only have Dictionary built-in methods. Function \"foo()\" does not exist for enum \"E\"." } },
	};
	for (const ReduceErrorCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_source(test_case.source);
		// A source that does not parse would give errors of another kind, so parsing is checked
		// first.
		ASSERT_EQ(script->parse_error, OK) << test_case.source;
		EXPECT_EQ(script->errors(), test_case.errors) << test_case.source;
	}
}

TEST_F(VXScriptAnalyzerCalls, PureCallsOnConstantsFold) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"const V = Vector2(1, 2)\n"
			"const S = sin(0.0)\n"
			"const T = type_exists(\"Node\")\n"
			"const C = Callable()\n"
			"var r = randi_range(1, 2)\n"
			"var a = Array([1])\n"
			"var d = Dictionary()\n");
	// The first error is read only when the assertion fails, and then the list is not empty.
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_TRUE(script->initializer("V")->is_constant);
	EXPECT_EQ(script->initializer("V")->reduced_value, Variant(Vector2(1, 2)));
	EXPECT_EQ(script->initializer("S")->reduced_value, Variant(0.0));
	// The expected value is true, so the call really ran during analysis and found the class Node.
	EXPECT_EQ(script->initializer("T")->reduced_value, Variant(true));
	EXPECT_TRUE(script->initializer("C")->is_constant);
	// A random result must not be fixed during analysis even though both arguments are constant;
	// its type is still known from the signature, as the last check shows.
	EXPECT_FALSE(script->initializer("r")->is_constant);
	// Constant arguments are not enough here: Array and Dictionary constructors stay unfolded,
	// unlike Vector2 and Callable.
	EXPECT_FALSE(script->initializer("a")->is_constant);
	EXPECT_FALSE(script->initializer("d")->is_constant);
	EXPECT_EQ(type_text(script->initializer("r")), "int");
}

TEST_F(VXScriptAnalyzerCalls, ResultTypesComeFromTheSignature) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"func g() -> String:\n"
			"\treturn \"\"\n"
			"func f(x: float):\n"
			"\tvar a = g()\n"
			"\tvar b = Vector2(x, 2)\n"
			"\tvar n = Node.new()\n"
			"\tvar c = n.get_child_count()\n"
			"\tvar l = \"ab\".length()\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	// In the order of the statements in f, which the loop reads by index. The cast there relies on
	// each of the five being a variable declaration.
	const char *expected[] = { "String", "Vector2", "Node", "int", "int" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(type_text(static_cast<VXScriptParser::VariableNode *>(script->statement("f", i))->initializer), expected[i]) << i;
	}
	// The constructor with constant arguments folds in the test above; here x is a parameter, so
	// only the type is known.
	EXPECT_FALSE(static_cast<VXScriptParser::VariableNode *>(script->statement("f", 1))->initializer->is_constant);
}
