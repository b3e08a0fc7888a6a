// Tests of the parser's declarations: the script's head, inner classes and their qualified
// names, the member table, functions and signals with their parameters, variables with
// properties, constants, enums and type specifiers, each with its errors.

#include "modules/vxscript/vxscript_parser.h"

#include "tests/modules/vxscript/vxscript_parser_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Parses the source, prints its tree and, if asked, hands back the errors. The parser is local, so
// both results are taken as strings before it goes out of scope. A null r_errors skips the
// collection; otherwise the caller's vector is overwritten.
std::string tree_text(const char *p_source, std::vector<std::string> *r_errors = nullptr) {
	VXScriptParser parser;
	// The result code is dropped on purpose: the error table feeds broken sources through here,
	// and they must still reach the error list below.
	parser.parse(p_source, "res://t.vx", false);
	if (r_errors != nullptr) {
		*r_errors = parser_errors(parser);
	}
	return print_tree(parser);
}

// Each source must give exactly its tree and no errors. The second check matters because a parser
// that recovers can print the right tree and still have complained. EXPECT rather than ASSERT lets
// the remaining cases run after a failure, and the streamed source tells which row failed.
void expect_trees(const ParserSourceCase *p_cases, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		std::vector<std::string> errors;
		EXPECT_EQ(tree_text(p_cases[i].source, &errors), p_cases[i].tree) << p_cases[i].source;
		EXPECT_TRUE(errors.empty()) << p_cases[i].source << ": " << (errors.empty() ? "" : errors[0]);
	}
}

// Compares the complete error list, so the number, order, positions and wording of the messages
// are all fixed. An additional follow-on error fails a case unless its row sets leading_only.
void expect_errors(const ParserErrorCase *p_cases, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		std::vector<std::string> errors;
		tree_text(p_cases[i].source, &errors);
		// With leading_only, the list is cut to the expected length first: if a row expects one
		// error and the parser gives three, the first one is compared. The size check keeps
		// resize() from padding a list that is too short with empty strings, so a failure shows
		// the real errors.
		if (p_cases[i].leading_only && errors.size() > p_cases[i].errors.size()) {
			errors.resize(p_cases[i].errors.size());
		}
		EXPECT_EQ(errors, p_cases[i].errors) << p_cases[i].source;
	}
}

} // namespace

TEST(VXScriptParserDeclarations, ScriptHeadAndClasses) {
	// In the printed form "-" stands for a class without a name and "<" comes before its base. An
	// unnamed enum spreads its values over the class as separate members, while a named one stays
	// one member. Explicit values such as "B = 2" are not printed, so these rows do not check
	// them. setget() lists the getter first whatever the order in the source, with <null> for a
	// missing half.
	const ParserSourceCase cases[] = {
		{ "", "class -:" },
		{ "\n\n# only a comment\n", "class -:" },
		{ "extends Node\nclass_name Player\n", "class Player < Node:" },
		{ "class_name Player extends Node2D\n", "class Player < Node2D:" },
		{ "extends \"res://base.vx\".Inner\n", "class - < \"res://base.vx\" Inner:" },
		{ "extends A.B.C\n", "class - < A.B.C:" },
		{ "\"a comment string\"\nextends Node\n", "class - < Node:" },
		{ "class Inner:\n\tvar x\n\tfunc f():\n\t\tpass\nvar after\n", "class -: class Inner: var x; func f() { pass }; var after" },
		{ "class A: pass\nclass B extends C: var x = 1\n", "class -: class A:; class B < C: var x = 1" },
		{ "class A:\n\textends B\n\tvar y\n", "class -: class A < B: var y" },
		{ "static var counter = 0\nstatic func f(): pass\n", "class -: static var counter = 0; static func f() { pass }" },
		{ "enum {A, B = 2,}\nenum Named {C}\n", "class -: enum value A; enum value B; enum Named {C}" },
		{ "enum E\n{\n\tA,\n\t\tB\n}\n", "class -: enum E {A, B}" },
		{ "const A := 5\nconst B: int = 5\nconst C = 5\n", "class -: const A := 5; const B: int = 5; const C = 5" },
		{ "signal s\nsignal t()\nsignal u(a, b: int,)\n", "class -: signal s(); signal t(); signal u(a, b: int)" },
		{ "func f(a, b: int = 1, c := 2,) -> void:\n\tpass\n", "class -: func f(a, b: int = 1, c := 2) -> void { pass }" },
		{ "func f(\n\ta,\n\tb\n) -> Array[int]: pass\n", "class -: func f(a, b) -> Array[int] { pass }" },
		{ "var d: Dictionary[String, Node] = {}\nvar t: A.B.C\n", "class -: var d: Dictionary[String, Node] = {}; var t: A.B.C" },
		{ "var p: int = 1: set = set_p, get = get_p\n", "class -: var p: int = 1 setget(get_p, set_p)" },
		{ "var p:\n\tget = get_p,\n\tset = set_p\n", "class -: var p setget(get_p, set_p)" },
		{ "var p = 0:\n\tget:\n\t\treturn p\n\tset(value):\n\t\tp = value\n", "class -: var p = 0 get { return p } set(value) { p = value }" },
		{ "var p: get = get_p\n", "class -: var p setget(get_p, <null>)" },
		{ "var getter: Getter\n", "class -: var getter: Getter" },
	};
	// The helper takes a pointer, which loses the array's length, so the count is worked out here
	// and follows the table when rows are added.
	expect_trees(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(VXScriptParserDeclarations, QualifiedNamesAndTheMemberTable) {
	VXScriptParser parser;
	// The second x makes the parse fail, yet the tree is still built and is examined below.
	// Weapon, Blade and the variable x must survive the error.
	ASSERT_EQ(parser.parse("class Weapon:\n\tclass Blade:\n\t\tpass\nvar x\nfunc x(): pass\n", "res://w.vxc", false), ERR_PARSE_ERROR);
	const VXScriptParser::ClassNode *head = parser.head;
	// Without a class_name the path is the root of the qualified names, with the extension "vxc"
	// turned into "vx", so that both forms of a script give its classes the same names.
	EXPECT_EQ(head->qualified_name, "res://w.vx");
	const VXScriptParser::ClassNode *weapon = head->get_member("Weapon").m_class;
	EXPECT_EQ(weapon->outer, head);
	EXPECT_EQ(weapon->qualified_name, "res://w.vx::Weapon");
	const VXScriptParser::ClassNode *blade = weapon->get_member("Blade").m_class;
	EXPECT_EQ(blade->qualified_name, "res://w.vx::Weapon::Blade");
	// An empty name stands for the head. The next two lookups show that the script's part may be
	// written with the "vxc" extension or left out altogether.
	EXPECT_EQ(parser.find_class(""), head);
	EXPECT_EQ(parser.find_class("res://w.vxc::Weapon::Blade"), blade);
	EXPECT_EQ(parser.find_class("Weapon::Blade"), blade);
	// Here x belongs to the head and Weapon has no such member, so the path leads to no class and
	// the result is null.
	EXPECT_EQ(parser.find_class("Weapon::x"), nullptr);
	EXPECT_TRUE(parser.has_class(blade));
	// The duplicate function is reported and left out: the variable keeps the name.
	EXPECT_EQ(parser_errors(parser), std::vector<std::string>{ "5:6 Function \"x\" has the same name as a previously declared variable." });
	EXPECT_EQ(head->get_member("x").type, VXScriptParser::ClassNode::Member::VARIABLE);
	// The two are Weapon and the variable x. Blade sits in Weapon's own table, and the rejected
	// function adds no entry.
	EXPECT_EQ(head->members.size(), 2);

	VXScriptParser named;
	ASSERT_EQ(named.parse("class_name Player\nclass Inner:\n\tpass\n", "res://p.vx", false), OK);
	const VXScriptParser::ClassNode *inner = named.head->get_member("Inner").m_class;
	// A class_name takes the place of the path as the first part of the qualified name.
	EXPECT_EQ(inner->qualified_name, "Player::Inner");
	EXPECT_EQ(named.find_class("Player::Inner"), inner);
	VXScriptParser other;
	ASSERT_EQ(other.parse("class Inner:\n\tpass\n", "res://o.vx", false), OK);
	// The other script also has a class called Inner, but its node belongs to another parser's
	// tree, so a matching simple name is not enough.
	EXPECT_FALSE(named.has_class(other.head->get_member("Inner").m_class));
}

TEST(VXScriptParserDeclarations, FunctionsParametersAndStaticData) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("static func _static_init(): pass\nfunc f(a, b := 1): pass\n", "res://t.vx", false), OK);
	// There is no static variable in this source; the static function _static_init is enough to
	// set the flag.
	EXPECT_TRUE(parser.head->has_static_data);
	const VXScriptParser::FunctionNode *f = parser.head->get_member("f").function;
	ASSERT_EQ(f->parameters.size(), 2);
	EXPECT_EQ(f->parameters_indices["b"], 1);
	// ":=" is recorded as this flag together with a null type specifier, since there is no written
	// type to point to.
	EXPECT_TRUE(f->parameters[1]->infer_datatype);
	EXPECT_EQ(f->parameters[1]->datatype_specifier, nullptr);
	// Parameters are entered as locals of the body, which is how names inside it are resolved to
	// them. The body is the outermost block, so its parent is null even though the function lies
	// in a class.
	EXPECT_EQ(f->body->get_local("a").type, VXScriptParser::SuiteNode::Local::PARAMETER);
	EXPECT_EQ(f->body->parent_block, nullptr);

	VXScriptParser property;
	ASSERT_EQ(property.parse("static var p:\n\tset(v):\n\t\tpass\n", "res://t.vx", false), OK);
	const VXScriptParser::VariableNode *p = property.head->get_member("p").variable;
	EXPECT_EQ(p->property, VXScriptParser::VariableNode::PROP_INLINE);
	// This has to be an ASSERT because the lines after it dereference the setter.
	ASSERT_NE(p->setter, nullptr);
	// An inline setter becomes a function node of its own, with a name built from the property's:
	// p gives "@p_setter". It also takes "static" from the variable, as the source has no such
	// word on the setter.
	EXPECT_EQ(p->setter->identifier->name, StringName("@p_setter"));
	EXPECT_TRUE(p->setter->is_static);
	// Pointers are compared: the parameter and the variable share one identifier node.
	EXPECT_EQ(p->setter->parameters[0]->identifier, p->setter_parameter);
	EXPECT_EQ(p->setter->body->get_local("v").type, VXScriptParser::SuiteNode::Local::PARAMETER);
	// The name is filled in although the variable has no export annotation.
	EXPECT_EQ(p->export_info.name, "p");
	EXPECT_TRUE(property.head->has_static_data);
}

TEST(VXScriptParserDeclarations, DeclarationErrors) {
	// Errors read "line:column message", with columns counted from 1 and a tab taking four, so the
	// first token after one tab is at column 5. When something is missing, the position is often
	// that of the last token read: "const A" fails at 1:7, which is the A. Rows that end in true
	// fix just the leading errors.
	const ParserErrorCase cases[] = {
		{ "extends A\nextends B\n", { "2:1 \"extends\" can only be used once." } },
		{ "class_name A\nclass_name B\n", { "2:1 \"class_name\" can only be used once." } },
		{ "class_name A B\n", { "1:12 Expected end of statement after class_name statement, found \"Identifier\" instead." } },
		{ "extends 42\n", { "1:9 Only strings or identifiers can be used after \"extends\", found \"int\" instead." } },
		{ "extends A.\n", { "1:10 Expected superclass name after \".\"." } },
		{ "extends \"p\".\n", { "1:12 Expected superclass name after \"extends\"." } },
		{ "var x\nextends B\n", { "2:1 Unexpected \"extends\" in class body." } },
		{ "var x\n42\n", { "2:1 Unexpected \"Literal\" in class body." } },
		{ "foo\n", { "1:1 Unexpected identifier \"foo\" in class body." } },
		{ "class A extends B:\n\textends C\n", { "2:5 Cannot use \"extends\" more than once in the same class." } },
		{ "class A:\nvar x\n", { "1:9 Expected indented block after class declaration." } },
		{ "class :\n\tpass\n", { "1:1 Expected identifier for the class name after \"class\"." } },
		{ "static\nvar x\n", { "1:1 Expected \"func\" or \"var\" after \"static\"." } },
		{ "func (): pass\n", { "1:1 Expected function name after \"func\"." } },
		{ "func f(a = 1, b): pass\n", { "1:15 Cannot have mandatory parameters after optional parameters." } },
		{ "func f(a, a): pass\n", { "1:11 Parameter with name \"a\" was already declared for this function." } },
		{ "func f() -> : pass\n", { "1:10 Expected return type or \"void\" after \"->\"." } },
		{ "func _static_init(a): pass\n", { "1:20 Static constructor must be declared static.", "1:20 Static constructor cannot have parameters." } },
		{ "func f()\n\tpass\n", { "1:8 Expected \":\" after function declaration." } },
		{ "signal s(a = 1)\n", { "1:14 Signal parameters cannot have a default value." } },
		{ "signal s(a, a)\n", { "1:13 Parameter with name \"a\" was already declared for this signal." } },
		{ "var x: void\n", { "1:8 \"void\" is only allowed for a function return type." } },
		{ "var x: Array[Array[int]]\n", { "1:23 Nested typed collections are not supported." } },
		{ "var x: Array[]\n", { "1:13 Expected type for collection after \"[\"." } },
		{ "var x: Dictionary[int, ]\n", { "1:22 Expected type for collection after \",\"." } },
		{ "var x: A.\n", { "1:9 Expected inner type name after \".\"." } },
		{ "var x =\n", { "1:7 Expected expression for variable initial value after \"=\"." } },
		{ "var p: get = a,\nset = b\n", { "1:16 Inline setter/getter setting cannot span across multiple lines (use \"\\\\\" if needed)." } },
		{ "var p: get: return 1\n", { "1:8 Property with inline code must go to an indented block." } },
		{ "var p:\n\tget:\n\t\treturn 1\n\tget:\n\t\treturn 2\n", { "4:5 Properties can only have one getter." }, true },
		{ "var p:\n\tset:\n\t\tpass\n", { "2:5 Expected \"(\" after \"set\".", "2:5 Expected parameter name after \"(\".", "2:5 Expected \")\" after parameter name.", "2:8 Expected end of indented block for property." }, true },
		{ "var p:\n\tfoo = a\n", { "2:5 Expected \"get\" or \"set\" for property declaration." }, true },
		{ "const A\n", { "1:7 Expected initializer after constant name." } },
		{ "const A =\n", { "1:9 Expected initializer expression for constant." } },
		{ "const 1 = 2\n", { "1:1 Expected constant name after \"const\"." } },
		{ "enum E {A, A}\n", { "1:12 Name \"A\" was already in this enum (at line 1)." } },
		{ "const A = 1\nenum {A}\n", { "2:7 Name \"A\" is already used as a class constant." } },
		{ "enum {A}\nenum {A}\n", { "2:7 Name \"A\" is already used as a class enum value." } },
		{ "enum {A}\nsignal A\n", { "2:8 Signal \"A\" has the same name as a previously declared enum value." } },
		{ "enum E {A B}\n", { "1:9 Expected closing \"}\" for enum.", "1:9 Expected end of statement after enum, found \"Identifier\" instead." } },
	};
	expect_errors(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(VXScriptParserDeclarations, ExtentsSpanTheTokensOfTheirNodes) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse("func f():\n\tvar total = first +\\\n\t\tsecond\n", "res://t.vx", false), OK);
	auto variable = static_cast<const VXScriptParser::VariableNode *>(first_function_body(parser)->statements[0]);
	const VXScriptParser::ExpressionNode *sum = variable->initializer;
	EXPECT_EQ(sum->start_line, 2);
	// The tab takes columns 1 to 4, "var" starts at 5, "total" at 9, "=" is at 15 and "first"
	// starts at 17.
	EXPECT_EQ(sum->start_column, 17);
	EXPECT_EQ(sum->end_line, 3);
	// This is the smallest column over all the lines of the expression, not the column of its
	// start: "second" follows two tabs and so stands at 9, left of "first" at 17.
	EXPECT_EQ(sum->leftmost_column, 9);
	EXPECT_EQ(variable->start_line, 2);
	EXPECT_EQ(variable->start_column, 5);
	// The declaration ends where its initializer ends, so the continued line counts as part of it.
	EXPECT_EQ(variable->end_line, 3);
	// The function ends with its last statement, not with the dedent after it.
	const VXScriptParser::FunctionNode *function = parser.head->members[0].function;
	EXPECT_EQ(function->end_line, 3);
}
