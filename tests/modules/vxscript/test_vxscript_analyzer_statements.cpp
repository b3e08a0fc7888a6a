// Tests of statement analysis: "for" over ranges and built-in values, "return" against the
// declared type, the inferred type of a body, "assert" messages and "match" patterns.

#include "tests/modules/vxscript/vxscript_analyzer_reduce_helpers.h"

#include "core/math/vector3i.h"

#include <gtest/gtest.h>

// Each test feeds a small script to analyze_source and then reads the returned AnalyzedScript: its
// parse result, its error list, or the syntax nodes the analyser annotated. The first test
// compares error lists. The later ones look up statements by function name and index, or members
// by name, and check the inferred types and folded constants. Indexes and expected line numbers
// follow the layout of the embedded source, so editing a snippet means updating both.
class VXScriptAnalyzerStatements : public AnalyzerReduceTest {};

TEST_F(VXScriptAnalyzerStatements, StatementsReportMisuse) {
	// Each message starts with the line in its own snippet, where the first line is 1. An empty
	// list means the code must be accepted: g declares no return type, so a void function may
	// return g(), while returning the literal 1 is an error.
	const ReduceErrorCase cases[] = {
		{ "func f():\n\tfor i in range(): pass\n\tfor i in range(1, 2, 3, 4): pass\n\tfor i in range(\"a\"): pass\n",
				{ "2: Invalid call for \"range()\" function. Expected at least 1 argument, none given.",
						"3: Invalid call for \"range()\" function. Expected at most 3 arguments, 4 given.",
						"4: Invalid argument for \"range()\" call. Argument 1 should be int or float but \"String\" was given." } },
		{ "func f(n: Node, a: Array[int]):\n\tfor x in n: pass\n\tfor x: String in a: pass\n\tfor x: String in range(3): pass\n\tfor x in true: pass\n",
				{ "2: Unable to iterate on object of type \"Node\".",
						"3: Unable to iterate on value of type \"Array[int]\" with variable of type \"String\".",
						"4: Unable to iterate on value of type \"Array[int]\" with variable of type \"String\".",
						"5: Unable to iterate on value of type \"bool\"." } },
		{ "func f() -> void:\n\treturn 1\n", { "2: A void function cannot return a value." } },
		{ "func g():\n\treturn 1\nfunc f() -> void:\n\treturn g()\n", {} },
		{ "func f(s: String) -> int:\n\treturn s\n", { "2: Cannot return value of type \"String\" because the function return type is \"int\"." } },
		{ "func f(x, p):\n\tassert(x, 42)\n\tassert(x, \"text\")\n\tassert(x, p)\n", { "2: Expected string for assert error message." } },
		{ "func f(v, k):\n\tmatch v:\n\t\t[1, var a, ..]: pass\n\t\t{\"k\": _}: pass\n\t\t{k: _}: pass\n\t\trandi(): pass\n\t\tNode.NOTIFICATION_READY: pass\n",
				{ "5: Expression in dictionary pattern key must be a constant.",
						"6: Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\")." } },
	};
	for (const ReduceErrorCase &test_case : cases) {
		std::unique_ptr<AnalyzedScript> script = analyze_source(test_case.source);
		// Checked first because a snippet that does not parse says nothing about analysis. A
		// failure here ends the test, so later rows do not run.
		ASSERT_EQ(script->parse_error, OK) << test_case.source;
		// The whole list is compared, so an extra, missing or reordered error also fails.
		EXPECT_EQ(script->errors(), test_case.errors) << test_case.source;
	}
}

TEST_F(VXScriptAnalyzerStatements, LoopVariablesTakeTheIterationType) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"func f(a: Array[int]):\n"
			"\tfor i in range(3): pass\n"
			"\tfor c in \"abc\": pass\n"
			"\tfor v in Vector2i(3, 4): pass\n"
			"\tfor x in PackedFloat32Array(): pass\n"
			"\tfor k in {}: pass\n"
			"\tfor y in 5.0: pass\n"
			"\tfor e in a: pass\n"
			"\tfor z: float in a: pass\n"
			"\tfor w: int in [1, 2]: pass\n");
	// The streamed errors()[0] is evaluated only when the assertion fails, so an empty list is not
	// indexed.
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	// Entry i belongs to the loop at statement i of f, so a new loop needs an entry here and a
	// higher bound below. For example, entry 2 is the Vector2i loop, which yields int.
	const char *expected[] = { "int", "String", "int", "float", "Variant", "float", "int", "float", "int" };
	for (int i = 0; i < 9; i++) {
		const VXScriptParser::ForNode *loop = static_cast<VXScriptParser::ForNode *>(script->statement("f", i));
		EXPECT_EQ(type_text(loop->variable), expected[i]) << i;
	}
	const VXScriptParser::ForNode *range_loop = static_cast<VXScriptParser::ForNode *>(script->statement("f", 0));
	EXPECT_EQ(range_loop->variable->get_datatype().type_source, VXScriptParser::DataType::INFERRED_HARD);
	EXPECT_TRUE(range_loop->list->is_constant);
	// A range with one constant argument folds to that plain integer, not to a vector.
	EXPECT_EQ(range_loop->list->reduced_value, Variant(3));
	// Statement 7 reads int elements into a float variable, so each assignment has to convert.
	EXPECT_TRUE(static_cast<VXScriptParser::ForNode *>(script->statement("f", 7))->use_conversion_assign);
	const VXScriptParser::ForNode *literal_loop = static_cast<VXScriptParser::ForNode *>(script->statement("f", 8));
	EXPECT_TRUE(literal_loop->use_conversion_assign);
	// The variable's written type is passed on to the untyped literal, which becomes Array[int].
	// The conversion flag is set all the same.
	EXPECT_EQ(type_text(literal_loop->list), "Array[int]");
}

TEST_F(VXScriptAnalyzerStatements, ConstantRangesFoldToVectors) {
	std::unique_ptr<AnalyzedScript> script = analyze_source("func f():\n\tfor i in range(1, 10, 2): pass\n\tfor j in range(0.5, 3): pass\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	// Three constant arguments fold to one vector of start, end and step.
	EXPECT_EQ(static_cast<VXScriptParser::ForNode *>(script->statement("f", 0))->list->reduced_value, Variant(Vector3i(1, 10, 2)));
	// Two arguments give a Vector2i, and the float start 0.5 is cut to 0.
	EXPECT_EQ(static_cast<VXScriptParser::ForNode *>(script->statement("f", 1))->list->reduced_value, Variant(Vector2i(0, 3)));
}

TEST_F(VXScriptAnalyzerStatements, BodiesInferTheirReturnType) {
	std::unique_ptr<AnalyzedScript> script = analyze_source(
			"func same(c):\n"
			"\tif c:\n"
			"\t\treturn 1\n"
			"\treturn 2\n"
			"func mixed(c):\n"
			"\tif c:\n"
			"\t\treturn 1\n"
			"\telse:\n"
			"\t\treturn \"a\"\n");
	ASSERT_TRUE(script->errors().empty()) << script->errors()[0];
	EXPECT_EQ(type_text(script->member("same")->function->body), "int");
	// An int in one branch and a String in the other share no type, so the body falls back to
	// Variant without an error.
	EXPECT_EQ(type_text(script->member("mixed")->function->body), "Variant");
}
