// Class members and bodies: enum values, signal signatures, names that clash with base
// classes or the engine, function signatures and return paths, property accessors,
// annotation arguments and the types of constants and variables.

#include "tests/modules/vxscript/vxscript_analyzer_test_helpers.h"

#include "tests/test_host/error_capture.h"

using namespace vxscript_analyzer_test;

namespace {

using AnalyzerClassesTest = AnalyzerTest;

// Analyzes short class sources and checks either the exact list of errors or the types and values
// left on the members. Analyzed parses and analyzes its source on construction, after which a test
// reads parsed, result and errors(), or reaches nodes through member() and type_of(). Tables of
// cases cover the errors, and the other tests inspect the tree itself. The lambda test goes
// further and calls the analyzer again on a tree it has changed by hand.
TEST_F(AnalyzerClassesTest, MemberErrorsAreReportedAtTheirNodes) {
	// Expected errors begin with line and column, and a tab counts as four columns, so a member
	// indented once is reported at column 5. An empty list means the source must pass. Return
	// paths are judged by structure: "if true" without an else still counts as a path that returns
	// nothing. Accessor types need not be equal, since int accessors fit a float property, but
	// String and int do not go together.
	const AnalyzerErrorCase cases[] = {
		// Names taken from the engine base class; an engine method's name is free.
		{ "extends Node\nvar name = 1\n", { "2:1 Member \"name\" redefined (original in native class 'Node')" } },
		{ "var script\n", { "1:1 Member \"script\" redefined (original in native class 'RefCounted')" } },
		{ "extends Node\nfunc get_name():\n\tpass\n", {} },
		{ "const Node2D = 1\n", { "1:1 The member \"Node2D\" shadows a native class." } },
		{ "signal Vector3\n", { "1:1 The member \"Vector3\" cannot have the same name as a builtin type." } },
		// Names taken from a parent script class: only a function may override a function.
		{ "class A:\n\tfunc f():\n\t\tpass\nclass B extends A:\n\tconst f = 1\n", { "5:5 The member \"f\" already exists in parent class A." } },
		{ "class A:\n\tfunc f():\n\t\tpass\nclass B extends A:\n\tfunc f():\n\t\tpass\n", {} },
		{ "class A:\n\tvar v\nclass B extends A:\n\tsignal v\n", { "4:5 The member \"v\" already exists in parent class A." } },
		// Enum values.
		{ "enum E { A = 1.5, B }\n", { "1:14 Enum values must be integers." } },
		{ "enum { A = \"x\" }\n", { "1:12 Enum values must be integers." } },
		// Functions.
		{ "func _init() -> int:\n\tpass\n", { "1:14 Constructor cannot have an explicit return type." } },
		{ "func _init() -> void:\n\tpass\n", {} },
		{ "static func _static_init() -> int:\n\tpass\n", { "1:28 Static constructor cannot have an explicit return type." } },
		{ "func f() -> int:\n\tif true:\n\t\treturn 1\n", { "1:1 Not all code paths return a value." } },
		{ "func f() -> int:\n\tif true:\n\t\treturn 1\n\telse:\n\t\treturn 2\n", {} },
		{ "func f() -> void:\n\tpass\n", {} },
		// Properties named by accessor functions: only the class's own, of the right shape.
		{ "var p: int:\n\tget = g, set = s\n", { "1:1 Getter \"g\" not found.", "1:1 Setter \"s\" not found." } },
		{ "class A:\n\tfunc g() -> int:\n\t\treturn 1\nclass B extends A:\n\tvar p: int:\n\t\tget = g\n", { "5:1 Getter \"g\" not found." } },
		{ "var p: int:\n\tget = g, set = s\nfunc g(x) -> int:\n\treturn x\nfunc s(a, b):\n\tpass\n",
				{ "1:1 Function \"g\" cannot be used as getter because of its signature.", "1:1 Function \"s\" cannot be used as setter because of its signature." } },
		{ "var p: int:\n\tget = g, set = s\nfunc g() -> String:\n\treturn \"\"\nfunc s(v: Array):\n\tpass\n",
				{ "1:1 Function with return type \"String\" cannot be used as getter for a property of type \"int\".", "1:1 Function with argument type \"Array\" cannot be used as setter for a property of type \"int\"." } },
		{ "var p:\n\tget = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(v: String):\n\tpass\n", { "1:1 Getter with type \"int\" cannot be used along with setter of type \"String\"." } },
		{ "var p: float:\n\tget = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(v: int):\n\tpass\n", {} },
	};
	for (const AnalyzerErrorCase &c : cases) {
		SCOPED_TRACE(case_label(c.source));
		Analyzed script(c.source);
		// Separates a source that does not parse from one the analyzer rejects; only the second
		// kind belongs in this table.
		ASSERT_EQ(script.parsed, OK) << testing::PrintToString(script.errors());
		EXPECT_EQ(script.errors(), c.errors);
		// The result has to agree with the list: one error is enough to turn it into
		// ERR_PARSE_ERROR.
		EXPECT_EQ(script.result, c.errors.empty() ? OK : ERR_PARSE_ERROR);
	}
}

TEST_F(AnalyzerClassesTest, EnumValuesCountOnFromThePreviousValue) {
	// A has no value and starts at 0, B is set to 5 and C follows with 6. In the second enum the
	// value of Y is refused on purpose, to see how Z is counted.
	Analyzed script("enum E { A, B = 5, C }\nenum { X, Y = 1.5, Z }\n");
	ASSERT_EQ(script.parsed, OK);
	const VXScriptParser::EnumNode *named = script.member("E").m_enum;
	EXPECT_EQ(named->values[0].value, 0);
	EXPECT_EQ(named->values[1].value, 5);
	EXPECT_EQ(named->values[2].value, 6);
	const Dictionary dictionary = named->dictionary;
	// The enum is also usable as a dictionary of its values, and that dictionary must not be
	// writable.
	EXPECT_TRUE(dictionary.is_read_only());
	EXPECT_EQ(int64_t(dictionary["C"]), 6);
	const DataType enum_type = script.type_of("E");
	EXPECT_EQ(enum_type.kind, DataType::ENUM);
	EXPECT_TRUE(enum_type.is_meta_type);
	// The name of an enum stands for the enum itself, a meta type backed by a dictionary. A value
	// such as Z below is an int and not a meta type.
	EXPECT_EQ(enum_type.builtin_type, Variant::DICTIONARY);
	EXPECT_EQ(enum_type.enum_values["B"], 5);

	// The value after a failed one counts on from its unchanged value, and every value of an
	// unnamed enum is a member of its own with an int enum type.
	EXPECT_EQ(script.member("X").enum_value.parent_enum->values[2].value, 1);
	EXPECT_FALSE(script.member("X").enum_value.parent_enum->values[1].resolved);
	const DataType z_type = script.type_of("Z");
	EXPECT_EQ(z_type.kind, DataType::ENUM);
	EXPECT_EQ(z_type.builtin_type, Variant::INT);
	EXPECT_FALSE(z_type.is_meta_type);
	EXPECT_EQ(script.errors(), std::vector<std::string>({ "2:15 Enum values must be integers." }));
}

TEST_F(AnalyzerClassesTest, SignalAndFunctionSignatures) {
	// Covers typed and untyped signal parameters, a default that folds and one that does not, and
	// functions with and without a return type. g is used in a default before its declaration, so
	// members must be resolved regardless of their order.
	Analyzed script("signal moved(by: int, how)\nfunc f(p, q = 1, r = g()) -> float:\n\treturn 1.0\nfunc g():\n\tpass\nfunc _init():\n\tpass\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());

	const DataType signal_type = script.type_of("moved");
	EXPECT_EQ(signal_type.builtin_type, Variant::SIGNAL);
	EXPECT_TRUE(signal_type.is_constant);
	const MethodInfo &info = script.member("moved").signal->method_info;
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(info.arguments.front()->get().type, Variant::INT);
	// The untyped parameter "how" has no type of its own, and this flag marks it as taking any
	// value instead of nil. Masking keeps other usage bits from affecting the comparison.
	EXPECT_EQ(info.arguments.back()->get().usage & PROPERTY_USAGE_NIL_IS_VARIANT, uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));

	// Defaults line up with the trailing parameters; one that does not fold is nil.
	const VXScriptParser::FunctionNode *f = script.member("f").function;
	// p has no default, so there are two entries for three parameters: index 0 belongs to q and
	// index 1 to r.
	ASSERT_EQ(f->default_arg_values.size(), 2);
	EXPECT_EQ(f->default_arg_values[0], Variant(1));
	EXPECT_EQ(f->default_arg_values[1], Variant());
	EXPECT_EQ(f->get_datatype().builtin_type, Variant::FLOAT);
	EXPECT_EQ(script.type_of("g").kind, DataType::VARIANT);
	// The constructor's type is the class's instance type.
	const DataType init_type = script.type_of("_init");
	EXPECT_EQ(init_type.kind, DataType::CLASS);
	EXPECT_FALSE(init_type.is_meta_type);
}

TEST_F(AnalyzerClassesTest, AssignableDeclarationErrors) {
	// Inferring from null is an error for a variable but not for a constant. A String given to an
	// int variable is reported twice at the same place, while the int given to a Node constant is
	// reported once. An int is accepted for a float.
	const AnalyzerErrorCase cases[] = {
		{ "var x := null\n", { "1:10 Cannot infer the type of \"x\" variable because the value is \"null\"." } },
		{ "const C := null\n", {} },
		{ "var x: int = \"s\"\n", { "1:14 Cannot assign a value of type \"String\" as \"int\".", "1:14 Cannot assign a value of type String to variable \"x\" with specified type int." } },
		{ "const C: Node = 1\n", { "1:17 Cannot assign a value of type int to constant \"C\" with specified type Node." } },
		{ "var x: float = 1\n", {} },
	};
	for (const AnalyzerErrorCase &c : cases) {
		SCOPED_TRACE(case_label(c.source));
		Analyzed script(c.source);
		ASSERT_EQ(script.parsed, OK) << testing::PrintToString(script.errors());
		EXPECT_EQ(script.errors(), c.errors);
	}
}

TEST_F(AnalyzerClassesTest, AssignableDeclarationTypes) {
	Analyzed script("var a := 1\nvar b = 1\nconst c = \"s\"\nvar d: float = 2\nvar e\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());

	const DataType a = script.type_of("a");
	EXPECT_EQ(a.builtin_type, Variant::INT);
	// The way a declaration is written decides how firm its type is: ":=" fixes the inferred type,
	// a plain "=" on a variable gives only a weak one, and a constant gets a hard type even with a
	// plain "=".
	EXPECT_EQ(a.type_source, DataType::INFERRED_HARD);
	// The initializer 1 is constant, but that must not carry over to the variable holding it.
	EXPECT_FALSE(a.is_constant);
	EXPECT_EQ(script.type_of("b").type_source, DataType::INFERRED_WEAK);
	const DataType c = script.type_of("c");
	EXPECT_EQ(c.type_source, DataType::INFERRED_HARD);
	EXPECT_TRUE(c.is_constant);

	// A constant initializer is converted to the declared built-in type.
	const VXScriptParser::VariableNode *d = script.member("d").variable;
	// The source says 2, an int. Both the stored value and the node's type have to change to
	// float, or later users of the initializer would see two different types.
	EXPECT_EQ(d->initializer->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(d->initializer->get_datatype().builtin_type, Variant::FLOAT);
	EXPECT_EQ(script.type_of("d").type_source, DataType::EXPLICIT);
	EXPECT_EQ(script.type_of("e").kind, DataType::VARIANT);
}

TEST_F(AnalyzerClassesTest, AnnotationArgumentsAreConvertedToTheirDeclaredTypes) {
	Analyzed script("@export_range(1, 10) var x: float\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());
	const VXScriptParser::AnnotationNode *annotation = script.member("x").variable->annotations.front()->get();
	ASSERT_TRUE(annotation->is_resolved);
	ASSERT_EQ(annotation->resolved_arguments.size(), 2);
	// The source passes the ints 1 and 10, but the annotation declares float parameters, so the
	// resolved arguments are 1.0 and 10.0.
	EXPECT_EQ(annotation->resolved_arguments[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(annotation->resolved_arguments[1], Variant(10.0));

	Analyzed wrong("@export_range(\"a\", 10) var x: float\n");
	// Column 15 is the string itself, so the error points at the argument and not at the
	// annotation.
	EXPECT_EQ(wrong.errors(), std::vector<std::string>({ "1:15 Invalid argument for annotation \"@export_range\": argument 1 should be \"float\" but is \"String\"." }));
}

TEST_F(AnalyzerClassesTest, LambdasReceiveTheirCapturesFirst) {
	Analyzed script("static func f():\n\tvar l = func(x):\n\t\treturn x\n");
	const VXScriptParser::SuiteNode *body = first_function_body(script.parser);
	ASSERT_NE(body, nullptr);
	auto *variable = static_cast<VXScriptParser::VariableNode *>(body->statements[0]);
	ASSERT_EQ(variable->initializer->type, VXScriptParser::Node::LAMBDA);
	auto *lambda = static_cast<VXScriptParser::LambdaNode *>(variable->initializer);

	// What identifier resolution records when the body uses locals of the enclosing code.
	VXScriptParser::IdentifierNode a, b;
	// The name, usage count and type set here are what the new parameter must take over, as the
	// checks after resolution show.
	a.name = "a";
	a.usages = 2;
	DataType int_type;
	int_type.kind = DataType::BUILTIN;
	int_type.type_source = DataType::EXPLICIT;
	int_type.builtin_type = Variant::INT;
	a.set_datatype(int_type);
	b.name = "b";
	lambda->captures.push_back(&a);
	lambda->captures.push_back(&b);

	// Outside a static context a lambda is not static, whatever encloses it.
	VXScriptAnalyzer *analyzer = script.analyzer;
	VXScriptParser::FunctionNode *function = lambda->function;
	// The lambda was already resolved when the script was analyzed. Clearing both flags lets its
	// signature and body be resolved again, now with captures.
	function->resolved_signature = false;
	function->resolved_body = false;
	analyzer->resolve_function_signature(function, nullptr, true);
	EXPECT_FALSE(function->is_static);
	// Resolving a lambda's body is a step of its own: the lambda is queued first, and the next
	// call works through the queue.
	analyzer->add_pending_lambda(lambda);
	analyzer->resolve_pending_lambda_bodies();

	// Two captures come before the one written parameter. x therefore moves from index 0 to 2, and
	// the index table must follow, or names in the body would refer to the wrong parameter.
	ASSERT_EQ(function->parameters.size(), 3);
	EXPECT_EQ(function->parameters[0]->identifier, &a);
	EXPECT_EQ(function->parameters[0]->usages, 2);
	EXPECT_EQ(function->parameters[0]->get_datatype().builtin_type, Variant::INT);
	EXPECT_EQ(function->parameters[1]->identifier, &b);
	EXPECT_EQ(function->parameters[2]->identifier->name, StringName("x"));
	EXPECT_EQ(function->parameters_indices["a"], 0);
	EXPECT_EQ(function->parameters_indices["b"], 1);
	EXPECT_EQ(function->parameters_indices["x"], 2);
	// The identifiers belong to this test, not to the tree that frees the new parameters.
	lambda->captures.clear();
	// a and b are locals declared after script, so they are destroyed before it. The tree must
	// have let go of them by then, which is why these pointers are cleared as the last step.
	function->parameters.write[0]->identifier = nullptr;
	function->parameters.write[1]->identifier = nullptr;
}

TEST_F(AnalyzerClassesTest, WeakInitializersAreConvertedWhenAssigned) {
	// y has no type, so whether its value fits an int is not known during analysis. The
	// declaration is still accepted, and x keeps its declared type.
	Analyzed script("@warning_ignore(\"unused\") @export var x: int = y\nvar y\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());
	const VXScriptParser::VariableNode *x = script.member("x").variable;
	// Tells later stages that the assigned value has to be converted to int when the script runs.
	EXPECT_TRUE(x->use_conversion_assign);
	EXPECT_EQ(x->get_datatype().builtin_type, Variant::INT);
	// The warning annotation is left to the statements that warn; the others are applied.
	EXPECT_FALSE(x->annotations.front()->get()->is_resolved);
	EXPECT_TRUE(x->annotations.back()->get()->is_resolved);
	EXPECT_TRUE(x->exported);
}

TEST_F(AnalyzerClassesTest, InlineAccessorsTakeThePropertyType) {
	// Neither accessor states a type, so whatever types they end up with come from the property.
	Analyzed script("var p: int:\n\tget:\n\t\treturn 1\n\tset(value):\n\t\tpass\n");
	ASSERT_EQ(script.result, OK) << testing::PrintToString(script.errors());
	const VXScriptParser::VariableNode *p = script.member("p").variable;
	ASSERT_NE(p->getter, nullptr);
	ASSERT_NE(p->setter, nullptr);
	EXPECT_EQ(p->getter->get_datatype().builtin_type, Variant::INT);
	EXPECT_TRUE(p->getter->resolved_body);
	ASSERT_EQ(p->setter->parameters.size(), 1);
	EXPECT_EQ(p->setter->parameters[0]->get_datatype().builtin_type, Variant::INT);
	// Compares pointers: the setter's parameter refers to the very type node of the property, not
	// to a copy of it.
	EXPECT_EQ(p->setter->parameters[0]->datatype_specifier, p->datatype_specifier);
}

} // namespace
