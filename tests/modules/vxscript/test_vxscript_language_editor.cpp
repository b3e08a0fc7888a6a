// The language's answers to the code editors: templates, new functions, finding and listing
// functions, validation, re-indenting and the built-in symbols.

#include "tests/modules/vxscript/vxscript_language_test_helpers.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vxscript_test;

namespace {

// Adds nothing to LanguageTest but a name of its own, under which these tests are grouped.
class VXScriptLanguageEditor : public LanguageTest {};

// Copies a linked list into a vector in the same order, so a test can reach an entry by its index.
template <typename T>
std::vector<T> items(const List<T> &p_list) {
	std::vector<T> out;
	for (const T &item : p_list) {
		out.push_back(item);
	}
	return out;
}

// Serves as the module's list of utility functions, so the test knows which names come from the
// hook and in what order.
void list_two_utilities(List<MethodInfo> *r_functions) {
	r_functions->push_back(MethodInfo("len"));
	r_functions->push_back(MethodInfo("range"));
}

} // namespace

TEST_F(VXScriptLanguageEditor, NewFunctionsAreWrittenWithoutTypes) {
	PackedStringArray args;
	EXPECT_EQ(text(language->make_function("Player", "name", args)), "func name():\n\tpass # Replace with function body.\n");
	args.push_back("a:int");
	args.push_back("b");
	// Everything from the colon on is dropped, brackets included, so this becomes plain "c". The
	// class name passed first does not show up in the result.
	args.push_back("c: Array[int]");
	EXPECT_EQ(text(language->make_function("Player", "name", args)), "func name(a, b, c):\n\tpass # Replace with function body.\n");
}

TEST_F(VXScriptLanguageEditor, TemplatesLoseTheirTypesAndTakeTheClassNames) {
	// The placeholders are filled from the name and the base: "My Player" becomes MyPlayer as a
	// class and my_player in snake case, and _TS_ becomes a tab. The inferred ":=" turns into "=",
	// and the types of parameters and returns go away.
	const String tmpl = "extends _BASE_\nclass_name _CLASS_\n# _CLASS_SNAKE_CASE_\nvar x := 5\nvar node: Node2D\nfunc _ready() -> void:\n_TS_pass\nfunc f(a: int, b: float) -> bool:\n";
	Ref<Script> script = language->make_template(tmpl, "My Player", "Node");
	ASSERT_TRUE(script.is_valid());
	EXPECT_TRUE(Object::cast_to<VXScript>(script.ptr()) != nullptr);
	EXPECT_EQ(text(script->get_source_code()), "extends Node\nclass_name MyPlayer\n# my_player\nvar x = 5\nvar node2D\nfunc _ready():\n\tpass\nfunc f(a, b):\n");

	const struct {
		const char *class_name;
		const char *expected;
	} names[] = { { "", "_" }, { "9 Lives", "_9Lives" } };
	// A class name must be a valid identifier: an empty one becomes a single underscore, and "9
	// Lives" loses its space and gets an underscore before the digit.
	for (const auto &c : names) {
		EXPECT_EQ(text(language->make_template("_CLASS_", c.class_name, "")->get_source_code()), c.expected) << c.class_name;
	}
}

TEST_F(VXScriptLanguageEditor, FindFunctionSeesOnlyTopLevelDefinitions) {
	// Lines count from 1 and blank ones count too, which puts ready on 3 and later on 10. The
	// function in Inner must not be found, nor the variable whose name starts with "func".
	const String code = "extends Node\n\nfunc ready():\n\tpass\n\nclass Inner:\n\tfunc hidden():\n\t\tpass\n\nfunc later():\n\tvar func_name = 1\n";
	const struct {
		const char *name;
		int32_t line;
	} cases[] = { { "ready", 3 }, { "later", 10 }, { "hidden", -1 }, { "missing", -1 }, { "func_name", -1 } };
	for (const auto &c : cases) {
		EXPECT_EQ(language->find_function(c.name, code), c.line) << c.name;
	}
	// A tokenizer error ends the search before a later definition.
	EXPECT_EQ(language->find_function("after", "var s = \"open\nfunc after():\n\tpass\n"), -1);
}

TEST_F(VXScriptLanguageEditor, ValidationListsFunctionsOrReportsErrorsWithThePath) {
	List<String> functions;
	const String valid = "func a():\n\tpass\n\nclass Inner:\n\tfunc b():\n\t\tpass\n\tclass Deeper:\n\t\tfunc c():\n\t\t\tpass\n";
	EXPECT_TRUE(language->validate(valid, "res://valid.vx", &functions));
	std::vector<std::string> listed;
	for (const String &f : functions) {
		listed.push_back(text(f));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "a:1", "Inner.b:5", "Inner.Deeper.c:8" }));

	List<ScriptLanguage::ValidationError> errors;
	functions.clear();
	EXPECT_FALSE(language->validate("func a(:\n\tpass\n", "res://broken.vx", &functions, &errors));
	// The checks below read the first entry, so the test stops here if there is none.
	ASSERT_FALSE(errors.is_empty());
	EXPECT_EQ(errors.front()->get().path, "res://broken.vx");
	EXPECT_EQ(errors.front()->get().line, 1);
	EXPECT_FALSE(errors.front()->get().message.is_empty());
	EXPECT_TRUE(functions.is_empty());
	// Without lists it still answers.
	EXPECT_FALSE(language->validate("func a(:\n", "res://broken.vx"));
}

TEST_F(VXScriptLanguageEditor, ReindentingChangesOnlyTheLinesAskedFor) {
	// The range counts lines from 0 and includes both ends, so 1 to 1 touches only the second
	// line. In the first case z, at width 2, drops below the only indented level, 4, and gets no
	// tab. In the dedent case d, at width 6, falls back to level 4 and opens 6 above it, which
	// makes two tabs. A range past the end changes nothing.
	const struct {
		const char *code;
		int32_t from;
		int32_t to;
		const char *expected;
	} cases[] = {
		{ "if x:\n    y\n  z", 0, 2, "if x:\n\ty\nz" },
		{ "if x:\n    y\n  z", 1, 1, "if x:\n\ty\n  z" },
		// Blank, whitespace-only and comment lines stay exactly as they were.
		{ "if x:\n  \n      # note\n    y", 0, 3, "if x:\n  \n      # note\n\ty" },
		// A dedent to a width between two levels opens a level of its own.
		{ "a:\n    b:\n        c\n      d", 0, 3, "a:\n\tb:\n\t\tc\n\t\td" },
		// A re-indented line loses a trailing carriage return; lines past the range keep theirs.
		{ "if x:\n  y\r\n  z\r", 0, 1, "if x:\n\ty\n  z\r" },
		{ "  a\n  b", 5, 9, "  a\n  b" },
	};
	for (const auto &c : cases) {
		// The code is changed in place, so each case works on a String of its own.
		String code = c.code;
		language->auto_indent_code(code, c.from, c.to);
		EXPECT_EQ(text(code), c.expected) << c.code;
	}
}

TEST_F(VXScriptLanguageEditor, PublicSymbols) {
	VXScriptLanguage::ModuleHooks hooks;
	// The language puts the functions of this hook first and then adds preload and assert, which
	// gives the indexes 2 and 3 used below.
	hooks.get_utility_functions = &list_two_utilities;
	VXScriptLanguage::set_module_hooks(hooks);
	List<MethodInfo> function_list;
	language->get_public_functions(&function_list);
	const std::vector<MethodInfo> functions = items(function_list);
	std::vector<std::string> names;
	for (const MethodInfo &info : functions) {
		names.push_back(text(info.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "len", "range", "preload", "assert" }));
	const MethodInfo &preload = functions[2];
	EXPECT_EQ(preload.return_val.type, Variant::OBJECT);
	EXPECT_EQ(preload.return_val.class_name, StringName("Resource"));
	ASSERT_EQ(preload.arguments.size(), 1);
	EXPECT_EQ(preload.arguments.front()->get().type, Variant::STRING);
	const MethodInfo &assert_info = functions[3];
	ASSERT_EQ(assert_info.arguments.size(), 2);
	EXPECT_EQ(assert_info.arguments.back()->get().name, "message");
	// One default for two arguments belongs to the last, so the message may be left out but the
	// condition may not.
	ASSERT_EQ(assert_info.default_arguments.size(), 1);
	EXPECT_EQ(assert_info.default_arguments[0], Variant(String()));

	List<Pair<String, Variant>> constant_list;
	language->get_public_constants(&constant_list);
	const std::vector<Pair<String, Variant>> constants = items(constant_list);
	ASSERT_EQ(constants.size(), 4);
	EXPECT_EQ(constants[0].first, "PI");
	// This is twice PI.
	EXPECT_EQ(constants[1].second, Variant(6.283185307179586));
	EXPECT_TRUE(std::isinf(double(constants[2].second)));
	// NaN is not equal even to itself, so it has to be tested with isnan and not by comparison.
	EXPECT_TRUE(std::isnan(double(constants[3].second)));

	List<MethodInfo> annotations;
	language->get_public_annotations(&annotations);
	bool has_tool = false;
	for (const MethodInfo &info : annotations) {
		// Annotation names include the @ sign. The loop looks for the name anywhere in the list,
		// so the order does not matter.
		has_tool = has_tool || info.name == "@tool";
	}
	EXPECT_TRUE(has_tool);

	List<String> delimiter_list;
	language->get_string_delimiters(&delimiter_list);
	const std::vector<String> delimiters = items(delimiter_list);
	ASSERT_EQ(delimiters.size(), 4);
	// A delimiter is written as its opening and its closing mark with a space between them.
	EXPECT_EQ(delimiters[2], "\"\"\" \"\"\"");
}
